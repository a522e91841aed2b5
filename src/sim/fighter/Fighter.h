#pragma once
// The simulated body of one player: the base class of every character's main object. A match holds
// two, named "P1" and "P2"; the ghost preview holds their copies.
//
// The class is large, so its operations live in files by concern: Fighter.cpp (life cycle, snapshot,
// state hash, queries), FighterResources.cpp (meter, burst, air options, feints, sadness penalty) and
// FighterDamage.cpp (damage, combo counting, steering). Match settings reach its fields only through
// apply_match_settings (MatchSettings.h).
//
// Like every object it is a value: the copy constructor copies every field, and on_cloned reconnects
// the fighter to its own signals. The opponent is kept by name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/FighterConstants.h"
#include "sim/fighter/FighterFields.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/hitbox/HitboxFighter.h"
#include "sim/object/BaseObj.h"
#include "sim/projectile/ProjectileFighter.h"

// ---- fighter resources ----
namespace engine {
template <typename T>
class ClassBuilder;
}

namespace sim {

class Fighter;
class FighterHooks;
class HitboxData;

// What a fighter asks of the match loop, the replay store and the online layer besides its
// MatchContext. The match sets one on both fighters; it is not owned and outlives the fighters and
// their clones. The defaults are a live local match: no playback, no online layer.
class FighterServices {
 public:
  virtual ~FighterServices() = default;
  // A replay is being played back: the turn step reads actions from the replay frames.
  virtual bool playback() const { return false; }
  // The match's forfeit of a side (once per match, the match's own business).
  virtual void forfeit(std::int64_t /*side*/) {}
  // The online layer's player_objects: each live fighter registers itself at init.
  virtual void register_player_object(std::int64_t /*side*/, Fighter& /*fighter*/) {}
  // In playback: the emote text the replay holds for the side at the tick, else nil.
  virtual engine::Variant recorded_emote(std::int64_t /*side*/, std::int64_t /*tick*/) const { return {}; }
};

class Fighter : public BaseObj, public FighterFields, public HitboxFighter, public ProjectileFighter {
  STILLFRAME_NODE(Fighter)
  STILLFRAME_NODE_KIND(BaseObj, NodeKind::Fighter)

  Fighter();
  explicit Fighter(std::string name);
  Fighter(const Fighter& other);
  ~Fighter() override;

  // ---- Signals ----
  engine::Signal<const engine::Variant&, const engine::Variant&, const engine::Variant&> action_selected;
  engine::Signal<std::int64_t> super_started;
  engine::Signal<> parried_signal;      // `parried`; the field of that name is the flag
  engine::Signal<> got_parried_signal;  // `got_parried`: declared, never emitted by the base fighter
  engine::Signal<> undo;
  engine::Signal<> forfeit_signal;  // `forfeit`; declared, never emitted (forfeit() is the operation)
  engine::Signal<> clashed;
  engine::Signal<> blocked_melee_attack;
  engine::Signal<std::int64_t> blocked_melee_attack_at_frame;  // declared, never emitted
  engine::Signal<std::int64_t> predicted;

  // ---- Life cycle ----
  // Every call (a ghost is initialised again by its copy): feints, health, the steering range, the
  // starting burst, the action-cancel table, infinite resources, air options. The object's own set-up
  // runs once, first.
  void init() override;
  // {"state", "frame", "combo count"}.
  engine::Dictionary state_data() const override;
  // The value hash of the list of the snapshot position (whole numbers), velocity and steering input
  // (texts) and the current state's name: what the logic generators mix in before each draw.
  std::int64_t get_state_hash() const override;
  // Links both fighters to each other by name.
  void set_opponent(Fighter* other);

  // ---- Queries ----
  BaseObj* get_opponent() const override { return opponent(); }
  BaseObj* get_fighter() const override { return const_cast<Fighter*>(this); }
  Fighter* opponent() const;
  // True while the current state is not "Grabbed" and the fighter collides, or a hurt state is still
  // in its first HITLAG_COLLISION_TICKS ticks of hitlag.
  bool is_colliding_with_opponent() const;
  void change_stance_to(const std::string& new_stance) { stance = new_stance; }
  // MAX_HEALTH * (hp / MAX_HEALTH)^1.5, computed in fixed point so that trail_hp is the same on every
  // peer; the HUD reads the real number.
  Fixed visual_hp() const;
  double get_visual_hp() const;
  // Sign of the opponent's x minus ours; 0 when level.
  std::int64_t get_opponent_dir() const;
  // Unit vector (normalized) or the whole-number difference toward the position.
  FixedVec2 get_dir_vec(engine::Vector2i position, bool normalized = true) const;
  FixedVec2 get_opponent_dir_vec(bool normalized = true) const;
  std::int64_t get_move_dir() const;
  Fixed get_opponent_distance() const;
  // -1 pressed against the left wall, 1 the right, else 0.
  std::int64_t touching_which_wall() const;
  // Negated while reverse_state is set, unless forced.
  void set_facing(std::int64_t facing) override { set_facing(facing, false); }
  void set_facing(std::int64_t facing, bool force);
  void update_facing();
  // Enabled objects of our side that are not fighters, in the match's name order.
  std::vector<BaseObj*> get_active_projectiles() const;
  using BaseObj::spawn_object;
  BaseObj* spawn_object(std::string_view scene, std::int64_t x, std::int64_t y, bool relative = true,
                        const engine::Variant& spawn = {}, bool local = true) override;
  bool in_sadness() const { return penalty_ticks > 0; }

