/*
 * Supplies the parts of a state that need its machine: change requests leave through two signals,
 * the history is read through the parent, and name and host come from the tree.
 */
#include "sim/object/StateInterface.h"

#include "sim/object/StateMachine.h"

namespace sim {

StateInterface::StateInterface(const StateInterface& other)
    : Node(other),
      state_name(other.state_name),
      animation(other.animation),
      host(other.host),
      active(other.active),
      data(other.data),
      initialized(other.initialized),
      queued_state(other.queued_state) {}

void StateInterface::queue_state_change(const std::string& state, const engine::Variant& state_data) {
  queued_state = state;
  // The machine connects both signals to queue_state, so nil data sent by the first arrives as nil
  // there too.
  if (state_data.is_nil()) {
    queue_change.emit(state, this);
  } else {
    queue_change_with_data.emit(state, state_data, this);
  }
}

StateMachine* StateInterface::machine() const { return node_cast<StateMachine>(get_parent()); }

std::string StateInterface::_previous_state_name() const {
  const StateMachine* m = machine();
  if (!m) return {};
  const std::vector<std::string>& history = m->states_stack_names();
  // The current state is last: with {"Idle", "Run"} the answer is "Idle".
  return history.size() < 2 ? std::string() : history[history.size() - 2];
}

StateInterface* StateInterface::_previous_state() const {
  const StateMachine* m = machine();
  if (!m) return nullptr;
  return m->previous_history_state();
}

void StateInterface::init() { initialized = true; }

void StateInterface::on_enter_tree() {
  if (const StateMachine* m = machine()) host = m->host;
}

void StateInterface::on_ready() { state_name = get_name(); }

void StateInterface::on_exit_tree() {
  // A state already exited is inactive, so its _exit does not run a second time here.
  if (active) _exit();
}

void StateInterface::on_cloned() {
  // The machine's own on_cloned (which runs after ours) points us at the clone's host.
  host = nullptr;
}

}  // namespace sim
