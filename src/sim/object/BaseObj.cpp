/*
 * Runs one simulated object: it sets the object up, ticks it, moves its body and decides which of
 * its hitboxes act and what may hit it. Motion calls write to chara, while position and velocity
 * queries read snapshot_body, which update_data copies from chara. The ready step or on_cloned
 * finds the child nodes first; init then configures the body and starts the state machine, and
 * tick relies on both. A tick calls the hooks, spends hitlag or runs the state and the counters,
 * then refreshes the snapshot. Other objects are looked up by name through match_, so these
 * lookups give null for an object without a match.
 */
#include "sim/object/BaseObj.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/ValueHash.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/object/ObjHooksSource.h"
#include "sim/object/StateMachine.h"
#include "sim/object/TimedState.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "BaseObj";

// A creator chain longer than this is a loop (a scene naming itself as its creator).
constexpr int MAX_CREATOR_CHAIN = 256;
// A state that never gets its first tick would hold the object's tick forever.
constexpr int MAX_STATE_PASSES = 64;

// The path of a node below root, relative to it; empty when it is not below root.
std::string relative_path(const engine::Node& root, const engine::Node& node) {
  // Collected from the node upwards, then joined in reverse: a box "Hit" under "Jab" under
  // "StateMachine" gives "StateMachine/Jab/Hit".
  std::vector<const engine::Node*> chain;
  for (const engine::Node* n = &node; n && n != &root; n = n->get_parent()) chain.push_back(n);
  // The walk also ends when it runs off the top of the tree, so the last node's parent tells
  // whether root was really reached. The root itself leaves the chain empty.
  if (chain.empty() || chain.back()->get_parent() != &root) return {};
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->get_name();
  }
  return path;
}

}  // namespace

// ---- Construction and copies ----

BaseObj::BaseObj() : BaseObj(std::string()) {}

BaseObj::BaseObj(std::string name) : Node(std::move(name)) {}

// Members of BaseObj that are not in the initialiser list (signals, hooks, part pointers, the
// state connection) start at their defaults, because the original's would point into its own
// subtree.
BaseObj::BaseObj(const BaseObj& other)
    : Node(other), ObjectFields(other), match_(other.match_), pending_particles_(other.pending_particles_) {
  // The hitboxes are nodes of the original's subtree: on_cloned finds the clone's own by path.
  hitbox_paths_.clear();
  // The order is kept, since name_hitboxes numbers the boxes by their place in this list.
  for (ObjectHitbox* hitbox : other.hitboxes)
    hitbox_paths_.push_back(relative_path(other, hitbox->hitbox_node()));
  // ObjectFields has copied the original's pointers; they must be gone before on_cloned appends
  // the clone's own.
  hitboxes.clear();
}

// The connected handler captures this object, so it must not stay connected to a machine that
// outlives it. A machine already gone needs no disconnecting.
BaseObj::~BaseObj() {
  StateMachine* machine = live_machine();
  if (machine && state_exited_connection_ != engine::NO_CONNECTION) {
    machine->state_exited.disconnect(state_exited_connection_);
  }
}

// The order matters: the parts give connect_state_machine its machine, and the match decides
// whether attach_hooks does anything.
void BaseObj::on_cloned() {
  find_parts();
  for (const std::string& path : hitbox_paths_) {
    if (auto* hitbox = dynamic_cast<ObjectHitbox*>(get_node(path))) hitboxes.push_back(hitbox);
  }
  hitbox_paths_.clear();
  state_exited_connection_ = engine::NO_CONNECTION;
  // A lone clone belongs to no match until one registers it.
  match_ = find_match();
  hooks = nullptr;
  // A copy made before its ready step (a scene instance) connects and attaches there, once.
  if (!is_ready()) return;
  connect_state_machine();
  attach_hooks();
}

// ---- Tree ----

MatchContext* BaseObj::find_match() const {
  // The search starts at the parent and the nearest match wins.
  for (engine::Node* n = get_parent(); n; n = n->get_parent()) {
    if (auto* match = dynamic_cast<MatchContext*>(n)) return match;
  }
  return nullptr;
}

// A given obj_name overrides the node's name here; on_ready fills an empty obj_name from the node,
// so both end up equal. A match set before entering the tree is kept.
void BaseObj::on_enter_tree() {
  if (!obj_name.empty() && get_name() != obj_name) set_name(obj_name);
  add_to_group("BaseObj");
  if (!match_) match_ = find_match();
}

void BaseObj::find_parts() {
  collision_box = get_node_as<CollisionBox>("CollisionBox");
  hurtbox = get_node_as<CollisionBox>("Hurtbox");
  particles = find_child("Particles");
  state_machine = get_node_as<StateMachine>("StateMachine");
  // Pointer and reference are always taken together: live_machine tests the reference before it
  // hands out the pointer. Read state_machine directly only where the machine is known to exist.
  state_machine_ref_ = state_machine ? state_machine->get_ref() : engine::NodeRef();
  sprite = dynamic_cast<FrameSprite*>(find_child("Sprite"));
  flip = get_node("Flip");
}

