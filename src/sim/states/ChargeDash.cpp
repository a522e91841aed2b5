/*
 * Queues the change to fallback_state; only the charged follow-up gets data, any other gets none.
 */
#include "sim/states/ChargeDash.h"

namespace sim {

StateResult ChargeDash::_frame_6() {
  if (fallback_state == CHARGED_FOLLOWUP) {
    queue_state_change(fallback_state, engine::Dictionary{{"x", 100}, {"charged", true}});
  } else {
    queue_state_change(fallback_state);
  }
  return std::nullopt;
}

}  // namespace sim
