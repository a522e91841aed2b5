// The custom fighter from the command line: the example package written, its fighter listed with its
// id, a match played with the id as a character name, and that match's replay ending on its hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "mods/ModFingerprint.h"
#include "mods/chars/ExampleFighter.h"
#include "mods/gdzip.h"
#include "mods/ModLoader.h"
#include "mods/ModSession.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayManager.h"
#include "sim/replay/ReplayMods.h"
#include "tools/MatchCommandTestSupport.h"

namespace {

using tools::test::ScratchFolder;
using tools::test::SimRun;

std::string id_from_list(const SimRun& list) {
  for (const engine::Dictionary& line : list.lines())
    if (line.has("fighter")) return line.get("fighter").as_string();
  return {};
}

TEST(CustomFighterCommandTest, ExampleListRunAndReplay) {
  ScratchFolder folder("custom-fighter");
  const std::string mods = (folder.path() / "mods").string();
  std::filesystem::create_directories(mods);
  const SimRun written = folder.run("mods example-fighter '" + mods + "/example.zip'");
  ASSERT_EQ(written.code, 0) << written.err;
  ASSERT_TRUE(std::filesystem::exists(mods + "/example.zip"));

  const SimRun list = folder.run("--mods '" + mods + "' mods list");
  ASSERT_EQ(list.code, 0) << list.err;
  const std::vector<engine::Dictionary> lines = list.lines();
  ASSERT_EQ(lines.size(), 2u) << list.out;
  EXPECT_EQ(lines[0].get("status").as_string(), "loaded");
  const std::string id = id_from_list(list);
  ASSERT_EQ(id.rfind("F-", 0), 0u) << list.out;
  EXPECT_EQ(id.size(), 2 + 32 + 2 + std::string("Dr Ray").size());
  EXPECT_EQ(id.substr(id.size() - 8), "__Dr Ray");
  EXPECT_EQ(lines[1].get("name").as_string(), "Dr. Ray");
  EXPECT_EQ(lines[1].get("folder").as_string(), "res://ExampleFighter");

  const std::string match = folder.write(
      "match.json", "{\"selected_characters\": {\"1\": {\"name\": \"" + id +
                        "\"}, \"2\": {\"name\": \"Ninja\"}}, \"seed\": 5, \"stage_width\": 1100, "
                        "\"game_length\": 240, \"char_distance\": 60, \"char_height\": 0}");
  const SimRun run = folder.run("--mods '" + mods + "' run '" + match + "' --random 11 --save-replay ray");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<engine::Dictionary> played = run.lines();
  ASSERT_GE(played.size(), 2u);
  const engine::Dictionary end = played[played.size() - 2];
  ASSERT_TRUE(end.has("end")) << run.out;

  const SimRun replay =
      folder.run("--mods '" + mods + "' replay '" + (folder.path() / "user" / "replay" / "ray.replay").string() + "'");
  ASSERT_EQ(replay.code, 0) << replay.err;
  const std::vector<engine::Dictionary> replayed = replay.lines();
  ASSERT_FALSE(replayed.empty());
  EXPECT_EQ(replayed.back().get("hash"), end.get("hash"));
  EXPECT_EQ(replayed.back().get("tick"), end.get("tick"));

  // Without the mod the fighter is unknown: a clear refusal, no match.
  const SimRun bare = folder.run("run '" + match + "'");
  EXPECT_NE(bare.code, 0);
  EXPECT_NE(bare.err.find("unknown character"), std::string::npos) << bare.err;
}

// A headless match with a custom fighter records the mods the game records, so the game plays it back:
// an empty record made the game refuse it for the very mod it runs.
TEST(CustomFighterCommandTest, AHeadlessReplayRecordsTheModsAndTheGameAcceptsIt) {
  ScratchFolder folder("custom-fighter-replay-mods");
  const std::filesystem::path mods = folder.path() / "mods";
  std::filesystem::create_directories(mods);
  const std::string package = (mods / "example.zip").string();
  ASSERT_EQ(folder.run("mods example-fighter '" + package + "'").code, 0);
  const SimRun list = folder.run("--mods '" + mods.string() + "' mods list");
  const std::string id = id_from_list(list);
  ASSERT_FALSE(id.empty()) << list.out << list.err;
  const std::string match = folder.write(
      "match.json", "{\"selected_characters\": {\"1\": {\"name\": \"" + id +
                        "\"}, \"2\": {\"name\": \"Ninja\"}}, \"seed\": 3, \"stage_width\": 1100, "
                        "\"game_length\": 60, \"char_distance\": 60, \"char_height\": 0}");
  const SimRun run =
      folder.run("--mods '" + mods.string() + "' run '" + match + "' --random 4 --save-replay with-mods");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::filesystem::path replay = folder.path() / "user" / "replay" / "with-mods.replay";

  // The record names the example mod by its package.
  const sim::ReplayReadResult read = sim::read_replay_file(replay);
  ASSERT_TRUE(read) << read.error();
  const engine::Expected<std::vector<sim::MatchMod>> recorded =
      sim::parse_match_mods(read->match_data.get(std::string(sim::MATCH_MODS_KEY)));
  ASSERT_TRUE(recorded) << recorded.error();
  const std::optional<std::string> md5 = mods::md5_of_file(package);
  ASSERT_TRUE(md5);
  ASSERT_EQ(recorded->size(), 1u);
  EXPECT_EQ((*recorded)[0].name, "ExampleFighter");
  EXPECT_EQ((*recorded)[0].version, "1.0.0");
  EXPECT_EQ((*recorded)[0].hash, *md5);

  // The game's replays carry the fingerprint of the mods it started; with the same folder it plays
  // the replay, without the mod it refuses it, naming the mod.
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  mods::ModSessionOptions options;
  options.mods_dir = mods;
  options.user_dir = folder.path() / "game-user";
  options.tree = &resources;
  engine::ClassRegistry& classes = engine::ClassRegistry::global();
  characters::register_character_classes(classes);
  options.registry = &classes;
  mods::ModSession game_mods(std::move(options));
  game_mods.load();
  sim::ReplayManager game(folder.path() / "game-user");
  game.set_mods(mods::ModFingerprint(game_mods.loader().active_mods).match_mods());
  const sim::ReplayReadResult accepted = game.load_replay(replay);
  EXPECT_TRUE(accepted) << accepted.error();

  sim::ReplayManager bare_game(folder.path() / "game-user");
  const sim::ReplayReadResult refused = bare_game.load_replay(replay);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find(std::string(sim::REPLAY_MODS_TEXT) + "ExampleFighter"), std::string::npos)
      << refused.error();
}

