#pragma once
// The twist attack: a spinning lunge along the move's data vector ({x, y}, -100 .. 100, screen
// space). The hitbox and the limb hurtbox are turned toward the lunge about a pivot 15 above the
// feet; a lunge aimed downward knocks back level. Motion from frame 6, the spin from frame 10; until
// frame 25 the move may be frame-cheated and does not hold into the next state.
// Physics are stepped here, not by the scene's flags: custom gravity only before the motion.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"
#include "sim/fixed/FixedVec2.h"

namespace characters::mutant {

class TwistAttack : public BeastState, public TwistAttackConstants {
  STILLFRAME_NODE(TwistAttack)

  TwistAttack() = default;
  explicit TwistAttack(std::string name) : BeastState(std::move(name)) {}

  bool moving = false;
  sim::FixedVec2 move_vec;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
  sim::StateResult _frame_10();
  sim::StateResult _frame_25();
  sim::StateResult _tick() override;
  void _exit() override;

 private:
  void aim(sim::FixedVec2 u, std::int64_t facing);
};

}  // namespace characters::mutant
