// The particle effects' hook surfaces from Lua: a mod may extend "ParticleHooks" and
// "CustomTrailParticleHooks", the trail's surface has the base hooks and its own burst and restart, and
// a hook outside a surface is refused. The view's effects call them with themselves as the host, and
// what a hook changes shows in what they draw.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>

#include "app/hud/MatchScreen.h"
#include "app/shell/ModMainHooks.h"
#include "app/view/EffectLayer.h"
#include "app/view/ModParticleHooks.h"
#include "app/view/particles/CustomTrailParticle.h"
#include "app/view/particles/HitSparks.h"
#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModHooks.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {
namespace {

class ModParticleHooksTest : public mods_test::TempDirTest {
 protected:
  // Starts a session with one mod whose entry script is `script`.
  void load_mod(const std::string& script) {
    mods_test::write_zip(root_ / "mods" / "Sparkly.zip",
                         {{"Sparkly/_metadata", engine::to_json_text(mods_test::manifest("Sparkly"))},
                          {"Sparkly/ModMain.lua", script}});
    mods::ModSessionOptions options;
    options.mods_dir = root_ / "mods";
    options.user_dir = root_ / "user";
    options.tree = &tree_;
    options.registry = &engine::ClassRegistry::global();
    session_ = std::make_unique<mods::ModSession>(std::move(options));
    session_->load();
    ASSERT_TRUE(session_->active());
    hooks_ = std::make_unique<ModParticleHooks>(session_->extensions());
  }

  // The pixels a drawing covers, around the origin.
  static int ink(const std::function<void(QPainter&)>& draw) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.translate(100, 100);
      draw(p);
    }
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) covered += qAlpha(image.pixel(x, y)) > 0;
    return covered;
  }

  engine::ResourceTree tree_;
  std::unique_ptr<mods::ModSession> session_;
  std::unique_ptr<ModParticleHooks> hooks_;
};

// Hides every effect from its third tick on, and tells of the set-ups and bursts it sees.
constexpr const char* HIDING_MOD = R"(
  local name, loader = ...
  assert(loader.installScriptExtension("ParticleHooks", {
    ready = function(base, host) print("ready " .. host:name()) end,
    tick = function(base, host)
      if host:get("tick_count") >= 2 then host:set("visible", false) end
    end,
  }))
  assert(loader.installScriptExtension("CustomTrailParticleHooks", {
    emit_burst = function(base, host) print("burst " .. host:name()) end,
  }))
)";

