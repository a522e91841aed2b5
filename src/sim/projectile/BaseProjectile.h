#pragma once
// The base of every projectile: a simulated object that a fighter (or another projectile) spawns. It
// adds the flags the match's hit tests read, finds its fighters through its creator, ends itself with
// disable (its fizzle) and reacts to being hit. Its flight states are ProjectileFlightState's
// subclasses (DefaultFireball, DirProjectileDefault) or any other ObjectState.
//
// Rules of ours:
// - A projectile is disabled once: disable on a disabled projectile does nothing, so a flight state
//   that fizzles for two reasons in one tick (a wall and the end of its lifetime) ends it once and
//   fires on_disable once.
// - Hiding the parts and redrawing are the view's business: it draws nothing of a disabled object. The
//   particles are stopped through a presentation event.
// - The sprite's and the particles' rotation (radians) are kept here for the view; flight states set
//   them, nothing simulated reads them.
// - Sounds play in the view, so whether a spent projectile still sounds is the view's report
//   (sounds_playing); the match asks is_playing_sounds only after the projectile left the simulation.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/Signal.h"
#include "sim/object/BaseObj.h"
#include "sim/projectile/ProjectileFields.h"

namespace sim {

class ProjectileHooks;

class BaseProjectile : public BaseObj, public ProjectileFields {
  STILLFRAME_NODE(BaseProjectile)
  STILLFRAME_NODE_KIND(BaseObj, NodeKind::Projectile)

  BaseProjectile() = default;
  explicit BaseProjectile(std::string name) : BaseObj(std::move(name)) {}
  // Every field; the signal starts empty.
  BaseProjectile(const BaseProjectile& other) : BaseObj(other), ProjectileFields(other) {}

  // One of our hitboxes was parried.
  engine::Signal<> got_parried_signal;

  // ---- Owners: through the creator while it exists, else the fighters by our side ----
  BaseObj* get_opponent() const override;
  BaseObj* get_fighter() const override;

  // Ends the projectile: disabled, its active hitboxes off, its particles stopped, then on_disable.
  void disable() override;
  // Emits got_parried_signal, then the hook; no parry hitlag and no state callback.
  void on_got_parried() override;
  // Asked by the match before it frees a spent projectile.
  virtual bool is_playing_sounds() const { return sounds_playing; }
  void on_hit_ceiling() override;
  // Whether a hit by this projectile lets its owner (fighter) hit-cancel.
  virtual bool can_hit_cancel(const BaseObj& fighter) const;
  // A hitbox that does not hit projectiles never does; otherwise the object's rule.
  bool is_invulnerable_to(const ObjectHitbox& hitbox, const BaseObj* attacker) override;
  // Hitlag for us and the attacker, a free cancel for a fighter attacker, the shake, then got_hit. A
  // throw only reaches the hook.
  void hit_by(const HitboxData& record) override;

  // The object's hash plus our fields and those of our flight states.
  std::uint32_t state_hash() const override;

  // The attached hooks as the projectile surface (null without mods or with a plain ObjHooks node).
  ProjectileHooks* projectile_hooks() const;
};

}  // namespace sim
