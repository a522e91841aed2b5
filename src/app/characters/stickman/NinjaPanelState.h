#pragma once
// What the ninja's panels read of the fighter at a turn, taken once so the panels never hold the
// simulated fighter (and tests can set it directly).

#include <cstdint>

namespace characters::stickman {
class Ninja;
}

namespace app {

struct NinjaPanelState {
  std::int64_t momentum_stores = 0;
  bool bomb_thrown = false;
  bool hook_active = false;
  bool hook_locked = false;
  bool pulling = false;
  std::int64_t combo_count = 0;
  int opponent_dir = 1;
  // The fighter's current state forbids aerial movement (a parry that says so).
  bool disable_aerial_movement = false;
  // The fighter's current state is a parry.
  bool in_parry = false;
  // Shown on the HUD.
  double stored_speed[3] = {11.0, 11.0, 11.0};

  static NinjaPanelState of(const characters::stickman::Ninja& ninja);
};

}  // namespace app
