/*
 * Builds a fighter, copies it, sets it up for a match and answers questions about its position,
 * opponent, health and combo. Construction only fills fields; the ready or clone step then
 * connects the handlers, and init gives health, feints, bursts and the action-cancel table their
 * starting values. The opponent is kept as a name and an index and looked up through the match at
 * each use, so queries about it fall back to zero, an empty vector or null when nothing is found.
 * Values that feed the simulation are whole numbers or Fixed; a double appears only in the health
 * figure meant for display.
 */
#include "sim/fighter/Fighter.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/Utils.h"
#include "engine/ValueHash.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateMachine.h"
#include "sim/state/ObjectState.h"

namespace sim {

namespace {

std::int64_t sign_of(std::int64_t n) { return (n > 0) - (n < 0); }

}  // namespace

// ---- Construction and copies ----

Fighter::Fighter() : Fighter(std::string()) {}

Fighter::Fighter(std::string name) : BaseObj(std::move(name)) {}

// The signals and state_changed_connection_ are not copied, so a copy starts unconnected and its
// destructor cannot disconnect an id that belongs to the source. The services pointer is shared,
// not owned.
Fighter::Fighter(const Fighter& other) : BaseObj(other), FighterFields(other) { services = other.services; }

// The state machine's signal is not a member of the fighter, and its handler captures this, so the
// handler must be removed before the fighter is gone.
Fighter::~Fighter() {
  if (state_machine && state_changed_connection_ != engine::NO_CONNECTION) {
    state_machine->state_changed.disconnect(state_changed_connection_);
  }
}

void Fighter::connect_own_signals() {
  // Our own signals die with us, so these connections need no bookkeeping.
  got_hit.connect([this] { on_got_hit(); });
  got_hit_by_fighter.connect([this] { on_got_hit_by_fighter(); });
  got_hit_by_projectile.connect([this] { on_got_hit_by_projectile(); });
  // Cleared first so that a fighter without a state machine holds no id for the destructor to act
  // on.
  state_changed_connection_ = engine::NO_CONNECTION;
  if (state_machine) {
    state_changed_connection_ = state_machine->state_changed.connect(
        [this](const std::vector<StateInterface*>& history) { on_state_changed(history); });
  }
}

void Fighter::on_ready() {
  BaseObj::on_ready();
  if (sprite) sprite->play("Wait");
  add_to_group("Fighter");
  connect_own_signals();
}

void Fighter::on_cloned() {
  BaseObj::on_cloned();
  // A clone keeps the ready flag and the group, but its signals start empty. A copy made before its
  // ready step (a scene instance) connects there instead, so that each handler runs once.
  if (is_ready()) connect_own_signals();
}

// ---- Life cycle ----

void Fighter::init() {
  // Read before BaseObj::init, because afterwards the flag no longer tells a first call from a
  // repeated one.
  const bool first_init = !initialized;
  BaseObj::init();
  // A fighter starts able to act, so the match opens its first turn at once; entering the starting
  // state has just cleared the flag, as every state entry does.
  if (first_init) state_interruptable = true;
  if (!is_ghost && services) services->register_player_object(id, *this);
  feints = num_feints;
  // Must come before hp is filled from MAX_HEALTH, or a one-hit match would start with full
  // health.
  if (one_hit_ko) MAX_HEALTH = 1;
  hp = MAX_HEALTH;
  game_over = false;
  // Keeps the steering range ordered: a maximum set below the minimum is raised to it, so 1 to 0.5
  // becomes 1 to 1.
  if (max_di_scaling < min_di_scaling) max_di_scaling = min_di_scaling;
  if (presentation_session.online) show_you_label();
  if (burst_enabled) {
    for (std::int64_t i = 0; i < START_BURSTS; ++i) gain_burst();
  }
  build_action_cancels();
  if (infinite_resources) {
    supers_available = MAX_SUPERS;
    super_meter = MAX_SUPER_METER;
  }
  refresh_air_movements();
}

// Inverts the moves' own lists: each move names the categories it may interrupt, and the table
// maps a category to the moves that may interrupt it. If Jab and Kick both list "Ground", the
// entry for "Ground" becomes [Jab, Kick], in child order. The has() test keeps a second init on
// the same fighter, or a category listed twice, from adding duplicates.
void Fighter::build_action_cancels() {
  if (!state_machine) return;
  for (engine::Node* child : state_machine->get_children()) {
    const FighterMoveState* move = move_of(child);
    if (!move) continue;
    const std::string state = child->get_name();
    for (const std::string& category : move->move_interrupt_from()) {
      engine::Variant& list = action_cancels[category];
      if (!list.is_array()) list = engine::Array();
      if (!list.as_array().has(state)) list.as_array().push_back(state);
    }
  }
}

engine::Dictionary Fighter::state_data() const {
  engine::Dictionary d = BaseObj::state_data();
  d.set("combo count", combo_count);
  return d;
}

std::int64_t Fighter::get_state_hash() const {
  const engine::Vector2i pos = get_pos();
  const FixedVec2 vel = get_vel();
  StateInterface* state = current_state();
  std::string state_name;
  if (state) state_name = state->state_name.empty() ? state->get_name() : state->state_name;
  // One hash of the values in a fixed order: a plain sum of their hashes would not see x and y
  // trade places.
  const engine::Array values{pos.x,
                             pos.y,
                             vel.x.to_string(),
                             vel.y.to_string(),
                             current_di.x.to_string(),
                             current_di.y.to_string(),
                             state_name};
  return engine::value_hash(values);
}

// Linking writes both sides, but null clears only ours; the former opponent keeps its link to us.
void Fighter::set_opponent(Fighter* other) {
  opponent_name = other ? other->obj_name : std::string();
  opponent_index = other ? other->obj_index : -1;
  if (other) {
    other->opponent_name = obj_name;
    other->opponent_index = obj_index;
  }
}

// ---- Queries ----

Fighter* Fighter::opponent() const {
  if (opponent_name.empty() || !match()) return nullptr;
  // The index answers when it still holds the object of that name; else the name decides.
  if (BaseObj* by_index = match()->object_at(opponent_index);
      by_index && by_index->obj_name == opponent_name) {
    return node_cast<Fighter>(by_index);
  }
  return node_cast<Fighter>(match()->find_object(opponent_name));
}

bool Fighter::is_colliding_with_opponent() const {
  StateInterface* state = current_state();
  if (state && state->get_name() == "Grabbed") return false;
  if (colliding_with_opponent) return true;
  // hitlag_applied minus hitlag_ticks is the hitlag already spent: 10 applied with 8 left means 2
  // ticks have passed.
  return is_in_hurt_state(false) && hitlag_applied - hitlag_ticks < HITLAG_COLLISION_TICKS;
}

// Health below zero counts as zero, which also keeps the square root's input from being negative.
// With 250 of 1000 health the fraction is 0.25, its root 0.5, and the result 1000 * 0.25 * 0.5 =
// 125.
Fixed Fighter::visual_hp() const {
  if (MAX_HEALTH <= 0) return Fixed::zero();
  const Fixed max = Fixed::from_int(MAX_HEALTH);
  const Fixed fraction = Fixed::from_int(std::max<std::int64_t>(hp, 0)) / max;
  // f^1.5 = f * sqrt(f).
  return max * fraction * FixedMath::sqrt(fraction);
}

double Fighter::get_visual_hp() const {
  return static_cast<double>(visual_hp().raw()) / static_cast<double>(Fixed::UNITS_PER_ONE);
}

std::int64_t Fighter::get_opponent_dir() const {
  const Fighter* other = opponent();
  return other ? sign_of(other->get_pos().x - get_pos().x) : 0;
}

FixedVec2 Fighter::get_dir_vec(engine::Vector2i position, bool normalized) const {
  const engine::Vector2i d = position - get_pos();
  if (!normalized) return {Fixed::from_int(d.x), Fixed::from_int(d.y)};
  return FixedMath::normalized_vec(Fixed::from_int(d.x), Fixed::from_int(d.y));
}

FixedVec2 Fighter::get_opponent_dir_vec(bool normalized) const {
  const Fighter* other = opponent();
  return other ? get_dir_vec(other->get_pos(), normalized) : FixedVec2{};
}

std::int64_t Fighter::get_move_dir() const { return FixedMath::sign(last_vel.x); }

Fixed Fighter::get_opponent_distance() const {
  const Fighter* other = opponent();
  return other ? obj_distance(*other) : Fixed::zero();
}

// Touching needs the box edge at or past the wall and a velocity that does not lead away from it.
// Standing still therefore counts as touching, while a fighter at the left wall moving right gets
// 0.
std::int64_t Fighter::touching_which_wall() const {
  const BoxAabb box = get_collision_box();
  const Fixed vel_x = get_vel().x;
  if (box.x1 <= -stage_width && vel_x <= Fixed::zero()) return -1;
  if (box.x2 >= stage_width && vel_x >= Fixed::zero()) return 1;
  return 0;
}

void Fighter::set_facing(std::int64_t facing, bool force) {
  if (reverse_state && !force) facing = -facing;
  BaseObj::set_facing(facing);
}

// At equal x neither branch runs and the old facing stays. The one-argument set_facing is
// unforced, so reverse_state still turns the result around.
void Fighter::update_facing() {
  if (const Fighter* other = opponent()) {
    const std::int64_t mine = get_pos().x;
    const std::int64_t theirs = other->get_pos().x;
    if (mine < theirs) set_facing(1);
    if (mine > theirs) set_facing(-1);
  }
  if (initialized) update_data();
}

std::vector<BaseObj*> Fighter::get_active_projectiles() const {
  std::vector<BaseObj*> found;
  if (!match()) return found;
  // Walks the match's map by name and resolves each entry again, since a name may yield no object;
  // the shared id marks our side.
  for (const auto& [name, ref] : match()->objs_map()) {
    BaseObj* object = obj_from_name(name);
    if (object && object->id == id && !object->is_in_group("Fighter")) found.push_back(object);
  }
  return found;
}

BaseObj* Fighter::spawn_object(std::string_view scene, std::int64_t x, std::int64_t y, bool relative,
                               const engine::Variant& spawn, bool local) {
  BaseObj* object = BaseObj::spawn_object(scene, x, y, relative, spawn, local);
  // Only a spawn that succeeded and is a projectile stamps the tick; other objects leave the
  // earlier value.
  if (object && object->is_class("BaseProjectile")) style_aura_projectile_spawn_tick = current_tick;
  return object;
}

bool Fighter::fighter_state_has_hitboxes() const {
  StateInterface* state = current_state();
  if (!state) return false;
  // Active hitboxes may belong to other nodes, so only those placed beneath the current state in
  // the node tree count.
  return std::any_of(hitboxes.begin(), hitboxes.end(),
                     [state](ObjectHitbox* hitbox) { return state->is_ancestor_of(hitbox->hitbox_node()); });
}

// A move without an entry, or with one that is not an integer, gives no value rather than 0, so
// the caller can tell the two apart.
std::optional<std::int64_t> Fighter::fighter_combo_moves_used(std::string_view move) const {
  const engine::Variant* uses = combo_moves_used.find(std::string(move));
  if (!uses || !uses->is_int()) return std::nullopt;
  return uses->as_int();
}

bool Fighter::fighter_has_parried_hitbox(std::string_view hitbox_name) const {
  return std::find(parried_hitboxes.begin(), parried_hitboxes.end(), hitbox_name) != parried_hitboxes.end();
}

}  // namespace sim
