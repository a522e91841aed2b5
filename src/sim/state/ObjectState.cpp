/*
 * Runs one state of a game object: set-up, entry, the work of each tick, and exit. init() resolves
 * command names and frame methods into tables keyed by tick, so that ticking only looks up
 * numbers. _enter_shared sets the counters to -1, _tick_shared advances them and runs what is due
 * on the new tick before the physics, and _exit_shared stores the facing and tick that the next
 * entry may read. A copied state shares the frame table but regroups its own child nodes in
 * on_cloned.
 */
#include "sim/state/ObjectState.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/ClassInfo.h"
#include "engine/Log.h"
#include "sim/object/BaseObj.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/MatchContext.h"
#include "sim/object/PresentationEvent.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "ObjectState";

const engine::Array& no_args() {
  static const engine::Array empty;
  return empty;
}

// A scene key or value naming a tick: a whole number, or a text of one ("12", "-1").
std::optional<std::int64_t> as_tick(const engine::Variant& key) {
  // A number and its text form give the same tick, so the keys 5, "5" and "05" all mean tick 5;
  // ticks_keyed refuses such repeats.
  if (key.is_int()) return key.as_int();
  if (!key.is_string()) return std::nullopt;
  const std::string& text = key.as_string();
  std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
  // Refuses "" and a lone "-". At most 18 digits keep std::stoll from overflowing, as 64 bits hold
  // any 18-digit number.
  if (i == text.size() || text.size() - i > 18) return std::nullopt;
  for (std::size_t j = i; j < text.size(); ++j) {
    if (text[j] < '0' || text[j] > '9') return std::nullopt;
  }
  return std::stoll(text);
}

// The host operation an entry of host_commands runs, with its arguments; nothing for shapes that are
// not run (an empty list, a dictionary, a list not led by a name).
struct CommandEntry {
  std::string name;
  engine::Array args;
};
std::optional<CommandEntry> command_entry(const engine::Variant& value) {
  // "jump" gives the name jump with no arguments; ["hurt", 3] gives the name hurt with the
  // arguments [3].
  if (value.is_string()) return CommandEntry{value.as_string(), {}};
  if (!value.is_array()) return std::nullopt;
  const engine::Array& list = value.as_array();
  if (list.empty() || !list[0].is_string()) return std::nullopt;
  CommandEntry entry{list[0].as_string(), {}};
  for (std::size_t i = 1; i < list.size(); ++i) entry.args.push_back(list[i]);
  return entry;
}

std::string arg_count_text(const engine::MethodInfo& method) {
  if (method.min_args == method.max_args) return std::to_string(method.min_args);
  return std::to_string(method.min_args) + " to " + std::to_string(method.max_args);
}

bool takes(const engine::MethodInfo& method, std::size_t count) {
  return count >= method.min_args && count <= method.max_args;
}

// Nil lets the tick go on. Any set result, even the empty string, makes run_frame_methods and
// _tick_shared return at once, so later operations and the physics step of that tick are skipped.
StateResult to_result(const engine::Variant& value) {
  if (value.is_nil()) return std::nullopt;
  if (value.is_string()) return value.as_string();
  return std::string();  // any other answer ends the tick without asking for a change
}

FixedVec2 whole_vec(engine::Vector2i v) { return {Fixed::from_int(v.x), Fixed::from_int(v.y)}; }

}  // namespace

// The frame table is shared between copies rather than rebuilt. That works because
// collect_frame_methods fills a new table and swaps it in, and does not change one already in use.
ObjectState::ObjectState(const ObjectState& other)
    : StateInterface(other),
      ObjectStateFields(other),
      scheduled_commands_(other.scheduled_commands_),
      frame_ops_(other.frame_ops_),
      audio_ready_(other.audio_ready_),
      cloned_host_commands_(!other.host_command_nodes_.empty()) {
  // host_command_nodes_ and the box schedules point at children: on_cloned points them at this
  // copy's own.
  remember_boxes(other);
}

void ObjectState::on_cloned() {
  StateInterface::on_cloned();
  repoint_boxes();
  // init() makes the same connections and groups the same nodes, so a copy that has not been
  // initialized leaves both to it.
  if (!initialized) return;
  // The copy has the original's children: without command nodes there (most states) it has none.
  if (cloned_host_commands_) group_host_command_nodes();
  connect_host_signals();
  reconnect_hitboxes();
  if (!audio_ready_) call_deferred([this] { setup_audio(); });
}

// ---- Set-up ----

