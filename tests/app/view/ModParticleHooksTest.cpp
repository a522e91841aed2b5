// The particle effects' hook surfaces from Lua: a mod may extend "ParticleHooks" and
// "CustomTrailParticleHooks", the trail's surface has the base hooks and its own burst and restart, and
// a hook outside a surface is refused.

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModHooks.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"

namespace app {
namespace {

class ModParticleHooksTest : public mods_test::TempDirTest {};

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

}  // namespace
}  // namespace app
