#pragma once
// The air dash along the x/y plot's direction ({"x", "y"} from -100 to 100). Its lag grows with the
// length of the direction; a dash away from the opponent outside a combo is a retreat, which costs
// hitlag and sadness.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/states/CharacterState.h"

namespace sim {

class AirDash : public CharacterState {
  STILLFRAME_NODE(AirDash)

  static constexpr std::int64_t BACKDASH_LAG_FRAMES = 4;
  static constexpr std::int64_t BACKDASH_SADNESS = 5;
  static constexpr Fixed Y_MODIFIER = Fixed::from_text("0.60");
  static constexpr std::int64_t MIN_IASA = 0;
  static constexpr std::int64_t MAX_IASA = 14;
  static constexpr std::int64_t COMBO_IASA = 7;
  static constexpr std::int64_t NEUTRAL_MIN_IASA = 9;
  // Ground speed away from the opponent kept per tick outside a combo.
  static constexpr Fixed GROUNDED_RETREAT_DAMPING = Fixed::from_text("0.6");

  AirDash() = default;
  explicit AirDash(std::string name) : CharacterState(std::move(name)) {}

  // ---- Settings ----
  Fixed speed = Fixed::from_text("2.0");
  Fixed fric = Fixed::from_text("0.05");
  std::string forward_dash_name = "DashForward";  // animations
  std::string backward_dash_name = "DashBackward";

  StateResult _frame_0();
  StateResult _frame_1();
  StateResult _tick() override;

 private:
  FixedVec2 direction() const;
};

}  // namespace sim
