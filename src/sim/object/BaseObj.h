#pragma once
// The base of every simulated object (fighters, projectiles and the rest): a node of the match that
// owns a physics body, a state machine, a collision box and a hurtbox, its hitboxes and its sounds.
//
// Two rules run through all of it:
// - Motion goes to the body at once, but positions and velocities are read from the snapshot
//   (`data`), which only update_data refreshes. States rely on reading the old values mid-tick.
// - The object is a value. Its copy constructor copies every simulated field, and on_cloned re-finds
//   its children and its match, so a clone (engine::Node::clone) of the object or of its whole match
//   continues exactly as the original would. Other objects are referred to by name, through the
//   match's map.
//
// Its operations live in files by concern: BaseObj.cpp (life cycle, snapshot, motion, states, the
// tick, hits), BaseObjCopies.cpp (spawning), BaseObjRandom.cpp (seeded
// draws, the state hash) and BaseObjPresentation.cpp (limbs, effects, sounds, camera, debug text).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Array2D.h"
#include "engine/BetterRng.h"
#include "engine/Node.h"
#include "engine/NodeRef.h"
#include "engine/Signal.h"
#include "engine/Utils.h"
#include "engine/Variant.h"
#include "sim/fixed/FGObject.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedMath.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/CollisionBox.h"
#include "sim/object/NodeKind.h"
#include "sim/object/ObjHooks.h"
#include "sim/object/ObjectFields.h"
#include "sim/object/ObjectHitbox.h"
#include "sim/object/PresentationEvent.h"

namespace sim {

class FrameSprite;
class HitboxData;
class MatchContext;
class StateInterface;
class StateMachine;
class TimedState;

class BaseObj : public engine::Node, public ObjectFields {
  STILLFRAME_NODE(BaseObj)
  STILLFRAME_NODE_KIND(engine::Node, NodeKind::Object)

  // The sprite shake: amount times RUMBLE_MODIFIER, at most MAX_RUMBLE pixels.
  static constexpr double RUMBLE_MODIFIER = 4.0;
  static constexpr double MAX_RUMBLE = 10.0;

  BaseObj();
  explicit BaseObj(std::string name);
  BaseObj(const BaseObj& other);
  ~BaseObj() override;

  // The match this object belongs to; set when it is registered or spawned, re-found in a clone.
  MatchContext* match() const { return match_; }
  void set_match(MatchContext* match) { match_ = match; }
  // The creator, looked up by name in the match's map.
  BaseObj* creator() const;
  // The fighter of this object's side ("P1" or "P2").
  BaseObj* fighter_owner() const;

  // ---- Snapshot ----
  // Nil before the first update_data; then {"object_data": the body's get_data then, "state_data":
  // state_data()}. A new dictionary on every call.
  engine::Variant data() const;
  static constexpr std::string_view STATE_DATA_KEY = "state_data";
  // Its "object_data" part (empty before the first refresh).
  engine::Dictionary obj_data() const;
  bool has_data() const { return has_snapshot; }
  // {"state": name, "frame": tick} of the snapshot; fighters add their own entries.
  virtual engine::Dictionary state_data() const;

  // The attached hook node (child "Hooks"), only while mods are active.
  ObjHooks* hooks = nullptr;

  // ---- Parts of the scene, found when ready ----
  CollisionBox* collision_box = nullptr;
  CollisionBox* hurtbox = nullptr;
  engine::Node* particles = nullptr;
  StateMachine* state_machine = nullptr;
  FrameSprite* sprite = nullptr;
  engine::Node* flip = nullptr;

  // ---- Signals ----
  engine::Signal<BaseObj*> object_spawned;
  engine::Signal<const PresentationEvent&> particle_effect_spawned;
  engine::Signal<> initialized_signal;
  engine::Signal<> got_hit;
  engine::Signal<> got_hit_by_fighter;
  engine::Signal<> got_hit_by_projectile;
  engine::Signal<const std::string&> hitbox_refreshed;
  engine::Signal<std::int64_t> global_hitlag_signal;

  // ---- Life cycle ----
  // Once: body settings, default hurtbox, state machine (entering the first state with spawn_data),
  // hitbox names, snapshot, `initialized`. Subclasses extend it and call it first.
  virtual void init();
  // The match calls this right after each of its calls of init; only the first one reaches the hook.
  void fire_init_hook();
  void reset_hurtbox();

  // ---- Snapshot ----
  virtual void update_data();
  void update_collision_boxes();
  // The body's data now (not the snapshot).
  engine::Dictionary get_data() const { return chara.get_data(); }

