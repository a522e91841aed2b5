#pragma once
// The base of every state a StateMachine drives. A state's operations answer nothing to carry on or a
// state name to change state (StateResult); the machine decides when the change happens: a name given
// during a tick waits for the start of the next tick, a name given at entry redirects at once.
//
// Operations ending in _shared belong to a family of states (ObjectState, and the fighter's states
// above it) and run before the per-state operation of the same step; an override calls its base.

#include <optional>
#include <string>

#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/object/NodeKind.h"

namespace sim {

class BaseObj;
class StateMachine;
class TimedState;

// nullopt: carry on. A non-empty name: change to that state. An empty name: stop the chain of this
// step without asking for a change (what a script's `false` did).
using StateResult = std::optional<std::string>;

class StateInterface : public engine::Node {
  STILLFRAME_NODE(StateInterface)
  STILLFRAME_NODE_KIND(engine::Node, NodeKind::State)

  StateInterface() = default;
  explicit StateInterface(std::string name) : Node(std::move(name)) {}
  // Copies every field; the signals start empty (the machine connects its clone again).
  StateInterface(const StateInterface& other);

  // The key the machine knows this state by: the node's name, taken when the node is ready.
  std::string state_name;
  // The animation name; empty means the node's name.
  std::string animation;
  // The object the machine drives; re-found from the tree in a clone.
  BaseObj* host = nullptr;
  // True exactly while this is the machine's current state (deactivate is the one exception).
  bool active = false;
  // What the state was handed at its latest entry.
  engine::Unshared<engine::Variant> data;
  bool initialized = false;
  // The last name asked for through queue_state_change; never cleared.
  std::optional<std::string> queued_state;

  // Requests of this state to change to another, without and with data.
  engine::Signal<const std::string&, StateInterface*> queue_change;
  engine::Signal<const std::string&, const engine::Variant&, StateInterface*> queue_change_with_data;

  std::string get_animation() const { return animation.empty() ? get_name() : animation; }
  // Asks the machine for a change; carried out at the start of the machine's next tick, and dropped
  // when this state is no longer current by then.
  void queue_state_change(const std::string& state, const engine::Variant& state_data = {});
  // The machine this state belongs to (its parent), or null.
  StateMachine* machine() const;
  // The second-newest entry of the machine's history: its name (empty with fewer than two entries)
  // and its node (null then).
  std::string _previous_state_name() const;
  StateInterface* _previous_state() const;
  // The state's timeline, as its object reads and steers it; null for a state without one.
  virtual TimedState* timed() { return nullptr; }
  const TimedState* timed() const { return const_cast<StateInterface*>(this)->timed(); }

  // ---- Lifecycle, called by the machine ----
  // Once, at the machine's initialisation, before any state is entered. The base sets `initialized`.
  virtual void init();
  virtual StateResult _enter_shared() { return std::nullopt; }
  virtual StateResult _update_shared(double /*delta*/) { return std::nullopt; }
  virtual StateResult _tick_shared() { return std::nullopt; }
  virtual void _integrate_shared(const engine::Variant& /*physics_state*/) {}
  virtual void _exit_shared() {}
  virtual StateResult _enter() { return std::nullopt; }
  // Always runs first in a tick; what it answers is not asked for.
  virtual void _tick_before() {}
  // Only when _tick_shared answered nothing.
  virtual StateResult _tick() { return std::nullopt; }
  // Only when _tick_shared and _tick answered nothing.
  virtual StateResult _tick_after() { return std::nullopt; }
  virtual StateResult _update(double /*delta*/) { return std::nullopt; }
  virtual void _integrate(const engine::Variant& /*physics_state*/) {}
  // Also when the node leaves the scene tree while active.
  virtual void _exit() {}
  virtual StateResult _animation_finished() { return std::nullopt; }

 protected:
  void on_enter_tree() override;
  void on_ready() override;
  void on_exit_tree() override;
  void on_cloned() override;
};

}  // namespace sim
