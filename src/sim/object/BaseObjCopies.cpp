// BaseObj: spawning objects.
#include "sim/object/BaseObj.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/ValueHash.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateMachine.h"
#include "sim/object/TimedState.h"

namespace sim {

namespace {

// Creates a child object for an existing one and hands it to the match. The scene overload gets an
// instance from the match and forwards it to the owning overload, which copies creator fields,
// places the object, registers it, then notifies listeners. Both return null on failure.
constexpr std::string_view LOG = "BaseObj";

}  // namespace

// ---- Spawning ----

BaseObj* BaseObj::spawn_object(std::string_view scene, std::int64_t x, std::int64_t y, bool relative,
                               const engine::Variant& spawn, bool local) {
  if (!match_) {
    engine::log_error(LOG, obj_name + ": cannot spawn " + std::string(scene) + " outside a match");
    return nullptr;
  }
  std::unique_ptr<BaseObj> object = match_->instance_object(scene);
  if (!object) return nullptr;
  return spawn_object(std::move(object), x, y, relative, spawn, local);
}

BaseObj* BaseObj::spawn_object(std::unique_ptr<BaseObj> object, std::int64_t x, std::int64_t y, bool relative,
                               const engine::Variant& spawn, bool local) {
  if (!object) return nullptr;
  if (!match_) {
    engine::log_error(LOG, obj_name + ": cannot spawn an object outside a match");
    return nullptr;
  }
  object->creator_name = obj_name;
  object->set_match(match_);
  // A ghost's children are ghosts too, so their sounds and screen bumps stay suppressed.
  object->is_ghost = is_ghost;
  object->spawn_data = spawn.duplicate(true);
  object->stage_width = stage_width;
  if (local) {
    // Only x is mirrored: from x 100 with facing -1, a relative 30 lands at 70.
    object->set_pos(snapshot_body.get_x() + (relative ? x * get_facing_int() : x), snapshot_body.get_y() + y);
  } else {
    object->set_pos(x, y);
  }
  object->set_facing(get_facing_int());
  // The child shares its creator's id, so id alone cannot tell them apart.
  object->id = id;
  // Ownership passes to the match here; use only the returned pointer afterwards.
  BaseObj* spawned = match_->on_object_spawned(std::move(object));
  if (!spawned) return nullptr;
  object_spawned.emit(spawned);
  if (hooks) hooks->spawn_object(*spawned);
  return spawned;
}

}  // namespace sim
