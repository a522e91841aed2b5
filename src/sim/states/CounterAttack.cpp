/*
 * Runs a brace: entering spends burst meter and raises the bracing flag, and each tick picks the
 * pose and moves the fighter by friction and gravity. The fighter's hit intake reads and clears
 * the flag through the FighterBraceState interface and asks there whether a hit is countered.
 */
#include "sim/states/CounterAttack.h"

#include "sim/fighter/Fighter.h"
#include "sim/object/HitboxData.h"

namespace sim {

namespace {

// The current state is a hurt state whose hit was a counter hit.
bool in_counter_hit_hurt_state(const Fighter& f) {
  // The cast gives null both for no current state and for a state that is not a CharacterState.
  const auto* state = dynamic_cast<const CharacterState*>(f.current_state());
  if (!state || !state->is_hurt_state) return false;
  if (!state->data.is_dictionary()) return false;
  const engine::Variant hitbox = state->data.as_dictionary().get("hitbox");
  return hitbox.is_dictionary() && hitbox.as_dictionary().get("counter_hit").truthy();
}

}  // namespace

std::int64_t CounterAttack::brace_cost() {
  return (Fixed::from_int(Fighter::MAX_BURST_METER) * BRACE_COST_SHARE).to_int_round();
}

bool CounterAttack::counters(const HitboxData& record) const {
  // High also covers Mid hits, Low covers Low alone, and neither covers throws, whatever their
  // height.
  switch (counter_type) {
    case CounterType::High:
      return !record.throw_ && (record.hit_height == HitHeight::High || record.hit_height == HitHeight::Mid);
    case CounterType::Low:
      return !record.throw_ && record.hit_height == HitHeight::Low;
    case CounterType::Grab:
      return record.throw_;
  }
  return false;
}

void CounterAttack::init() {
  CharacterState::init();
  is_brace = true;
}

StateResult CounterAttack::_enter() {
  bracing = true;
  if (Fighter* f = fighter()) f->use_burst_meter(brace_cost());
  return std::nullopt;
}

StateResult CounterAttack::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  const bool grounded = f->is_grounded();
  // The high pose needs both the ground and a type other than Low, so in the air even a High brace
  // shows "ParryLow".
  sprite_animation = grounded && counter_type != CounterType::Low ? "ParryHigh" : "ParryLow";
  if (grounded) {
    f->set_y(0);
    f->apply_x_fric(GROUNDED_FRICTION);
  } else {
    f->apply_x_fric(AERIAL_FRICTION);
    f->apply_grav_custom(AERIAL_GRAVITY, AERIAL_FALL_SPEED);
  }
  f->apply_forces_no_limit();
  return std::nullopt;
}

bool CounterAttack::is_usable() const {
  const Fighter* f = fighter();
  if (!f || !f->brace_enabled) return false;
  // One stored burst is enough, even with the meter below the cost.
  if (f->bursts_available <= 0 && f->burst_meter < brace_cost()) return false;
  if (!CharacterState::is_usable()) return false;
  return !in_counter_hit_hurt_state(*f);
}

}  // namespace sim
