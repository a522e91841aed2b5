#pragma once
// A box that stands in for the host's hurtbox during part of a move (a duck, a lunge, a jump): the
// owning state starts it on its start tick, ticks it, and ends it when its time is up, when another
// one takes over or when the state is left. Starting saves the host hurtbox's rectangle and ending
// gives it back, so hurtbox states never stack: a successor is started only after its predecessor
// has ended, and so saves the host's own rectangle.

#include <cstdint>
#include <optional>
#include <string>

#include "sim/object/CollisionBox.h"

namespace sim {

class BaseObj;

class HurtboxState : public CollisionBox {
  STILLFRAME_NODE(HurtboxState)
  STILLFRAME_NODE_KIND(CollisionBox, NodeKind::HurtboxState)

  HurtboxState() = default;
  explicit HurtboxState(std::string name) : CollisionBox(std::move(name)) {}

  // The host hurtbox's rectangle as it was before start.
  struct SavedRect {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool can_draw = true;
    bool operator==(const SavedRect&) const = default;
  };

  // The state's tick (counting from 0) at which the box takes over.
  std::int64_t start_tick = 1;
  // Further ticks it stays in place.
  std::int64_t active_ticks = 1;
  // Stays until another hurtbox state takes over or the state is left.
  bool endless = false;

  bool started = false;
  // Ticks since it took over.
  std::int64_t current_tick = 0;
  // Held while started.
  std::optional<SavedRect> prev_state;

  // Saves the host hurtbox's rectangle and puts this box's in its place.
  void start(BaseObj& host);
  // One tick of the owning state; ends the box once its time is up.
  void tick(BaseObj& host);
  // Gives the host its saved rectangle back; nothing when not started.
  void end(BaseObj& host);

  // Only while selected in the scene editor: never drawn in a match.
  bool can_draw_box() const override { return editor_selected; }
};

}  // namespace sim
