#pragma once
// The brace: for a share of the burst meter the fighter counters one kind of hit (high, low or a
// throw). The hit still lands, with shorter hitlag and hitstun and stronger steering; what a brace
// counters and what it changes are the fighter's hit rules (FighterHit.cpp).

#include <cstdint>

#include "sim/fighter/FighterBraceState.h"
#include "sim/states/CharacterState.h"

namespace sim {

class HitboxData;

class CounterAttack : public CharacterState, public FighterBraceState {
  STILLFRAME_NODE(CounterAttack)

  enum class CounterType : std::int64_t { High, Low, Grab };

  static constexpr Fixed BRACE_COST_SHARE = Fixed::from_text("0.125");
  static constexpr Fixed GROUNDED_FRICTION = Fixed::from_text("0.05");
  static constexpr Fixed AERIAL_FRICTION = Fixed::from_text("0.015");
  static constexpr Fixed AERIAL_GRAVITY = Fixed::from_text("0.25");
  static constexpr Fixed AERIAL_FALL_SPEED = Fixed::from_text("15.0");

  CounterAttack() = default;
  explicit CounterAttack(std::string name) : CharacterState(std::move(name)) {}

  CounterType counter_type = CounterType::High;
  bool bracing = false;

  // The burst meter a brace costs: an eighth of a full meter, rounded.
  static std::int64_t brace_cost();
  bool counters(const HitboxData& record) const;

  // ---- The brace as its fighter's hit intake sees it ----
  FighterBraceState* move_brace() override { return this; }
  bool brace_bracing() const override { return bracing; }
  void brace_set_bracing(bool on) override { bracing = on; }
  bool brace_counters(const HitboxData& record) const override { return counters(record); }

  void init() override;
  StateResult _enter() override;
  StateResult _tick() override;
  bool is_usable() const override;
};

}  // namespace sim
