#pragma once
// Drawing the gun, as a move or as the draw on block. Its fallback is decided the same way in the
// preview and in the match, so the preview never shows a follow-up the match will not play.

#include <string>
#include <utility>

#include "sim/states/SuperMove.h"

namespace characters::swordandgun {

class Brandish : public sim::SuperMove {
  STILLFRAME_NODE(Brandish)

  Brandish() = default;
  explicit Brandish(std::string name) : SuperMove(std::move(name)) {}

  bool quicker = false;

  sim::StateResult _frame_0();
  bool is_usable() const override;
};

}  // namespace characters::swordandgun
