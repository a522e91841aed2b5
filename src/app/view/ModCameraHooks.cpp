/*
 * Passes the camera's two events on to the script extensions under the camera's class path,
 * splitting the shake direction into two reals and ignoring what the calls return.
 */
#include "app/view/ModCameraHooks.h"

#include "mods/ModHooks.h"

namespace app {

void ModCameraHooks::ready() { (void)extensions_.call(mods::CAMERA_CLASS_PATH, "ready", {}); }

void ModCameraHooks::screenshake(engine::Vector2 dir, double amount, double time) {
  (void)extensions_.call(mods::CAMERA_CLASS_PATH, "screenshake",
                         engine::Array{engine::Variant(dir.x), engine::Variant(dir.y),
                                       engine::Variant(amount), engine::Variant(time)});
}

}  // namespace app
