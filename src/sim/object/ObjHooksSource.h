#pragma once
// Where an object's hooks come from when its scene carries no "Hooks" child: the mod layer gives one
// to the match, and every object that becomes ready in it (fighters, projectiles, any object) asks
// for its hooks once. A source that has nothing for the object gives null, and the object stays
// without hooks. Asked only while the match has mods_active.

#include <memory>

namespace sim {

class BaseObj;
class ObjHooks;

class ObjHooksSource {
 public:
  virtual ~ObjHooksSource() = default;
  virtual std::unique_ptr<ObjHooks> make_hooks(const BaseObj& object) = 0;
};

}  // namespace sim