void ObjectState::connect_host_signals() {
  // The host is read at emit time, so a clone's connection reaches the clone's host.
  state_started.connect([this] {
    if (host) host->on_state_started(*this);
  });
  state_ended.connect([this] {
    if (host) host->on_state_ended(*this);
  });
}

void ObjectState::init() {
  connect_host_signals();
  anim_name = sprite_animation.empty() ? get_name() : sprite_animation;
  // A negative length means the scene gave none: the frame count of the sprite's animation is
  // used, or anim_length when there is no such sprite or animation. anim_name must be set before
  // this.
  if (sprite_anim_length < 0) {
    const auto* sprite = host ? dynamic_cast<const FrameSprite*>(host->sprite) : nullptr;
    sprite_anim_length =
        (sprite && sprite->has_animation(anim_name)) ? sprite->get_frame_count(anim_name) : anim_length;
  }
  setup_hitboxes();
  setup_hurtboxes();
  call_deferred([this] { setup_audio(); });
  setup_host_commands();
  collect_frame_methods();
  StateInterface::init();
}

// Builds the table of "_frame_<n>" operations by walking from the object's own class up through
// its parents. emplace keeps the entry that is already there, so when both a class and its parent
// have _frame_4, the class's own one, met first, stays.
void ObjectState::collect_frame_methods() {
  auto table = std::make_shared<FrameOps>();
  // A subclass's operation for a tick replaces its parent's.
  for (const engine::ClassInfo* c = &class_info(); c; c = c->parent) {
    for (const engine::MethodInfo& method : c->methods) {
      bool shared = false;
      std::optional<std::int64_t> tick = frame_method_tick(method.name, &shared);
      // Operations are invoked without arguments, so a method that requires some cannot be one.
      if (!tick || method.min_args != 0) continue;
      (shared ? table->shared : table->ops).emplace(*tick, &method);
    }
  }
  // last is the highest tick in either table: with operations on 3 and 9 and a shared one on 12 it
  // is 12. run_frame_methods returns early past it, so a value set too low would silently drop
  // operations.
  if (!table->ops.empty()) table->last = table->ops.rbegin()->first;
  if (!table->shared.empty()) table->last = std::max(table->last, table->shared.rbegin()->first);
  frame_methods.clear();
  frame_methods_shared.clear();
  for (const auto& entry : table->ops) frame_methods.push_back(entry.first);
  for (const auto& entry : table->shared) frame_methods_shared.push_back(entry.first);
  frame_ops_ = std::move(table);
}

// Reads the tick from a method name: "_frame_12" gives 12, and "_frame_12_shared" gives 12 with
// *shared set to true. *shared is written only on success, so callers must not rely on it when
// nothing is returned.
std::optional<std::int64_t> ObjectState::frame_method_tick(std::string_view method_name, bool* shared) {
  constexpr std::string_view PREFIX = "_frame_";
  constexpr std::string_view SHARED = "_shared";
  if (!method_name.starts_with(PREFIX)) return std::nullopt;
  std::string_view digits = method_name.substr(PREFIX.size());
  bool is_shared = false;
  if (digits.ends_with(SHARED)) {
    digits.remove_suffix(SHARED.size());
    is_shared = true;
  }
  // 18 digits at most, so the sum built below cannot overflow.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // "_frame_05" is no tick name
  std::int64_t tick = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    tick = tick * 10 + (c - '0');
  }
  if (shared) *shared = is_shared;
  return tick;
}

// Groups child commands by tick, keeping child order within a tick. Children on ticks 5, 2, 5 give
// the groups 5 (two commands) and 2 (one), with the index holding 5 -> 0 and 2 -> 1. The index
// refers to positions in host_command_nodes_, so the two must be cleared and filled together.
void ObjectState::group_host_command_nodes() {
  host_command_nodes_.clear();
  host_command_index_.clear();
  for (engine::Node* child : get_children()) {
    auto* command = dynamic_cast<HostCommand*>(child);
    if (!command) continue;
    auto [it, fresh] = host_command_index_.emplace(command->tick, host_command_nodes_.size());
    if (fresh) host_command_nodes_.push_back({command->tick, {}});
    host_command_nodes_[it->second].second.push_back(command);
  }
}

