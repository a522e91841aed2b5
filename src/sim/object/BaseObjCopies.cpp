// BaseObj: spawning objects and the copy onto a ghost twin.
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

}  // namespace

// ---- Spawning ----

BaseObj* BaseObj::spawn_object(std::string_view scene, std::int64_t x, std::int64_t y, bool relative,
                               const engine::Variant& spawn, bool local) {
  if (!match_) {
    engine::log_error(LOG, obj_name + ": cannot spawn " + std::string(scene) + " outside a match");
    return nullptr;
  }
  std::unique_ptr<BaseObj> object = match_->instance_object(scene);
  if (!object) return nullptr;
  return spawn_object(std::move(object), x, y, relative, spawn, local);
}

BaseObj* BaseObj::spawn_object(std::unique_ptr<BaseObj> object, std::int64_t x, std::int64_t y, bool relative,
                               const engine::Variant& spawn, bool local) {
  if (!object) return nullptr;
  if (!match_) {
    engine::log_error(LOG, obj_name + ": cannot spawn an object outside a match");
    return nullptr;
  }
  object->creator_name = obj_name;
  object->set_match(match_);
  object->is_ghost = is_ghost;
  object->spawn_data = spawn.duplicate(true);
  object->stage_width = stage_width;
  if (local) {
    object->set_pos(snapshot_body.get_x() + (relative ? x * get_facing_int() : x), snapshot_body.get_y() + y);
  } else {
    object->set_pos(x, y);
  }
  object->set_facing(get_facing_int());
  object->id = id;
  BaseObj* spawned = match_->on_object_spawned(std::move(object));
  if (!spawned) return nullptr;
  object_spawned.emit(spawned);
  if (hooks) hooks->spawn_object(*spawned);
  return spawned;
}

// ---- Ghost copies ----

namespace {

// The base's state variables, copied by type; names a subclass adds go through the class registry.
bool copy_base_variable(const BaseObj& from, BaseObj& to, const std::string& name) {
  static const std::map<std::string, void (*)(const BaseObj&, BaseObj&), std::less<>> table = {
      {"id", [](const BaseObj& f, BaseObj& t) { t.id = f.id; }},
      {"roll_projectile_invulnerable",
       [](const BaseObj& f, BaseObj& t) { t.roll_projectile_invulnerable = f.roll_projectile_invulnerable; }},
      {"grounded_attack_immune",
       [](const BaseObj& f, BaseObj& t) { t.grounded_attack_immune = f.grounded_attack_immune; }},
      {"game_tick", [](const BaseObj& f, BaseObj& t) { t.game_tick = f.game_tick; }},
      {"aerial_attack_immune",
       [](const BaseObj& f, BaseObj& t) { t.aerial_attack_immune = f.aerial_attack_immune; }},
      {"last_object_hit", [](const BaseObj& f, BaseObj& t) { t.last_object_hit = f.last_object_hit; }},
      {"can_update_sprite", [](const BaseObj& f, BaseObj& t) { t.can_update_sprite = f.can_update_sprite; }},
      {"last_hit_frame", [](const BaseObj& f, BaseObj& t) { t.last_hit_frame = f.last_hit_frame; }},
      {"damages_own_team", [](const BaseObj& f, BaseObj& t) { t.damages_own_team = f.damages_own_team; }},
      {"ceiling_height", [](const BaseObj& f, BaseObj& t) { t.ceiling_height = f.ceiling_height; }},
      {"has_ceiling", [](const BaseObj& f, BaseObj& t) { t.has_ceiling = f.has_ceiling; }},
      {"has_projectile_parry_window",
       [](const BaseObj& f, BaseObj& t) { t.has_projectile_parry_window = f.has_projectile_parry_window; }},
      {"always_parriable", [](const BaseObj& f, BaseObj& t) { t.always_parriable = f.always_parriable; }},
      {"use_platforms", [](const BaseObj& f, BaseObj& t) { t.use_platforms = f.use_platforms; }},
      {"gravity", [](const BaseObj& f, BaseObj& t) { t.gravity = f.gravity; }},
      {"ground_friction", [](const BaseObj& f, BaseObj& t) { t.ground_friction = f.ground_friction; }},
      {"air_friction", [](const BaseObj& f, BaseObj& t) { t.air_friction = f.air_friction; }},
      {"max_ground_speed", [](const BaseObj& f, BaseObj& t) { t.max_ground_speed = f.max_ground_speed; }},
      {"max_air_speed", [](const BaseObj& f, BaseObj& t) { t.max_air_speed = f.max_air_speed; }},
      {"max_fall_speed", [](const BaseObj& f, BaseObj& t) { t.max_fall_speed = f.max_fall_speed; }},
      {"projectile_invulnerable",
       [](const BaseObj& f, BaseObj& t) { t.projectile_invulnerable = f.projectile_invulnerable; }},
      {"gravity_enabled", [](const BaseObj& f, BaseObj& t) { t.gravity_enabled = f.gravity_enabled; }},
      {"default_hurtbox",
       [](const BaseObj& f, BaseObj& t) { t.default_hurtbox = f.default_hurtbox.duplicate(true); }},
      {"throw_invulnerable",
       [](const BaseObj& f, BaseObj& t) { t.throw_invulnerable = f.throw_invulnerable; }},
      {"creator_name", [](const BaseObj& f, BaseObj& t) { t.creator_name = f.creator_name; }},
      {"name", [](const BaseObj& f, BaseObj& t) { t.set_name(f.get_name()); }},
      {"obj_name", [](const BaseObj& f, BaseObj& t) { t.obj_name = f.obj_name; }},
      {"stage_width", [](const BaseObj& f, BaseObj& t) { t.stage_width = f.stage_width; }},
      {"hitlag_ticks", [](const BaseObj& f, BaseObj& t) { t.hitlag_ticks = f.hitlag_ticks; }},
      {"combo_count", [](const BaseObj& f, BaseObj& t) { t.combo_count = f.combo_count; }},
      {"invulnerable", [](const BaseObj& f, BaseObj& t) { t.invulnerable = f.invulnerable; }},
      {"current_tick", [](const BaseObj& f, BaseObj& t) { t.current_tick = f.current_tick; }},
      {"disabled", [](const BaseObj& f, BaseObj& t) { t.disabled = f.disabled; }},
      {"state_interruptable",
       [](const BaseObj& f, BaseObj& t) { t.state_interruptable = f.state_interruptable; }},
      {"state_hit_cancellable",
       [](const BaseObj& f, BaseObj& t) { t.state_hit_cancellable = f.state_hit_cancellable; }},
  };
  auto it = table.find(name);
  if (it == table.end()) return false;
  it->second(from, to);
  return true;
}

}  // namespace