  // ---- Super meter ----
  // Staled by our own combo, cut by the sadness penalty and by supers used in this combo; stale
  // amount 1 applies those in full, 0 not at all. Nothing for an empty amount.
  virtual void gain_super_meter(std::optional<std::int64_t> amount, Fixed stale_amount = Fixed::one());
  virtual void gain_super_meter_raw(std::int64_t amount);
  // amount * staling * meter factor, rounded.
  std::int64_t combo_stale_meter(std::int64_t meter) const;
  virtual std::int64_t meter_gain_modified(std::int64_t amount) const;
  void use_super_bar();
  void use_super_meter(std::int64_t amount);
  void drain_super_meter(std::int64_t amount);
  std::int64_t get_total_super_meter() const { return MAX_SUPER_METER * supers_available + super_meter; }
  bool has_super_meter() const { return supers_available > 0 || super_meter > 0; }
  // Counts the spent-bar refund window down; the fighter's tick calls it.
  void tick_super_meter_grace();
  // The tick's meter for moving toward the opponent while nobody is hurt: |vx * the state's
  // multiplier| (halved in the air) / VEL_SUPER_GAIN_DIVISOR, through gain_super_meter.
  void gain_forward_movement_meter(Fixed state_multiplier);
  void start_super(std::int64_t freeze_ticks = 0);
  void super_effect(std::int64_t freeze_ticks = 0);
  void ex_effect(std::int64_t freeze_ticks = 0);

  // ---- Burst ----
  // Passive gain without an amount.
  void gain_burst_meter(std::optional<std::int64_t> amount = std::nullopt);
  void gain_burst();
  virtual void use_burst();
  void use_burst_meter(std::int64_t amount);

  // ---- Air options and feints ----
  void use_air_movement();
  void refresh_air_movements();
  void gain_air_option_bar(std::int64_t amount);
  void drain_air_option_bar(std::int64_t amount);
  void consume_feint();
  void refresh_feints() { feints = num_feints; }
  void gain_free_cancel(std::int64_t amount = 1);
  void projectile_free_cancel();
  virtual bool should_free_cancel_allow_grounded_and_aerial_states() const { return true; }
  // ---- The character's extra options (extra_options), asked by the action panel ----
  // Whether a declared option is offered this turn (asked at each turn opening).
  virtual bool extra_option_shown(const std::string& /*name*/) const { return true; }
  // Whether it may be used with the selected move (none: Hold); will_restart: the move would start
  // afresh rather than continue. A disabled option gives its default.
  virtual bool extra_option_enabled(const std::string& /*name*/, const StateInterface* /*move*/,
                                    bool /*will_restart*/) const {
    return true;
  }
  // The text a declared Check option shows beside its box with the selected move (none: Hold);
  // by default its declared label.
  virtual std::string extra_option_label(const std::string& name, const StateInterface* move,
                                         bool will_restart) const;
  // The value a declared option opens the turn with, when the fighter holds one (a toggle that
  // stays on from turn to turn); nil: the option's declared default.
  virtual engine::Variant extra_option_value(const std::string& /*name*/) const { return {}; }
  // The toggles that pressing this toggle on releases (modes that exclude each other).
  virtual std::vector<std::string> extra_options_released_by(const std::string& /*name*/) const { return {}; }
  // The toggles that a change of this option presses on while they show (released while disabled):
  // a choice that only counts with its toggle.
  virtual std::vector<std::string> extra_options_pressed_by(const std::string& /*name*/) const { return {}; }
  // Which directions a Direction option offers with the selected move: bit (y + 1) * 3 + (x + 1) for
  // {x, y} in screen terms; a panel disables the others.
  virtual std::uint16_t extra_option_directions(const std::string& /*name*/,
                                                const StateInterface* /*move*/) const {
    return 0x1ff;
  }
  // Whether the feint may go with the selected move and these option values.
  virtual bool extra_allows_feint(const StateInterface* /*move*/,
                                  const engine::Dictionary& /*values*/) const {
    return true;
  }
  // The air type an armed option gives the fighter this turn, which the panel offers moves for
  // ("input_aerial", "input_grounded" of the extra); none: the fighter's own, and no such keys.
  struct ExtraAirType {
    bool aerial = false;
    bool grounded = false;
  };
  virtual std::optional<ExtraAirType> extra_air_type(const engine::Dictionary& /*values*/) const {
    return std::nullopt;
  }
  virtual bool is_in_install_super() const { return false; }
  // The bars a move costs as the action panel shows it, for a fighter whose moves keep their cost
  // in fields of their own; 0: the move's shared super level stands.
  virtual std::int64_t move_bar_cost(const StateInterface& /*move*/) const { return 0; }

