#pragma once
// The install's dash-through cut: a 120 px dash, then a row of hitboxes along the path it crossed.

#include <string>
#include <utility>
#include <vector>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/SuperMove.h"

namespace characters::swordandgun {

class WeebCut : public sim::SuperMove, public MovementConstants {
  STILLFRAME_NODE(WeebCut)

  WeebCut() = default;
  explicit WeebCut(std::string name) : SuperMove(std::move(name)) {}

  bool got_blocked = false;

  void setup_hitboxes() override;
  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_4();
  sim::StateResult _frame_5();
  sim::StateResult _frame_10();
  sim::StateResult _tick() override;
  bool is_usable() const override;
  void on_got_blocked() override;
};

}  // namespace characters::swordandgun
