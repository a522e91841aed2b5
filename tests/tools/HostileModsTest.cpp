// Hostile mods through the headless tool: each is refused with its reason by `mods list`, changes
// nothing in `run --mods`, and a host holding it plays a guest without mods line for line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Json.h"
#include "mods/chars/ExampleFighter.h"
#include "mods/ModsTestSupport.h"
#include "tools/PeerTestSupport.h"

namespace tools::test {
namespace {

namespace fs = std::filesystem;

std::string base_fighter_with_health(int health) {
  std::string scene = engine::read_file(fs::path(STILLFRAME_DATA_DIR) / "characters" / "BaseChar.json").value();
  const std::string stock = "\"MAX_HEALTH\": 1500";
  scene.replace(scene.find(stock), stock.size(), "\"MAX_HEALTH\": " + std::to_string(health));
  return scene;
}

struct HostileMod {
  const char* what;
  std::string script;
  std::vector<std::string> required;
  std::string base_fighter;  // replaces characters/BaseChar.json; none when empty
  const char* reason;        // part of the refused line's reason
};

class HostileMods : public ::testing::Test {
 protected:
  static void write_package(const fs::path& zip, const HostileMod& mod) {
    std::vector<mods_test::Entry> entries{
        {"Hostile/_metadata", engine::to_json_text(mods_test::manifest("Hostile", 0, mod.required))},
        {"Hostile/ModMain.lua", mod.script}};
    if (!mod.base_fighter.empty()) entries.emplace_back("characters/BaseChar.json", mod.base_fighter);
    mods_test::write_zip(zip, entries);
  }
  ScratchFolder host{"hostile-host"}, guest{"hostile-guest"};
};

TEST_F(HostileMods, AreRefusedWithTheirReasonAndChangeNoMatch) {
  const HostileMod cases[] = {
      {"an entry script that fails", "error('boom')", {}, base_fighter_with_health(7), "boom"},
      {"a missing dependency", "local name = ...", {"nobody"}, base_fighter_with_health(7),
       "Missing Dependency: [nobody]"},
      {"a base fighter that is no JSON", "local name = ...", {}, "garbage {",
       "it breaks the game's scene characters/BaseChar.json"},
      {"a base fighter of the wrong shape", "local name = ...", {}, "[1, 2, 3]",
       "it breaks the game's scene characters/BaseChar.json"},
  };
  const std::string match = host.write("match.json", base_match_json(40, 100));
  const SimRun plain = host.run("run '" + match + "' --random 5");
  ASSERT_EQ(plain.code, 0) << plain.err;
  int n = 0;
  for (const HostileMod& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mods_dir = (host.path() / ("mods" + std::to_string(n++))).string();
    write_package(fs::path(mods_dir) / "hostile.zip", c);

    const SimRun list = host.run("--mods '" + mods_dir + "' mods list");
    ASSERT_EQ(list.code, 0) << list.err;
    const std::vector<engine::Dictionary> lines = list.lines();
    ASSERT_EQ(lines.size(), 1u) << list.out;
    EXPECT_EQ(lines[0].get("name"), engine::Variant("Hostile"));
    EXPECT_EQ(lines[0].get("status"), engine::Variant("refused"));
    EXPECT_NE(lines[0].get("reason").as_string().find(c.reason), std::string::npos) << list.out;

    const SimRun run = host.run("--mods '" + mods_dir + "' run '" + match + "' --random 5");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, plain.out) << "the refused mod changed the match";

    const PeerMatch played = play_peers(host, guest, "--mods '" + mods_dir + "' peer --host 0 '" + match + "' --random 3",
                                        "peer --join 127.0.0.1:PORT --random 4");
    ASSERT_EQ(played.host.code, 0) << played.host.err;
    ASSERT_EQ(played.guest.code, 0) << played.guest.err;
    ASSERT_GT(played.host.lines().size(), 2u);
    EXPECT_EQ(played.host.out, played.guest.out);
  }
}

// A mod's refused operations: the mod starts, the refusal is said, and nothing of what was refused
// reaches a match (a run plays as without mods, a host and a guest holding the mod play alike).
TEST_F(HostileMods, RefusedOperationsAreSaidAndChangeNoMatch) {
  struct Case {
    const char* what;
    const char* call;
    const char* refusal;  // part of the console's line
  };
  const Case cases[] = {
      {"a saved scene that breaks the base fighter", "loader.saveScene({type = 'Node', name = 'X'}, 'res://characters/BaseChar')",
       "saveScene res://characters/BaseChar refused: it breaks the game's scene"},
      {"a scene saved outside res://", "loader.saveScene({type = 'Node', name = 'X'}, '/tmp/stolen')",
       "saveScene /tmp/stolen refused"},
      {"a node from another package's scene", "loader.appendNodeInScene({type = 'Node', name = 'R'}, 'A', nil, 'res://Other/part')",
       "appendNodeInScene res://Other/part refused"},
      {"a texture outside the game", "loader.textureGet('/etc/passwd')", "textureGet /etc/passwd refused"},
      {"a sound climbing out of res://", "loader.loadSound('res://../../etc/passwd')", "loadSound res://../../etc/passwd refused"},
  };
  const std::string match = host.write("match.json", base_match_json(40, 100));
  const SimRun plain = host.run("run '" + match + "' --random 5");
  ASSERT_EQ(plain.code, 0) << plain.err;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string suffix = "ops" + std::to_string(n++);
    const std::string host_mods = (host.path() / suffix).string(), guest_mods = (guest.path() / suffix).string();
    const HostileMod mod{c.what, std::string("local name, loader = ...\n") + c.call, {}, "", ""};
    write_package(fs::path(host_mods) / "hostile.zip", mod);
    write_package(fs::path(guest_mods) / "hostile.zip", mod);

    const SimRun list = host.run("--mods '" + host_mods + "' mods list");
    ASSERT_EQ(list.code, 0) << list.err;
    ASSERT_FALSE(list.lines().empty()) << list.out;
    EXPECT_EQ(list.lines()[0].get("status"), engine::Variant("loaded")) << list.out;
    EXPECT_NE(list.err.find(c.refusal), std::string::npos) << list.err;

    const SimRun run = host.run("--mods '" + host_mods + "' run '" + match + "' --random 5");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, plain.out) << "the refused operation changed the match";