StateMachine* BaseObj::live_machine() const {
  // A machine without states frees itself; the field must not outlive it.
  return state_machine_ref_ ? state_machine : nullptr;
}

void BaseObj::connect_state_machine() {
  StateMachine* machine = live_machine();
  if (!machine) return;
  state_exited_connection_ =
      machine->state_exited.connect([this](StateInterface& state) { _on_state_exited(state); });
}

// A "Hooks" child already in the scene is preferred. The source is asked only when no node has
// that name at all, so a child of another type also keeps it from making one. The source may
// return nothing.
void BaseObj::attach_hooks() {
  if (!match_ || !match_->mods_active) return;
  hooks = get_node_as<ObjHooks>("Hooks");
  if (!hooks && !get_node("Hooks") && match_->hooks_source) {
    if (std::unique_ptr<ObjHooks> made = match_->hooks_source->make_hooks(*this)) {
      made->set_name("Hooks");
      hooks = static_cast<ObjHooks*>(add_child(std::move(made)));
    }
  }
  if (!hooks) return;
  // The host is set before ready runs, so the hook can reach its object from its first call.
  hooks->host = this;
  hooks->ready();
}

// The hooks come last, so that they find the parts, the name and the sound list filled in.
void BaseObj::on_ready() {
  find_parts();
  connect_state_machine();
  if (obj_name.empty()) obj_name = get_name();
  sounds.clear();
  if (engine::Node* holder = get_node("Sounds")) {
    for (engine::Node* player : holder->get_children()) sounds.push_back(player->get_name());
  }
  attach_hooks();
}

BaseObj* BaseObj::creator() const {
  // Looked up anew on each call and never stored, so a clone finds the creator in its own match
  // rather than the original's.
  if (creator_name.empty() || !match_) return nullptr;
  return match_->find_object(creator_name);
}

BaseObj* BaseObj::fighter_owner() const {
  if (!match_) return nullptr;
  // Any id other than 2 counts as the first side.
  return match_->find_object(id == 2 ? "P2" : "P1");
}

// ---- Life cycle ----

void BaseObj::init() {
  // Repeated calls end here, so the body settings, the first state and the pending effects are
  // handled once.
  if (initialized) return;
  // The body gets its settings before the machine starts, because entering the first state may
  // already move it.
  chara.id = id;
  chara.set_gravity(gravity);
  chara.set_ground_friction(ground_friction);
  chara.set_air_friction(air_friction);
  chara.set_max_ground_speed(max_ground_speed);
  chara.set_max_air_speed(max_air_speed);
  chara.set_max_fall_speed(max_fall_speed);
  if (hurtbox) {
    // Every spawned object does this: the keys are made once, and set straight in.
    static const engine::Variant KEYS[] = {"x", "y", "width", "height"};
    engine::Dictionary box;
    box.set(KEYS[0], hurtbox->x);
    box.set(KEYS[1], hurtbox->y);
    box.set(KEYS[2], hurtbox->width);
    box.set(KEYS[3], hurtbox->height);
    // Stored before the first state is entered, so a state that resizes the hurtbox on entry does
    // not change what reset_hurtbox brings back.
    default_hurtbox = std::move(box);
  }
  if (StateMachine* machine = live_machine()) machine->init({}, spawn_data);
  name_hitboxes();
  // Taken after the machine has started, so the first snapshot already names the first state.
  update_data();
  initialized = true;
  initialized_signal.emit();
  // Effects asked for before we existed in the match come out now.
  for (PresentationEvent& request : std::exchange(pending_particles_, {})) {
    _spawn_particle_effect(request.name, request.position, request.direction, request.kind);
  }
  // A creator's own hit spark replaces the particle of every hitbox here, including those of
  // states not yet entered. The name must still be found in the match at this moment; later
  // changes to the creator are not followed.
  if (BaseObj* maker = creator(); maker && !maker->custom_hitspark.empty()) {
    for (ObjectHitbox* hitbox : hitboxes) hitbox->hitbox_set_hit_particle(maker->custom_hitspark);
    custom_hitspark_config = maker->custom_hitspark_config.duplicate(true);
  }
}

void BaseObj::fire_init_hook() {
  // The flag is set even when no hook is attached, so a hook that arrives later does not get a
  // late init.
  if (_init_hook_fired) return;
  _init_hook_fired = true;
  if (hooks) hooks->init();
}

