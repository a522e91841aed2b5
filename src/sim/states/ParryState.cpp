/*
 * Runs a parry from its opening window to its end. _frame_0 resets the flags on entry, parry()
 * records the outcome of a catch, and _frame_10 and _tick close the window. The perfect flag
 * starts out true and stays so until a catch turns out to be a plain block; from then on
 * can_parry_hitbox accepts every hit and the window no longer matters.
 */
#include "sim/states/ParryState.h"

#include "sim/fighter/Fighter.h"
#include "sim/object/HitboxData.h"

namespace sim {

bool ParryState::height_covers(ParryHeight guard, HitHeight hit) {
  switch (guard) {
    case ParryHeight::High:
      return hit == HitHeight::High || hit == HitHeight::Mid;
    case ParryHeight::Low:
      return hit == HitHeight::Low;
    case ParryHeight::Both:
      return true;
  }
  return false;
}

void ParryState::init() {
  CharacterState::init();
  // Keeps the configured guard, because a block overwrites parry_type with Both and _frame_0 needs
  // the original for the next entry.
  initial_parry_type = parry_type;
}

StateResult ParryState::_frame_0() {
  Fighter* f = fighter();
  if (f) {
    f->end_throw_invulnerability();
    started_in_combo = f->combo_count > 0;
  }
  endless = false;
  perfect = true;
  parry_type = initial_parry_type;
  parry_active = true;
  parried = false;
  interruptible_on_opponent_turn = false;
  anim_length = PARRY_LENGTH;
  iasa_at = anim_length - 1;
  return std::nullopt;
}

StateResult ParryState::_frame_10() {
  if (can_parry && perfect && !parried) parry_active = false;
  return std::nullopt;
}

bool ParryState::can_parry_hitbox(const HitboxData* record) const {
  // Tested before the null check, so a state that has already blocked accepts even a missing
  // record.
  if (!perfect) return true;
  if (!record || !active || !parry_active) return false;
  return matches_hitbox_height(*record);
}

bool ParryState::matches_hitbox_height(const HitboxData& record, std::optional<ParryHeight> type) const {
  return height_covers(type.value_or(parry_type), record.hit_height);
}

void ParryState::parry(bool perfect_parry) {
  // With can_parry off, a perfect parry is downgraded to a block.
  perfect_parry = perfect_parry && can_parry;
  Fighter* f = fighter();
  if (perfect_parry) {
    enable_interrupt();
  } else {
    parry_type = ParryHeight::Both;
    if (f) f->start_throw_invulnerability();
  }
  if (f) f->parried = true;
  parried = true;
  perfect = perfect_parry;
}

StateResult ParryState::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->apply_fric();
  if (air_type == AirType::Aerial) f->apply_grav();
  // First true on tick 31, so it matters only when anim_length has been stretched past its usual
  // 20. Leaving here skips apply_forces for that tick.
  if (f->combo_count > 0 && current_tick > COMBO_BLOCK_EXIT_TICK && parried) {
    enable_interrupt();
    return fallback_state;
  }
  f->apply_forces();
  // Unlike _frame_10 this does not test parried, so from tick 10 it closes the window after a
  // perfect parry too.
  if (current_tick >= PARRY_WINDOW_TICKS && perfect && can_parry) parry_active = false;
  return std::nullopt;
}

void ParryState::_exit() {
  if (Fighter* f = fighter()) f->blocked_last_hit = false;
}

bool ParryState::is_usable() const {
  if (!CharacterState::is_usable()) return false;
  const Fighter* f = fighter();
  const StateInterface* current = f ? f->current_state() : nullptr;
  return !(current && current->get_name() == WHIFF_INSTANT_CANCEL);
}

}  // namespace sim