  // ---- Sadness penalty ----
  // Positive amounts punish, negative ones reward; nothing with sadness off or during immunity.
  virtual void add_penalty(std::int64_t amount, bool ignore_min_distance = false);
  // The tick's rules against backing off and keeping away (the tick decides when they run).
  void passive_sadness_gain();
  // 1, plus a point per DISTANCE_EXTRA_SADNESS pixels the opponent's hurtbox is below ours.
  std::int64_t get_sadness_distance_penalty() const;
  void start_sadness_immunity() { sadness_immunity_ticks = SADNESS_IMMUNITY_TICKS; }
  void reset_penalty() { penalty = 0; }
  // The tick while in sadness: the countdown, and 2 damage every third tick that never knocks out.
  void tick_sadness();

  // ---- Nudges, forfeit and emotes ----
  // The tick's hitlag branch while can_nudge is set: one shift along the steering input per launch.
  void tick_nudge();
  // This side wants to give up; the action panel submits "Forfeit" for it.
  void forfeit();
  // The tick's forfeit countdown: "ForfeitExplosion" once forfeit_flag has been set for 3 ticks.
  void tick_forfeit();
  // No argument flips the quitter label; "QuitterSound" plays whenever it becomes visible.
  void toggle_quit_graphic(std::optional<bool> visible = std::nullopt);
  // Recorded for the replay (emote_recorded) even when emotes are off, then shown for the view.
  void emote(const std::string& message);
  // The view's fade: visible while the amount is above 0.001.
  void set_emote_visible(double amount);
  // (fighter id, fighter tick, message): the replay store keeps it outside playback.
  engine::Signal<std::int64_t, std::int64_t, const std::string&> emote_recorded;

  // ---- fighter presentation ----
  // Style, colours, labels, after-images and achievements: view data and presentation events only.
  void apply_style(const engine::Variant& style);
  void reset_color();
  void reset_aura();
  void reset_style();
  void reapply_style() { apply_style(applied_style); }
  // Empty values leave their parameter as it is.
  void set_color(const engine::Variant& base, const engine::Variant& extra_1 = {},
                 const engine::Variant& extra_2 = {});
  void set_ghost_colors();
  bool is_mael() const { return presentation_session.maker_effect_allowed; }
  // Online: whether this is the local player's fighter; offline the given default.
  bool is_you(bool default_answer = true) const;
  void show_you_label();
  void create_speed_after_image(engine::Color color = {1.0, 1.0, 1.0, 1.0}, double lifetime = 0.2);
  void create_speed_after_image_from_style(std::int64_t which = 2, double lifetime = 0.2);
  // The every-frame update: maker's colour cycle, invulnerability flicker, style on and off with the
  // options. real_tick is the live match's physics frame.
  void update_presentation(double delta_seconds, std::int64_t real_tick);
  void debug_text() override;
  bool can_unlock_achievements() const;
  // Through the session's store; an online-only name is never unlocked offline.
  void unlock_achievement(std::string_view name, bool online_only = false);