// Needs init to have run with a hurtbox, since that is what fills default_hurtbox.
void BaseObj::reset_hurtbox() {
  if (!hurtbox) return;
  hurtbox->x = default_hurtbox.get("x").to_int();
  hurtbox->y = default_hurtbox.get("y").to_int();
  hurtbox->width = default_hurtbox.get("width").to_int();
  hurtbox->height = default_hurtbox.get("height").to_int();
}

// ---- Snapshot ----

void BaseObj::update_data() {
  // The whole body is copied, so every force or move made since the last refresh becomes readable
  // at once. A state without a timeline leaves the frame at 0.
  snapshot_body = chara;
  snapshot_frame = 0;
  if (StateInterface* state = current_state()) {
    // Taken several times a tick, nearly always with the name it has already: compared, not copied.
    const std::string& name = state->state_name.empty() ? state->get_name() : state->state_name;
    if (snapshot_state != name) snapshot_state = name;
    if (const TimedState* timed = state->timed()) snapshot_frame = timed->timed_tick();
  } else {
    snapshot_state.clear();
  }
  has_snapshot = true;
  // Must follow the copy of the body, because the boxes are placed from snapshot_body.
  update_collision_boxes();
}

engine::Variant BaseObj::data() const {
  if (!has_snapshot) return {};
  engine::Dictionary snapshot = snapshot_body.get_data();
  snapshot.set(engine::Variant(STATE_DATA_KEY), state_data());
  return snapshot;
}

engine::Dictionary BaseObj::obj_data() const {
  if (!has_snapshot) return {};
  return snapshot_body.get_data().get(engine::Variant(FGObject::OBJECT_DATA_KEY)).as_dictionary();
}

engine::Dictionary BaseObj::state_data() const {
  return engine::Dictionary{{"state", snapshot_state}, {"frame", snapshot_frame}};
}

void BaseObj::update_collision_boxes() {
  // Facing comes from the live body but the position from the snapshot. Called by itself after a
  // move, this mirrors the boxes yet leaves them at the old position.
  const std::int64_t facing = get_facing_int();
  for (CollisionBox* box : {hurtbox, collision_box}) {
    if (!box) continue;
    box->facing = facing;
    box->update_position(snapshot_body.get_x(), snapshot_body.get_y());
  }
}

// ---- Motion ----

void BaseObj::set_pos(std::int64_t x, std::int64_t y) {
  // The snapshot is not touched: get_pos keeps returning the old position until the next
  // update_data, although the boxes have already moved.
  chara.set_position(x, y);
  // Whole-number placement is for the match's walls and ceiling: the boxes follow at once.
  if (hurtbox) hurtbox->update_position(x, y);
  if (collision_box) collision_box->update_position(x, y);
}

void BaseObj::set_pos(Fixed x, Fixed y) { chara.set_position_str(x, y); }
void BaseObj::set_x(std::int64_t x) { chara.set_x(x); }
void BaseObj::set_y(std::int64_t y) { chara.set_y(y); }
void BaseObj::set_vel(std::int64_t x, std::int64_t y) {
  chara.set_vel(Fixed::from_int(x), Fixed::from_int(y));
}
void BaseObj::set_vel(Fixed x, Fixed y) { chara.set_vel(x, y); }
void BaseObj::apply_force(std::int64_t x, std::int64_t y) { chara.apply_force(x, y); }
void BaseObj::apply_force(Fixed x, Fixed y) { chara.apply_force_str(x, y); }
void BaseObj::apply_force_relative(std::int64_t x, std::int64_t y) { chara.apply_force_relative(x, y); }
void BaseObj::apply_force_relative(Fixed x, Fixed y) { chara.apply_force_relative_str(x, y); }
void BaseObj::move_directly(std::int64_t x, std::int64_t y) { chara.move_directly(x, y); }
void BaseObj::move_directly(Fixed x, Fixed y) { chara.move_directly_str(x, y); }
void BaseObj::move_directly_relative(std::int64_t x, std::int64_t y) { chara.move_directly_relative(x, y); }
void BaseObj::move_directly_relative(Fixed x, Fixed y) { chara.move_directly_relative_str(x, y); }
void BaseObj::apply_forces() { chara.apply_forces(); }
void BaseObj::apply_forces_no_limit() { chara.apply_forces_no_limit(); }
void BaseObj::apply_fric() { chara.apply_fric(); }
void BaseObj::apply_x_fric(Fixed amount) { chara.apply_x_fric(amount); }
void BaseObj::apply_y_fric(Fixed amount) { chara.apply_y_fric(amount); }
void BaseObj::reset_momentum() { chara.reset_momentum(); }
void BaseObj::set_gravity_modifier(Fixed modifier) { chara.set_gravity_modifier(modifier); }
void BaseObj::set_snap_to_ground(bool snap) { chara.set_snap_to_ground(snap); }
bool BaseObj::get_snap_to_ground() const { return chara.get_snap_to_ground(); }
void BaseObj::set_grounded(bool grounded) { chara.set_grounded(grounded); }
void BaseObj::update_grounded() { chara.update_grounded(); }
void BaseObj::add_pushback(Fixed amount) { chara.add_pushback(amount); }
void BaseObj::reset_pushback() { chara.reset_pushback(); }