// Looks up every command's method once, so a tick needs no search by name. A command that is
// unknown or has the wrong number of arguments is logged and left without a method, and the rest
// of the state still works.
void ObjectState::setup_host_commands() {
  group_host_command_nodes();
  const std::string label = host ? host->get_name() + "/" + get_name() : get_name();
  auto resolve = [&](const std::string& name, std::size_t arg_count, const std::string& where) {
    const engine::MethodInfo* method = host ? host->find_method(name) : nullptr;
    if (!method) {
      engine::log_error(LOG, label + ": " + where + ": unknown host command \"" + name + "\"");
      return static_cast<const engine::MethodInfo*>(nullptr);
    }
    if (!takes(*method, arg_count)) {
      engine::log_error(LOG, label + ": " + where + ": host command \"" + name + "\" takes " +
                                 arg_count_text(*method) + " arguments, got " + std::to_string(arg_count));
      return static_cast<const engine::MethodInfo*>(nullptr);
    }
    return method;
  };
  for (const auto& [tick, list] : host_command_nodes_) {
    for (HostCommand* command : list) {
      // An empty name is an unfinished node rather than an error: it gets no method and no log
      // line.
      command->method = command->command.empty()
                            ? nullptr
                            : resolve(command->command, command->args.size(), "node " + command->get_name());
    }
  }
  scheduled_commands_.clear();
  for (const auto& [key, value] : host_commands) {
    std::optional<std::int64_t> tick = as_tick(key);
    std::optional<CommandEntry> entry = command_entry(value);
    // Tested before the key, so entries of a shape that is not run pass silently even when their
    // key is no tick.
    if (!entry) continue;
    if (!tick) {
      engine::log_error(LOG, label + ": host_commands: key " + key.to_display_string() + " is not a tick");
      continue;
    }
    const engine::MethodInfo* method =
        resolve(entry->name, entry->args.size(), "host_commands at tick " + std::to_string(*tick));
    if (method) scheduled_commands_.emplace(*tick, ScheduledCall{method, std::move(entry->args)});
  }
}

// Rewrites the keys as integers so that later lookups meet one form only. {"3": a, 3: b} fails,
// since both keys become 3 and one command would otherwise replace the other.
engine::Expected<engine::Dictionary> ObjectState::ticks_keyed(const engine::Dictionary& commands) {
  engine::Dictionary out;
  for (const auto& [key, value] : commands) {
    std::optional<std::int64_t> tick = as_tick(key);
    if (!tick) {
      return engine::fail("expected ticks as keys, got " + key.to_display_string());
    }
    if (out.has(*tick)) {
      return engine::fail("tick " + std::to_string(*tick) + " is given twice");
    }
    out.set(*tick, value);
  }
  return out;
}

// Applies the rules of setup_host_commands at load time, but stops at the first error and returns
// it instead of logging. Without a BaseObj above the state there is nothing to check against, so
// it passes.
engine::Expected<void> ObjectState::check_host_commands() const {
  const engine::Node* owner = find_ancestor_of_class("BaseObj");
  if (!owner) return {};
  for (const auto& [key, value] : host_commands) {
    std::optional<CommandEntry> entry = command_entry(value);
    if (!entry) continue;
    const std::string at = " at tick " + key.to_display_string();
    const engine::MethodInfo* method = owner->find_method(entry->name);
    if (!method) {
      return engine::fail("property \"host_commands\": unknown host command \"" + entry->name + "\"" + at +
                          " (class \"" + owner->class_name() + "\" has no such method)");
    }
    if (!takes(*method, entry->args.size())) {
      return engine::fail("property \"host_commands\": host command \"" + entry->name + "\"" + at +
                          " takes " + arg_count_text(*method) + " arguments, got " +
                          std::to_string(entry->args.size()));
    }
  }
  return {};
}

// ---- Entry, tick, exit ----

StateResult ObjectState::_enter_shared() {
  // Assumed false until the previous state proves to be this very one; update_sprite_frame uses it
  // to carry a looping animation on.
  same_as_last_state = false;
  if (StateInterface* prev = _previous_state()) {
    if (force_same_direction_as_previous_state && host) {
      // last_facing is stored by _exit_shared, so the previous state must have exited before this
      // one is entered.
      if (auto* prev_state = node_cast<ObjectState>(prev)) host->set_facing(prev_state->last_facing);
    }
    if (prev != this) {
      // Coming from another state starts the count afresh. On re-entry exit_tick is kept and adds
      // up: leaving at tick 9 gives 9 - 1 = 8, and leaving the next run at tick 9 gives 9 + 8 =
      // 17.
      exit_tick = -1;
    } else {
      same_as_last_state = true;
    }
  }
  if (host) {
    if (reset_momentum) host->reset_momentum();
    // Both read the snapshot, which a momentum reset above does not change.
    const FixedVec2 vel = host->get_vel();
    if (reset_x_momentum) host->set_vel(Fixed::zero(), vel.y);
    if (reset_y_momentum) host->set_vel(vel.x, Fixed::zero());
  }
  was_blocked = false;
  number_of_hits_blocked = 0;
  // -1 means entered but not yet ticked: _tick_shared applies the entry effects on seeing it and
  // then counts up to tick 0.
  current_tick = -1;
  current_real_tick = -1;
  start_tick = host ? host->current_tick : -1;
  play_enter_sfx();
  // Emitted after the resets, so that the host's on_state_started sees the counters of the new run
  // and not those of the last one.
  state_started.emit();
  return std::nullopt;
}

