#pragma once
// The hook surface of every simulated object: fixed call points where a mod's script may react. The
// shipped surface does nothing. An object attaches its "Hooks" child only while mods are active in
// its match (MatchContext::mods_active, set by whoever starts the match from the mod loader's
// answer); otherwise `hooks` stays empty and every call point costs one test of that field.
//
// Hooks run inside the lockstep simulation, on both peers and in the ghost preview alike: a hook
// that should act only in the real match tests its host's is_ghost.

#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "engine/Variant.h"

namespace sim {

class BaseObj;
class CollisionBox;
class HitboxData;
class StateInterface;
struct PresentationEvent;

class ObjHooks : public engine::Node {
  STILLFRAME_NODE(ObjHooks)

  ObjHooks() = default;
  explicit ObjHooks(std::string name) : Node(std::move(name)) {}

  // The object the hooks belong to; empty until attached (and fixed up again in a clone).
  BaseObj* host = nullptr;

  virtual void ready() {}
  virtual void init() {}
  virtual void pre_tick() {}
  virtual void post_tick() {}
  virtual void state_entered(StateInterface& /*state*/) {}
  virtual void state_exited(StateInterface& /*state*/) {}
  virtual void state_ticked(StateInterface& /*state*/) {}
  virtual void hit_something(BaseObj& /*object*/, CollisionBox& /*hitbox*/) {}
  virtual void hitbox_pre_hit(CollisionBox& /*hitbox*/, BaseObj& /*victim*/) {}
  virtual void hitbox_activated(CollisionBox& /*hitbox*/) {}
  virtual void hitbox_deactivated(CollisionBox& /*hitbox*/) {}
  virtual void hit_by(const HitboxData& /*record*/) {}
  virtual void refresh_hitboxes() {}
  virtual void global_hitlag(std::int64_t /*amount*/) {}
  virtual void on_got_parried() {}
  virtual void on_got_blocked() {}
  virtual void on_hit_ceiling() {}
  virtual void spawn_object(BaseObj& /*object*/) {}
  virtual void spawn_particle(const PresentationEvent& /*effect*/) {}
  virtual void change_state(const std::string& /*state_name*/, const engine::Variant& /*state_data*/) {}
};

}  // namespace sim
