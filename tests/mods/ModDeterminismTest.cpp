// A mod that changes the match through Lua plays the same in two processes and in its replay:
// stillframe-sim run and replay with --mods, every tick's state hash compared. The mods are written by
// the game's zip writer: one replaces the base fighter's scene and a sound and extends the fighter;
// the other depends on it, chains onto its extension and iterates a table with `pairs` (whose stock
// order follows a per-process hash seed).

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Json.h"
#include "mods/ModsTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct SimOutput {
  int code = -1;
  std::vector<std::string> lines;  // stdout
  std::string err;
};

class ModDeterminismTest : public mods_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::string scene = read(fs::path(STILLFRAME_DATA_DIR) / "characters" / "BaseChar.json");
    const std::string health = "\"MAX_HEALTH\": 1500";
    ASSERT_NE(scene.find(health), std::string::npos);
    scene.replace(scene.find(health), health.size(), "\"MAX_HEALTH\": 1200");
    engine::Dictionary base_lib = mods_test::manifest("BaseLib", 0);
    base_lib.set("overwrites", true);
    mods_test::write_zip(root_ / "mods" / "b_base.zip",
                         {{"characters/BaseChar.json", scene},
                          {"sound/common/hit1.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
                          {"BaseLib/_metadata", engine::to_json_text(base_lib)},
                          {"BaseLib/ModMain.lua", R"(
           local name, loader = ...
           assert(loader.installScriptExtension("Fighter", {
             tick_before = function(base, host)
               host:set("hp", host:get("hp") - 1)
             end,
           }))
         )"}});
    // Sorts before its dependency by file and priority; the dependency still starts first.
    mods_test::write_zip(
        root_ / "mods" / "a_tweaks.zip",
        {{"Tweaks/_metadata", engine::to_json_text(mods_test::manifest("Tweaks", 0, {"BaseLib"}))},
         {"Tweaks/ModMain.lua", R"(
           local name, loader = ...
           local weights = {zeta = 1, alpha = 3, mid = 2, [7] = 4, beta = 5, omega = 6, kappa = 7}
           assert(loader.installScriptExtension("Fighter", {
             tick_before = function(base, host)
               -- The first two keys in iteration order pick the cost: only a fixed order agrees.
               local seen, cost = 0, Fixed(0)
               for key, weight in pairs(weights) do
                 seen = seen + 1
                 if seen <= 2 then cost = cost * Fixed(10) + Fixed(weight) end
               end
               -- Drawn from the fighter's simulated generator, which the replay carries too.
               host:set("hp", host:get("hp") - (cost / Fixed(10)):to_int() - math.random(3))
               base(host)
             end,
           }))
           assert(loader.installScriptExtension("MainScene", {turn_ui_opened = function() end}))
         )"}});
    const std::string match =
        R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"}, "2": {"name": )"
        R"("res://characters/BaseChar"}}, "seed": 7, "stage_width": 1100, "game_length": 90, "char_distance": 100})";
    write(root_ / "match.json", match);
  }

  SimOutput sim(const std::string& args, bool with_mods = true) const {
    const std::string err_file = (root_ / "stderr.txt").string();
    const std::string command =
        std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" + (root_ / "user").string() + "' " +
        (with_mods ? "--mods '" + (root_ / "mods").string() + "' " : "") + args + " 2>'" + err_file + "'";
    SimOutput run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = read(err_file);
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) run.lines.push_back(line);
    return run;
  }

  static std::vector<std::string> without_traces(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      if (line.find("\"trace\":true") == std::string::npos && line.find("\"saved\"") == std::string::npos)
        kept.push_back(line);
    }
    return kept;
  }
  static std::int64_t last_hp(const std::vector<std::string>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      engine::JsonResult json = engine::parse_json(*it);
      if (json && json->is_dictionary() && json->as_dictionary().has("p1")) {
        const engine::Variant p1 = json->as_dictionary().get("p1");
        return p1.as_dictionary().get("hp").as_int();
      }
    }
    return -1;
  }
};

