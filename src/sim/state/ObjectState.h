#pragma once
// The base state of every simulated object: a timeline. Entering sets the tick counter to -1; each
// tick of the state advances it (the first tick runs frame 0) while it is below anim_length, or always
// when the state is endless; the host's state driving then gives way to fallback_state. On given ticks
// the state fires its per-tick settings (a force, a sound, a projectile, a particle, a camera bump, a
// turn-around, host commands) and the operations its class registered for that tick; every tick it
// integrates the host's motion by its physics flags.
//
// Operations named after ticks are methods of the state's class in the class registry, named
// "_frame_<t>" and "_frame_<t>_shared" (add_frame_method registers one); they are collected once at
// set-up, so a tick costs a map lookup, not a name lookup. An operation runs on every entry that
// reaches its tick, also after an earlier entry jumped its counter past it. That is on purpose: a
// lookup keyed on the highest tick reached so far would skip such an operation for the rest of the
// match, so what a move does would hang on its history, and a ghost copy (which looks every tick up)
// would play it differently from the live match it previews. max_tick is still kept, for readers of
// the state. Host commands name methods of the host's class; the scene loader refuses names the host
// does not have.
//
// Hitboxes, hurtbox states and limb hurtboxes are children of the state: the state owns their timing
// (ObjectStateBoxes.cpp), the boxes their geometry and hit logic. The re-pointing of a clone is in
// ObjectStateCopy.cpp.
//
// Presentation (sounds, particles, camera bumps) goes to the match as events through the host; the
// match drops them for ghosts and while resimulating.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Array2D.h"
#include "engine/ClassRegistry.h"
#include "engine/Expected.h"
#include "engine/Signal.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/StateInterface.h"
#include "sim/object/TimedState.h"
#include "sim/state/HostCommand.h"
#include "sim/state/ObjectStateFields.h"

namespace engine {
struct MethodInfo;
}

namespace sim {

class Hitbox;
class HurtboxState;
class LimbHurtbox;
class ObjectHitbox;

class ObjectState : public StateInterface, public TimedState, public ObjectStateFields {
  STILLFRAME_NODE(ObjectState)
  STILLFRAME_NODE_KIND(StateInterface, NodeKind::ObjectState)

  ObjectState() = default;
  explicit ObjectState(std::string name) : StateInterface(std::move(name)) {}
  ObjectState(const ObjectState& other);

  // Emitted at the end of the shared entry; state_ended is for families that end states (fighters).
  engine::Signal<> state_started;
  engine::Signal<> state_ended;

  // ---- The timeline as the host object sees it ----
  TimedState* timed() override { return this; }
  std::int64_t timed_tick() const override { return current_tick; }
  void timed_set_tick(std::int64_t tick) override { current_tick = tick; }
  bool timed_ran_its_length() const override { return !endless && current_tick >= anim_length; }
  const std::string& timed_fallback_state() const override { return fallback_state; }
  std::int64_t timed_hitbox_rank(const engine::Node& hitbox) const override {
    return hitbox_schedule_rank(hitbox);
  }
  void timed_detect(BaseObj& object) override { detect(object); }
  void timed_got_blocked() override;
  void timed_got_blocked_by(BaseObj& defender) override { on_got_blocked_by(defender); }
  std::int64_t timed_parry_hitlag() const override { return extra_parry_hitlag; }
  void timed_got_parried() override { on_got_perfect_parried(); }
  void timed_got_parried_by(BaseObj& defender) override { on_got_perfect_parried_by(defender); }

  // ---- Set-up and the shared steps ----
  void init() override;
  StateResult _enter_shared() override;
  StateResult _tick_shared() override;
  void _exit_shared() override;

  // ---- Per-tick steps, overridable ----
  virtual void apply_enter_force();
  virtual void apply_timed_force();
  // (x, y) / div * mul, through the host.
  static FixedVec2 xy_to_dir(Fixed x, Fixed y, Fixed mul = Fixed::one(), Fixed div = Fixed::from_int(100));
  // The host sprite's animation and frame from the state's tick (data for the view).
  void update_sprite_frame();

  // ---- Hitbox schedule (built at set-up; see ObjectStateBoxes.cpp) ----
  // A hitbox with start tick s is activated in the state's tick s - 1 (and ticked in it), so it is
  // live on frames s to s + active_ticks - 1 counting the first tick as frame 1. A start tick of 0 or
  // less is not scheduled: state code activates such a hitbox itself.
  // Every Hitbox child, in child order.
  std::vector<Hitbox*> all_hitbox_nodes;
  // Scheduled hitboxes by start tick: ticks in the order first met, each list in child order.
  std::vector<std::pair<std::int64_t, std::vector<Hitbox*>>> hitbox_start_frames;
  // The first scheduled hitbox (in child order) with the earliest start tick among those that are
  // not of type Detect; earliest_hitbox holds that tick unless the scene set it above 0.
  Hitbox* earliest_hitbox_node = nullptr;