  // ---- Damage and combos ----
  void take_damage(std::int64_t damage, std::int64_t minimum = 0, Fixed meter_gain_modifier = Fixed::one(),
                   std::int64_t combo_scaling_offset = 0,
                   Fixed damage_taken_meter_gain_modifier = Fixed::one(), bool self_hit = false,
                   bool armor_block = false);
  static Fixed get_combo_stale(std::int64_t count);
  std::int64_t combo_stale_damage(std::int64_t damage, std::int64_t combo_scaling_offset = 0,
                                  bool self_hit = false) const;
  Fixed get_guts() const;
  std::int64_t guts_stale_damage(std::int64_t damage) const;
  Fixed get_penalty_damage_modifier() const;
  // On the fighter that is hit: counts the hit on the attacker.
  void increment_opponent_combo(const HitboxData& record);
  virtual void incr_combo(bool scale = true, bool projectile = false, bool force = false,
                          std::int64_t combo_scale_amount = 1);
  virtual void stack_move_in_combo(const std::string& move_name);
  // On the comboing fighter: ends its combo.
  virtual void reset_combo();
  void _arm_prorated_di();
  Fixed get_di_scaling(bool brace = true, std::int64_t lookahead = 0) const;
  // A -100..100 steering input as a vector of at most get_di_scaling() in length.
  FixedVec2 get_scaled_di(FixedVec2 di) const;

  // ---- Hit resolution, blocking and parrying ----
  // The intake of a hit: ignored, braced, thrown, blocked or parried, or landed by its type.
  // force_hit skips the parry test (a guard break).
  void hit_by(const HitboxData& record) override { hit_by(record, false); }
  void hit_by(const HitboxData& record, bool force_hit);
  virtual void launched_by(const HitboxData& record);
  void apply_hitlag(const HitboxData& record, bool global = true);
  bool can_counter_hitbox(const HitboxData& record) const;
  void counter_hitbox(const HitboxData& record);
  // The current state is a CounterAttack that is bracing.
  bool is_bracing() const;
  void prediction_effect(std::int64_t ticks = 7);
  virtual bool has_autoblock_armor() const { return false; }
  bool has_projectile_armor() const { return has_projectile_armor_flag; }
  virtual void on_launched() {}
  // A throw box caught us (see the grabs block).
  virtual void thrown_by(const HitboxData& record);
  // ---- movement states ----
  // A roll begins; characters extend it.
  virtual void on_roll_started() {}
  bool is_invulnerable_to(const ObjectHitbox& hitbox, const BaseObj* attacker) override;
  bool _is_self_hit(const HitboxData& record) const;
  // "<object>_HB_<index>" to that live object's hitbox; null otherwise.
  ObjectHitbox* hitbox_from_name(std::string_view name) const;
  void clean_parried_hitboxes();
  void clash();
  void emit_hit_by_signal(const HitboxData& record);
  bool is_in_hurt_state(bool count_all = true) const;
  void block_hitbox(const HitboxData& record, bool force_parry = false, bool force_block = false,
                    bool ignore_guard_break = false, bool autoblock_armor = false);
  bool can_parry_hitbox(const HitboxData& record) const;
  virtual bool can_perfect_parry() const { return true; }
  // Records a block's advantage; block_hitlag defaults to the plus frames.
  void set_block_stun(std::int64_t total_plus_frames,
                      std::optional<std::int64_t> block_hitlag = std::nullopt);
  void parry_effect(FixedVec2 location, bool absolute = false);
  virtual void on_parried();
  virtual void on_blocked_something() {}
  virtual void on_attack_blocked() {}
  virtual void on_blocked_melee_attack();
  virtual bool can_guard_break() const { return true; }
  virtual bool can_block_cancel() const { return true; }

  // ---- Turn step (FighterTurn.cpp) ----
  // Not owned; null plays as a live local match.
  FighterServices* services = nullptr;
  // Queues the action for the next turn step once check_action accepts it; a refused action changes
  // nothing and comes back with its reason. An offered state that reports itself not usable is still
  // queued, but announced as "Forfeit".
  ActionCheck on_action_selected(const std::string& action, const engine::Variant& data = {},
                                 const engine::Variant& extra = {},
                                 ActionSource source = ActionSource::ActionPanel);
  // The turn step: consumes, records (or plays back) and enters the queued action.
  virtual void tick_before();
  // Replaces the object's tick entirely.
  void tick() override;
  // "DI", then "reverse", then "feint".
  virtual void process_extra(const engine::Variant& extra);
  virtual void process_action(const std::string& /*action*/) {}
  // The character's own rule on its turn options (extra_options) beyond their widgets' shape and
  // range: what is wrong with the record's extra now (empty when nothing).
  virtual std::string character_extra_fault(const engine::Dictionary& /*extra*/) const { return {}; }
  // True skips the hold rules of "Continue".
  virtual bool process_continue() { return false; }
  virtual void turn_start_effects() {}
  virtual void turn_end_effects() {}
  void load_last_input_into_buffer() { buffered_input = last_input.duplicate(true); }
  void use_buffer() { use_buffer_flag = true; }
  void clear_buffer() { buffered_input = engine::Dictionary(); }
  // In playback, the checked record of this side at the current tick; else nil.
  engine::Variant get_playback_input() const;
  virtual void on_state_interruptable(StateInterface& state);
  virtual void on_state_hit_cancellable(bool projectile, StateInterface& state);
  void on_state_started(StateInterface& state) override;
  virtual void on_state_changed(const std::vector<StateInterface*>& history);
  // ---- Advantage and initiative ----
  bool get_advantage() const;
  void update_advantage();
  bool check_initiative() const;
  // Lowers lowest_tick to tick (also when it is still the match's -1).
  void set_lowest_tick(std::int64_t tick);
  virtual void on_state_initiative_start() {}
  bool was_moving_forward() const;
  bool was_moving_backward() const { return moved_backward; }
  void landing_effect();