// Advances the state by one tick. The timed effects run first, then host commands, then frame
// methods, and the physics step last. A frame method that returns a result ends the tick before
// the physics.
StateResult ObjectState::_tick_shared() {
  if (!host) return std::nullopt;
  if (current_tick == -1) {
    if (spawn_particle_on_enter && !particle_scene.empty()) spawn_enter_particle();
    apply_enter_force();
  }
  ++current_real_tick;
  // Ticks run from 0 to anim_length inclusive: with a length of 3 the passes are 0, 1, 2 and 3.
  // After that current_tick stands still and only current_real_tick and the physics go on, unless
  // the state is endless.
  if (current_tick < anim_length || endless) {
    ++current_tick;
    const std::int64_t t = current_tick;
    process_hitboxes();
    process_hurtboxes();
    if (host->can_update_sprite) update_sprite_frame();
    if (t == sfx_tick && !sfx.empty() && audio_ready_) record_sound(sfx, sfx_volume);
    if (t == force_tick) apply_timed_force();
    if (t == projectile_tick) spawn_exported_projectile();
    if (t == timed_spawn_particle_tick && !timed_particle_scene.empty()) {
      // The offset's x is multiplied by the facing, so the particle appears on the matching side
      // when the host is turned round.
      const std::int64_t f = host->get_facing_int();
      spawn_particle_relative(timed_particle_scene,
                              {timed_particle_position.x * Fixed::from_int(f), timed_particle_position.y},
                              {Fixed::from_int(f), Fixed::zero()});
    }
    if (t == state_screenshake_tick) {
      host->screen_bump(state_screenshake_dir, Fixed::from_int(state_screenshake_amount),
                        state_screenshake_length);
    }
    // Sounds, forces, projectiles and particles of this tick still used the old facing; host
    // commands and frame methods below see the new one.
    if (t == flip_frame) host->turn_around();
    run_host_commands(t);
    if (StateResult r = run_frame_methods(t)) return r;
  }
  physics_step();
  return std::nullopt;
}

StateResult ObjectState::run_frame_methods(std::int64_t t) {
  // Every tick that has an operation runs it, whatever earlier entries reached (see the header).
  if (t > max_tick) {
    max_tick = t;
    max_tick_shared = t;
  }
  // An endless state ticks on long past its last operation: one comparison instead of two lookups.
  if (!frame_ops_ || t > frame_ops_->last) return std::nullopt;
  // The shared operation runs before the state's own one for the same tick. If it returns a
  // result, the own one is not run.
  for (const auto* table : {&frame_ops_->shared, &frame_ops_->ops}) {
    auto it = table->find(t);
    if (it == table->end()) continue;
    engine::CallResult result = it->second->invoke(*this, no_args());
    if (!result) {
      engine::log_error(LOG, get_name() + ": " + it->second->name + " failed: " + result.error());
      // A failed call is logged and counts as no answer, so the other table still gets its turn.
      continue;
    }
    if (StateResult r = to_result(*result)) return r;
  }
  return std::nullopt;
}

void ObjectState::run_host_commands(std::int64_t t) {
  // The entry from host_commands runs before the command nodes of the same tick, and those run in
  // child order. Nodes whose method was not resolved are skipped.
  if (auto it = scheduled_commands_.find(t); it != scheduled_commands_.end())
    call_host(it->second.method, it->second.args);
  if (auto it = host_command_index_.find(t); it != host_command_index_.end()) {
    for (HostCommand* command : host_command_nodes_[it->second].second) {
      if (command->method) call_host(command->method, command->args);
    }
  }
}

