#pragma once
// The base of every move state of a fighter (movement, attacks, specials, supers, defence, bursts,
// throws, hurt states). On top of the object state's timeline it carries what the action panel shows,
// where the move may be chosen (ground, air, stance, combo, meter), when it lets its fighter act again
// (IASA, interrupt frames, hit cancels, land cancels) and into which other moves it may be cancelled
// (the interrupt categories, see OfferedMoves.h for the rule that reads them).
//
// Category texts hold one name a line; they are parsed once at init into the lists, which are only
// ever appended to. Outside code reads the lists through the get_* getters, which subclasses may
// extend.
//
// The state is a value like every node: the copy constructor copies every field (the lists with it),
// and on_cloned reconnects the signals to the clone's fighter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fighter/FighterMoveState.h"
#include "sim/fixed/Fixed.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterStateFields.h"

namespace sim {

class BaseObj;
class Fighter;
class ObjectHitbox;

// A condition on the fighter that a move needs to be usable: the named fighter operation, called with
// args, must answer true (false with inverse on). A plain child node of the move state.
class UsableRequirement : public engine::Node {
  STILLFRAME_NODE(UsableRequirement)

  UsableRequirement() = default;
  explicit UsableRequirement(std::string name) : Node(std::move(name)) {}

  std::string method;  // a method of the fighter's class in the class registry
  engine::Unshared<engine::Array> args;
  bool inverse = false;

  // False when the fighter's class has no such operation (logged) or it answers no flag.
  bool check(Fighter& fighter) const;
};

class CharacterState : public ObjectState, public CharacterStateFields, public FighterMoveState {
  STILLFRAME_NODE(CharacterState)
  STILLFRAME_NODE_KIND(ObjectState, NodeKind::CharacterState)

  CharacterState() = default;
  explicit CharacterState(std::string name) : ObjectState(std::move(name)) {}
  // Copies every field; signals start empty and are reconnected by on_cloned.
  CharacterState(const CharacterState& other);

  // The fighter hears these through the handlers connected at init: the move became interruptible;
  // it became hit-cancellable (true: by hitting a non-fighter object).
  engine::Signal<> state_interruptable;
  engine::Signal<bool> state_hit_cancellable;

  // ---- Category lists ----
  // The shared line splitter: one entry per non-blank line, trimmed.
  static std::vector<std::string> get_categories(std::string_view text);
  virtual const std::vector<std::string>& get_interrupt_into() const { return interrupt_into; }
  virtual const std::vector<std::string>& get_interrupt_from() const { return interrupt_from; }
  virtual const std::vector<std::string>& get_interrupt_exceptions() const { return interrupt_exceptions; }
  virtual const std::vector<std::string>& get_hit_cancel_into() const { return hit_cancel_into; }
  virtual const std::vector<std::string>& get_hit_cancel_exceptions() const { return hit_cancel_exceptions; }
  virtual const std::vector<std::string>& get_busy_interrupt_into() const { return busy_interrupt_into; }
  virtual const std::vector<std::string>& get_allowed_stances() const { return allowed_stances; }

  // ---- Usability ----
  // The fighter this state drives; null before the machine knows its host or for a non-fighter host.
  Fighter* fighter() const;
  bool allowed_in_stance() const;
  virtual bool is_usable() const;
  bool is_usable_with_grounded_check(bool force_aerial = false, bool force_grounded = false) const;
  // "Movement", "Attack", "Special", "Super", "Defense" or "Hurt".
  std::string get_ui_category() const;
  static std::string_view action_type_name(ActionType type);
  // The state owns hitboxes that are not detect-only.
  bool has_hitboxes() const;

  // ---- Life cycle ----
  void init() override;
  StateResult _enter_shared() override;
  StateResult _tick_shared() override;
  StateResult _tick_after() override;
  void _exit_shared() override;
  // The shared frame-0 operation: the super bookkeeping (SuperBookkeeping.cpp).
  virtual StateResult _frame_0_shared();

  // ---- Interrupts ----
  // The counter after this tick's advance is an interrupt tick.
  virtual bool can_interrupt() const;
  // Opens the interrupt (or sends this state, or the opponent's, to its fallback state).
  virtual void enable_interrupt(bool check_opponent = true);
  virtual std::string get_hold_restart() const { return hold_restart; }
  virtual Fixed get_velocity_forward_meter_gain_multiplier() const {
    return velocity_forward_meter_gain_multiplier;
  }

  // ---- Hits and hit cancels ----
  // One of this state's hitboxes hit obj while the state is active.
  void _on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) override;
  virtual bool _can_hit_cancel(BaseObj& obj, ObjectHitbox& hitbox) const;
  void try_hit_cancel(BaseObj& obj, ObjectHitbox& hitbox);
  void enable_hit_cancel(bool projectile = false);
  virtual bool can_hit_cancel() const { return true; }