  // ---- Handlers of our own got-hit signals ----
  // Each calls the hook of its name; characters that extend one call this version first.
  virtual void on_got_hit();
  virtual void on_got_hit_by_fighter();
  virtual void on_got_hit_by_projectile();
  // The attached hooks as the fighter surface (null without mods or with a plain ObjHooks node).
  FighterHooks* fighter_hooks() const;
  // Armor of the current move state; none without move states.
  virtual bool has_armor() const { return has_hyper_armor; }
  // The current state is a grounded parry with push set.
  virtual bool in_push_block() const;
  // The current state allows feints.
  virtual bool state_allows_feint() const { return true; }

  // ---- grabs ----
  // Holding and being held (FighterGrab.cpp). The throw position is relative to us, x along our facing.
  // Our snapshot position plus (throw_pos_x * facing, throw_pos_y).
  engine::Vector2i get_global_throw_pos() const;
  void set_throw_position(std::int64_t x, std::int64_t y);
  // A held opponent (in "Grabbed") falls at once; anyone else is left alone.
  void release_opponent();
  // The object's rule, and not while blocking.
  bool can_be_thrown() const override;
  void start_wakeup_throw_immunity() { wakeup_throw_immunity_ticks = WAKEUP_THROW_IMMUNITY_TICKS; }
  // Called by "Grabbed" on entry; characters override it.
  virtual void on_grabbed() {}

  // ---- HitboxFighter ----
  std::int64_t fighter_hitstun_decay_combo_count() const override { return hitstun_decay_combo_count; }
  std::int64_t fighter_combo_proration() const override { return combo_proration; }
  std::optional<std::int64_t> fighter_combo_moves_used(std::string_view move) const override;
  bool fighter_turbo_mode() const override { return turbo_mode; }
  bool fighter_counterhit_this_turn() const override { return counterhit_this_turn; }
  bool fighter_initiative() const override { return initiative; }
  void fighter_end_feint_on_hit() override;
  bool fighter_state_has_hitboxes() const override;
  bool fighter_state_can_be_counterhit() const override;
  bool fighter_state_is_brace() const override;
  bool fighter_can_parry_hitbox(const Hitbox& hitbox) const override;
  bool fighter_can_counter_hitbox(const Hitbox& hitbox) const override;
  bool fighter_has_parried_hitbox(std::string_view hitbox_name) const override;
  Fixed fighter_global_hitstop_modifier() const override { return global_hitstop_modifier; }

  // ---- ProjectileFighter ----
  void fighter_projectile_free_cancel() override { projectile_free_cancel(); }

 protected:
  void on_ready() override;
  void on_cloned() override;

 private:
  void connect_own_signals();
  void build_action_cancels();

  // The turn step's steps, in order (FighterTurn.cpp).
  void leave_clash();
  void close_last_turn();
  void take_playback_input();
  // False for an undo: the turn step ends there.
  bool take_live_input();
  void record_queued_action();
  void mark_turn_start();
  void take_buffered_input();
  bool take_queued_extra();
  void run_queued_action(bool pressed_feint);
  void begin_queued_action();
  void resolve_hold();
  void enter_queued_state(bool pressed_feint);
  void clear_queued_action();
  // The fighter whose combo scales a hit on us: ourselves for a self hit, else the opponent.
  const Fighter* comboing_fighter(bool self_hit) const;

  engine::ConnectionId state_changed_connection_ = engine::NO_CONNECTION;
};

// ---- fighter resources ----
// The resource, sadness, forfeit and presentation operations that state data may call by name
// (FighterResources.cpp); the fighter's class registration calls it.
void register_fighter_resource_methods(engine::ClassBuilder<Fighter>& fighter);

// ---- grabs ----
// The grab operations that state data and other states call by name (FighterGrab.cpp).
void register_fighter_grab_methods(engine::ClassBuilder<Fighter>& fighter);

}  // namespace sim
