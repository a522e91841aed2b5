/*
 * Settles the roll's data before the shared entry sees it, then derives down from the result. That
 * flag decides the drop, the land cancel and whether _frame_6 ends the invulnerabilities. The two
 * option hooks apply the same ground rule to the direction choice.
 */
#include "characters/mutant/MutantRoll.h"

#include "characters/mutant/MoveData.h"
#include "sim/fighter/Fighter.h"

namespace characters::mutant {

sim::StateResult MutantRoll::_enter() {
  // A grounded mutant facing left with data (1, 1) gets (-1, 0), so down below comes out false.
  if (const sim::Fighter* f = fighter(); f && f->is_grounded() && data_part(data, "y") > 0)
    data = engine::Dictionary{{"x", f->get_facing_int()}, {"y", std::int64_t{0}}};
  sim::StateResult result = RollDodge::_enter();
  // Cleared after the shared entry so that only a downward roll sets it again.
  land_cancel = false;
  down = data_part(data, "y") > 0;
  if (down) {
    if (sim::Fighter* f = fighter()) f->apply_force(Fixed::zero(), DOWN_ROLL_SPEED);
    land_cancel = true;
  }
  return result;
}

std::optional<bool> MutantRoll::data_option_direction_offered(const std::string& name,
                                                              const std::string& dir) const {
  const sim::Fighter* f = fighter();
  if (!f || name != DIRECTION_OPTION || dir != DOWN) return std::nullopt;
  return !f->is_grounded();
}

std::string MutantRoll::data_option_direction_fallback(const std::string& name) const {
  const sim::Fighter* f = fighter();
  if (!f || name != DIRECTION_OPTION) return {};
  return f->get_facing_int() < 0 ? "W" : "E";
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