  // ---- Motion (forwarded to the body; none refreshes the snapshot) ----
  // Whole numbers also move the hurtbox and collision box at once; decimals only at the next refresh.
  void set_pos(std::int64_t x, std::int64_t y);
  void set_pos(Fixed x, Fixed y);
  void set_x(std::int64_t x);
  void set_y(std::int64_t y);
  void set_vel(std::int64_t x, std::int64_t y);
  void set_vel(Fixed x, Fixed y);
  void apply_force(std::int64_t x, std::int64_t y);
  void apply_force(Fixed x, Fixed y);
  void apply_force_relative(std::int64_t x, std::int64_t y);
  void apply_force_relative(Fixed x, Fixed y);
  void move_directly(std::int64_t x, std::int64_t y);
  void move_directly(Fixed x, Fixed y);
  void move_directly_relative(std::int64_t x, std::int64_t y);
  void move_directly_relative(Fixed x, Fixed y);
  virtual void apply_forces();
  void apply_forces_no_limit();
  virtual void apply_fric();
  void apply_x_fric(Fixed amount);
  void apply_y_fric(Fixed amount);
  void reset_momentum();
  void set_gravity_modifier(Fixed modifier);
  void set_snap_to_ground(bool snap);
  bool get_snap_to_ground() const;
  void set_grounded(bool grounded);
  void update_grounded();
  void add_pushback(Fixed amount);
  void reset_pushback();
  // Only while gravity_enabled.
  virtual void apply_grav();
  virtual void apply_grav_custom(Fixed grav, Fixed fall_speed);
  // Caps on the snapshot velocity; each writes both components, taken from the snapshot.
  void limit_speed(Fixed limit);
  void limit_x_speed(Fixed limit);
  void limit_y_speed(Fixed limit);
  bool is_grounded() const;

  // ---- Queries (from the snapshot) ----
  engine::Vector2i get_pos() const;
  FixedVec2 get_vel() const;
  engine::Vector2 get_pos_visual();
  BoxAabb get_collision_box() const;
  engine::Vector2 get_center_position_float();
  engine::Vector2i get_hurtbox_center() const;
  engine::Vector2 get_hurtbox_center_float() const;
  engine::Vector2i hurtbox_pos_relative() const;
  engine::Vector2 hurtbox_pos_float() const;
  engine::Vector2 hurtbox_pos_relative_float() const;
  // Refresh both snapshots first.
  engine::Vector2i obj_local_pos(BaseObj& other);
  engine::Vector2i obj_local_center(BaseObj& other);
  Fixed obj_distance(const BaseObj& other) const;
  Fixed distance_to(const BaseObj& other) const { return obj_distance(other); }
  // The sign of the other's x minus ours; our own facing when equal.
  std::int64_t get_object_dir(const BaseObj& other) const;
  FixedVec2 get_object_dir_vec(const BaseObj& other) const;

  // ---- Facing ----
  // "Left" or "Right".
  const std::string& get_facing() const;
  std::int64_t get_facing_int() const { return chara.get_facing_int() < 0 ? -1 : 1; }
  void turn_around();
  // Anything but 1 and -1 counts as 1.
  virtual void set_facing(std::int64_t facing);

