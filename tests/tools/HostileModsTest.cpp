// Hostile mods through the headless tool: each is refused with its reason by `mods list`, changes
// nothing in `run --mods`, and a host holding it plays a guest without mods line for line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Json.h"
#include "mods/chars/ExampleFighter.h"
#include "mods/gdzip.h"
#include "tools/PeerTestSupport.h"

namespace tools::test {
namespace {

namespace fs = std::filesystem;

std::string manifest(const std::string& name, const std::vector<std::string>& required) {
  engine::Array requires_list;
  for (const std::string& r : required) requires_list.push_back(r);
  if (requires_list.empty()) requires_list.push_back("");
  return engine::to_json_text(engine::Dictionary{{"name", name},
                                                 {"friendly_name", "The " + name},
                                                 {"description", ""},
                                                 {"author", "tests"},
                                                 {"version", "1"},
                                                 {"link", ""},
                                                 {"id", 1},
                                                 {"overwrites", false},
                                                 {"requires", requires_list},
                                                 {"priority", 0}});
}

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
  std::string base_fighter;  // replaces characters/BaseChar.json
  const char* reason;        // part of the refused line's reason
};

class HostileMods : public ::testing::Test {
 protected:
  void write_package(const fs::path& zip, const HostileMod& mod) {
    fs::create_directories(zip.parent_path());
    mods::gdzip writer;
    ASSERT_EQ(writer.open(zip.string()), mods::ZipError::OK);
    ASSERT_EQ(writer.add_file("Hostile/_metadata", manifest("Hostile", mod.required)), mods::ZipError::OK);
    ASSERT_EQ(writer.add_file("Hostile/ModMain.lua", mod.script), mods::ZipError::OK);
    ASSERT_EQ(writer.add_file("characters/BaseChar.json", mod.base_fighter), mods::ZipError::OK);
    ASSERT_EQ(writer.close(), mods::ZipError::OK);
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
