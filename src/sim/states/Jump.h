#pragma once
// Jumps: short hop, full hop, super jump and the homing jump. Data: {"x", "y"} from the x/y plot, or
// the text "homing", or none (both aim at the opponent). A full hop, and every jump that retreats,
// squats first; a jump that retreats outside a combo costs sadness and loses to a forward move.
//
// interrupt_frames comes from the scene; a jump sets its first two entries (it adds them when the
// scene gives fewer).

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/states/CharacterState.h"

namespace sim {

class Jump : public CharacterState {
  STILLFRAME_NODE(Jump)

  static constexpr Fixed GLOBAL_JUMP_MODIFIER = Fixed::from_text("0.85");
  static constexpr std::int64_t SHORT_HOP_IASA = 9;
  static constexpr std::int64_t SHORT_HOP_COMBO_IASA = 7;
  static constexpr Fixed FULL_HOP_LENGTH = Fixed::from_text("0.7");
  static constexpr Fixed SUPER_JUMP_SPEED = Fixed::from_text("17.0");
  static constexpr Fixed BASE_JUMP_SPEED = Fixed::from_text("0.5");
  static constexpr std::int64_t SUPER_JUMP_FORCES_END_TICK = 25;
  static constexpr bool IS_JUMP = true;
  // Homing: never aimed flatter than this (y is negative upward); x then takes the rest.
  static constexpr Fixed HOMING_MIN_RISE = Fixed::from_text("-0.34");
  static constexpr Fixed HOMING_FLAT_X = Fixed::from_text("0.94");
  static constexpr std::int64_t SQUAT_LAUNCH_TICK = 4;
  static constexpr std::int64_t SUPER_JUMP_LAUNCH_TICK = 7;
  static constexpr const char* STOMP_EFFECT = "res://characters/ninja/StompEffect";

  Jump() = default;
  explicit Jump(std::string name) : CharacterState(std::move(name)) {}

  // ---- Settings ----
  Fixed speed = Fixed::from_text("25.0");
  Fixed y_modifier = Fixed::from_text("1.5");
  Fixed x_modifier = Fixed::from_text("1.0");
  Fixed x_speed_preserved = Fixed::from_text("0.25");
  bool super_jump = false;
  std::string super_jump_speed_override;  // decimal text; empty: SUPER_JUMP_SPEED
  bool fall_anim = false;
  Fixed fall_anim_speed = Fixed::one();
  std::int64_t back_full_hop_sadness = 10;
  std::int64_t back_short_hop_sadness = 5;

  // ---- Run-time ----
  std::int64_t jump_tick = 1;
  bool squat = false;
  Fixed force_x;
  Fixed force_y;
  bool queue_backdash_check = false;

  void init() override;
  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _frame_1();
  StateResult _frame_4();
  StateResult _frame_7();
  StateResult _tick() override;

  bool is_squat() const;
  bool is_full_hop() const;
  // x is 0 or points against the facing.
  bool is_back() const;
  void jump();

  // The direction of a jump's data, divided by 100.
  static FixedVec2 data_direction(const engine::Variant& jump_data);
  static bool is_full_hop(const engine::Variant& jump_data);

 private:
  void aim_at_opponent();
  void set_interrupt_frames(bool full_hop, bool back);
  Fixed launch_speed() const;
  void check_opponent_retreat();
};

}  // namespace sim
