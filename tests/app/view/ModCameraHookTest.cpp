// The camera's hook surface from Lua: a mod's extension of "GoodCamera" hears every screenshake of a
// live camera, a ghost's camera calls nothing.

#include <gtest/gtest.h>

#include "app/view/GoodCamera.h"
#include "app/view/ModCameraHooks.h"
#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"

namespace app {
namespace {

// Packs a small Lua mod into a temporary zip, loads it through a mod session, then bumps two
// cameras that share one hooks object. The mod's hooks only print, so the captured log shows which
// calls reached Lua.
class ModCameraHookTest : public mods_test::TempDirTest {};

TEST_F(ModCameraHookTest, AModHearsTheLiveCamerasShakes) {
  mods_test::write_zip(
      root_ / "mods" / "Shaky.zip",
      {{"Shaky/_metadata", engine::to_json_text(mods_test::manifest("Shaky"))}, {"Shaky/ModMain.lua", R"(
                          local name, loader = ...
                          assert(loader.installScriptExtension("GoodCamera", {
                            ready = function(base) print("camera ready") end,
                            screenshake = function(base, x, y, amount, time)
                              print(string.format("shake %g %g %g %g", x, y, amount, time))
                            end,
                          }))
                        )"}});
  // Declared ahead of the session, which is handed its address, so the tree is destroyed after it.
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

  ModCameraHooks hooks(session.extensions());
  GoodCamera camera;
  camera.hooks = &hooks;
  // The test makes this call itself; the "camera ready" line expected below comes from the mod's
  // handler for it.
  hooks.ready();
  camera.bump({1.0, 0.0}, 3.0, 0.2);  // the camera's modifiers make it 4.5 for 0.3 s
  GoodCamera ghost;
  ghost.is_ghost = true;
  ghost.hooks = &hooks;
  // The direction differs from the live camera's (0 1 against 1 0), so a line from this bump could
  // not be mistaken for the first.
  ghost.bump({0.0, 1.0}, 9.0, 0.5);
  EXPECT_TRUE(log.contains("Shaky: camera ready"));
  // %g drops trailing zeros, so 1.0 prints as 1.
  EXPECT_TRUE(log.contains("Shaky: shake 1 0 4.5 0.3"));
  // Matches on direction alone, so a ghost shake of whatever strength or length would fail here.
  EXPECT_FALSE(log.contains("shake 0 1"));
}

}  // namespace
}  // namespace app
