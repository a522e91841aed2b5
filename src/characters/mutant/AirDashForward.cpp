/*
 * On frame 4 passes itself to dash_pip_on_frame_4 and requests no state change.
 */
#include "characters/mutant/AirDashForward.h"

#include "characters/mutant/MutantDashForward.h"

namespace characters::mutant {

sim::StateResult AirDashForward::_frame_4() {
  dash_pip_on_frame_4(*this);
  return std::nullopt;
}

}  // namespace characters::mutant