void BaseObj::apply_grav() {
  if (gravity_enabled) chara.apply_grav();
}

void BaseObj::apply_grav_custom(Fixed grav, Fixed fall_speed) {
  if (gravity_enabled) chara.apply_grav_custom(grav, fall_speed);
}

void BaseObj::limit_speed(Fixed limit) {
  // Measured on the snapshot but written to the body. A snapshot velocity of (6, 8) has length 10,
  // so a limit of 5 gives about (3, 4), replacing any force applied since the refresh. Within the
  // limit the body is left alone.
  if (FixedMath::vec_len(snapshot_body.get_vel_x(), snapshot_body.get_vel_y()) <= limit) return;
  const FixedVec2 capped =
      FixedMath::normalized_vec_times(snapshot_body.get_vel_x(), snapshot_body.get_vel_y(), limit);
  chara.set_vel(capped.x, capped.y);
}

void BaseObj::limit_x_speed(Fixed limit) {
  if (FixedMath::abs(snapshot_body.get_vel_x()) <= limit) return;
  // A snapshot x of -12 with a limit of 8 becomes -8. The y is also written back from the
  // snapshot, so a y change made since the refresh is replaced.
  chara.set_vel(Fixed::from_int(FixedMath::sign(snapshot_body.get_vel_x())) * limit,
                snapshot_body.get_vel_y());
}

void BaseObj::limit_y_speed(Fixed limit) {
  if (FixedMath::abs(snapshot_body.get_vel_y()) <= limit) return;
  chara.set_vel(snapshot_body.get_vel_x(),
                Fixed::from_int(FixedMath::sign(snapshot_body.get_vel_y())) * limit);
}

bool BaseObj::is_grounded() const {
  // Asks the live body, not the snapshot, so a landing or a set_grounded earlier in the tick
  // counts at once.
  if (chara.is_grounded()) return true;
  if (!use_platforms) return false;
  StateInterface* state = current_state();
  const std::string name = state ? state->get_name() : std::string();
  if (name == "_LedgeGrab") return true;
  // Platforms would be asked here (unless falling out of a hurt state upward); the game has none.
  return false;
}

// ---- Queries ----

engine::Vector2i BaseObj::get_pos() const { return {snapshot_body.get_x(), snapshot_body.get_y()}; }

FixedVec2 BaseObj::get_vel() const { return {snapshot_body.get_vel_x(), snapshot_body.get_vel_y()}; }

// Not const because an object that has no snapshot yet gets one here; otherwise the existing one
// is used as it is.
engine::Vector2 BaseObj::get_pos_visual() {
  if (!has_data()) update_data();
  return {static_cast<double>(snapshot_body.get_x()), static_cast<double>(snapshot_body.get_y())};
}

BoxAabb BaseObj::get_collision_box() const {
  const std::int64_t w = collision_box ? collision_box->width : 0;
  const std::int64_t h = collision_box ? collision_box->height : 0;
  const std::int64_t ox = collision_box ? collision_box->x : 0;
  const std::int64_t oy = collision_box ? collision_box->y : 0;
  // Width and height are half extents. At (100, 0) with width 10, height 20 and offset (0, -20)
  // the box spans x 90 to 110 and y -40 to 0. Without a collision box it shrinks to the position
  // itself.
  return {snapshot_body.get_x() - w + ox, snapshot_body.get_x() + w + ox, snapshot_body.get_y() - h + oy,
          snapshot_body.get_y() + h + oy};
}

engine::Vector2 BaseObj::get_center_position_float() {
  const engine::Vector2 pos = get_pos_visual();
  if (!collision_box) return pos;
  return {pos.x + static_cast<double>(collision_box->x), pos.y + static_cast<double>(collision_box->y)};
}

engine::Vector2i BaseObj::get_hurtbox_center() const { return hurtbox ? hurtbox->get_center() : get_pos(); }

engine::Vector2 BaseObj::get_hurtbox_center_float() const {
  const engine::Vector2i c = get_hurtbox_center();
  return {static_cast<double>(c.x), static_cast<double>(c.y)};
}

engine::Vector2i BaseObj::hurtbox_pos_relative() const {
  if (!hurtbox) return {};
  // An offset of 5 becomes -5 when facing left; y is never mirrored.
  return {hurtbox->x * get_facing_int(), hurtbox->y};
}

engine::Vector2 BaseObj::hurtbox_pos_float() const {
  if (!hurtbox) return {};
  return {static_cast<double>(hurtbox->x), static_cast<double>(hurtbox->y)};
}