TEST_F(ModDeterminismTest, TheModsLoadInDependencyOrder) {
  const SimOutput list = sim("mods list");
  ASSERT_EQ(list.code, 0) << list.err;
  ASSERT_EQ(list.lines.size(), 2u) << list.err;
  EXPECT_NE(list.lines[0].find("\"name\":\"BaseLib\",\"status\":\"loaded\""), std::string::npos)
      << list.lines[0];
  EXPECT_NE(list.lines[1].find("\"name\":\"Tweaks\",\"status\":\"loaded\""), std::string::npos)
      << list.lines[1];
}

TEST_F(ModDeterminismTest, TheModdedMatchHasTheSameHashEveryTickInTwoProcessesAndInItsReplay) {
  const std::string args = "run '" + (root_ / "match.json").string() + "' --random 5 --trace";
  const SimOutput first = sim(args + " --save-replay modded");
  ASSERT_EQ(first.code, 0) << first.err;
  const SimOutput second = sim(args);
  ASSERT_EQ(second.code, 0) << second.err;
  const SimOutput plain = sim(args, false);
  ASSERT_EQ(plain.code, 0) << plain.err;

  std::vector<std::string> first_ticks = first.lines;
  first_ticks.pop_back();  // the saved line
  ASSERT_GT(first_ticks.size(), 90u);
  EXPECT_EQ(first_ticks, second.lines) << "every tick's hash agrees";
  EXPECT_NE(first.err.find("ModLoader: loaded The Tweaks"), std::string::npos) << first.err;
  EXPECT_EQ(first.err.find("failed"), std::string::npos) << first.err;

  // The mods changed the match: the replaced scene's health, then both extensions every tick.
  const std::int64_t modded_hp = last_hp(first.lines);
  EXPECT_EQ(last_hp(plain.lines), 1500);
  EXPECT_LT(modded_hp, 1200 - 90);
  EXPECT_NE(first.lines.back(), plain.lines.back());

  const SimOutput replay = sim("replay '" + (root_ / "user" / "replay" / "modded.replay").string() + "'");
  ASSERT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(replay.lines, without_traces(first.lines));
}

// A fighter scene an entry script builds and saves at load plays the same in two processes: the scene
// comes from the packages both hold and a script that sees nothing else.
TEST_F(ModDeterminismTest, AFighterSavedByAnEntryScriptPlaysTheSameInTwoProcesses) {
  mods_test::write_zip(root_ / "mods" / "c_saver.zip",
                       {{"Saver/_metadata", engine::to_json_text(mods_test::manifest("Saver", 0))},
                        {"Saver/ModMain.lua", R"(
           local name, loader = ...
           local fighter = {inherits = "res://characters/BaseChar", name = "Saved", props = {MAX_HEALTH = 1100}}
           loader.appendNodeInScene(fighter, "Marker")
           assert(loader.saveScene(fighter, "res://Saver/Fighter"))
         )"}});
  write(root_ / "saved_match.json",
        R"({"selected_characters": {"1": {"name": "res://Saver/Fighter"}, "2": {"name": )"
        R"("res://characters/BaseChar"}}, "seed": 7, "stage_width": 1100, "game_length": 90, "char_distance": 100})");
  const std::string args = "run '" + (root_ / "saved_match.json").string() + "' --random 5 --trace";
  const SimOutput first = sim(args);
  ASSERT_EQ(first.code, 0) << first.err;
  const SimOutput second = sim(args);
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(first.lines, second.lines) << "every tick's hash agrees";
  EXPECT_NE(first.err.find("ModLoader: loaded The Saver"), std::string::npos) << first.err;
  // The saved scene's own health, with the other mods' drain on top.
  const std::int64_t hp = last_hp(first.lines);
  EXPECT_LT(hp, 1100);
  EXPECT_GT(hp, 0);
}

}  // namespace
