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

std::uint32_t BaseObj::state_hash() const {
  engine::Array parts;
  parts.push_back(obj_name);
  parts.push_back(data());
  // The live body usually is the snapshot; only a difference needs spelling out.
  parts.push_back(chara == snapshot_body ? engine::Variant() : engine::Variant(chara.get_data()));
  StateInterface* state = current_state();
  parts.push_back(state ? state->get_name() : std::string());
  const TimedState* timed = current_timed_state();
  parts.push_back(timed ? timed->timed_tick() : std::int64_t{0});
  engine::Array history;
  engine::Array queued;
  if (StateMachine* machine = live_machine()) {
    for (const std::string& name : machine->states_stack_names()) history.push_back(name);
    for (const std::string& name : machine->queued_states) queued.push_back(name);
  }
  parts.push_back(history);
  parts.push_back(queued);
  parts.push_back(hitlag_ticks);
  parts.push_back(current_tick);
  parts.push_back(game_tick);
  parts.push_back(combo_count);
  parts.push_back(logic_rng.state());
  parts.push_back(logic_rng_static.state());
  parts.push_back(engine::Array{invulnerable, projectile_invulnerable, throw_invulnerable,
                                roll_projectile_invulnerable, aerial_attack_immune, grounded_attack_immune,
                                disabled, initialized, state_interruptable, state_hit_cancellable,
                                gravity_enabled});
  parts.push_back(last_hit_frame);
  parts.push_back(last_object_hit);
  // Only modded matches keep any; an unmodded object hashes as it always did.
  if (!script_vars.empty()) parts.push_back(script_vars.plain());
  return engine::value_hash(parts);
}

}  // namespace sim