engine::Vector2 BaseObj::hurtbox_pos_relative_float() const {
  const engine::Vector2i rel = hurtbox_pos_relative();
  return {static_cast<double>(rel.x), static_cast<double>(rel.y)};
}

engine::Vector2i BaseObj::obj_local_pos(BaseObj& other) {
  // The refresh makes moves from earlier in the tick visible to all later queries on both objects,
  // not just to this one. The result points from us to the other: from x 100 to x 160 it is 60.
  update_data();
  other.update_data();
  return other.get_pos() - get_pos();
}

engine::Vector2i BaseObj::obj_local_center(BaseObj& other) {
  update_data();
  other.update_data();
  return other.get_hurtbox_center() - get_hurtbox_center();
}

Fixed BaseObj::obj_distance(const BaseObj& other) const {
  // Neither snapshot is refreshed, so during a tick this is the distance between the positions at
  // the last refreshes, in whole numbers.
  const engine::Vector2i a = get_pos();
  const engine::Vector2i b = other.get_pos();
  return FixedMath::vec_dist(Fixed::from_int(a.x), Fixed::from_int(a.y), Fixed::from_int(b.x),
                             Fixed::from_int(b.y));
}

std::int64_t BaseObj::get_object_dir(const BaseObj& other) const {
  const std::int64_t dx = other.get_pos().x - get_pos().x;
  // Falling back to the facing means the result is never 0, so callers can multiply by it.
  if (dx == 0) return get_facing_int();
  return dx < 0 ? -1 : 1;
}

FixedVec2 BaseObj::get_object_dir_vec(const BaseObj& other) const {
  const engine::Vector2i d = other.get_pos() - get_pos();
  return FixedMath::normalized_vec(Fixed::from_int(d.x), Fixed::from_int(d.y));
}

// ---- Facing ----

const std::string& BaseObj::get_facing() const {
  static const std::string left = "Left";
  static const std::string right = "Right";
  return chara.get_facing_int() < 0 ? left : right;
}

void BaseObj::turn_around() { set_facing(-get_facing_int()); }

// Unlike the motion calls, this refreshes the whole snapshot once the object is initialised, so
// positions and velocities changed earlier in the tick become readable as well. Before init only
// the body's facing changes.
void BaseObj::set_facing(std::int64_t facing) {
  if (facing != 1 && facing != -1) facing = 1;
  chara.set_facing(facing);
  // The "Flip" node's mirror is the view's: it draws from the facing.
  if (initialized) update_data();
}

// ---- Fixed-point helpers ----

Fixed BaseObj::fixed_dot(Fixed x1, Fixed y1, Fixed x2, Fixed y2) { return x1 * x2 + y1 * y2; }

// a and b must differ. The result is not clamped: between 10 and 20, a v of 15 gives 0.5 and a v
// of 30 gives 2.
Fixed BaseObj::fixed_inverse_lerp(Fixed a, Fixed b, Fixed v) { return (v - a) / (b - a); }

Fixed BaseObj::fixed_map(Fixed in_min, Fixed in_max, Fixed out_min, Fixed out_max, Fixed v) {
  // Mapping 25 from 0..100 to 0..2 first gives the share 0.25, then 0.5.
  return FixedMath::lerp_string(out_min, out_max, fixed_inverse_lerp(in_min, in_max, v));
}

// The factor is read from text rather than from a floating-point literal, which keeps doubles out
// of the simulation's arithmetic.
Fixed BaseObj::fixed_deg_to_rad(Fixed degrees) { return degrees * Fixed::from_text("0.01745329251"); }

FixedVec2 BaseObj::xy_to_dir(Fixed x, Fixed y, Fixed mul, Fixed div) {
  // Divides first: (50, -100) with div 100 and mul 6 becomes (0.5, -1), then (3, -6). Swapping the
  // steps could round differently and so change the simulation.
  const FixedVec2 scaled = FixedMath::vec_div(x, y, div);
  return FixedMath::vec_mul(scaled.x, scaled.y, mul);
}

// ---- States ----

StateInterface* BaseObj::current_state() const {
  StateMachine* machine = live_machine();
  return machine ? machine->state() : nullptr;
}

TimedState* BaseObj::current_timed_state() const {
  StateInterface* state = current_state();
  return state ? state->timed() : nullptr;
}

std::string BaseObj::current_state_name() const {
  // The live name. update_data picks the snapshot's name by the same rule, but that one may lag
  // behind until the next refresh.
  const StateInterface* state = current_state();
  if (!state) return {};
  return state->state_name.empty() ? state->get_name() : state->state_name;
}

StateInterface* BaseObj::previous_state() const {
  StateInterface* state = current_state();
  return state ? state->_previous_state() : nullptr;
}