TEST(CustomFighterCommandTest, AFighterNoModRegistersIsRefused) {
  ScratchFolder folder("custom-fighter-unknown");
  const std::string mods = (folder.path() / "mods").string();
  std::filesystem::create_directories(mods);
  ASSERT_EQ(folder.run("mods example-fighter '" + mods + "/example.zip'").code, 0);
  const std::string match = folder.write(
      "match.json",
      "{\"selected_characters\": {\"1\": {\"name\": \"F-00000000000000000000000000000000__Nobody\"}, \"2\": "
      "{\"name\": \"Ninja\"}}, \"seed\": 5, \"stage_width\": 1100, \"game_length\": 60, \"char_distance\": 60}");
  const SimRun run = folder.run("--mods '" + mods + "' run '" + match + "'");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("no mod registers the custom fighter"), std::string::npos) << run.err;
  // A path the writer cannot make is an error, not a crash.
  const SimRun bad = folder.run("mods example-fighter '" + (folder.path() / "no" / "such" / "dir" / "x.zip").string() + "'");
  EXPECT_NE(bad.code, 0);
}

// The example's package written by the game's zip writer; `note` changes its bytes (another MD5).
void write_example(const std::filesystem::path& path, const std::string& note) {
  mods::gdzip zip;
  ASSERT_EQ(zip.open(path.string()), mods::ZipError::OK) << zip.error();
  const auto files = mods::chars::example_fighter_files();
  // The manifest first.
  for (const bool manifest : {true, false})
    for (const auto& [name, bytes] : files) {
      if ((name.find("/_metadata") != std::string::npos) == manifest) {
        ASSERT_EQ(zip.add_file(name, bytes), mods::ZipError::OK);
      }
    }
  if (!note.empty()) {
    ASSERT_EQ(zip.add_file(std::string(mods::chars::EXAMPLE_FOLDER) + "/notes.txt", note), mods::ZipError::OK);
  }
  ASSERT_EQ(zip.close(), mods::ZipError::OK) << zip.error();
}