// The ghost preview clones the whole match instead (MatchContext::make_ghost); this is the copy onto a
// twin that another match made on its own. Order: initialise; the twin starts in our state with its
// data; placement, init and refresh; state variables; the state entered; the states' settings, the
// history and the state tick; stage, grounded flag, facing; hitboxes and hurtbox; the flags the
// entry may have changed; the body and the live velocity; the pending change; the generators.
void BaseObj::copy_to(BaseObj& other) {
  if (!initialized) {
    init();
    fire_init_hook();
  }
  StateInterface* state = current_state();
  const TimedState* timed = current_timed_state();
  StateMachine* machine = live_machine();
  StateMachine* twin_machine = other.live_machine();
  if (twin_machine && state) {
    twin_machine->starting_state = state->get_name();
    other.spawn_data = state->data.duplicate(true);
  }
  other.set_pos(snapshot_body.get_x(), snapshot_body.get_y());
  other.init();
  other.fire_init_hook();
  other.update_data();
  for (const std::string& name : state_variables) {
    if (copy_base_variable(*this, other, name)) continue;
    const engine::Variant value = get(name);
    if (!other.set(name, value.duplicate(true)))
      engine::log_warning(LOG, obj_name + ": ghost copy cannot take " + name);
  }
  if (state) other.change_state(state->get_name(), state->data.duplicate(true));
  if (machine && twin_machine) {
    for (StateInterface* mine : get_states()) {
      StateInterface* twin = other.get_state(mine->get_name());
      TimedState* target = twin ? twin->timed() : nullptr;
      if (const TimedState* source = mine->timed(); source && target) source->timed_copy_to(*target);
    }
    for (const std::string& name : machine->states_stack_names()) {
      if (other.get_state(name)) twin_machine->append_history(name);
    }
    if (TimedState* twin = other.current_timed_state(); timed && twin)
      twin->timed_set_tick(timed->timed_tick());
  }
  other.stage_width = stage_width;
  other.chara.update_grounded();
  other.update_data();
  other.set_facing(get_facing_int());
  for (std::size_t i = 0; i < hitboxes.size() && i < other.hitboxes.size(); ++i) {
    hitboxes[i]->hitbox_copy_to(*other.hitboxes[i]);
  }
  if (hurtbox && other.hurtbox) hurtbox->copy_to(*other.hurtbox);
  for (StateInterface* mine : get_states()) {
    StateInterface* twin = other.get_state(mine->get_name());
    TimedState* target = twin ? twin->timed() : nullptr;
    if (const TimedState* source = mine->timed(); source && target)
      source->timed_copy_hurtbox_states(*target);
  }
  // Entering the state above may have changed these.
  other.projectile_invulnerable = projectile_invulnerable;
  other.invulnerable = invulnerable;
  other.throw_invulnerable = throw_invulnerable;
  other.aerial_attack_immune = aerial_attack_immune;
  other.grounded_attack_immune = grounded_attack_immune;
  chara.copy_to(other.chara);
  other.set_facing(get_facing_int());
  // From the live body: entering states may have moved other objects since our last snapshot.
  other.set_vel(chara.get_vel_x(), chara.get_vel_y());
  other.update_data();
  if (machine && twin_machine) {
    for (std::size_t i = 0; i < machine->queued_states.size(); ++i) {
      twin_machine->queued_states.push_back(machine->queued_states[i]);
      twin_machine->queued_data.push_back(
          i < machine->queued_data.size() ? machine->queued_data[i].duplicate(true) : engine::Variant());
    }
  }
  other.logic_rng.set_seed(logic_rng_seed);
  other.logic_rng.set_state(logic_rng.state());
  other.logic_rng_static.set_seed(logic_rng_static_seed);
  other.logic_rng_static.set_state(logic_rng_static.state());
  other.logic_rng_seed = logic_rng_seed;
  other.logic_rng_static_seed = logic_rng_static_seed;
  if (hooks) hooks->copy_to(other);
}

}  // namespace sim
