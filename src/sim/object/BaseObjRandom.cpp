// BaseObj: the seeded draws and the state hash they mix in.
#include "sim/object/BaseObj.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/ValueHash.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateMachine.h"
#include "sim/object/TimedState.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "BaseObj";
// The parts state_hash takes from every object; one more when it holds script variables.
constexpr std::size_t STATE_HASH_PARTS = 16;

// Added in 64 bits with wrap-around before hashing, the same on every peer.
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

// ---- Random draws ----

void BaseObj::hash_rng() {
  const BaseObj* fighter = get_fighter();
  const BaseObj* opponent = get_opponent();
  if (!fighter || !opponent) {
    // Only fighters and their projectiles draw here; without both the draw still agrees on every peer.
    engine::log_error(LOG, obj_name + ": logic draws need a fighter and its opponent");
  }
  const std::int64_t input = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(fighter ? engine::value_hash_int(fighter->get_state_hash()) : 0) +
      (opponent ? engine::value_hash_int(opponent->get_state_hash()) : 0));
  logic_rng.set_seed(engine::value_hash_int(wrapping_add(logic_rng.state(), input)));
}

void BaseObj::hash_static_rng() {
  logic_rng_static.set_seed(
      engine::value_hash_int(wrapping_add(logic_rng_static.state(), engine::value_hash_int(game_tick))));
}

std::int64_t BaseObj::randi_() {
  hash_rng();
  return logic_rng.randi();
}

std::int64_t BaseObj::randi_range(std::int64_t a, std::int64_t b) {
  hash_rng();
  return logic_rng.randi_range(a, b);
}

bool BaseObj::randi_percent(std::int64_t n) {
  hash_rng();
  return logic_rng.randi_range(0, 99) < n;
}

engine::Variant BaseObj::randi_choice(const engine::Array& list) {
  hash_rng();
  return logic_rng.choose(list);
}

engine::Variant BaseObj::randi_weighted_choice(const engine::Array& list, const engine::Array& weights) {
  if (!weights.empty() && weights.size() != list.size()) {
    engine::log_error(LOG, obj_name + ": randi_weighted_choice with " + std::to_string(weights.size()) +
                               " weights for " + std::to_string(list.size()) + " elements");
    return {};
  }
  hash_rng();
  const std::int64_t index = logic_rng.weighted_choice(list, weights);
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                     : engine::Variant();
}

std::int64_t BaseObj::randi_static() {
  hash_static_rng();
  return logic_rng_static.randi();
}

std::int64_t BaseObj::randi_range_static(std::int64_t a, std::int64_t b) {
  hash_static_rng();
  return logic_rng_static.randi_range(a, b);
}

bool BaseObj::randi_percent_static(std::int64_t n) {
  hash_static_rng();
  return logic_rng_static.randi_range(0, 99) < n;
}

engine::Variant BaseObj::randi_choice_static(const engine::Array& list) {
  hash_static_rng();
  return logic_rng_static.choose(list);
}

engine::Variant BaseObj::randi_weighted_choice_static(const engine::Array& list,
                                                      const engine::Array& weights) {
  if (!weights.empty() && weights.size() != list.size()) {
    engine::log_error(LOG, obj_name + ": randi_weighted_choice_static with " +
                               std::to_string(weights.size()) + " weights for " +
                               std::to_string(list.size()) + " elements");
    return {};
  }
  hash_static_rng();
  const std::int64_t index = logic_rng_static.weighted_choice(list, weights);
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                     : engine::Variant();
}

bool BaseObj::should_hide_rng() const {
  return is_ghost && match_ && (!match_->singleplayer || match_->spectating);
}

// ---- Determinism ----

// Fed part by part in the order of the list it stands for, [obj_name, data(), the live body when it is
// not the snapshot (else nil), state name, timed tick, state history, queued states, hitlag_ticks,
// current_tick, game_tick, combo_count, both generator states, the flags, last_hit_frame,
// last_object_hit, then script_vars when there are any], so its value is that list's value_hash
// without building the list: the turn line hashes every object.
std::uint32_t BaseObj::state_hash() const {
  using engine::value_hash;
  using engine::value_hash_text;
  const auto scalar = [](const engine::Variant& value) { return value_hash(value); };
  const auto names = [](const std::vector<std::string>& list) {
    engine::ValueHashList hash(list.size());
    for (const std::string& name : list) hash.add(value_hash_text(name));
    return hash.finish();
  };
  const std::uint32_t nil = scalar(engine::Variant());

  engine::ValueHashList parts(script_vars.empty() ? STATE_HASH_PARTS : STATE_HASH_PARTS + 1);
  parts.add(value_hash_text(obj_name));
  parts.add(snapshot_hash());
  // The live body usually is the snapshot; only a difference needs spelling out.
  parts.add(chara == snapshot_body ? nil : body_hash(chara));
  StateInterface* state = current_state();
  parts.add(value_hash_text(state ? std::string_view(state->get_name()) : std::string_view()));
  const TimedState* timed = current_timed_state();
  parts.add(scalar(timed ? timed->timed_tick() : std::int64_t{0}));
  static const std::vector<std::string> none;
  const StateMachine* machine = live_machine();
  parts.add(names(machine ? machine->states_stack_names() : none));
  parts.add(names(machine ? machine->queued_states : none));
  for (const std::int64_t value :
       {hitlag_ticks, current_tick, game_tick, combo_count, logic_rng.state(), logic_rng_static.state()})
    parts.add(scalar(value));
  const bool flags[] = {
      invulnerable,         projectile_invulnerable, throw_invulnerable, roll_projectile_invulnerable,
      aerial_attack_immune, grounded_attack_immune,  disabled,           initialized,
      state_interruptable,  state_hit_cancellable,   gravity_enabled};
  engine::ValueHashList flag_hash(std::size(flags));
  for (const bool flag : flags) flag_hash.add(scalar(flag));
  parts.add(flag_hash.finish());
  parts.add(scalar(last_hit_frame));
  parts.add(value_hash_text(last_object_hit));
  // Only modded matches keep any; an unmodded object hashes as it always did.
  if (!script_vars.empty()) parts.add(value_hash(script_vars.plain()));
  return parts.finish();
}

std::uint32_t BaseObj::body_hash(const FGObject& body) {
  engine::ValueHashDictionary hash(1);
  hash.add(engine::value_hash_text(FGObject::OBJECT_DATA_KEY), body.object_data_hash());
  return hash.finish();
}

// value_hash(data()).
std::uint32_t BaseObj::snapshot_hash() const {
  if (!has_snapshot) return engine::value_hash(engine::Variant());
  engine::ValueHashDictionary hash(2);
  hash.add(engine::value_hash_text(FGObject::OBJECT_DATA_KEY), snapshot_body.object_data_hash());
  hash.add(engine::value_hash_text(STATE_DATA_KEY), engine::value_hash(state_data()));
  return hash.finish();
}

}  // namespace sim
