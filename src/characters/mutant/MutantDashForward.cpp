#include "characters/mutant/MutantDashForward.h"

#include "characters/mutant/Mutant.h"
#include "sim/states/MoveData.h"

namespace characters::mutant {

namespace {
constexpr std::int64_t FULL_DISTANCE = 100;
}

void dash_pip_on_frame_4(sim::CharacterState& state) {
  Mutant* m = dynamic_cast<Mutant*>(state.fighter());
  if (!m || state._previous_state_name() == state.get_name()) return;
  // No data dashes the full distance.
  if (sim::move_data::get_int(state.data, "x").value_or(FULL_DISTANCE) == FULL_DISTANCE) m->add_juke_pip();
}

sim::StateResult MutantDashForward::_enter() {
  if (const sim::Fighter* f = fighter())
    dash_speed = f->combo_count > 0 ? COMBO_DASH_SPEED : NEUTRAL_DASH_SPEED;
  return Dash::_enter();
}

sim::StateResult MutantDashForward::_frame_4() {
  dash_pip_on_frame_4(*this);
  return std::nullopt;
}

}  // namespace characters::mutant