  // ---- Hurtbox schedule ----
  // A hurtbox state starts when the tick counter equals its start tick (one tick later than a hitbox
  // of the same start tick); a later child with the same start tick replaces an earlier one.
  std::map<std::int64_t, HurtboxState*> hurtbox_state_change_frames;
  std::vector<LimbHurtbox*> limb_hurtboxes;
  // The hurtbox state started last (kept after it ended; ticking an ended one changes nothing).
  HurtboxState* current_hurtbox = nullptr;
  // get_active_hurtboxes is asked many times a tick: computed once per value of the tick counter
  // (_hurtbox_cache_tick).
  std::vector<LimbHurtbox*> _hurtbox_cache;

  // ---- Hitboxes ----
  // Set-up: schedule, groups, flags; every hitbox joins the host's list and is initialised.
  virtual void setup_hitboxes();
  // Frame step: activates the hitboxes starting next tick, then moves and ticks the active ones.
  virtual void process_hitboxes();
  // Active hitboxes: the scheduled ones in schedule order, then the others in child order. Not
  // virtual: process_hitboxes and the hit checks collect the list directly, so an override would be
  // skipped.
  std::vector<Hitbox*> get_active_hitboxes() const;
  // The same list into out (cleared first).
  void collect_active_hitboxes(std::vector<Hitbox*>& out) const;
  // The place of one of our hitboxes in that order (active or not); -1 for a node that is none of
  // ours.
  std::int64_t hitbox_schedule_rank(const engine::Node& hitbox) const;
  // Takes the host's facing, then activates.
  void activate_hitbox(Hitbox& hitbox);
  void terminate_hitboxes();
  void deactivate_hitbox(Hitbox& /*hitbox*/) {}
  // A damaging hitbox (not Detect, not a throw box) is still live at after_tick (-1: any counts).
  bool has_active_or_upcoming_hitbox(std::int64_t after_tick = -1) const;

  // ---- Hurtboxes ----
  // Set-up (again after a state changed a hurtbox state's start_tick at run time).
  virtual void setup_hurtboxes();
  // Frame step, after the hitboxes: hurtbox states, limb hurtbox windows, the host hurtbox's facing.
  virtual void process_hurtboxes();
  // The limb hurtboxes in their window at the current tick, in child order.
  virtual const std::vector<LimbHurtbox*>& get_active_hurtboxes();
  virtual bool is_hurtbox_active(const LimbHurtbox& hurtbox) const;
  // Shared exit: the current hurtbox state ends (restoring the host's hurtbox).
  virtual void end_hurtbox_state();
  // Shared exit: every limb hurtbox becomes inactive.
  virtual void deactivate_limb_hurtboxes();

  // ---- Hits, parries, blocks ----
  // Connected to every hitbox's hit_something: only while this state is current, the state's and then
  // the host's _on_hit_something.
  void on_hitbox_hit_something(BaseObj& obj, Hitbox& hitbox);
  // Connected to every hitbox's got_parried: only while current, _got_parried.
  void on_hitbox_got_parried();
  // Requests the hitbox's followup_state when a fighter was hit.
  virtual void _on_hit_something(BaseObj& obj, ObjectHitbox& hitbox);
  virtual void _got_parried() {}
  // What the host tells its current state about its attacks.
  virtual void on_got_perfect_parried() {}
  virtual void on_got_perfect_parried_by(BaseObj& /*who*/) {}
  virtual void on_got_blocked() {}
  virtual void on_got_blocked_by(BaseObj& /*who*/) {}
  // A detect box of this state touched an object.
  virtual void detect(BaseObj& /*obj*/) {}

  // ---- Effects and projectiles ----
  // The sounds are PlaySound events, which the match drops for ghosts and while resimulating; the
  // state's sounds exist from the end of its set-up frame on (setup_audio).
  void setup_audio() { audio_ready_ = true; }
  void play_enter_sfx();
  void spawn_enter_particle();
  void spawn_particle_relative(const std::string& scene, FixedVec2 pos = {},
                               FixedVec2 dir = {Fixed::one(), {}});
  void spawn_exported_projectile();
  virtual engine::Vector2i get_projectile_pos() const { return {projectile_pos_x, projectile_pos_y}; }
  virtual engine::Variant get_projectile_data() const { return {}; }
  virtual void process_projectile(BaseObj& /*projectile*/) {}
  virtual std::string process_feint() { return fallback_state; }

