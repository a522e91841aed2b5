// The simulation's hook surfaces from Lua: mods' extensions of a fighter and of the match run in a
// real match with the object as host; what a hook may do to the match, and a hook that misbehaves
// stopping its own mod only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"

namespace {

class ModHooksTest : public mods_test::TempDirTest {
 protected:
  static engine::ClassRegistry& registry() {
    engine::ClassRegistry& classes = engine::ClassRegistry::global();
    sim::register_all_sim_classes(classes);
    return classes;
  }

  void mod(const std::string& name, int priority, const std::string& script) {
    mods_test::write_zip(root_ / "mods" / (name + ".zip"),
                         {{name + "/ModMain.lua", script},
                          {name + "/_metadata", engine::to_json_text(mods_test::manifest(name, priority))}});
  }

  // Loads the mods and starts a match of two base fighters with them.
  void start(mods::LuaLimits limits = {}) {
    mods::ModSessionOptions options;
    options.mods_dir = root_ / "mods";
    options.user_dir = root_ / "user";
    options.tree = &resources_;
    options.registry = &registry();
    options.limits = limits;
    session_ = std::make_unique<mods::ModSession>(std::move(options));
    session_->load();
    auto match = std::make_unique<sim::Game>("Game");
    session_->attach(*match);
    match->scene_loader = &loader_;
    game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(match)));
    const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
    const sim::GameStartResult started = game_->start_game(
        false, engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                                  {"seed", 5},
                                  {"stage_width", 1100},
                                  {"char_distance", 40}});
    ASSERT_TRUE(started.ok()) << started.error();
  }
  void tick(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      game_->tick();
      tree_.end_frame();
    }
  }
  std::vector<std::string> printed(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const engine::LogLine& line : log_.lines()) {
      if (line.message.rfind(prefix, 0) == 0) lines.push_back(line.message);
    }
    return lines;
  }

  void TearDown() override {
    if (game_) tree_.get_root().remove_child(*game_);
    tree_.end_frame();
    session_.reset();
    TempDirTest::TearDown();
  }

  engine::LogCapture log_;
  engine::ResourceTree resources_{STILLFRAME_DATA_DIR};
  engine::SceneLoader loader_{resources_, registry()};
  engine::SceneTree tree_;
  std::unique_ptr<mods::ModSession> session_;
  sim::Game* game_ = nullptr;
};

TEST_F(ModHooksTest, FighterAndMatchExtensionsRunWithTheirHostAndChangeTheMatch) {
  mod("Drain", 0, R"(
    local name, loader = ...
    assert(loader.installScriptExtension("Fighter", {
      ready = function(base, host) print("ready " .. host:name() .. " " .. host:class()) end,
      tick_before = function(base, host)
        assert(host:set("hp", host:get("hp") - 2))
        -- A decimal property reads as a Fixed, and a Fixed goes back in exactly.
        local modifier = host:get("damage_taken_modifier")
        assert(modifier + Fixed(0) == modifier, tostring(modifier))
        assert(host:set("damage_taken_modifier", modifier + Fixed("0.25")))
        assert(not host:set("no_such_field", 1))
      end,
    }))
    assert(loader.installScriptExtension("Game", {
      game_started = function(base, host) print("started " .. host:name()) end,
    }))
  )");
  start();
  tick(5);
  EXPECT_EQ(printed("Drain: "), (std::vector<std::string>{"Drain: ready P1 Fighter",
                                                          "Drain: ready P2 Fighter", "Drain: started Game"}));
  EXPECT_LT(game_->p1()->hp, game_->p1()->MAX_HEALTH);
  EXPECT_EQ(game_->p1()->hp, game_->p2()->hp);
  const std::int64_t ticks = (game_->p1()->MAX_HEALTH - game_->p1()->hp) / 2;
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(game_->p1()->damage_taken_modifier,
            sim::Fixed::one() + sim::Fixed::from_int(ticks) / sim::Fixed::from_int(4));
  EXPECT_TRUE(session_->extensions().disabled_mods().empty());
}

TEST_F(ModHooksTest, WithoutAnExtensionOfTheirClassObjectsGetNoHooks) {
  mod("MatchOnly", 0, R"(
    local name, loader = ...
    assert(loader.installScriptExtension("Game", {pre_tick = function(base, host) end}))
    assert(not loader.installScriptExtension("Network", {}))
  )");
  start();
  EXPECT_TRUE(game_->mods_active);
  EXPECT_EQ(game_->p1()->hooks, nullptr);
  EXPECT_TRUE(log_.contains("MatchOnly: cannot extend Network: it is not open to mods"));
}

