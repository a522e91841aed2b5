/*
 * Decides on entry whether the attack goes forward or hands over to the back followup. The enter
 * force, frame 0 and frame 6 all read that one decision.
 */
#include "characters/mutant/ForwardDashFollowup.h"

#include "characters/mutant/MoveData.h"
#include "sim/fighter/Fighter.h"

namespace characters::mutant {

namespace {
std::int64_t sign(std::int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
}  // namespace

sim::StateResult ForwardDashFollowup::_enter() {
  sim::Fighter* f = fighter();
  if (f) {
    if (const sim::Fighter* other = f->opponent()) f->set_facing(f->get_object_dir(*other));
  }
  // Needs the facing set just above, and comes before the base _enter so that apply_enter_force
  // sees this use's value.
  aimed_back = f && data.is_dictionary() && sign(data_part(data, "x")) != f->get_facing_int();
  return BeastState::_enter();
}

void ForwardDashFollowup::apply_enter_force() {
  if (!aimed_back) BeastState::apply_enter_force();
}

sim::StateResult ForwardDashFollowup::_frame_0() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (aimed_back) {
    const sim::Fixed vx = f->get_vel().x;
    // Only forward speed is dropped: facing left, a velocity of -3 is reset while 3 carries into
    // the back followup.
    const bool moving_forward = f->get_facing_int() > 0 ? vx > sim::Fixed::zero() : vx < sim::Fixed::zero();
    if (moving_forward) f->reset_momentum();
    return std::string(BACK_FOLLOWUP);
  }
  f->start_projectile_invulnerability();
  apply_grav = false;
  return std::nullopt;
}

sim::StateResult ForwardDashFollowup::_frame_6() {
  // The backward case never started the invulnerability on frame 0, so there is nothing to end.
  if (aimed_back) return std::nullopt;
  if (sim::Fighter* f = fighter()) f->end_projectile_invulnerability();
  apply_grav = true;
  return std::nullopt;
}

}  // namespace characters::mutant