  // ---- Host commands ----
  // Scheduled HostCommand children by tick, ticks in the order first met, each list in child order.
  const std::vector<std::pair<std::int64_t, std::vector<HostCommand*>>>& host_command_nodes() const {
    return host_command_nodes_;
  }
  // A command of that name is scheduled at after_tick or later (-1: anywhere).
  bool has_upcoming_host_command(const std::string& command_name, std::int64_t after_tick = -1) const;
  struct HostCommandMatch {
    const HostCommand* node = nullptr;
    engine::Dictionary entry;  // when no node: the matching dictionary
    bool found = false;
    explicit operator bool() const { return found; }
  };
  HostCommandMatch get_host_command(const std::string& command_name) const;
  // Regroups the HostCommand children and resolves every host command against the host's class
  // (again after a state changed its commands at run time). Unknown names are logged and skipped.
  void setup_host_commands();

  // ---- Class registry support ----
  // Reads host_commands as a scene gives it: keys are ticks (whole numbers, or texts of one).
  static engine::Expected<engine::Dictionary> ticks_keyed(const engine::Dictionary& commands);
  // A load error for a host command that the host's class cannot run; fine when all are or when the
  // state is not (yet) below an object.
  engine::Expected<void> check_host_commands() const;
  // The tick a tick-named method is for ("_frame_12" -> 12, with shared set for "_frame_12_shared").
  static std::optional<std::int64_t> frame_method_tick(std::string_view method_name, bool* shared);

 protected:
  void on_cloned() override;

 private:
  struct ScheduledCall {
    const engine::MethodInfo* method = nullptr;
    engine::Unshared<engine::Array> args;
  };

  void connect_host_signals();
  void collect_frame_methods();
  void group_host_command_nodes();
  // Runs the tick-named operations of t; their answer, if any.
  StateResult run_frame_methods(std::int64_t t);
  void run_host_commands(std::int64_t t);
  void call_host(const engine::MethodInfo* method, const engine::Array& args);
  void physics_step();
  // Clones: the schedules point at the original's children; these re-point them at the clone's own.
  void reconnect_hitboxes();
  void remember_boxes(const ObjectState& original);
  void repoint_boxes();
  void record_sound(const std::string& sound, double volume);

  std::vector<std::pair<std::int64_t, std::vector<HostCommand*>>> host_command_nodes_;
  std::map<std::int64_t, std::size_t> host_command_index_;
  std::map<std::int64_t, std::size_t> hitbox_start_index_;
  // Child positions of the original's box pointers, taken by the copy constructor for on_cloned.
  struct BoxIndices {
    std::vector<std::size_t> all_hitboxes;
    std::vector<std::pair<std::int64_t, std::vector<std::size_t>>> start_frames;
    std::optional<std::size_t> earliest;
    std::vector<std::pair<std::int64_t, std::size_t>> hurtbox_states;
    std::vector<std::size_t> limbs;
    std::optional<std::size_t> current_hurtbox;
    std::vector<std::size_t> cache;
  };
  BoxIndices cloned_boxes_;
  std::map<std::int64_t, ScheduledCall> scheduled_commands_;
  // The class's frame operations by tick. They depend on the class alone and are never changed once
  // collected (a new collection makes a new table), so copies of the state share one table. Null
  // until collected.
  struct FrameOps {
    std::map<std::int64_t, const engine::MethodInfo*> ops;
    std::map<std::int64_t, const engine::MethodInfo*> shared;
    // The highest tick of either (below every tick when both are empty).
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
  };
  std::shared_ptr<const FrameOps> frame_ops_;
  // The sound players are made at the end of the set-up frame: a state entered during set-up plays
  // no enter sound.
  bool audio_ready_ = false;
  // Whether the original of a copy had host command nodes, for on_cloned.
  bool cloned_host_commands_ = false;
  // process_hitboxes' list of active boxes, kept between ticks; a copy starts with none.
  std::vector<Hitbox*> active_scratch_;
};

// Registers fn as state class T's operation for tick t: "_frame_<t>", or "_frame_<t>_shared" for a
// family operation. A name answered changes state (at the next tick), like any tick operation.
template <typename T>
engine::ClassBuilder<T>& add_frame_method(engine::ClassBuilder<T>& builder, std::int64_t tick,
                                          StateResult (T::*fn)(), bool shared = false) {
  std::string name = "_frame_" + std::to_string(tick) + (shared ? "_shared" : "");
  return builder.method(std::move(name), 0, 0, [fn](T& self, const engine::Array&) -> engine::Variant {
    StateResult r = (self.*fn)();
    return r ? engine::Variant(*r) : engine::Variant();
  });
}

}  // namespace sim
