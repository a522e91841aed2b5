#pragma once
// A small world for simulation tests: a scene tree holding one match, the sim classes registered in
// the global registry (nodes made directly look their class up there), and builders for objects with
// a collision box, a hurtbox, a sprite, a few sounds and a state machine of plain object states.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneTree.h"
#include "sim/fixed/Fixed.h"
#include "sim/object/BaseObj.h"
#include "sim/object/CollisionBox.h"
#include "sim/object/MatchContext.h"
#include "sim/object/ObjectHitbox.h"
#include "sim/state/ObjectState.h"

namespace sim::test {

// The global registry with every sim class and the test classes below.
engine::ClassRegistry& sim_registry();

// A fighter as far as the object layer needs one: it is its own fighter, its opponent is the object
// named opponent_name, and its state hash mixes its snapshot and state name.
class TestFighter : public BaseObj {
  STILLFRAME_NODE(TestFighter)
  TestFighter() = default;
  explicit TestFighter(std::string name) : BaseObj(std::move(name)) {}

  std::string opponent_name;
  // Added to the hash, so a test can change what the logic draws see without moving anything.
  std::int64_t hash_salt = 0;

  BaseObj* get_fighter() const override { return const_cast<TestFighter*>(this); }
  BaseObj* get_opponent() const override { return obj_from_name(opponent_name); }
  std::int64_t get_state_hash() const override;
};

// A projectile-like object: its fighter is its creator.
class TestProjectile : public BaseObj {
  STILLFRAME_NODE(TestProjectile)
  TestProjectile() = default;
  explicit TestProjectile(std::string name) : BaseObj(std::move(name)) {}

  BaseObj* get_fighter() const override { return creator(); }
  BaseObj* get_opponent() const override {
    BaseObj* fighter = get_fighter();
    return fighter ? fighter->get_opponent() : nullptr;
  }
};

// A hitbox with plain flags for every question the object asks.
class TestHitbox : public CollisionBox, public ObjectHitbox {
  STILLFRAME_NODE(TestHitbox)
  TestHitbox() = default;
  explicit TestHitbox(std::string name) : CollisionBox(std::move(name)) {}

  bool active = false;
  bool enabled = true;
  bool looping = false;
  std::int64_t priority = 0;
  bool throw_box = false;
  bool hits_aerial = true;
  bool hits_grounded = true;
  bool hits_standing = true;
  bool hits_downed = false;
  bool hits_own_team = true;
  std::vector<std::string> hit_objects;
  std::string hit_particle;

  engine::Node& hitbox_node() override { return *this; }
  bool hitbox_is_active() const override { return active; }
  bool hitbox_is_enabled() const override { return enabled; }
  bool hitbox_is_looping() const override { return looping; }
  std::int64_t hitbox_priority() const override { return priority; }
  void hitbox_deactivate() override { active = false; }
  void hitbox_clear_hits() override { hit_objects.clear(); }
  void hitbox_mark_hit(const std::string& name) override { hit_objects.push_back(name); }
  bool hitbox_has_hit(const BaseObj& object) const override;
  bool hitbox_is_throw() const override { return throw_box; }
  bool hitbox_hits_aerial() const override { return hits_aerial; }
  bool hitbox_hits_grounded() const override { return hits_grounded; }
  bool hitbox_hits_standing() const override { return hits_standing; }
  bool hitbox_hits_downed() const override { return hits_downed; }
  bool hitbox_hits_own_team() const override { return hits_own_team; }
  void hitbox_set_hit_particle(const std::string& scene) override { hit_particle = scene; }
};

// What a plain state of a test object does.
struct StateRecipe {
  std::string name;
  std::int64_t anim_length = 1;
  std::string fallback_state = "Wait";
  bool endless = false;
  bool apply_forces = false;
  bool apply_fric = false;
  bool apply_grav = false;
  Fixed enter_force_dir_x;
  Fixed enter_force_dir_y;
  Fixed enter_force_speed;
  Fixed force_dir_x;
  Fixed force_dir_y;
  Fixed force_speed;
  std::int64_t force_tick = 0;
  // Hitboxes under this state, with these priorities.
  std::vector<std::int64_t> hitbox_priorities;
};

// A state that runs without end and does nothing else: a stand-in for a state a rule enters by name.
inline StateRecipe endless_state(std::string name) {
  StateRecipe recipe;
  recipe.name = std::move(name);
  recipe.endless = true;
  return recipe;
}

// "Wait" (endless) and "Jab" (3 ticks, falls back to "Wait").
std::vector<StateRecipe> basic_states();

// An object of class T with "CollisionBox" (10 x 10 half extents), "Hurtbox" (8 x 16), "Sprite",
// "Sounds" ("Hit", "Whiff") and a "StateMachine" of the given states. Hitboxes of the states are
// listed in the object's hitboxes in state order.
template <typename T = BaseObj>
std::unique_ptr<T> make_object(const std::vector<StateRecipe>& states, std::string name = "Obj");
void build_object_parts(BaseObj& object, const std::vector<StateRecipe>& states);

template <typename T>
std::unique_ptr<T> make_object(const std::vector<StateRecipe>& states, std::string name) {
  sim_registry();
  auto object = std::make_unique<T>(std::move(name));
  build_object_parts(*object, states);
  return object;
}

// A scene tree with one match under its root.
class SimWorld {
 public:
  explicit SimWorld(std::int64_t seed = 7);
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  engine::SceneTree tree;
  MatchContext* match = nullptr;

  // Two fighters facing each other at x = -100 and +100, each the other's opponent.
  TestFighter& add_fighter(std::int64_t side, const std::vector<StateRecipe>& states = basic_states());
  // Adds a fighter of side 1 or 2 where every fixture puts it: P1 at x = -100 facing right, P2 at
  // x = +100 facing left.
  template <typename T>
  T& join(std::unique_ptr<T> fighter, std::int64_t side) {
    auto* added = static_cast<T*>(match->add_fighter(std::move(fighter), side));
    added->set_pos(side == 1 ? -100 : 100, 0);
    added->set_facing(side == 1 ? 1 : -1);
    added->update_data();
    return *added;
  }

  // Registers an object with the match (named from the spawn counter unless it has a name).
  BaseObj& add_object(std::unique_ptr<BaseObj> object);
  // Ticks the match's objects, then ends the frame.
  void tick(int ticks = 1);
  // A clone of the match placed next to it in the tree.
  MatchContext& add_clone(bool ghost = false);
};

}  // namespace sim::test
