#pragma once
// The hook surface of projectiles: every object hook, plus the end of a projectile. Like ObjHooks the
// shipped surface does nothing, and a projectile attaches its "Hooks" child only while mods are active.
// A parried projectile reaches the object surface's on_got_parried, after it emitted its own signal.

#include <string>
#include <utility>

#include "sim/object/ObjHooks.h"

namespace sim {

class ProjectileHooks : public ObjHooks {
  STILLFRAME_NODE(ProjectileHooks)

  ProjectileHooks() = default;
  explicit ProjectileHooks(std::string name) : ObjHooks(std::move(name)) {}

  // Once per projectile, at the end of its disable.
  virtual void on_disable() {}
};

}  // namespace sim
