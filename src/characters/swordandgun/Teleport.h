#pragma once
// The teleport family: the plain teleport, the super teleports, the after-image teleport, the stance
// teleport and "Shift" (which swaps the cowboy onto his after-image when it ends). Backward jumps
// and upward ones outside a combo stall their start-up; a plain teleport through the opponent is
// pulled back to 32 px past him and recovers 2 ticks later.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/SuperMove.h"

namespace characters::swordandgun {

class Cowboy;

class Teleport : public sim::SuperMove, public TeleportConstants {
  STILLFRAME_NODE(Teleport)

  Teleport() = default;
  explicit Teleport(std::string name) : SuperMove(std::move(name)) {}

  bool shift = false;
  bool from_stance = false;
  bool foresight = false;

  std::int64_t backwards_stall_frames = 0;
  std::int64_t warp_stall_frames = 0;
  std::int64_t starting_dir = 0;
  std::int64_t extra_frames = 0;
  bool in_place = false;
  bool forward = false;
  Fixed x_dist;
  // The data this entry jumps by (clamped to -100..100).
  std::int64_t dir_x = 0;
  std::int64_t dir_y = 0;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
  sim::StateResult _frame_4();
  sim::StateResult _frame_5();
  sim::StateResult _frame_6();
  sim::StateResult _frame_7();
  sim::StateResult _tick() override;
  void _exit() override;
  bool is_usable() const override;

 private:
  Cowboy* cowboy() const;
};

}  // namespace characters::swordandgun