  // ---- Fixed-point helpers ----
  static Fixed fixed_dot(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
  static Fixed fixed_inverse_lerp(Fixed a, Fixed b, Fixed v);
  static Fixed fixed_map(Fixed in_min, Fixed in_max, Fixed out_min, Fixed out_max, Fixed v);
  static Fixed fixed_deg_to_rad(Fixed degrees);
  static Fixed fixed_deg_to_rad(std::int64_t degrees) { return fixed_deg_to_rad(Fixed::from_int(degrees)); }
  // (x, y) / div * mul: a -100..100 direction of a turn's input as a force or an offset.
  static FixedVec2 xy_to_dir(Fixed x, Fixed y, Fixed mul = Fixed::one(), Fixed div = Fixed::from_int(100));
  static FixedVec2 xy_to_dir(std::int64_t x, std::int64_t y, Fixed mul = Fixed::one(),
                             Fixed div = Fixed::from_int(100)) {
    return xy_to_dir(Fixed::from_int(x), Fixed::from_int(y), mul, div);
  }

  // ---- States ----
  StateInterface* current_state() const;
  // The current state's timeline; null without a current state or when it has none.
  TimedState* current_timed_state() const;
  // The name the current move is known by (its state_name, else its node name); empty without one.
  std::string current_state_name() const;
  StateInterface* previous_state() const;
  StateInterface* get_state(std::string_view name) const;
  std::vector<StateInterface*> get_states() const;
  // Fires the hook first, then changes at once.
  void change_state(const std::string& name, const engine::Variant& state_data = {}, bool enter = true,
                    bool exit = true);
  // In "Knockdown" or "HardKnockdown".
  bool is_otg() const;
  virtual void on_state_started(StateInterface& state);
  virtual void on_state_ended(StateInterface& state);
  // The recorded turn actions of this side (the match's replay frames under `id`); null when the match
  // has none. Read every tick during playback, so a view, not a copy.
  const engine::Dictionary* get_frames() const;

  // ---- Objects by name ----
  // Nothing for names that are not registered, objects that are gone and disabled objects.
  BaseObj* obj_from_name(std::string_view name) const;
  BaseObj* get_p1() const { return obj_from_name("P1"); }
  BaseObj* get_p2() const { return obj_from_name("P2"); }
  // Up the chain of creators; this object when it has none.
  BaseObj* get_owner();
  virtual BaseObj* get_opponent() const { return nullptr; }
  virtual BaseObj* get_fighter() const { return nullptr; }

  // ---- The tick ----
  virtual void tick();
  // Runs the machine until the current state has had its tick, giving way to the fallback state of
  // a state that ran its length without losing a tick.
  void state_tick();
  virtual void on_hit_ceiling();
  virtual void disable();

  // ---- Hitboxes ----
  // Names hitbox i "<obj_name>_HB_<i>".
  void name_hitboxes();
  // The current state's active, enabled hitboxes by ascending priority (stable).
  std::vector<ObjectHitbox*> get_active_hitboxes() const;
  // The same into a list the caller keeps, so the tick need not allocate one.
  void collect_active_hitboxes(std::vector<ObjectHitbox*>& out) const;
  void refresh_hitboxes();
  void deactivate_current_hitbox();
  void deactivate_hitboxes();
  // Leaving any state switches every hitbox of the object off.
  virtual void _on_state_exited(StateInterface& state);
  void detect(BaseObj& object);
  virtual void _on_hit_something(BaseObj& object, ObjectHitbox& hitbox);
  bool hit_fighter_last() const;

  // ---- Our attack was blocked or parried ----
  virtual void on_got_blocked();
  void on_got_blocked_by(BaseObj& defender);
  virtual void on_got_parried();
  void on_got_parried_by(BaseObj& defender);
  virtual void on_got_push_blocked() {}

  // ---- Being hit ----
  virtual bool can_be_thrown() const { return !throw_invulnerable; }
  virtual bool is_invulnerable_to(const ObjectHitbox& hitbox, const BaseObj* attacker);
  virtual void hit_by(const HitboxData& record);
  // The record's x direction as it acts on us: mirrored for a hit facing left, and once more for a
  // reversible hit that came from behind us.
  Fixed get_hitbox_x_dir(const HitboxData& record) const;
  // The knockback as a vector: length knockback along (dir_x times the facing number, dir_y).
  FixedVec2 get_knockback_force(const HitboxData& record) const;
  // Asks for a match-wide freeze: only with the player's extra freeze option unless forced.
  void global_hitlag(Fixed amount, bool force = false);

  void start_invulnerability() { invulnerable = true; }
  void end_invulnerability() { invulnerable = false; }
  void start_projectile_invulnerability() { projectile_invulnerable = true; }
  void end_projectile_invulnerability() { projectile_invulnerable = false; }
  void start_roll_projectile_invulnerability() { roll_projectile_invulnerable = true; }
  void end_roll_projectile_invulnerability() { roll_projectile_invulnerable = false; }
  void start_throw_invulnerability() { throw_invulnerable = true; }
  void end_throw_invulnerability() { throw_invulnerable = false; }
  void start_aerial_attack_invulnerability() { aerial_attack_immune = true; }
  void end_aerial_attack_invulnerability() { aerial_attack_immune = false; }
  void start_grounded_attack_invulnerability() { grounded_attack_immune = true; }
  void end_grounded_attack_invulnerability() { grounded_attack_immune = false; }

  // ---- Spawning ----
  // Instances the scene through the match and places it (local: at our snapshot position plus the
  // offset, x mirrored by facing when relative). Null (logged) without a match or a usable scene.
  virtual BaseObj* spawn_object(std::string_view scene, std::int64_t x, std::int64_t y, bool relative = true,
                                const engine::Variant& spawn = {}, bool local = true);
  // The same for an object already made.
  BaseObj* spawn_object(std::unique_ptr<BaseObj> object, std::int64_t x, std::int64_t y, bool relative = true,
                        const engine::Variant& spawn = {}, bool local = true);

  // ---- Random draws (each reseeds its generator first) ----
  void hash_rng();
  void hash_static_rng();
  std::int64_t randi_();
  std::int64_t randi_range(std::int64_t a, std::int64_t b);
  bool randi_percent(std::int64_t n);
  engine::Variant randi_choice(const engine::Array& list);
  engine::Variant randi_weighted_choice(const engine::Array& list, const engine::Array& weights = {});
  std::int64_t randi_static();
  std::int64_t randi_range_static(std::int64_t a, std::int64_t b);
  bool randi_percent_static(std::int64_t n);
  engine::Variant randi_choice_static(const engine::Array& list);
  engine::Variant randi_weighted_choice_static(const engine::Array& list, const engine::Array& weights = {});
  // A fighter's hash of its positions, velocities, steering and state (fighters override it); what
  // logic_rng draws mix in.
  virtual std::int64_t get_state_hash() const { return 0; }
  // A ghost in an online or spectated match shows placeholders instead of drawn results.
  bool should_hide_rng() const;

  // ---- Limbs (no pose data yet: every lookup answers nothing) ----
  engine::Dictionary get_limb_data() const { return {}; }
  std::optional<engine::Dictionary> get_limb_entry(std::string_view limb) const;
  bool has_limb_entry_on_current_sprite(std::string_view limb) const;
  bool is_limb_absent_on_current_sprite(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_pixel_pos(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_pixel_dir(std::string_view limb) const;
  bool is_limb_flipped(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_pos(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_local_pos(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_dir(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_local_dir(std::string_view limb) const;
  std::optional<engine::Vector2> get_limb_sprite_parent_dir(std::string_view limb) const;

  // ---- Presentation (recorded on the match; never changes simulated state) ----
  // Records an event on the match, stamped with our name and the match tick; false when dropped.
  bool record(PresentationEvent event) const;
  // Nothing while resimulating; an object not yet initialised keeps the request until it is.
  void spawn_particle_effect(const std::string& scene, FixedVec2 position,
                             FixedVec2 dir = {Fixed::one(), {}});
  // position's x mirrored by facing, relative to our position.
  void spawn_particle_effect_relative(const std::string& scene, FixedVec2 position = {},
                                      FixedVec2 dir = {Fixed::one(), {}});
  // The effect itself (also for after-images and sparks): facing, rotation and flip, recorded at once.
  PresentationEvent _spawn_particle_effect(const std::string& scene, FixedVec2 position,
                                           FixedVec2 dir = {Fixed::one(), {}},
                                           PresentationEvent::Kind kind = PresentationEvent::Kind::Effect);
  void spawn_limb_effect(const std::string& scene, const std::string& limb);
  void stop_particles();
  void play_sound(const std::string& name);
  void stop_sound(const std::string& name);
  // The view runs set_rumble from amount down to 0 over ticks / 60 seconds.
  void rumble(Fixed amount, std::int64_t ticks);
  // The sprite's shake offset for one amount; below 0.05 the sprite stays in place.
  static engine::Vector2 rumble_offset(double amount, engine::BetterRng& generator);
  void set_rumble(double amount) { rumble_offset_now = rumble_offset(amount, rng); }
  engine::Vector2 rumble_offset_now;  // presentation only
  void grab_camera_focus();
  void release_camera_focus();
  void screen_bump(FixedVec2 dir = {}, Fixed amount = Fixed::from_int(2),
                   Fixed time = Fixed::from_text("0.1"));
  // Every frame while enabled: the label shows debug_info of the snapshot.
  virtual void debug_text();
  void debug_info(const engine::Dictionary& info);
  // Lines "key: value" in order; a dictionary value adds its own lines.
  static std::string debug_dict(std::string text, const engine::Dictionary& info);
  std::string debug_label_text;

  // ---- Determinism ----
  // Our value hash of the snapshot, the current state's name and tick, the counters, the flags and
  // both generators' states: equal objects give equal hashes on every machine.
  virtual std::uint32_t state_hash() const;

 protected:
  void on_enter_tree() override;
  void on_ready() override;
  void on_cloned() override;

 private:
  void find_parts();
  void connect_state_machine();
  void attach_hooks();
  MatchContext* find_match() const;
  StateMachine* live_machine() const;
  // value_hash of data(), respectively of the body's get_data(), without building them.
  std::uint32_t snapshot_hash() const;
  static std::uint32_t body_hash(const FGObject& body);

  MatchContext* match_ = nullptr;
  engine::ConnectionId state_exited_connection_ = engine::NO_CONNECTION;
  engine::NodeRef state_machine_ref_;
  // Particle requests made before init.
  std::vector<PresentationEvent> pending_particles_;
  // Paths of the hitboxes below this object, so that a clone finds its own.
  std::vector<std::string> hitbox_paths_;
};

}  // namespace sim