// The host is dereferenced unchecked, so callers must have made sure of it, as _tick_shared does
// on its first line. The method's return value is dropped; only a failure is reported.
void ObjectState::call_host(const engine::MethodInfo* method, const engine::Array& args) {
  engine::CallResult result = method->invoke(*host, args);
  if (!result)
    engine::log_error(LOG, get_name() + ": host command \"" + method->name + "\" failed: " + result.error());
}

// Needs a host. Friction and gravity come before the forces are applied, and each flag adds its
// own step, so standard and custom friction can both act in one tick.
void ObjectState::physics_step() {
  if (apply_fric) host->apply_fric();
  if (apply_grav) host->apply_grav();
  if (apply_custom_x_fric) host->apply_x_fric(custom_x_fric);
  if (apply_custom_y_fric) host->apply_y_fric(custom_y_fric);
  if (apply_custom_grav) host->apply_grav_custom(custom_grav, custom_grav_max_fall_speed);
  if (apply_forces) {
    // The no-limit flag wins over custom limits when both are set. With custom limits the
    // horizontal speed is limited first, by whether the host is on the ground, and the forces
    // follow.
    if (apply_forces_no_limit) {
      host->apply_forces_no_limit();
    } else if (apply_custom_limits) {
      host->limit_x_speed(host->is_grounded() ? custom_max_ground_speed : custom_max_air_speed);
      host->apply_forces_no_limit();
    } else {
      host->apply_forces();
    }
  }
}

void ObjectState::_exit_shared() {
  // Adds the tick of leaving to what earlier runs in a row left here; _enter_shared decides
  // whether the sum is kept.
  exit_tick = current_tick + exit_tick;
  end_hurtbox_state();
  if (!host) return;
  // Read before disable() below, for a next state that is forced to keep this direction.
  last_facing = host->get_facing_int();
  host->reset_hurtbox();
  // Every kind of invulnerability ends with the state, whoever started it, so none carries over
  // into the next one.
  host->end_invulnerability();
  host->end_projectile_invulnerability();
  host->end_roll_projectile_invulnerability();
  host->end_throw_invulnerability();
  host->end_aerial_attack_invulnerability();
  host->end_grounded_attack_invulnerability();
  deactivate_limb_hurtboxes();
  if (disable_at_end) host->disable();
}

// ---- Forces ----

FixedVec2 ObjectState::xy_to_dir(Fixed x, Fixed y, Fixed mul, Fixed div) {
  return BaseObj::xy_to_dir(x, y, mul, div);
}

void ObjectState::apply_enter_force() {
  // A speed of zero means the state has no enter force, and the host is not touched.
  if (!host || enter_force_speed.is_zero()) return;
  const FixedVec2 force = xy_to_dir(enter_force_dir_x, enter_force_dir_y, enter_force_speed, Fixed::one());
  host->apply_force_relative(force.x, force.y);
}

void ObjectState::apply_timed_force() {
  if (!host || force_speed.is_zero()) return;
  const FixedVec2 force = xy_to_dir(force_dir_x, force_dir_y, force_speed, Fixed::one());
  host->apply_force_relative(force.x, force.y);
}

// ---- Sprite ----

void ObjectState::update_sprite_frame() {
  auto* sprite = host ? dynamic_cast<FrameSprite*>(host->sprite) : nullptr;
  if (!sprite || !sprite->has_animation(anim_name)) return;
  if (sprite->animation != anim_name) sprite->play(anim_name);
  // A tick rate below 1 would divide by zero; such a scene is read as one tick a frame.
  const std::int64_t per_frame = std::max<std::int64_t>(ticks_per_frame, 1);
  // Integer division holds each frame for per_frame ticks: at 4 ticks a frame, tick 9 shows step
  // 2.
  std::int64_t s = current_tick / per_frame;
  if (loop_animation && absolute_loop) {
    // Counting by the host's own tick keeps the loop's phase independent of when the state was
    // entered.
    s = host->current_tick / per_frame;
  } else if (loop_animation && !refresh_loop && same_as_last_state) {
    // After re-entering the same state the loop goes on from the stored ticks instead of starting
    // over.
    s = (current_tick + exit_tick) / per_frame;
  }
  const std::int64_t loop_frames = sprite_anim_length - animation_loop_start;
  std::int64_t frame = 0;
  // loop_frames > 0 also guards the modulo against zero, when the loop start is not below the
  // length. With 6 frames and a loop start of 0, step 7 shows frame 7 % 6 + 0 = 1.
  if (loop_animation && s > animation_loop_start && loop_frames > 0) {
    frame = s % loop_frames + animation_loop_start;
  } else {
    frame = std::min(s, sprite_anim_length);
  }
  sprite->set_frame(frame);
}

