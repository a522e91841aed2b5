#pragma once
// The conjuring super: a deterministic draw of the object (a boulder 85 times in 100, else a silly
// item by weight), paid from the hover gauge when the object appears. A preview that must not reveal
// the draw shows a neutral boulder, after making the same draws.

#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "sim/states/SuperMove.h"

namespace characters::wizard {

class ConjurePebble : public sim::SuperMove, public ConjurePebbleConstants {
  STILLFRAME_NODE(ConjurePebble)

  ConjurePebble() = default;
  explicit ConjurePebble(std::string name) : SuperMove(std::move(name)) {}

  sim::StateResult _frame_1();
  sim::StateResult _frame_4();
  void process_projectile(sim::BaseObj& projectile) override;
  bool is_usable() const override;
};

}  // namespace characters::wizard