StateInterface* BaseObj::get_state(std::string_view name) const {
  StateMachine* machine = live_machine();
  return machine ? machine->get_state(name) : nullptr;
}

std::vector<StateInterface*> BaseObj::get_states() const {
  std::vector<StateInterface*> states;
  StateMachine* machine = live_machine();
  if (!machine) return states;
  // Only direct children of the machine count, in their order in the tree.
  for (engine::Node* child : machine->get_children()) {
    if (auto* state = dynamic_cast<StateInterface*>(child)) states.push_back(state);
  }
  return states;
}

void BaseObj::change_state(const std::string& name, const engine::Variant& state_data, bool enter,
                           bool exit) {
  // The hook still finds the old state as the current one, and it is called even when there is no
  // live machine to make the change.
  if (hooks) hooks->change_state(name, state_data);
  if (StateMachine* machine = live_machine()) machine->_change_state(name, state_data, enter, exit);
}

bool BaseObj::is_otg() const {
  StateInterface* state = current_state();
  if (!state) return false;
  // Compares the node's name, not state_name, so a state shown under another name still counts as
  // downed.
  const std::string& name = state->get_name();
  return name == "Knockdown" || name == "HardKnockdown";
}

void BaseObj::on_state_started(StateInterface& /*state*/) {
  // Permissions do not carry over: each state that starts has to grant them again, or the previous
  // move's would apply to it.
  state_interruptable = false;
  state_hit_cancellable = false;
}

void BaseObj::on_state_ended(StateInterface& /*state*/) {}

const engine::Dictionary* BaseObj::get_frames() const {
  if (!match_) return nullptr;
  // The result points into the match's replay frames, so it must not be held across a change to
  // them.
  const engine::Variant* side = match_->replay_frames.plain().find(id);
  return side && side->is_dictionary() ? &side->as_dictionary() : nullptr;
}

// ---- Objects by name ----

BaseObj* BaseObj::obj_from_name(std::string_view name) const {
  if (!match_) return nullptr;
  BaseObj* obj = match_->find_object(name);
  // Disabled objects can still be in the match's map, and creator and fighter_owner do return
  // them; only this lookup filters them out.
  return obj && !obj->disabled ? obj : nullptr;
}

BaseObj* BaseObj::get_owner() {
  BaseObj* owner = this;
  for (int i = 0; i < MAX_CREATOR_CHAIN; ++i) {
    BaseObj* maker = owner->creator();
    // An object that has no creator, or names itself, is the owner. For a spark made by a
    // projectile made by P1 the walk ends at P1. Two objects naming each other would go round
    // forever without the limit on steps.
    if (!maker || maker == owner) return owner;
    owner = maker;
  }
  engine::log_error(LOG, obj_name + ": the chain of creators does not end");
  return owner;
}

// ---- The tick ----

void BaseObj::tick() {
  if (hooks) hooks->pre_tick();
  // The first tick starts from a fresh snapshot, since the object may have been placed or pushed
  // after init. Later ticks read the one taken at the end of the tick before.
  if (current_tick <= 0) update_data();
  if (hitlag_ticks > 0) {
    // Frozen: no state tick and no tick counters, but the hooks still run.
    --hitlag_ticks;
  } else {
    // With hitlag_ticks at 3 the next three ticks are frozen and the fourth gets here. The
    // counters rise after the state's tick, so the state's code still reads the old count.
    state_tick();
    ++current_tick;
    ++game_tick;
    chara.update_grounded();
  }
  can_update_sprite = true;
  // One refresh after the state's tick: it places the boxes too, and nothing between reads the snapshot.
  update_data();
  if (hooks) hooks->post_tick();
}

void BaseObj::state_tick() {
  StateMachine* machine = live_machine();
  if (!machine || !machine->state()) return;
  // A negative timed_tick marks a state that was entered but has not ticked yet. Each pass ticks
  // the machine until the current state is past that point or has no timeline.
  for (int pass = 0; pass < MAX_STATE_PASSES; ++pass) {
    machine->tick();
    const TimedState* state = current_timed_state();
    // A change already waiting in the machine takes precedence; queueing the fallback as well
    // would compete with it.
    if (state && state->timed_ran_its_length() && !machine->has_pending_change()) {
      // The state ran its length: its fallback gets its first tick in this same object tick.
      machine->queue_state(state->timed_fallback_state());
      machine->tick();
      state = current_timed_state();
    }
    // If the fallback was entered by the second tick but its own count is still negative, another
    // pass gives it its first tick.
    if (!state || state->timed_tick() >= 0) return;
  }
  engine::log_error(LOG, obj_name + ": state " + machine->state()->get_name() + " never got its first tick");
}

void BaseObj::on_hit_ceiling() {
  if (hooks) hooks->on_hit_ceiling();
}

