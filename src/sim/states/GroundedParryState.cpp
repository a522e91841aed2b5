/*
 * Runs one block from its entry data to its exit. start() sets up the guard, can_parry_hitbox
 * decides whether a hit is taken, and parry() records the result as perfect or plain. On exit
 * parried is copied to parried_last, which the next block reads through the previous state to
 * learn whether this one caught anything. The aerial-movement exception is rebuilt whenever the
 * interrupt opens, from a flag that a perfect parry clears.
 */
#include "sim/states/GroundedParryState.h"

#include <algorithm>

#include "sim/fighter/Fighter.h"
#include "sim/object/HitboxData.h"

namespace sim {

namespace {

constexpr const char* TIMING_KEY = "Melee Parry Timing";
constexpr const char* HEIGHT_KEY = "Block Height";
constexpr const char* AERIAL_MOVEMENT = "AerialMovement";

// A block entered without data guards high (y = 0) with a timing of 0.
engine::Dictionary default_data() {
  return engine::Dictionary{{TIMING_KEY, engine::Dictionary{{"count", 0}}},
                            {HEIGHT_KEY, engine::Dictionary{{"x", 1}, {"y", 0}}}};
}

// A whole number under key of the record under record_key; fallback when either is missing.
std::int64_t data_int(const engine::Variant& data, const char* record_key, const char* key,
                      std::int64_t fallback) {
  if (!data.is_dictionary()) return fallback;
  const engine::Variant record = data.as_dictionary().get(record_key);
  if (!record.is_dictionary()) return fallback;
  const engine::Variant value = record.as_dictionary().get(key);
  return value.is_int() ? value.as_int() : fallback;
}

const GroundedParryState* as_grounded_parry(const StateInterface* state) {
  return node_cast<GroundedParryState>(state);
}

}  // namespace

void GroundedParryState::init() {
  ParryState::init();
  // parry() clears the working flag, so the configured value is kept here for _enter to restore.
  initial_disable_aerial_movement = disable_aerial_movement;
  fallback_state = "ParryAfterWhiff";
}

std::int64_t GroundedParryState::chosen_timing() const { return data_int(data, TIMING_KEY, "count", 0); }

std::string GroundedParryState::pose(bool low) const {
  if (use_guard_sprites) return low ? "ShieldLow" : "ShieldHigh";
  return low ? "ParryLow" : "ParryHigh";
}

void GroundedParryState::parry_take_pose(bool low) {
  sprite_animation = pose(low);
  update_sprite_frame();
}

StateResult GroundedParryState::_enter() {
  if (!data.is_dictionary()) data = default_data();
  extra_iasa = 0;
  disable_aerial_movement = initial_disable_aerial_movement;
  start();
  return std::nullopt;
}

// Runs from both _enter and _frame_0, so it must stay repeatable: it assigns values and never adds
// to them.
void GroundedParryState::start() {
  Fighter* f = fighter();
  const std::int64_t combo = f ? f->combo_count : 0;
  started_in_combo = combo > 0;
  endless = false;
  // True here means that no plain block has happened yet; can_parry_hitbox relies on this.
  perfect = true;
  parry_type = data_int(data, HEIGHT_KEY, "y", 0) == 0 ? ParryHeight::High : ParryHeight::Low;
  parry_active = true;
  parried = false;
  interruptible_on_opponent_turn = combo <= 0;
  anim_length = PARRY_LENGTH + extra_iasa;
  iasa_at = anim_length - 1;
  if (!f) return;
  f->blocked_hitbox_plus_frames = 0;
  // In the air the low pose is shown even for a high guard; parry_type itself is unchanged.
  const bool low = !f->is_grounded() || parry_type == ParryHeight::Low;
  sprite_animation = pose(low);
}

StateResult GroundedParryState::_frame_0() {
  start();
  const GroundedParryState* previous = as_grounded_parry(_previous_state());
  // Holding a block through a turn keeps it punishable.
  if (!(previous && !previous->push)) punishable = false;
  return std::nullopt;
}

bool GroundedParryState::get_whiffed_block() const {
  const GroundedParryState* previous = as_grounded_parry(_previous_state());
  const Fighter* f = fighter();
  // Reads parried_last, not parried, because the previous block has already exited.
  return previous && !previous->parried_last && !previous->autoguard && f && f->combo_count <= 0;
}

std::string GroundedParryState::get_hold_restart() const {
  return get_whiffed_block() ? "ParryAfterWhiff" : "ParryHigh";
}

std::string GroundedParryState::get_last_action_text() const {
  if (push || reblock) return {};
  return std::to_string(chosen_timing()) + "f";
}

bool GroundedParryState::is_usable() const {
  if (!ParryState::is_usable()) return false;
  const Fighter* f = fighter();
  if (!f) return false;
  const GroundedParryState* current = as_grounded_parry(f->current_state());
  // The current block is still running, so its live parried flag is read here.
  const bool whiffed = current && !current->parried && !current->autoguard && f->combo_count <= 0;
  if (push) return true;
  // The reblock and the normal block exclude each other: after a block that caught nothing only
  // the reblock is offered, otherwise only the normal one. A push block needs just the base rule.
  if (reblock) return whiffed;
  return !whiffed;
}

bool GroundedParryState::can_parry_hitbox(const HitboxData* record) const {
  // The order matters: punishable refuses every hit, even after an earlier block. Next, a plain
  // block already made accepts follow-up hits without asking whether the guard is still active.
  if (punishable) return false;
  if (!perfect) return true;
  if (!record || !active || !parry_active) return false;
  const Fighter* f = fighter();
  // A block begun during a combo takes no first hit once that combo has ended.
  if (started_in_combo && f && f->combo_count <= 0) return false;
  // A wrong height is still blocked, at a cost (see block_hitbox).
  return true;
}

bool GroundedParryState::matches_hitbox_height(const HitboxData& record,
                                               std::optional<ParryHeight> type) const {
  if (push) return true;
  return ParryState::matches_hitbox_height(record, type);
}

void GroundedParryState::parry(bool perfect_parry) {
  // With can_parry off, even a perfectly timed hit counts as a plain block.
  perfect_parry = perfect_parry && can_parry;
  Fighter* f = fighter();
  if (perfect_parry) {
    // Must come before enable_interrupt, which rebuilds the exception list from this flag.
    disable_aerial_movement = false;
    enable_interrupt();
    if (f) {
      f->set_block_stun(0);
      f->blocked_hitbox_plus_frames = 0;
    }
  } else {
    parry_type = ParryHeight::Both;
    if (f) f->start_throw_invulnerability();
  }
  if (f) f->parried = true;
  parried = true;
  parried_last = true;
  perfect = perfect_parry;
}

StateResult GroundedParryState::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->apply_fric();
  f->apply_grav();
  // During a combo, a block that caught something ends from tick 61 on.
  if (f->combo_count > 0 && current_tick > COMBO_BLOCK_EXIT_TICK && parried) {
    enable_interrupt();
    return fallback_state;
  }
  f->apply_forces();
  f->parry_knockback_divisor = Fighter::PARRY_GROUNDED_KNOCKBACK_DIVISOR;
  if (const Fighter* other = f->opponent()) {
    if (const GroundedParryState* theirs = as_grounded_parry(other->current_state())) {
      const std::int64_t tick =
          (push || theirs->push) ? MUTUAL_PUSH_BLOCK_INTERRUPT_TICK : MUTUAL_BLOCK_INTERRUPT_TICK;
      // Equality opens the interrupt on one tick only: 4 when neither side pushes, 14 when either
      // does.
      if (current_tick == tick) enable_interrupt();
    }
  }
  if (f->hp <= 0) return std::string("Wait");
  return std::nullopt;
}

