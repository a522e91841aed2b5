/*
 * Builds the small matches that simulation tests run in. A world registers the classes, then hangs
 * a match under its tree's root; objects are assembled from state recipes before they join that
 * match. Afterwards the tree owns the nodes, and the world, hitbox lists and returned references
 * only borrow them. Clones become siblings of the match in the same tree.
 */
#include "sim/SimTestSupport.h"

#include <algorithm>
#include <mutex>

#include "engine/ClassRegistry.h"
#include "engine/ValueHash.h"
#include "sim/SimClasses.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/StateMachine.h"

namespace sim::test {

engine::ClassRegistry& sim_registry() {
  static std::once_flag once;
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  // Registration runs once per process, however many worlds or objects ask for the registry.
  std::call_once(once, [&registry] {
    register_sim_classes(registry);
    registry.add_class<TestFighter, BaseObj>("TestFighter");
    registry.add_class<TestProjectile, BaseObj>("TestProjectile");
    registry.add_class<TestHitbox, CollisionBox>("TestHitbox");
  });
  return registry;
}

std::int64_t TestFighter::get_state_hash() const {
  const engine::Vector2i pos = get_pos();
  const FixedVec2 vel = get_vel();
  StateInterface* state = current_state();
  // Summed unsigned, so a negative salt or an overflow wraps in a defined way.
  std::uint64_t sum = static_cast<std::uint64_t>(hash_salt);
  sum += engine::value_hash_int(pos.x);
  sum += engine::value_hash_int(pos.y);
  // Hashed as text, so fractions of the velocity count too, while the position enters as integers.
  sum += engine::value_hash_text(vel.x.to_string());
  sum += engine::value_hash_text(vel.y.to_string());
  sum += engine::value_hash_text(state ? state->get_name() : "");
  return static_cast<std::int64_t>(sum);
}

bool TestHitbox::hitbox_has_hit(const BaseObj& object) const {
  // Matched by name rather than address, so a recorded hit also holds for the same-named object in
  // a cloned match.
  return std::find(hit_objects.begin(), hit_objects.end(), object.obj_name) != hit_objects.end();
}

std::vector<StateRecipe> basic_states() {
  StateRecipe wait;
  wait.name = "Wait";
  wait.endless = true;
  wait.apply_fric = true;
  wait.apply_forces = true;
  StateRecipe jab;
  jab.name = "Jab";
  // The fallback stays at the recipe's default, "Wait", so a list with this state needs that one
  // as well.
  jab.anim_length = 3;
  jab.apply_forces = true;
  return {wait, jab};
}

void build_object_parts(BaseObj& object, const std::vector<StateRecipe>& states) {
  auto& collision = object.create_child<CollisionBox>("CollisionBox");
  collision.width = 10;
  collision.height = 10;
  auto& hurtbox = object.create_child<CollisionBox>("Hurtbox");
  hurtbox.width = 8;
  hurtbox.height = 16;
  hurtbox.y = -16;
  auto& sprite = object.create_child<FrameSprite>("Sprite");
  auto& sounds = object.create_child<engine::Node>("Sounds");
  sounds.create_child<engine::Node>("Hit");
  sounds.create_child<engine::Node>("Whiff");
  auto& machine = object.create_child<StateMachine>("StateMachine");
  for (const StateRecipe& recipe : states) {
    auto& state = machine.create_child<ObjectState>(recipe.name);
    state.anim_length = recipe.anim_length;
    state.fallback_state = recipe.fallback_state;
    state.endless = recipe.endless;
    state.apply_forces = recipe.apply_forces;
    state.apply_fric = recipe.apply_fric;
    state.apply_grav = recipe.apply_grav;
    state.enter_force_dir_x = recipe.enter_force_dir_x;
    state.enter_force_dir_y = recipe.enter_force_dir_y;
    state.enter_force_speed = recipe.enter_force_speed;
    state.force_dir_x = recipe.force_dir_x;
    state.force_dir_y = recipe.force_dir_y;
    state.force_speed = recipe.force_speed;
    state.force_tick = recipe.force_tick;
    // At least one frame, even for a length of 0; "Jab" with length 3 gets 3.
    sprite.frame_counts.set(recipe.name, std::max<std::int64_t>(1, recipe.anim_length));
    for (std::size_t i = 0; i < recipe.hitbox_priorities.size(); ++i) {
      // Numbering restarts in each state: priorities {5, 2} make "Hitbox0" and "Hitbox1" there,
      // and the next state begins at "Hitbox0" again.
      auto& hitbox = state.create_child<TestHitbox>("Hitbox" + std::to_string(i));
      hitbox.priority = recipe.hitbox_priorities[i];
      hitbox.width = 12;
      hitbox.height = 6;
      object.hitboxes.push_back(&hitbox);
    }
  }
}

SimWorld::SimWorld(std::int64_t seed) {
  // Must come before the match is created, because nodes look their class up in the registry.
  sim_registry();
  match = &tree.get_root().create_child<MatchContext>("Match");
  match->seed = seed;
}

TestFighter& SimWorld::add_fighter(std::int64_t side, const std::vector<StateRecipe>& states) {
  auto fighter = make_object<TestFighter>(states, side == 1 ? "P1" : "P2");
  // Linked by name, so P1 can be added before P2 exists.
  fighter->opponent_name = side == 1 ? "P2" : "P1";
  return join(std::move(fighter), side);
}

BaseObj& SimWorld::add_object(std::unique_ptr<BaseObj> object) {
  return *match->on_object_spawned(std::move(object));
}

void SimWorld::tick(int ticks) {
  for (int i = 0; i < ticks; ++i) {
    match->tick_objects();
    // Ends the frame for the whole tree, clones included, but only the original match is ticked
    // here; a clone needs its own tick_objects call.
    tree.end_frame();
  }
}

MatchContext& SimWorld::add_clone(bool ghost) {
  std::unique_ptr<MatchContext> copy = ghost ? match->make_ghost() : match->clone_match();
  copy->set_name(ghost ? "Ghost" : "Clone");
  return static_cast<MatchContext&>(*tree.get_root().add_child(std::move(copy)));
}

}  // namespace sim::test