// math.random in an object's hook draws from the object's simulated generator (so a clone draws the
// same); the match has none, so a draw there is refused rather than taken from a generator that
// ghost previews would move on one machine only.
TEST_F(ModHooksTest, RandomDrawsComeFromTheHostsSimulatedGenerator) {
  mod("Dice", 0, R"(
    local name, loader = ...
    loader.installScriptExtension("Fighter", {tick_before = function(base, host)
      host:set("hp", host:get("hp") - math.random(100))
    end})
    loader.installScriptExtension("Game", {post_tick = function(base, host) math.random(2) end})
  )");
  start();
  engine::BetterRng expected = game_->p1()->logic_rng;
  tick(1);
  EXPECT_EQ(game_->p1()->MAX_HEALTH - game_->p1()->hp, expected.randi_range(1, 100));
  EXPECT_TRUE(log_.contains("math.random has no simulated generator in this hook"));
  EXPECT_EQ(session_->extensions().disabled_mods(), std::vector<std::string>{"Dice"});
}

// Each body runs as the tick_before of one mod beside a well-behaved one; the bad mod is named and
// disabled for the run after its first failure, the other goes on, and the match keeps its values.
TEST_F(ModHooksTest, AHookThatFailsDisablesItsModOnlyAndTheMatchGoesOn) {
  struct Case {
    const char* what;
    const char* body;
    const char* told;
  };
  const Case cases[] = {
      {"error", "error('bad')", "bad"},
      {"loop", "while true do end", "instruction limit reached"},
      {"allocation", "local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 64) .. i end",
       "memory limit reached"},
      {"float into the match", "host:set('hp', 1.5)", "a float cannot reach the match"},
      {"kept host", "if kept then kept:get('hp') end kept = host", "cannot set the global 'kept'"},
      {"table into the match", "host:set('hp', {})", "only nil, booleans"},
      // State kept anywhere but on the host would not follow a copy or a rewind of the match.
      {"a global", "counter = (counter or 0) + 1", "cannot set the global 'counter'"},
      {"a library field", "string.count = 1", "cannot set string.count"},
      {"a field of a library the host gives", "css_instance.count = 1", "cannot set css_instance.count"},
      {"an upvalue", "calls = calls + 1", "changed its mod's own state"},
      {"a table of the entry script", "seen[#seen + 1] = host:get('hp')", "changed its mod's own state"},
      {"a raw write to the globals", "rawset(_G, 'n', 1)", "changed its mod's own state"},
      {"a table inside a table of the entry script", "nested.inner.n = 1", "changed its mod's own state"},
      {"a metatable given to a table of the entry script", "setmetatable(seen, {})", "changed its mod's own state"},
      {"an upvalue given a table like its own", "seen = {}", "changed its mod's own state"},
      {"a table reached through a global", "data.n = (data.n or 0) + 1", "changed its mod's own state"},
      {"an upvalue of a global function", "bump()", "changed its mod's own state"},
      {"the globals' entries behind pairs", "local _, globals = pairs(_G) rawset(globals, 'n', 1)",
       "changed its mod's own state"},
      {"an iterator of the entry script moved on", "words()", "changed its mod's own state"},
      {"an extension installed from a hook", "loader.installScriptExtension('Game', {})",
       "a hook of a simulated object installs no extensions"},
      {"a plain table into host:keep", "host:keep('t', {})", "only nil, booleans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    game_ = nullptr;
    const std::size_t first_line = log_.lines().size();
    mod("Bad", 0,
        std::string("local name, loader = ...\nlocal calls, seen, nested = 0, {}, {inner = {}}\n"
                    "local bumps = 0\ndata = {}\nfunction bump() bumps = bumps + 1 end\n"
                    "local words = string.gmatch('a b c', '%a')\n"
                    "loader.installScriptExtension('Fighter', {tick_before = function(base, host)\n") +
            c.body + "\nend})");
    mod("Good", 1, R"(
      local name, loader = ...
      loader.installScriptExtension("Fighter", {tick_before = function(base, host)
        host:set("hp", host:get("hp") - 1)
        base(host)
      end}))");
    start({2'000'000, 4u << 20, 8u << 20});
    tick(4);
    const std::int64_t hp = game_->p1()->hp;
    EXPECT_EQ(session_->extensions().disabled_mods(), std::vector<std::string>{"Bad"});
    // This case's own failure line (the capture holds the earlier cases' lines too).
    std::string failure;
    for (std::size_t i = first_line; i < log_.lines().size(); ++i) {
      if (log_.lines()[i].message.rfind("Bad: tick_before of Fighter failed:", 0) == 0)
        failure = log_.lines()[i].message;
    }
    EXPECT_NE(failure.find(c.told), std::string::npos) << c.told << " in: " << failure;
    EXPECT_TRUE(log_.contains("ModLoader: Bad: disabled for the rest of this run"));
    EXPECT_EQ(game_->p1()->MAX_HEALTH - hp, game_->p1()->MAX_HEALTH - game_->p2()->hp);
    tick(2);
    EXPECT_LT(game_->p1()->hp, hp) << "the good mod still runs";
  }
}

// What a hook keeps with host:keep travels with the match: a clone taken mid-match goes on exactly as
// the match does, kept values and all, and the state hash covers them.
TEST_F(ModHooksTest, StateKeptOnTheHostTravelsWithTheMatchCopiesAndItsHash) {
  mod("Counter", 0, R"(
    local name, loader = ...
    loader.installScriptExtension("Fighter", {tick_before = function(base, host)
      local n = (host:kept("ticks") or 0) + 1
      host:keep("ticks", n)
      host:keep("half", Fixed(n) / 2)
      if n % 3 == 0 then host:set("hp", host:get("hp") - 1) end
    end})
    loader.installScriptExtension("Game", {post_tick = function(base, host)
      host:keep("seen", (host:kept("seen") or 0) + 1)
    end})
  )");
  start();
  tick(7);
  ASSERT_TRUE(session_->extensions().disabled_mods().empty());
  EXPECT_EQ(game_->p1()->script_vars.get("ticks").as_int(), 7);
  const std::uint32_t before = sim::match_state_hash(*game_);
  std::unique_ptr<sim::Game> copy = game_->clone_game();
  copy->set_name("Copy");
  auto* clone = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(copy)));
  EXPECT_EQ(sim::match_state_hash(*clone), before);
  for (int i = 0; i < 9; ++i) {
    game_->tick();
    clone->tick();
    tree_.end_frame();
    ASSERT_EQ(sim::match_state_hash(*clone), sim::match_state_hash(*game_)) << "tick " << i;
  }
  EXPECT_EQ(clone->p1()->script_vars.get("ticks").as_int(), 16);
  EXPECT_EQ(game_->p1()->hp, game_->p1()->MAX_HEALTH - 5);
  EXPECT_EQ(clone->script_vars.get("seen"), game_->script_vars.get("seen"));
  // The kept values are part of the hash: a copy whose count differs is told apart.
  clone->p1()->script_vars.set("ticks", 0);
  EXPECT_NE(sim::match_state_hash(*clone), sim::match_state_hash(*game_));
  tree_.get_root().remove_child(*clone);
  EXPECT_TRUE(session_->extensions().disabled_mods().empty());
}

// Whole numbers set from a hook on a fighter's ranged fields stay in the ranges the simulation keeps.
TEST_F(ModHooksTest, PropertiesSetFromAHookKeepTheirRanges) {
  mod("Greedy", 0, R"(
    local name, loader = ...
    loader.installScriptExtension("Fighter", {tick_before = function(base, host)
      assert(host:set("hp", host:get("hp") + 1000))
      assert(host:set("super_meter", -40))
      assert(host:set("supers_available", 99))
      assert(host:set("burst_meter", 1000000))
    end})
  )");
  start();
  tick(2);
  ASSERT_TRUE(session_->extensions().disabled_mods().empty());
  const sim::Fighter& fighter = *game_->p1();
  EXPECT_EQ(fighter.hp, fighter.MAX_HEALTH);
  EXPECT_EQ(fighter.super_meter, 0);
  EXPECT_EQ(fighter.supers_available, sim::Fighter::MAX_SUPERS);
  EXPECT_EQ(fighter.burst_meter, sim::Fighter::MAX_BURST_METER);
}

}  // namespace
