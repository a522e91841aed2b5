#pragma once
// The common base of the states a launched fighter is in: it takes the hit record from the state
// data ("hitbox"), turns it into hitstun and knockback with the victim's steering, and leaves only
// by its own rules (never by the character state's interrupt frames). It marks itself a hurt state,
// which port priority and the fighter's hurt-state query read.
//
// The record lives in the state data under "hitbox" as HitboxData::to_dictionary() gives it; `hitbox`
// is its parsed copy, and store_hitbox() writes changes made during the state back to the data.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/HitboxData.h"
#include "sim/states/CharacterState.h"

namespace sim {

class CharacterHurtState : public CharacterState {
  STILLFRAME_NODE(CharacterHurtState)

  // The wall a fighter hits; a wall value is the data handed to the wall slam state.
  enum class BOUNCE : std::int64_t { LEFT_WALL, RIGHT_WALL, NO_BOUNCE };

  static constexpr Fixed SMOKE_SPEED = Fixed::from_text("6.5");
  static constexpr std::int64_t SMOKE_FREQUENCY = 1;
  static constexpr std::int64_t COUNTER_HIT_ADDITIONAL_HITSTUN_FRAMES = 0;
  static constexpr std::int64_t HITSTUN_DECAY_PER_HIT = 1;
  static constexpr Fixed DI_BRACE_RATIO = Fixed::from_text("-0.25");
  static constexpr bool IS_HURT_STATE = true;
  static constexpr const char* KNOCKBACK_SMOKE_EFFECT = "fx/KnockbackSmoke";
  // Ticks at the start of the state during which a held opponent is let go again.
  static constexpr std::int64_t RELEASE_OPPONENT_TICKS = 5;

  // The state names the hurt states hand over to.
  static constexpr const char* WALL_SLAM_STATE = "WallSlam";
  static constexpr const char* KNOCKDOWN_STATE = "Knockdown";
  static constexpr const char* HARD_KNOCKDOWN_STATE = "HardKnockdown";
  static constexpr const char* LANDING_STATE = "Landing";

  CharacterHurtState() = default;
  explicit CharacterHurtState(std::string name) : CharacterState(std::move(name)) {}

  HitboxData hitbox;  // the record of the hit that entered the state
  bool counter = false;
  bool guard_broken = false;

  // ---- Hitstun ----
  virtual std::int64_t hitstun_modifier(const HitboxData& record) const;
  // round(ticks x the fighter's global_hitstun_modifier).
  virtual std::int64_t global_hitstun_modifier(std::int64_t ticks) const;
  // round(hitstun x the fighter's SUCCESSFUL_BRACE_HITSTUN_MODIFIER).
  virtual std::int64_t brace_shave_hitstun(std::int64_t hitstun) const;
  // Steering does not shorten hitstun: hitstun unchanged.
  virtual std::int64_t di_shave_hitstun(std::int64_t hitstun, Fixed hitbox_dir_x, Fixed hitbox_dir_y) const;

  // ---- Knockback direction ----
  // The unit vector from the fighter to the record's position while the attacker still exists, else
  // (0, 0).
  virtual FixedVec2 get_vacuum_dir(const HitboxData& record) const;
  // The record's knockback x for this fighter.
  virtual Fixed get_x_dir(const HitboxData& record) const;

  // A hurt state opens only by its own rules.
  bool can_interrupt() const override { return false; }

  // Writes `hitbox` back into the state data under "hitbox".
  void store_hitbox();
  // The record in the state data; a default record (logged) when there is none or it is unreadable.
  HitboxData read_hitbox() const;

  StateResult _enter_shared() override;
  StateResult _tick_shared() override;
  void _exit_shared() override;

 protected:
  void on_enter_tree() override;
  // Shared steps of both hurt states' entries and ticks.
  // The knockback direction after vacuum / send-away.
  FixedVec2 knockback_dir(Fixed x, Fixed y) const;
  // Turns the fighter to face against a knockback x (a rounded 0 faces right).
  void face_against(Fixed x);
  // record.wall_slam and the fighter has wall slams left.
  bool wall_slam_allowed() const;
  // Marks the record's counter hit on the attacker.
  void take_counter_hit();
  // The wall the fighter's collision box is driven into, or NO_BOUNCE.
  BOUNCE wall_hit() const;
  // "HurtGroundedHigh", "HurtGroundedMid" or "HurtGroundedLow" for the record's height.
  std::string grounded_hurt_animation() const;
  void set_animation(const std::string& name);

 private:
  void emit_knockback_smoke();
};

}  // namespace sim
