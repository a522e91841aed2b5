#pragma once
// A hurt state a hitbox can name as its hit state: the fighter cannot act for the hit's hitstun,
// is held in place when the hit's misc data says "FreezeForces", and wears an ice tint, without
// knockback or steering. The look it replaced comes back on every exit.

#include <cstdint>
#include <string>

#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/states/CharacterState.h"

namespace sim {

class FrozenState : public CharacterState {
  STILLFRAME_NODE(FrozenState)

  static constexpr std::int64_t DEFAULT_DURATION = 60;
  static constexpr engine::Color FROZEN_INNER_COLOR{0x94 / 255.0, 0xe4 / 255.0, 1.0, 1.0};
  static constexpr engine::Color FROZEN_OUTLINE_COLOR{1.0, 1.0, 1.0, 1.0};
  static constexpr const char* ICE_CRASH_EFFECT = "res://characters/wizard/fx/IceCrash2";

  FrozenState() = default;
  explicit FrozenState(std::string name) : CharacterState(std::move(name)) {}

  std::int64_t duration = DEFAULT_DURATION;
  bool freeze_forces = false;
  engine::Unshared<engine::Variant> hitbox;  // the hit record's dictionary, or nil
  bool can_act = false;
  // The sprite's look before the tint.
  engine::Color saved_color;
  bool saved_use_outline = false;
  engine::Color saved_outline_color;
  bool saved_use_extra_color_1 = false;
  bool saved_use_extra_color_2 = false;
  bool did_snapshot = false;

  void init() override;
  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _tick() override;
  void _exit() override;

 protected:
  void on_enter_tree() override;

 private:
  void spawn_ice_crash();
};

}  // namespace sim
