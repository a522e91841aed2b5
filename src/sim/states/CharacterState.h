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
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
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

class CharacterState : public ObjectState, public CharacterStateFields {
  STILLFRAME_NODE(CharacterState)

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
  virtual std::vector<std::string> get_interrupt_into() const { return interrupt_into; }
  virtual std::vector<std::string> get_interrupt_from() const { return interrupt_from; }
  virtual std::vector<std::string> get_interrupt_exceptions() const { return interrupt_exceptions; }
  virtual std::vector<std::string> get_hit_cancel_into() const { return hit_cancel_into; }
  virtual std::vector<std::string> get_hit_cancel_exceptions() const { return hit_cancel_exceptions; }
  virtual std::vector<std::string> get_busy_interrupt_into() const { return busy_interrupt_into; }
  virtual std::vector<std::string> get_allowed_stances() const { return allowed_stances; }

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

  // The parry states the players choose: entering them keeps the fighter's block_used_air_movement.
  virtual bool is_new_parry() const { return is_class("GroundedParryState"); }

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
