#pragma once
// What a fighter needs of its move states: the rules it reads to offer, check, hold, continue and
// interrupt moves, the marks and flags it steers, and the parry or brace behind a defensive move. The
// move state class implements this next to its own fields, and the fighter never asks past it; a
// state of the fighter's machine is a move exactly when it implements it. The names carry a prefix so
// that they never collide with the state's own field names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"

namespace engine {
class Node;
}

namespace sim {

class FighterBraceState;
class FighterParryState;
class ObjectState;

class FighterMoveState {
 public:
  virtual ~FighterMoveState() = default;

  // The state out of which only moves with hitboxes are usable.
  static constexpr std::string_view WHIFF_INSTANT_CANCEL = "WhiffInstantCancel";

  // The state node itself, with its data and timeline.
  virtual ObjectState& move_node() = 0;
  const ObjectState& move_node() const { return const_cast<FighterMoveState*>(this)->move_node(); }

  // ---- Choosing the move ----
  virtual bool move_shown_in_menu() const = 0;
  virtual bool move_is_usable() const = 0;
  // With the air type of the turn's options forced.
  virtual bool move_is_usable_with_grounded_check(bool force_aerial, bool force_grounded) const = 0;
  virtual bool move_allowed_in_stance() const = 0;
  // Whether the move declares options for its data, what is wrong with data against them (empty when
  // nothing is), and whether it has a data panel of its own.
  virtual bool move_has_data_options() const = 0;
  virtual std::string move_data_fault(const engine::Variant& data) const = 0;
  virtual bool move_has_data_panel() const = 0;

  // ---- Cancel rules: the categories the move is filed under, opens and bars ----
  virtual const std::vector<std::string>& move_interrupt_from() const = 0;
  virtual const std::vector<std::string>& move_interrupt_into() const = 0;
  virtual const std::vector<std::string>& move_interrupt_exceptions() const = 0;
  virtual const std::vector<std::string>& move_hit_cancel_into() const = 0;
  virtual const std::vector<std::string>& move_hit_cancel_exceptions() const = 0;
  virtual const std::vector<std::string>& move_busy_interrupt_into() const = 0;
  virtual bool move_self_interruptable() const = 0;
  virtual bool move_self_hit_cancellable() const = 0;
  // Its busy interrupt type is Hurt.
  virtual bool move_busy_hurt() const = 0;

  // ---- Turns: holding, continuing, interrupts ----
  virtual bool move_interruptible_on_opponent_turn() const = 0;
  virtual void move_set_interruptible_on_opponent_turn(bool interruptible) = 0;
  virtual std::string move_hold_restart() const = 0;
  virtual bool move_next_state_on_hold() const = 0;
  virtual bool move_next_state_on_hold_on_opponent_turn() const = 0;
  virtual bool move_hit_fighter() const = 0;
  virtual void move_on_continue() = 0;
  virtual void move_opponent_turn_interrupt() = 0;
  // Opens the interrupt now.
  virtual void move_enable_interrupt() = 0;
  virtual std::int64_t move_iasa_at() const = 0;
  virtual void move_set_iasa_at(std::int64_t tick) = 0;
  virtual std::vector<std::int64_t>& move_interrupt_frames() = 0;

  // ---- Feints ----
  virtual bool move_feinting() const = 0;
  virtual void move_set_feinting(bool feinting) = 0;
  virtual void move_set_feinted_last(bool feinted) = 0;
  virtual bool move_ends_feint_on_hit() const = 0;

  // ---- Movement marks and meter ----
  virtual bool move_applies_pushback() const = 0;
  virtual bool move_beats_backdash() const = 0;
  virtual bool move_backdash_iasa() const = 0;
  virtual Fixed move_forward_meter_gain_multiplier() const = 0;
  // The move owns hitboxes that are not detect-only.
  virtual bool move_has_hitboxes() const = 0;

  // ---- Hits ----
  virtual bool move_can_be_counterhit() const = 0;
  virtual bool move_is_brace() const = 0;
  virtual bool move_is_hurt_state() const = 0;
  // The move's attack was blocked.
  virtual void move_mark_blocked() = 0;

  // ---- Defence: the parry or the brace the move is, if any ----
  virtual FighterParryState* move_parry() { return nullptr; }
  const FighterParryState* move_parry() const { return const_cast<FighterMoveState*>(this)->move_parry(); }
  virtual FighterBraceState* move_brace() { return nullptr; }
  const FighterBraceState* move_brace() const { return const_cast<FighterMoveState*>(this)->move_brace(); }
};

// The move behind a state (a child of the fighter's machine); null for none or a node that is no move.
// Defined with the move states (states/MoveOf.cpp), whose class is the one that implements this.
FighterMoveState* move_of(engine::Node* state);
const FighterMoveState* move_of(const engine::Node* state);

}  // namespace sim
