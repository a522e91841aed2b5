#pragma once
// The state machine of one simulated object: its children are the object's states. It has exactly one
// current state, at most one pending change and a history of the last STACK_SIZE states entered, and
// it runs in a fixed order so that both peers, a replay and a ghost fed the same inputs pass through
// the same states on the same ticks.
//
// Order of one tick: a pending change is carried out; then the current state's _tick_before,
// _tick_shared, _tick, _tick_after (the chain stops at the first answer); a name answered is queued and
// taken at the start of the next tick.
//
// A machine is a value: the history and the pending change are kept by state name, so a clone finds
// its own states again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/NodeRef.h"
#include "engine/Signal.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/object/NodeKind.h"
#include "sim/object/StateInterface.h"

namespace sim {

class StateMachine : public engine::Node {
  STILLFRAME_NODE(StateMachine)
  STILLFRAME_NODE_KIND(engine::Node, NodeKind::StateMachine)

  static constexpr std::size_t STACK_SIZE = 32;

  StateMachine() : Node("StateMachine") {}
  explicit StateMachine(std::string name) : Node(std::move(name)) {}
  // Copies the history, the pending change and the settings; on_cloned finds the clone's own states
  // and host.
  StateMachine(const StateMachine& other);

  // ---- Settings ----
  // When not empty, the state to start in, whatever init is given.
  std::string starting_state;
  // The host, when it names a node (relative to the machine); else the machine's parent.
  std::string host_node_path;
  std::string animation_player_path;
  std::string animated_sprite_path;

  // ---- State ----
  bool initialized = false;
  bool is_ready = false;
  BaseObj* host = nullptr;
  // The pending change: at most one name with its data.
  std::vector<std::string> queued_states;
  std::vector<engine::Unshared<engine::Variant>> queued_data;
  // Weak references to the nodes at the two paths; empty when nothing is there.
  engine::NodeRef animation_player;
  engine::NodeRef animated_sprite;

  // Emitted once after every completed change, with the history (oldest first).
  engine::Signal<const std::vector<StateInterface*>&> state_changed;
  // Emitted after a state's exit operations.
  engine::Signal<StateInterface&> state_exited;

  // Registers the state children (each state's init runs, in child order) and enters the start state
  // with data: starting_state when set, else st when not empty, else the first state. False when
  // there is no state child (the machine stays and its ticks do nothing), when the start state does not
  // exist, or when the machine is not ready yet (it then initialises as soon as it is).
  bool init(const std::string& st = {}, const engine::Variant& data = {});
  // One simulation step of the current state.
  void tick();
  // The frame-driven and physics-driven counterparts of tick, for hosts other than the match.
  void update(double delta);
  void integrate(const engine::Variant& physics_state);
  // Replaces the pending change, when old_state is the current, active state (null: the current one).
  void queue_state(const std::string& new_state, const engine::Variant& data = {},
                   StateInterface* old_state = nullptr);
  // Entry redirects followed in a row before the machine gives up and stays where it is: scene data
  // whose states redirect to each other forever must not exhaust the stack.
  static constexpr int MAX_ENTRY_REDIRECTS = 64;
  // Carries out a change at once; a name that is not registered changes nothing.
  void _change_state(const std::string& state_name, const engine::Variant& data = {}, bool enter = true,
                     bool exit = true);
  // Exits the current state without entering another: it stays current but inactive, so every request
  // is dropped until a change is made directly.
  void deactivate();
  // Handler of the animation player's finished signal.
  void auto_transition(const std::string& anim_name);
  // Calls a method of the current state by name through the class registry, when it has one; the
  // result is dropped.
  void try_call(std::string_view method, const engine::Array& args = {});
  // The newest x entries of the history, newest first (all of them when x is 0 or too large).
  std::vector<std::string> last_x_state_names(std::size_t x) const;
  std::vector<StateInterface*> last_x_states(std::size_t x) const;
  StateInterface* get_state(std::string_view state_name) const;

  StateInterface* state() const { return state_; }
  bool has_pending_change() const { return !queued_states.empty(); }
  // Every registered state by name.
  const std::map<std::string, StateInterface*, std::less<>>& states_map() const { return states_map_; }
  // The history, oldest first, the current state last.
  std::vector<StateInterface*> states_stack() const;
  const std::vector<std::string>& states_stack_names() const { return history_; }
  // The state under the history's second-to-last name (null for none): the state before the current.
  StateInterface* previous_history_state() const;

 protected:
  void on_enter_tree() override;
  void on_ready() override;
  void on_cloned() override;

 private:
  void resolve_host();
  void connect_state(StateInterface& state);
  void run_pending_change();
  void hook_entered(StateInterface& state);
  void hook_exited(StateInterface& state);
  void hook_ticked(StateInterface& state);
  // False when the redirect chain is too long (logged; the state entered last stays current).
  bool follow_redirect(const std::string& state_name);

  std::map<std::string, StateInterface*, std::less<>> states_map_;
  // get_state's index over the map's own names: offering moves looks up every filed move by name each
  // turn, and the string comparisons down the tree cost several hashes. Built once the map has
  // answered INDEX_AFTER lookups (a ghost preview's copy asks a few and would not repay it),
  // forgotten whenever the map changes, never copied.
  static constexpr std::uint32_t INDEX_AFTER = 64;
  mutable std::unordered_map<std::string_view, StateInterface*> index_;
  mutable bool index_known_ = false;
  mutable std::uint32_t map_lookups_ = 0;
  std::vector<std::string> history_;
  // previous_history_state's answer, asked many times a tick; forgotten whenever the history or the
  // map changes, and never copied (a copy starts without one).
  mutable StateInterface* previous_state_ = nullptr;
  mutable bool previous_state_known_ = false;
  // The history's states, as states_stack gives them: looking up every name on each change cost more
  // than the rest of the change. Kept in step with the history once built; forgotten like the above.
  mutable std::vector<StateInterface*> stack_;
  mutable bool stack_known_ = false;
  StateInterface* state_ = nullptr;
  // The current state's name, so that a clone finds its own.
  std::string current_name_;
  // init was asked for before the machine was ready.
  bool init_waiting_ = false;
  std::string waiting_st_;
  // Redirects being followed by the change in progress.
  int entry_redirects_ = 0;
  engine::Unshared<engine::Variant> waiting_data_;
};

}  // namespace sim
