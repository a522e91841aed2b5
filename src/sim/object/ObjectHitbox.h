#pragma once
// What an object needs of each of its hitboxes: the hitbox class implements this next to its own
// settings, and the object keeps every hitbox of every state behind it (naming, switching off on
// state exit, the active list, invulnerability tests, ghost copies). The names carry a prefix so that
// they never collide with the hitbox's own setting names.

#include <cstdint>
#include <string>

namespace engine {
class Node;
}

namespace sim {

class BaseObj;

class ObjectHitbox {
 public:
  virtual ~ObjectHitbox() = default;

  // The hitbox node itself (it is a CollisionBox).
  virtual engine::Node& hitbox_node() = 0;
  const engine::Node& hitbox_node() const { return const_cast<ObjectHitbox*>(this)->hitbox_node(); }

  virtual bool hitbox_is_active() const = 0;
  virtual bool hitbox_is_enabled() const = 0;
  virtual bool hitbox_is_looping() const = 0;
  virtual std::int64_t hitbox_priority() const = 0;
  virtual void hitbox_deactivate() = 0;

  // The list of objects hit (shared by the hitbox's group).
  virtual void hitbox_clear_hits() = 0;
  virtual void hitbox_mark_hit(const std::string& object_name) = 0;
  virtual bool hitbox_has_hit(const BaseObj& object) const = 0;

  // What the hitbox may touch.
  virtual bool hitbox_is_throw() const = 0;
  virtual bool hitbox_hits_aerial() const = 0;
  virtual bool hitbox_hits_grounded() const = 0;
  virtual bool hitbox_hits_standing() const = 0;
  virtual bool hitbox_hits_downed() const = 0;
  virtual bool hitbox_hits_own_team() const = 0;

  // The spark scene a style's custom hit spark replaces.
  virtual void hitbox_set_hit_particle(const std::string& scene) = 0;
};

}  // namespace sim