TEST_F(ModParticleHooksTest, AModExtendsBothParticleSurfacesWithTheirOwnHooks) {
  mods_test::write_zip(
      root_ / "mods" / "Sparkly.zip",
      {{"Sparkly/_metadata", engine::to_json_text(mods_test::manifest("Sparkly"))}, {"Sparkly/ModMain.lua", R"(
                          local name, loader = ...
                          assert(loader.installScriptExtension("ParticleHooks", {
                            tick = function(base) print("particle tick") end,
                          }))
                          assert(loader.installScriptExtension("CustomTrailParticleHooks", {
                            start = function(base) print("trail start") end,
                            emit_burst = function(base) print("trail burst") end,
                            restart = function(base) print("trail restart") end,
                          }))
                        )"}});
  engine::ResourceTree tree;
  mods::ModSessionOptions options;
  options.mods_dir = root_ / "mods";
  options.user_dir = root_ / "user";
  options.tree = &tree;
  options.registry = &engine::ClassRegistry::global();
  mods::ModSession session(std::move(options));
  engine::LogCapture log;
  session.load();
  ASSERT_TRUE(session.active());

  mods::ScriptExtensions& extensions = session.extensions();
  EXPECT_TRUE(extensions.call(mods::PARTICLE_CLASS_PATH, "tick", {}));
  for (const char* hook : {"start", "emit_burst", "restart"})
    EXPECT_TRUE(extensions.call(mods::TRAIL_PARTICLE_CLASS_PATH, hook, {})) << hook;
  EXPECT_FALSE(extensions.call(mods::PARTICLE_CLASS_PATH, "emit_burst", {}));
  EXPECT_TRUE(log.contains("Sparkly: particle tick"));
  EXPECT_TRUE(log.contains("Sparkly: trail start"));
  EXPECT_TRUE(log.contains("Sparkly: trail burst"));
  EXPECT_TRUE(log.contains("Sparkly: trail restart"));
  EXPECT_FALSE(log.contains("cannot extend"));
}

// The match's effects, a style hit spark and a trail particle (an aura's emitter) beside the same
// effect without hooks: the hooked ones are drawn until the hook hides them, the others go on.
TEST_F(ModParticleHooksTest, EveryKindOfEffectCallsItsHooksWithItselfAsTheHost) {
  ASSERT_NO_FATAL_FAILURE(load_mod(HIDING_MOD));
  engine::LogCapture log;
  struct Pair {
    std::function<void(bool hooked)> make;
    std::function<void(bool hooked)> tick;
    std::function<void(QPainter&, bool hooked)> draw;
  };
  EffectLayer layers[2];
  particles::HitSparkEffect sparks[2];
  particles::CustomTrailParticle trails[2];
  const std::vector<std::pair<const char*, Pair>> cases = {
      {"effect layer",
       {[&](bool hooked) {
          layers[hooked].hooks = hooked ? hooks_.get() : nullptr;
          layers[hooked].spawn(EffectLayer::Look::Ring, {}, {1.0, 0.0}, 1, Qt::white);
        },
        [&](bool hooked) { layers[hooked].tick(); }, [&](QPainter& p, bool hooked) { layers[hooked].draw(p); }}},
      {"hit spark",
       {[&](bool hooked) {
          sparks[hooked].set_hooks(hooked ? hooks_.get() : nullptr);
          ASSERT_TRUE(sparks[hooked].configure_preset("bash", 7, nullptr));
          sparks[hooked].place({}, {1.0, 0.0}, false);
        },
        [&](bool hooked) { sparks[hooked].tick(); }, [&](QPainter& p, bool hooked) { sparks[hooked].draw(p); }}},
      {"trail particle",
       {[&](bool hooked) {
          trails[hooked].attach_hooks(hooked ? hooks_.get() : nullptr);
          trails[hooked].seed(3);
          trails[hooked].start_emitting();
        },
        [&](bool hooked) { trails[hooked].tick(QTransform()); },
        [&](QPainter& p, bool hooked) { trails[hooked].draw(p); }}},
  };
  for (const auto& [name, effect] : cases) {
    SCOPED_TRACE(name);
    const auto& c = effect;  // lambdas take a reference, not a structured binding
    for (bool hooked : {false, true}) c.make(hooked);
    for (int tick = 1; tick <= 3; ++tick) {
      for (bool hooked : {false, true}) c.tick(hooked);
      const int plain = ink([&](QPainter& p) { c.draw(p, false); });
      const int with_hooks = ink([&](QPainter& p) { c.draw(p, true); });
      EXPECT_GT(plain, 0) << "tick " << tick;
      if (tick < 3)
        EXPECT_EQ(with_hooks, plain) << "tick " << tick;
      else
        EXPECT_EQ(with_hooks, 0) << "the hook hid it on its third tick";
    }
  }
  EXPECT_TRUE(log.contains("Sparkly: ready Ring"));
  EXPECT_TRUE(log.contains("Sparkly: ready HitSpark"));
  EXPECT_TRUE(log.contains("Sparkly: ready CustomTrailParticle"));
  EXPECT_FALSE(log.contains("failed"));
}

// The trail's own hooks: a burst past its cooldown calls emit_burst (a burst inside it does not), and
// its copy is set up with the same hooks.
TEST_F(ModParticleHooksTest, ATrailParticlesBurstCallsItsOwnHook) {
  ASSERT_NO_FATAL_FAILURE(load_mod(HIDING_MOD));
  particles::CustomTrailParticle trail;
  trail.attach_hooks(hooks_.get());
  engine::LogCapture log;
  trail.emit_burst();
  trail.emit_burst();
  const auto count = [&](const std::string& text) {
    return std::count_if(log.lines().begin(), log.lines().end(),
                         [&](const engine::LogLine& line) { return line.text().find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("Sparkly: burst CustomTrailParticle"), 1);
  EXPECT_EQ(count("Sparkly: ready CustomTrailParticle"), 1);
  EXPECT_EQ(trail.burst_clone_count(), 1u);
}

// In the game's window the match scene hands the mods' surfaces to its view: the dust of a dash is set up
// through them.
TEST_F(ModParticleHooksTest, TheMatchsEffectsCallTheModsHooksInTheGame) {
  ASSERT_NO_FATAL_FAILURE(load_mod(HIDING_MOD));
  ModMainHooks main_hooks(session_->extensions());
  test::MatchScreen screen;
  ASSERT_NO_FATAL_FAILURE(screen.open(QSize(640, 360), "Ninja", "Cowboy"));
  screen.scene()->set_hooks(&main_hooks, true);
  engine::LogCapture log;
  sim::Game* game = screen.scene()->game();
  game->p1()->on_action_selected("DashForward", {}, {});
  game->p2()->on_action_selected("DashForward", {}, {});
  EXPECT_TRUE(screen.run_until([&] { return log.contains("Sparkly: ready Dust"); }, 600));
}

}  // namespace
}  // namespace app