    const PeerMatch played = play_peers(host, guest, "--mods '" + host_mods + "' peer --host 0 '" + match + "' --random 3",
                                        "--mods '" + guest_mods + "' peer --join 127.0.0.1:PORT --random 4");
    ASSERT_EQ(played.host.code, 0) << played.host.err;
    ASSERT_EQ(played.guest.code, 0) << played.guest.err;
    ASSERT_GT(played.host.lines().size(), 2u);
    EXPECT_EQ(played.host.out, played.guest.out);
  }
}

// A package rewritten in place with its size and modification time kept (as `cp -p` or an archive
// tool leaves it) is hashed again: the guest's copy differs from the host's, so no match starts,
// instead of one that plays each side's own fighter.
TEST_F(HostileMods, ARewriteThatKeepsSizeAndTimeIsHashedAgain) {
  const std::string host_mods = (host.path() / "mods").string(), guest_mods = (guest.path() / "mods").string();
  const fs::path guest_zip = fs::path(guest_mods) / "hostile.zip";
  const auto package = [](const fs::path& zip, int health) {
    write_package(zip, {"changes health", "local name = ...", {}, base_fighter_with_health(health), ""});
  };
  package(fs::path(host_mods) / "hostile.zip", 7);
  package(guest_zip, 7);
  // The guest's machine has hashed its copy once (its cache now holds it) before the rewrite.
  const SimRun before = guest.run("--mods '" + guest_mods + "' mods list");
  ASSERT_EQ(before.code, 0) << before.err;
  const auto size = fs::file_size(guest_zip);
  const auto time = fs::last_write_time(guest_zip);
  int health = 8;
  for (; health <= 9; ++health) {
    package(guest_zip, health);
    if (fs::file_size(guest_zip) == size) break;
  }
  ASSERT_EQ(fs::file_size(guest_zip), size) << "no rewrite of the same size";
  fs::last_write_time(guest_zip, time);

  const std::string match = host.write("match.json", base_match_json(40, 100));
  const PeerMatch played = play_peers(host, guest, "--mods '" + host_mods + "' peer --host 0 '" + match + "' --random 3",
                                      "--mods '" + guest_mods + "' peer --join 127.0.0.1:PORT --random 4");
  EXPECT_NE(played.host.code, 0);
  EXPECT_NE(played.guest.code, 0);
  EXPECT_TRUE(played.host.lines().empty() && played.guest.lines().empty()) << played.host.out << played.guest.out;
  EXPECT_NE(played.guest.err.find("you both need to share every server-side mod"), std::string::npos)
      << played.guest.err << played.host.err;
}

// A mod that registers a fighter (here from another, started package) and then fails: the fighter
// it registered is not offered.
TEST_F(HostileMods, AFighterOfAModThatFailedIsNotOffered) {
  const fs::path mods_dir = host.path() / "fighters";
  fs::create_directories(mods_dir);
  ASSERT_TRUE(mods::chars::write_example_fighter((mods_dir / "example.zip").string()));
  HostileMod thief{"registers, then fails",
                   "css_instance:addCustomChar('Stolen', 'res://ExampleFighter/DrRay', 'Stolen') error('boom')",
                   {},
                   base_fighter_with_health(7),
                   "boom"};
  write_package(mods_dir / "thief.zip", thief);
  const SimRun list = host.run("--mods '" + mods_dir.string() + "' mods list");
  ASSERT_EQ(list.code, 0) << list.err;
  std::vector<std::string> fighters;
  for (const engine::Dictionary& line : list.lines())
    if (line.has("fighter")) fighters.push_back(line.get("name").as_string());
  EXPECT_EQ(fighters, (std::vector<std::string>{"Dr. Ray"})) << list.out;
}

}  // namespace
}  // namespace tools::test
