/*
 * Swaps the host hurtbox's size, offset and draw flag for this box's own, and later restores them
 * from prev_state.
 */
#include "sim/hurtbox/HurtboxState.h"

#include "sim/object/BaseObj.h"

namespace sim {

void HurtboxState::start(BaseObj& host) {
  started = true;
  current_tick = 0;
  CollisionBox* hurtbox = host.hurtbox;
  if (!hurtbox) return;
  prev_state = SavedRect{hurtbox->width, hurtbox->height, hurtbox->x, hurtbox->y, hurtbox->can_draw};
  hurtbox->width = width;
  hurtbox->height = height;
  hurtbox->x = x;
  hurtbox->y = y;
  hurtbox->can_draw = can_draw;
}

void HurtboxState::tick(BaseObj& host) {
  ++current_tick;
  // With active_ticks 1, the first tick after start keeps the box and the second ends it.
  if (current_tick > active_ticks && !endless) end(host);
}

void HurtboxState::end(BaseObj& host) {
  if (!started) return;
  started = false;
  // Empty when start found no hurtbox on the host to save.
  if (!prev_state) return;
  if (CollisionBox* hurtbox = host.hurtbox) {
    hurtbox->width = prev_state->width;
    hurtbox->height = prev_state->height;
    hurtbox->x = prev_state->x;
    hurtbox->y = prev_state->y;
    hurtbox->can_draw = prev_state->can_draw;
  }
  prev_state.reset();
}

}  // namespace sim
