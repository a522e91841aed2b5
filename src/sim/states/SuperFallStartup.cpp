/*
 * Queues the change to fallback_state when the wind-up reaches frame 5.
 */
#include "sim/states/SuperFallStartup.h"

namespace sim {

StateResult SuperFallStartup::_frame_5() {
  queue_state_change(fallback_state);
  return std::nullopt;
}

}  // namespace sim