  // ---- Land cancels and feints ----
  virtual bool can_land_cancel() const { return true; }
  virtual void _on_land_cancel() { land_cancelled = true; }
  virtual bool can_feint() const;
  virtual bool flip_allowed() const { return true; }
  virtual std::string get_last_action_text() const { return {}; }
  // A Count option of the move's data panel whose bounds follow the fighter: the range offered this
  // turn (none: the declared one), and whether the option shows.
  virtual std::optional<std::pair<std::int64_t, std::int64_t>> data_option_range(
      const std::string& /*name*/) const {
    return std::nullopt;
  }
  virtual bool data_option_shown(const std::string& /*name*/) const { return true; }
  // A Direction option whose directions follow the fighter: whether direction dir (the selector's
  // own button name, screen terms) is offered this turn (none: as declared), and the direction that
  // takes the place of a pressed one no longer offered (empty: the selector's own nearest choice).
  virtual std::optional<bool> data_option_direction_offered(const std::string& /*name*/,
                                                            const std::string& /*dir*/) const {
    return std::nullopt;
  }
  virtual std::string data_option_direction_fallback(const std::string& /*name*/) const { return {}; }

  // The parry states the players choose: entering them keeps the fighter's block_used_air_movement.
  virtual bool is_new_parry() const { return is_class("GroundedParryState"); }

  // ---- The move as its fighter sees it ----
  ObjectState& move_node() override { return *this; }
  bool move_shown_in_menu() const override { return show_in_menu; }
  bool move_is_usable() const override { return is_usable(); }
  bool move_is_usable_with_grounded_check(bool force_aerial, bool force_grounded) const override {
    return is_usable_with_grounded_check(force_aerial, force_grounded);
  }
  bool move_allowed_in_stance() const override { return allowed_in_stance(); }
  bool move_has_data_options() const override { return !data_options.empty(); }
  std::string move_data_fault(const engine::Variant& data) const override {
    return data_options.data_fault(data);
  }
  bool move_has_data_panel() const override { return !data_ui_scene.empty(); }
  const std::vector<std::string>& move_interrupt_from() const override { return get_interrupt_from(); }
  const std::vector<std::string>& move_interrupt_into() const override { return get_interrupt_into(); }
  const std::vector<std::string>& move_interrupt_exceptions() const override { return get_interrupt_exceptions(); }
  const std::vector<std::string>& move_hit_cancel_into() const override { return get_hit_cancel_into(); }
  const std::vector<std::string>& move_hit_cancel_exceptions() const override { return get_hit_cancel_exceptions(); }
  const std::vector<std::string>& move_busy_interrupt_into() const override { return get_busy_interrupt_into(); }
  bool move_self_interruptable() const override { return self_interruptable; }
  bool move_self_hit_cancellable() const override { return self_hit_cancellable; }
  bool move_busy_hurt() const override { return busy_interrupt_type == BusyInterrupt::Hurt; }
  bool move_interruptible_on_opponent_turn() const override { return interruptible_on_opponent_turn; }
  void move_set_interruptible_on_opponent_turn(bool interruptible) override {
    interruptible_on_opponent_turn = interruptible;
  }
  std::string move_hold_restart() const override { return get_hold_restart(); }
  bool move_next_state_on_hold() const override { return next_state_on_hold; }
  bool move_next_state_on_hold_on_opponent_turn() const override {
    return next_state_on_hold_on_opponent_turn;
  }
  bool move_hit_fighter() const override { return hit_fighter; }
  void move_on_continue() override { on_continue(); }
  void move_opponent_turn_interrupt() override { opponent_turn_interrupt(); }
  void move_enable_interrupt() override { enable_interrupt(); }
  std::int64_t move_iasa_at() const override { return iasa_at; }
  void move_set_iasa_at(std::int64_t tick) override { iasa_at = tick; }
  std::vector<std::int64_t>& move_interrupt_frames() override { return interrupt_frames; }
  bool move_feinting() const override { return feinting; }
  void move_set_feinting(bool on) override { feinting = on; }
  void move_set_feinted_last(bool feinted) override { feinted_last = feinted; }
  bool move_ends_feint_on_hit() const override { return end_feint; }
  bool move_applies_pushback() const override { return apply_pushback; }
  bool move_beats_backdash() const override { return beats_backdash; }
  bool move_backdash_iasa() const override { return backdash_iasa; }
  Fixed move_forward_meter_gain_multiplier() const override {
    return get_velocity_forward_meter_gain_multiplier();
  }
  bool move_has_hitboxes() const override { return has_hitboxes(); }
  bool move_can_be_counterhit() const override { return can_be_counterhit; }
  bool move_is_brace() const override { return is_brace; }
  bool move_is_hurt_state() const override { return is_hurt_state; }
  void move_mark_blocked() override { character_state_was_blocked = true; }

  // ---- Hooks for characters' moves (empty here) ----
  virtual void on_got_hit() {}
  virtual void opponent_turn_interrupt() {}
  virtual void on_continue() {}
  virtual void on_interrupt() {}

 protected:
  void on_cloned() override;

 private:
  void connect_fighter_signals();
  void build_category_lists();
  void collect_usable_requirements();
  // At the start of any tick whose counter reads 0.
  void start_of_move_step();
  void spend_air_option_on_entry();
  void whiff_bookkeeping_on_entry();
  void refresh_started_in_air();

  // The connection to the fighter's got_hit, so that a clone or a second init does not connect twice.
  engine::ConnectionId got_hit_connection_ = engine::NO_CONNECTION;
  BaseObj* got_hit_source_ = nullptr;
};

}  // namespace sim