// Only sets the flag; the object stays registered under its name.
void BaseObj::disable() { disabled = true; }

// ---- Hitboxes ----

void BaseObj::name_hitboxes() {
  const std::string& owner = obj_name.empty() ? get_name() : obj_name;
  for (std::size_t i = 0; i < hitboxes.size(); ++i) {
    hitboxes[i]->hitbox_node().set_name(owner + "_HB_" + std::to_string(i));
  }
}

std::vector<ObjectHitbox*> BaseObj::get_active_hitboxes() const {
  std::vector<ObjectHitbox*> active;
  collect_active_hitboxes(active);
  return active;
}

namespace {

// Stable and in place: std::stable_sort takes a buffer from the heap, and these lists hold a few boxes.
template <typename Less>
void insertion_sort(std::vector<ObjectHitbox*>& boxes, Less less) {
  for (std::size_t i = 1; i < boxes.size(); ++i) {
    ObjectHitbox* box = boxes[i];
    std::size_t j = i;
    // Only a strictly smaller box moves ahead, so equal ones keep their order: priorities 2, 1a,
    // 1b become 1a, 1b, 2.
    for (; j > 0 && less(box, boxes[j - 1]); --j) boxes[j] = boxes[j - 1];
    boxes[j] = box;
  }
}

}  // namespace

void BaseObj::collect_active_hitboxes(std::vector<ObjectHitbox*>& active) const {
  // Clearing keeps the vector's capacity, so a list reused from tick to tick soon stops
  // allocating.
  active.clear();
  StateInterface* state = current_state();
  if (!state) return;
  for (ObjectHitbox* hitbox : hitboxes) {
    // The object's list holds the boxes of all its states, so the ancestor test is needed to keep
    // only the current state's.
    if (hitbox->hitbox_is_active() && hitbox->hitbox_is_enabled() &&
        state->is_ancestor_of(hitbox->hitbox_node())) {
      active.push_back(hitbox);
    }
  }
  if (active.size() < 2) return;
  // Equal priorities keep the order in which the state schedules its boxes, not the order in which
  // the object collected every state's boxes.
  if (const TimedState* timed = state->timed()) {
    // Boxes the state does not schedule itself (nested deeper) come after its own.
    auto rank = [timed](const ObjectHitbox* box) {
      // A negative place means the state does not schedule this box; turned into the largest
      // number, it sorts last.
      const std::int64_t place = timed->timed_hitbox_rank(box->hitbox_node());
      return place < 0 ? std::numeric_limits<std::int64_t>::max() : place;
    };
    insertion_sort(active,
                   [&rank](const ObjectHitbox* a, const ObjectHitbox* b) { return rank(a) < rank(b); });
  }
  // Priority has to be sorted second, because the later stable sort decides and the earlier one
  // only breaks ties. With A (place 1, priority 1), B (place 0, priority 1) and C (place 2,
  // priority 0), the first sort gives B, A, C and this one C, B, A.
  insertion_sort(active, [](const ObjectHitbox* a, const ObjectHitbox* b) {
    return a->hitbox_priority() < b->hitbox_priority();
  });
}

void BaseObj::refresh_hitboxes() {
  // Covers the boxes of every state, active or not, and emits one signal for each.
  for (ObjectHitbox* hitbox : hitboxes) {
    hitbox->hitbox_clear_hits();
    hitbox_refreshed.emit(hitbox->hitbox_node().get_name());
  }
  if (hooks) hooks->refresh_hitboxes();
}

void BaseObj::deactivate_current_hitbox() {
  for (ObjectHitbox* hitbox : get_active_hitboxes()) {
    // Looping boxes stay on here; deactivate_hitboxes switches off those of the current state too.
    if (!hitbox->hitbox_is_looping()) hitbox->hitbox_deactivate();
  }
}

void BaseObj::deactivate_hitboxes() {
  StateInterface* state = current_state();
  if (!state) return;
  for (ObjectHitbox* hitbox : hitboxes) {
    if (state->is_ancestor_of(hitbox->hitbox_node())) hitbox->hitbox_deactivate();
  }
}

void BaseObj::_on_state_exited(StateInterface& /*state*/) {
  for (ObjectHitbox* hitbox : hitboxes) hitbox->hitbox_deactivate();
}

void BaseObj::detect(BaseObj& object) {
  if (TimedState* state = current_timed_state()) state->timed_detect(object);
}

void BaseObj::_on_hit_something(BaseObj& object, ObjectHitbox& hitbox) {
  // A fighter hit in this tick stays the hit of record.
  if (last_hit_frame == current_tick && hit_fighter_last()) return;
  last_object_hit = object.obj_name;
  last_hit_frame = current_tick;
  if (hooks) {
    if (auto* box = dynamic_cast<CollisionBox*>(&hitbox.hitbox_node())) hooks->hit_something(object, *box);
  }
}