// ---- Sounds, particles, projectiles ----

void ObjectState::record_sound(const std::string& sound, double volume) {
  MatchContext* match = host ? host->match() : nullptr;
  if (!match) return;
  PresentationEvent event;
  event.kind = PresentationEvent::Kind::PlaySound;
  event.object = host->obj_name;
  event.tick = match->current_tick;
  event.name = sound;
  // A state's own sound rather than one of the object's players: the view plays it at the object.
  event.config = engine::Dictionary{{"state", get_name()},
                                    {"volume_db", volume},
                                    {"pitch_variation", sfx_pitch_variation},
                                    {"override_same_sfx", override_same_sfx},
                                    {"override_same_wav", override_same_wav}};
  match->record(std::move(event));
}

void ObjectState::play_enter_sfx() {
  if (!enter_sfx.empty() && audio_ready_) record_sound(enter_sfx, enter_sfx_volume);
}

// Adds the offset to the host's position as it is and does not mirror it, so callers multiply x by
// the facing first. For a host at (100, 0) facing -1, a particle position of (16, -8) becomes the
// offset (-16, -8) and lands at (84, -8).
void ObjectState::spawn_particle_relative(const std::string& scene, FixedVec2 pos, FixedVec2 dir) {
  if (!host) return;
  const FixedVec2 origin = whole_vec(host->get_pos());
  host->spawn_particle_effect(scene, {origin.x + pos.x, origin.y + pos.y}, dir);
}

void ObjectState::spawn_enter_particle() {
  if (!host) return;
  const std::int64_t f = host->get_facing_int();
  spawn_particle_relative(particle_scene, {particle_position.x * Fixed::from_int(f), particle_position.y},
                          {Fixed::from_int(f), Fixed::zero()});
}

void ObjectState::spawn_exported_projectile() {
  if (!host || projectile_scene.empty()) return;
  const engine::Vector2i pos = get_projectile_pos();
  BaseObj* projectile =
      host->spawn_object(projectile_scene, pos.x, pos.y, true, get_projectile_data(), projectile_local_pos);
  // Spawning may give no object, and then the tick simply goes on.
  if (!projectile) return;
  if (projectile_match_facing) projectile->set_facing(host->get_facing_int());
  // Runs last, so that it sees the projectile with its final facing.
  process_projectile(*projectile);
}

// ---- Host command queries ----

bool ObjectState::has_upcoming_host_command(const std::string& command_name, std::int64_t after_tick) const {
  // Searches the commands as the scene gives them, not the resolved tables, so a name that set-up
  // refused still counts. after_tick itself is included: a command on tick 8 is found for 8 but
  // not for 9.
  for (const auto& [tick, list] : host_command_nodes_) {
    for (const HostCommand* command : list) {
      if (command->command == command_name && command->tick >= after_tick) return true;
    }
  }
  for (const auto& [key, value] : host_commands) {
    std::optional<std::int64_t> tick = as_tick(key);
    if (!tick || *tick < after_tick) continue;
    if (value.is_string() && value.as_string() == command_name) return true;
    if (value.is_array() && !value.as_array().empty()) {
      const engine::Variant& first = value.as_array()[0];
      if (first.is_string() && first.as_string() == command_name) return true;
    }
  }
  return false;
}

// Finds the first command of that name on any tick, nodes before host_commands. In host_commands
// only dictionaries holding the name as a key match, alone or inside a list; these are shapes that
// command_entry does not run, so here they serve as data. A plain "jump" or ["jump"] is not found.
// The node returned still belongs to this state, so the pointer must not outlive it.
ObjectState::HostCommandMatch ObjectState::get_host_command(const std::string& command_name) const {
  for (const auto& [tick, list] : host_command_nodes_) {
    for (const HostCommand* command : list) {
      if (command->command == command_name) return {command, {}, true};
    }
  }
  for (const auto& [key, value] : host_commands) {
    if (value.is_array()) {
      for (const engine::Variant& item : value.as_array()) {
        if (item.is_dictionary() && item.as_dictionary().has(command_name))
          return {nullptr, item.as_dictionary(), true};
      }
    } else if (value.is_dictionary() && value.as_dictionary().has(command_name)) {
      return {nullptr, value.as_dictionary(), true};
    }
  }
  return {};
}

}  // namespace sim
