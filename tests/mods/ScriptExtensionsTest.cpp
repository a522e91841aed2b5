#include <gtest/gtest.h>

#include "engine/BetterRng.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/LuaScriptHost.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"
#include "mods/ScriptExtensions.h"

namespace {

namespace fs = std::filesystem;

// Mods extend one path through their entry scripts, loaded by the loader in priority order.
class ScriptExtensionsTest : public mods_test::TempDirTest {
 protected:
  // The archive, its folder and the manifest share one name. Call this before load(), which looks
  // for mods once. The scripts are raw strings, so the characters )" inside one would end it
  // early.
  void mod(const std::string& name, int priority, const std::string& script) {
    mods_test::write_zip(root_ / "mods" / (name + ".zip"),
                         {{name + "/ModMain.lua", script},
                          {name + "/_metadata", engine::to_json_text(mods_test::manifest(name, priority))}});
  }
  void load() {
    mods::ModLoaderConfig config;
    config.user_dir = root_ / "user";
    config.mods_dir = root_ / "mods";
    config.tree = &tree_;
    config.scripts = &host_;
    loader_ = std::make_unique<mods::ModLoader>(config);
    loader_->find_and_start_mods();
  }
  // The mods' own console lines, in order.
  std::vector<std::string> printed() const {
    std::vector<std::string> lines;
    for (const engine::LogLine& line : log_.lines()) {
      // A script's print is logged as "Second: hook Second before", so the scripts begin their
      // text with "hook " to be told from the loader's own lines.
      if (line.message.find(": hook ") != std::string::npos) lines.push_back(line.message);
    }
    return lines;
  }

  engine::LogCapture log_;
  engine::BetterRng rng_{3};
  // The only path open to mods, with its two hooks. This member must stay above host_, which takes
  // its address, and loader_ stays last so that it is destroyed before the host and tree it points
  // to.
  mods::ScriptExtensions extensions_{{{"res://main", {"game_started", "replay_saved"}}}};
  mods::LuaScriptHost host_{rng_, {}, &extensions_};
  engine::ResourceTree tree_;
  std::unique_ptr<mods::ModLoader> loader_;
};

TEST_F(ScriptExtensionsTest, ASecondExtensionChainsOntoTheFirstAndReachesItThroughBase) {
  mod("First", 0, R"(
    local name, loader = ...
    loader.installScriptExtension("res://main", {
      game_started = function(base, singleplayer) print("hook First " .. tostring(singleplayer)) end,
      replay_saved = function(base, file) print("hook First saved " .. file) end,
    }))");
  mod("Second", 1, R"(
    local name, loader = ...
    loader.installScriptExtension("res://main", {
      game_started = function(base, singleplayer)
        print("hook Second before")
        base(singleplayer)
        print("hook Second after")
      end,
    }))");
  // Overrides replay_saved without calling base: the ones below do not run.
  mod("Third", 2, R"(
    local name, loader = ...
    loader.installScriptExtension("res://main", {replay_saved = function(base, file) print("hook Third " .. file) end}))");
  load();
  ASSERT_EQ(loader_->active_mods.size(), 3u);

  // Third has no game_started, so the call enters at Second, whose base(singleplayer) runs First
  // between its own two prints.
  ASSERT_TRUE(extensions_.call("res://main", "game_started", engine::Array{engine::Variant(true)}));
  ASSERT_TRUE(extensions_.call("res://main", "replay_saved", engine::Array{engine::Variant("a.replay")}));
  EXPECT_EQ(printed(), (std::vector<std::string>{"Second: hook Second before", "First: hook First true",
                                                 "Second: hook Second after", "Third: hook Third a.replay"}));
}

TEST_F(ScriptExtensionsTest, OnlyTheAllowedPathsAndHooksCanBeExtended) {
  mod("Network", 0, R"(
    local name, loader = ...
    assert(not loader.installScriptExtension("res://net/Network", {is_modded = function() return true end}))
    assert(loader.installScriptExtension("res://main", {game_started = function() end}))
    assert(not loader.installScriptExtension("res://main", {game_started = function() end}), "one per mod")
  )");
  load();
  // The script checks the refusals with its own asserts. This count rests on a mod whose script
  // raises an error not being active.
  ASSERT_EQ(loader_->active_mods.size(), 1u) << log_.contains("failed to start");
  EXPECT_TRUE(log_.contains("ModLoader: Network: cannot extend res://net/Network: it is not open to mods"));
  EXPECT_TRUE(log_.contains("ModLoader: Network: cannot extend res://main: this mod extends it already"));
  EXPECT_FALSE(extensions_.has("res://net/Network"));
  const engine::Expected<void> closed = extensions_.call("res://main", "ready", {});
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), "res://main has no hook ready open to mods");
}

TEST_F(ScriptExtensionsTest, AFailingHookIsToldWithItsModAndAFailedModLeavesNoExtension) {
  mod("Loops", 0, R"(
    local name, loader = ...
    loader.installScriptExtension("res://main", {game_started = function() while true do end end}))");
  // Late would sit on top of Loops. Had its extension stayed, the call below would print "hook
  // Late" before base() reached the endless loop, so an empty printed() shows that it is gone.
  mod("Late", 1, R"(
    local name, loader = ...
    loader.installScriptExtension("res://main", {game_started = function(base) print("hook Late") base() end})
    error("gave up after installing"))");
  load();
  EXPECT_EQ(loader_->mods_w_load_errors.count("Late"), 1u);
  const engine::Expected<void> ran = extensions_.call("res://main", "game_started", {});
  ASSERT_FALSE(ran);
  EXPECT_NE(ran.error().find("instruction limit reached"), std::string::npos) << ran.error();
  EXPECT_TRUE(log_.contains("ModLoader: Loops: game_started of res://main failed:"));
  EXPECT_EQ(printed(), std::vector<std::string>{}) << "the failed mod's extension went with it";
}

}  // namespace
