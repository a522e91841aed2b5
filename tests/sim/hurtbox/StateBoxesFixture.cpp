/*
 * Builds a two-fighter match for box tests. The constructor assembles each fighter, lets the
 * caller place boxes on P1's Jab, then hands the fighter to the world, which sets it up. The add
 * functions create child boxes with fixed rectangles and a chosen window, so they belong in that
 * callback.
 */
#include "sim/hurtbox/StateBoxesFixture.h"

#include <utility>

#include "sim/object/StateMachine.h"

namespace sim::test {

namespace {

std::vector<StateRecipe> box_states() {
  StateRecipe wait;
  wait.name = "Wait";
  wait.endless = true;
  StateRecipe jab;
  jab.name = "Jab";
  jab.anim_length = 20;
  return {wait, jab};
}

}  // namespace

StateBoxesMatch::StateBoxesMatch(const Prepare& prepare_jab, bool ghost) {
  register_hitbox_test_classes();
  world.match->is_ghost = ghost;
  for (std::int64_t side : {1, 2}) {
    auto fighter = make_object<HitFighter>(box_states(), side == 1 ? "P1" : "P2");
    fighter->opponent_name = side == 1 ? "P2" : "P1";
    fighter->add_to_group("Fighter");
    // The last moment to place boxes through this pointer: the next statement moves the fighter
    // into the world, and later steps use the reference join returns. An empty callback is
    // skipped.
    if (side == 1 && prepare_jab) prepare_jab(*fighter->get_node_as<ObjectState>("StateMachine/Jab"));
    HitFighter* added = &world.join(std::move(fighter), side);
    added->set_grounded(true);
    added->update_data();
    (side == 1 ? p1 : p2) = added;
  }
}

HurtboxState& StateBoxesMatch::add_hurtbox_state(ObjectState& state, const std::string& name,
                                                 std::int64_t start, std::int64_t active, std::int64_t width,
                                                 bool endless) {
  auto& box = add_box<HurtboxState>(state, name);
  box.start_tick = start;
  box.active_ticks = active;
  box.endless = endless;
  // Only the width varies. The other values differ from the host's own 0, -16 and 16, so a
  // takeover shows in each.
  box.width = width;
  box.height = 4;
  box.x = 3;
  box.y = -4;
  box.can_draw = false;
  return box;
}

LimbHurtbox& StateBoxesMatch::add_limb(ObjectState& state, const std::string& name, std::int64_t start,
                                       std::int64_t active, bool endless) {
  auto& limb = add_box<LimbHurtbox>(state, name);
  limb.start_tick = start;
  limb.active_ticks = active;
  limb.endless = endless;
  // With a host at x -100 facing right, the limb's centre lies at -80.
  limb.x = 20;
  limb.width = 6;
  limb.height = 6;
  return limb;
}

ObjectState& StateBoxesMatch::state(const BaseObj& obj, const std::string& name) {
  auto* state = dynamic_cast<ObjectState*>(obj.get_state(name));
  EXPECT_NE(state, nullptr) << name;
  return *state;
}

}  // namespace sim::test