bool BaseObj::hit_fighter_last() const {
  // The base versions of both getters return null, so this is false unless a subclass supplies a
  // fighter or an opponent.
  const BaseObj* opponent = get_opponent();
  const BaseObj* fighter = get_fighter();
  return (opponent && last_object_hit == opponent->obj_name) ||
         (fighter && last_object_hit == fighter->obj_name);
}

// ---- Blocked and parried ----

void BaseObj::on_got_blocked() {
  if (TimedState* state = current_timed_state()) state->timed_got_blocked();
  if (hooks) hooks->on_got_blocked();
}

void BaseObj::on_got_blocked_by(BaseObj& defender) {
  if (TimedState* state = current_timed_state()) state->timed_got_blocked_by(defender);
  // Every active box is marked, not only the one that was blocked, so the move's other boxes also
  // count as having hit this defender.
  for (ObjectHitbox* hitbox : get_active_hitboxes()) hitbox->hitbox_mark_hit(defender.obj_name);
}

void BaseObj::on_got_parried() {
  if (TimedState* state = current_timed_state()) {
    // Added rather than assigned, so a freeze still running is extended: 2 ticks left plus 5 make
    // 7.
    hitlag_ticks += state->timed_parry_hitlag();
    state->timed_got_parried();
  }
  if (hooks) hooks->on_got_parried();
}

void BaseObj::on_got_parried_by(BaseObj& defender) {
  if (TimedState* state = current_timed_state()) state->timed_got_parried_by(defender);
  for (ObjectHitbox* hitbox : get_active_hitboxes()) hitbox->hitbox_mark_hit(defender.obj_name);
}

// ---- Being hit ----

bool BaseObj::is_invulnerable_to(const ObjectHitbox& hitbox, const BaseObj* attacker) {
  const bool grounded = is_grounded();
  const bool downed = is_otg();
  // Each test finds one reason why the hit cannot land, and the first match decides; reaching the
  // end means it can. A box that hits standing and grounded targets but not aerial ones passes on
  // the ground and is refused in the air.
  if (hitbox.hitbox_is_throw() && !can_be_thrown()) return true;
  if (!grounded && !hitbox.hitbox_hits_aerial()) return true;
  if (grounded && !hitbox.hitbox_hits_grounded()) return true;
  if (!downed && !hitbox.hitbox_hits_standing()) return true;
  if (downed && !hitbox.hitbox_hits_downed()) return true;
  if (hitbox.hitbox_has_hit(*this)) return true;
  // Without an attacker the immunities to aerial and grounded attacks and the own-team rule are
  // skipped.
  if (attacker) {
    const bool attacker_grounded = attacker->is_grounded();
    if (!attacker_grounded && aerial_attack_immune) return true;
    if (attacker_grounded && grounded_attack_immune) return true;
    if (attacker->id == id && !hitbox.hitbox_hits_own_team()) return true;
  }
  return false;
}

void BaseObj::hit_by(const HitboxData& record) {
  got_hit.emit();
  if (hooks) hooks->hit_by(record);
}

Fixed BaseObj::get_hitbox_x_dir(const HitboxData& record) const {
  const bool facing_left = record.facing == "Left";
  Fixed x = facing_left ? -record.dir_x : record.dir_x;
  if (record.reversible) {
    const std::int64_t own_x = snapshot_body.get_x();
    // For a hit facing left with dir_x 3, x starts at -3. If the hit's position is 50 and ours is
    // 100, we are behind it and x turns back to 3. Equal positions do not count as behind.
    const bool behind = facing_left ? record.pos_x < own_x : record.pos_x > own_x;
    if (behind) x = -x;
  }
  return x;
}

FixedVec2 BaseObj::get_knockback_force(const HitboxData& record) const {
  // A direction of (3, 4) with facing -1 and knockback 10 gives about (-6, 8). Reversible hits are
  // not turned round here; get_hitbox_x_dir does that.
  return FixedMath::normalized_vec_times(record.dir_x * Fixed::from_int(record.facing_int), record.dir_y,
                                         record.knockback);
}

void BaseObj::global_hitlag(Fixed amount, bool force) {
  // An object without a match acts as if the option were on.
  const bool option_on = match_ ? match_->extra_freeze_frames : true;
  if (!force && !option_on) return;
  // Without this an amount such as 0.3 would round to 0 and ask for no freeze. Zero stays zero and
  // is still announced.
  if (amount > Fixed::zero() && amount < Fixed::one()) amount = Fixed::one();
  const std::int64_t ticks = amount.to_int_round();
  global_hitlag_signal.emit(ticks);
  if (hooks) hooks->global_hitlag(ticks);
}

}  // namespace sim
