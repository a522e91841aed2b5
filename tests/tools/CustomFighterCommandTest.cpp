// The custom fighter from the command line: the example package written, its fighter listed with its
// id, a match played with the id as a character name, and that match's replay ending on its hash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/MatchCommandTestSupport.h"

namespace {

using tools::test::ScratchFolder;
using tools::test::SimRun;

// Returns the id on the first listed line that has a "fighter" key. With no such line the result
// is empty, which the caller's check for a leading "F-" then reports as a failure.
std::string id_from_list(const SimRun& list) {
  for (const engine::Dictionary& line : list.lines())
    if (line.has("fighter")) return line.get("fighter").as_string();
  return {};
}

TEST(CustomFighterCommandTest, ExampleListRunAndReplay) {
  ScratchFolder folder("custom-fighter");
  const std::string mods = (folder.path() / "mods").string();
  // The folder has to exist before the package is written: the next test expects the same command
  // to fail when the parent folders are missing.
  std::filesystem::create_directories(mods);
  const SimRun written = folder.run("mods example-fighter '" + mods + "/example.zip'");
  ASSERT_EQ(written.code, 0) << written.err;
  ASSERT_TRUE(std::filesystem::exists(mods + "/example.zip"));

  const SimRun list = folder.run("--mods '" + mods + "' mods list");
  ASSERT_EQ(list.code, 0) << list.err;
  const std::vector<engine::Dictionary> lines = list.lines();
  // One line for the package and one for the fighter it registers. This is an ASSERT because both
  // are indexed below.
  ASSERT_EQ(lines.size(), 2u) << list.out;
  EXPECT_EQ(lines[0].get("status").as_string(), "loaded");
  const std::string id = id_from_list(list);
  ASSERT_EQ(id.rfind("F-", 0), 0u) << list.out;
  // The parts add up to 42 characters: "F-" (2), a 32-character middle, "__" (2) and "Dr Ray" (6).
  // The name inside the id has no dot, while the listed name is "Dr. Ray".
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
  // The end line is the last but one of a run's output. With fewer than two lines the unsigned
  // subtraction would wrap round, so the size is asserted first.
  const engine::Dictionary end = played[played.size() - 2];
  ASSERT_TRUE(end.has("end")) << run.out;

  const SimRun replay =
      folder.run("--mods '" + mods + "' replay '" + (folder.path() / "user" / "replay" / "ray.replay").string() + "'");
  ASSERT_EQ(replay.code, 0) << replay.err;
  const std::vector<engine::Dictionary> replayed = replay.lines();
  ASSERT_FALSE(replayed.empty());
  // The replay's last line is compared with the end line of the match that was played, so no hash
  // is written into the test. The tick is compared too, so both must stop at the same point.
  EXPECT_EQ(replayed.back().get("hash"), end.get("hash"));
  EXPECT_EQ(replayed.back().get("tick"), end.get("tick"));

  // Without the mod the fighter is unknown: a clear refusal, no match.
  const SimRun bare = folder.run("run '" + match + "'");
  EXPECT_NE(bare.code, 0);
  EXPECT_NE(bare.err.find("unknown character"), std::string::npos) << bare.err;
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
  // The mods folder is loaded this time, so the refusal concerns an id of the right form that no
  // package claims, with a different message from the run without mods above.
  const SimRun run = folder.run("--mods '" + mods + "' run '" + match + "'");
  EXPECT_NE(run.code, 0);
  EXPECT_NE(run.err.find("no mod registers the custom fighter"), std::string::npos) << run.err;
  // A path the writer cannot make is an error, not a crash.
  const SimRun bad = folder.run("mods example-fighter '" + (folder.path() / "no" / "such" / "dir" / "x.zip").string() + "'");
  EXPECT_NE(bad.code, 0);
}

}  // namespace