void GroundedParryState::detect(BaseObj& object) {
  // Objects already in hitlag are skipped, so the 9 freeze ticks cannot pile up on repeated
  // detection.
  if (object.is_in_group("Fighter") || object.hitlag_ticks > 0) return;
  if (!particle_scene.empty()) {
    const engine::Vector2i center = object.get_hurtbox_center();
    if (host)
      host->spawn_particle_effect(particle_scene, {Fixed::from_int(center.x), Fixed::from_int(center.y)});
  }
  object.hitlag_ticks += PUSHBLOCK_PROJECTILE_FREEZE_FRAMES;
}

void GroundedParryState::apply_aerial_movement_exception() {
  // Erasing before adding keeps at most one entry, however often this runs.
  std::erase(interrupt_exceptions.edit(), AERIAL_MOVEMENT);
  if (disable_aerial_movement) interrupt_exceptions.emplace_back(AERIAL_MOVEMENT);
}

void GroundedParryState::enable_interrupt(bool check_opponent) {
  apply_aerial_movement_exception();
  ParryState::enable_interrupt(check_opponent);
}

void GroundedParryState::on_interrupt() { apply_aerial_movement_exception(); }

void GroundedParryState::_exit() {
  parry_active = false;
  // Saved now because start() clears parried on the next entry.
  parried_last = parried;
  ParryState::_exit();
}

}  // namespace sim
