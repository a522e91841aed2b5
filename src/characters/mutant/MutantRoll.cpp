#include "characters/mutant/MutantRoll.h"

#include "characters/mutant/MoveData.h"
#include "sim/fighter/Fighter.h"

namespace characters::mutant {

sim::StateResult MutantRoll::_enter() {
  if (const sim::Fighter* f = fighter(); f && f->is_grounded() && data_part(data, "y") > 0)
    data = engine::Dictionary{{"x", f->get_facing_int()}, {"y", std::int64_t{0}}};
  sim::StateResult result = RollDodge::_enter();
  land_cancel = false;
  down = data_part(data, "y") > 0;
  if (down) {
    if (sim::Fighter* f = fighter()) f->apply_force(Fixed::zero(), DOWN_ROLL_SPEED);
    land_cancel = true;
  }
  return result;
}

sim::StateResult MutantRoll::_frame_6() {
  sim::Fighter* f = fighter();
  if (!f || !down) return std::nullopt;
  f->end_invulnerability();
  f->end_throw_invulnerability();
  f->end_projectile_invulnerability();
  return std::nullopt;
}

}  // namespace characters::mutant