// The packs in char_cache with their write times.
std::map<std::string, std::filesystem::file_time_type> packs(const ScratchFolder& folder) {
  std::map<std::string, std::filesystem::file_time_type> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder.path() / "user" / "char_cache", ec))
    out[e.path().filename().string()] = e.last_write_time();
  return out;
}

// Whole runs of the command line over one user folder: the cache is filled once, kept while the
// package is the same, rebuilt for another package, and every pack of the mod the current name does
// not match (old package, other loader version, other format letter) is deleted by the next scan.
TEST(CustomFighterCommandTest, TheCacheIsBuiltOnceAndRebuiltForAnotherPackageLoaderOrFormat) {
  ScratchFolder folder("custom-fighter-cache");
  const std::filesystem::path mods = folder.path() / "mods";
  std::filesystem::create_directories(mods);
  write_example(mods / "example.zip", "");
  auto play = [&]() {
    const SimRun list = folder.run("--mods '" + mods.string() + "' mods list");
    EXPECT_EQ(list.code, 0) << list.err;
    const std::string id = id_from_list(list);
    const std::string match = folder.write(
        "match.json", "{\"selected_characters\": {\"1\": {\"name\": \"" + id +
                          "\"}, \"2\": {\"name\": \"Ninja\"}}, \"seed\": 5, \"stage_width\": 1100, "
                          "\"game_length\": 30, \"char_distance\": 60, \"char_height\": 0}");
    const SimRun run = folder.run("--mods '" + mods.string() + "' run '" + match + "'");
    EXPECT_EQ(run.code, 0) << run.err;
    return id;
  };

  const std::string first_id = play();
  const auto first = packs(folder);
  ASSERT_EQ(first.size(), 1u);
  const std::string pack = first.begin()->first;
  ASSERT_EQ(pack.substr(pack.size() - 4), ".pck") << pack;

  play();  // the same package: the pack is mounted, nothing written
  EXPECT_EQ(packs(folder), first);

  // Packs of this mod named with another loader version and another format letter.
  const std::string stem = pack.substr(0, pack.rfind('-') + 1);
  const std::string tail = pack.substr(stem.size());  // version digits, format letter, ".pck"
  const std::string other_version = stem + "399" + tail.substr(tail.size() - 5);
  const std::string other_format = stem + tail.substr(0, tail.size() - 5) + "z.pck";
  ASSERT_NE(other_version, pack);
  ASSERT_NE(other_format, pack);
  for (const std::string& name : {other_version, other_format})
    std::filesystem::copy_file(folder.path() / "user" / "char_cache" / pack, folder.path() / "user" / "char_cache" / name);
  play();
  auto now = packs(folder);
  EXPECT_EQ(now, first) << "the other version's and format's packs are deleted, the current one kept";

  // Another build of the package: its own pack, and the old package's is gone after the run's scan.
  write_example(mods / "example.zip", "a new build");
  const std::string second_id = play();
  EXPECT_NE(second_id, first_id);
  play();  // the next scan
  now = packs(folder);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now.begin()->first, pack);
  EXPECT_FALSE(now.count(pack));
}

}  // namespace
