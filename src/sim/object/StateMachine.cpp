/*
 * Drives the states of one object, from registering them to ticking, changing and cloning them.
 * Requests from signals and tick answers meet in queue_state, wait in a one-place queue, and are
 * taken by run_pending_change at the start of the next tick or update. _change_state does the
 * change itself: it exits the old state, records the new one in the history and enters it,
 * following redirects by recursion. The history is kept as names; the pointer caches beside it are
 * rebuilt on demand and must be forgotten whenever the state map changes.
 */
#include "sim/object/StateMachine.h"

#include <utility>

#include "engine/Log.h"
#include "sim/object/BaseObj.h"
#include "sim/object/ObjHooks.h"

namespace sim {

namespace {

// An empty name is an answer, so it ends a tick's chain, but it is not truthy, so nothing is
// queued for it.
bool truthy(const StateResult& r) { return r.has_value() && !r->empty(); }

}  // namespace

// state_ stays null here, because the other machine's pointer leads into its own subtree;
// current_name_ carries the state across until on_cloned looks it up.
StateMachine::StateMachine(const StateMachine& other)
    : Node(other),
      starting_state(other.starting_state),
      host_node_path(other.host_node_path),
      animation_player_path(other.animation_player_path),
      animated_sprite_path(other.animated_sprite_path),
      initialized(other.initialized),
      is_ready(other.is_ready),
      host(other.host),
      queued_states(other.queued_states),
      queued_data(other.queued_data),
      history_(other.history_),
      current_name_(other.state_ ? other.state_->get_name() : std::string()),
      init_waiting_(other.init_waiting_),
      waiting_st_(other.waiting_st_),
      waiting_data_(other.waiting_data_) {
  // Names only: on_cloned finds this copy's own states under them.
  for (const auto& entry : other.states_map_) states_map_.emplace(entry.first, nullptr);
}

void StateMachine::resolve_host() {
  engine::Node* node = host_node_path.empty() ? nullptr : get_node(host_node_path);
  // The parent also serves when the path is set but finds no node. A node that is not a BaseObj
  // leaves host null.
  if (!node) node = get_parent();
  host = node_cast<BaseObj>(node);
}

void StateMachine::on_enter_tree() { resolve_host(); }

void StateMachine::on_ready() {
  // Must be set before init is called, or init would only file the request again.
  is_ready = true;
  if (init_waiting_) {
    init_waiting_ = false;
    engine::Variant data = std::move(waiting_data_);
    waiting_data_ = {};
    init(waiting_st_, data);
  }
}

void StateMachine::on_cloned() {
  resolve_host();
  // Each entry is re-pointed at this copy's child of that name, in one pass over the children
  // (sibling names are unique).
  for (auto& entry : states_map_) entry.second = nullptr;
  for (std::size_t i = 0; i < get_child_count(); ++i) {
    engine::Node* child = get_child(i);
    if (auto it = states_map_.find(child->get_name()); it != states_map_.end() && !it->second) {
      it->second = node_cast<StateInterface>(child);
    }
  }
  // Names without a state child go, so the loop below can use every pointer without a test.
  std::erase_if(states_map_, [](const auto& entry) { return entry.second == nullptr; });
  // Reset before the get_state call below, so that it searches the map just re-pointed.
  previous_state_known_ = false;
  stack_known_ = false;
  index_known_ = false;
  map_lookups_ = 0;
  state_ = current_name_.empty() ? nullptr : get_state(current_name_);
  for (auto& [name, state] : states_map_) {
    state->host = host;
    // A copied state starts with empty signals, so this connects it once, and to this machine
    // rather than the one copied.
    connect_state(*state);
  }
}

void StateMachine::connect_state(StateInterface& state) {
  state.queue_change.connect(
      [this](const std::string& name, StateInterface* from) { queue_state(name, engine::Variant(), from); });
  state.queue_change_with_data.connect([this](const std::string& name, const engine::Variant& data,
                                              StateInterface* from) { queue_state(name, data, from); });
}

bool StateMachine::init(const std::string& st, const engine::Variant& data) {
  if (!is_ready) {
    // Children may still be missing; start as soon as the whole subtree is ready.
    init_waiting_ = true;
    waiting_st_ = st;
    // A second call before the machine is ready replaces the first one's name and data.
    waiting_data_ = data;
    return false;
  }
  // A repeated init answers true and neither enters a state again nor uses its arguments.
  if (initialized) return true;
  const std::string host_label =
      host ? host->get_name() : (get_parent() ? get_parent()->get_name() : get_name());

  std::vector<StateInterface*> states;
  if (states_map_.empty()) {
    for (engine::Node* child : get_children()) {
      auto* state = dynamic_cast<StateInterface*>(child);
      if (!state) {
        engine::log_error("StateMachine", "Invalid state " + child->get_name() + " for node " + host_label);
        child->queue_free();
        continue;
      }
      states.push_back(state);
    }
    for (StateInterface* state : states) {
      if (state->state_name.empty()) state->state_name = state->get_name();
      states_map_.emplace(state->get_name(), state);
      // Forgotten for each entry and before the state's own init, which may already look up states
      // added so far.
      previous_state_known_ = false;
      stack_known_ = false;
      index_known_ = false;
      map_lookups_ = 0;
      connect_state(*state);
      state->host = host;
      state->init();
    }
  } else {
    // A start that failed before: the states are registered already.
    for (engine::Node* child : get_children()) {
      if (auto* state = dynamic_cast<StateInterface*>(child);
          state && get_state(state->get_name()) == state) {
        // init is not called again on these states: each has had its one call in the branch above.
        states.push_back(state);
      }
    }
  }
  if (states.empty()) {
    // The host keeps pointing at this machine, so it stays in the tree, empty, rather than freeing itself.
    engine::log_error("StateMachine", "no states under " + host_label);
    return false;
  }

  animated_sprite = {};
  animation_player = {};
  if (!animated_sprite_path.empty()) {
    if (engine::Node* node = get_node(animated_sprite_path)) animated_sprite = node->get_ref();
  }
  if (!animation_player_path.empty()) {
    if (engine::Node* node = get_node(animation_player_path)) animation_player = node->get_ref();
  }

  // With starting_state empty and st "Run" this gives "Run"; with both empty, the first state
  // child.
  const std::string start =
      !starting_state.empty() ? starting_state : (!st.empty() ? st : states.front()->get_name());
  if (!get_state(start)) {
    engine::log_error("StateMachine", "cannot start " + host_label + ": no state \"" + start + "\"");
    return false;
  }
  _change_state(start, data);
  // Set only after the start state's entry has run, so code called during that entry still sees
  // false.
  initialized = true;
  return true;
}

void StateMachine::run_pending_change() {
  if (queued_states.empty()) return;
  // Name and data are moved to locals first: _change_state takes references and clears both
  // queues, which would destroy arguments still stored there.
  std::string name = std::move(queued_states.front());
  engine::Variant data = queued_data.empty() ? engine::Variant() : std::move(queued_data.front());
  queued_states.erase(queued_states.begin());
  if (!queued_data.empty()) queued_data.erase(queued_data.begin());
  _change_state(name, data);
}

void StateMachine::tick() {
  run_pending_change();
  if (!state_) return;
  state_->_tick_before();
  // Each step runs only while r holds no answer. If _tick_shared answers "", _tick and _tick_after
  // are skipped and no change is queued; if it answers "Fall", they are skipped too and "Fall"
  // waits for the next run.
  StateResult r = state_->_tick_shared();
  if (!r) r = state_->_tick();
  if (!r) r = state_->_tick_after();
  hook_ticked(*state_);
  if (truthy(r)) queue_state(*r, engine::Variant(), state_);
}

void StateMachine::update(double delta) {
  run_pending_change();
  if (!state_) return;
  StateResult r = state_->_update_shared(delta);
  if (!r) r = state_->_update(delta);
  // Uses the same queue as tick, so whichever of the two runs next carries the change out.
  if (truthy(r)) queue_state(*r, engine::Variant(), state_);
}

void StateMachine::integrate(const engine::Variant& physics_state) {
  if (!state_) return;
  state_->_integrate_shared(physics_state);
  state_->_integrate(physics_state);
}

void StateMachine::queue_state(const std::string& new_state, const engine::Variant& data,
                               StateInterface* old_state) {
  StateInterface* from = old_state ? old_state : state_;
  // Drops a late request from a state that has been left, and every request after deactivate.
  if (!from || !from->active) return;
  // The newest request wins: "Jump" followed by "Fall" before the next tick leaves only "Fall".
  queued_states.clear();
  queued_data.clear();
  queued_states.push_back(new_state);
  queued_data.push_back(data);
}

void StateMachine::_change_state(const std::string& state_name, const engine::Variant& data, bool enter,
                                 bool exit) {
  StateInterface* next = get_state(state_name);
  if (!next) return;
  // Comes after the name check, so a direct call with an unknown name leaves a pending change in
  // place.
  queued_states.clear();
  queued_data.clear();
  if (state_) {
    if (exit) {
      state_->_exit_shared();
      state_->_exit();
      hook_exited(*state_);
      state_exited.emit(*state_);
    }
    state_->active = false;
  }
  state_ = next;
  current_name_ = next->get_name();
  history_.push_back(current_name_);
  // The 33rd entry pushes out the oldest, which keeps the history at 32.
  if (history_.size() > STACK_SIZE) history_.erase(history_.begin());
  previous_state_known_ = false;
  // A built stack takes the same push and trim as the history, so the two stay the same length;
  // one not yet built is left for states_stack to fill.
  if (stack_known_) {
    stack_.push_back(get_state(current_name_));
    if (stack_.size() > history_.size()) stack_.erase(stack_.begin());
  }
  // Flag and data are set before entry, so the entry operations can read the data and have their
  // own queue requests accepted.
  next->active = true;
  next->data = data;
  if (enter) {
    StateResult redirect = next->_enter_shared();
    // Unlike in a tick, an empty answer from _enter_shared does not stop the chain: only a real
    // name skips _enter.
    if (!truthy(redirect)) redirect = next->_enter();
    // The nested change emits state_changed itself, so returning here keeps it to one emission per
    // completed change.
    if (truthy(redirect) && follow_redirect(*redirect)) return;
    // Reached when the redirect was refused: this state stays current and listeners hear of it,
    // but the state_entered hook is not called.
    if (truthy(redirect)) {
      state_changed.emit(states_stack());
      return;
    }
    hook_entered(*next);
  }
  state_changed.emit(states_stack());
}

bool StateMachine::follow_redirect(const std::string& state_name) {
  if (entry_redirects_ >= MAX_ENTRY_REDIRECTS) {
    engine::log_error("StateMachine", "state \"" + current_name_ + "\" redirects to \"" + state_name +
                                          "\" after " + std::to_string(MAX_ENTRY_REDIRECTS) +
                                          " redirects in a row; staying in \"" + current_name_ + "\"");
    return false;
  }
  // Counts nesting, not a total: it rises around the recursive call and falls back to 0 as the
  // chain unwinds. 64 redirects are followed and the 65th is refused. The target is entered with
  // nil data.
  ++entry_redirects_;
  _change_state(state_name);
  --entry_redirects_;
  return true;
}

void StateMachine::deactivate() {
  if (!state_) return;
  // Cleared before the exit operations, the reverse of _change_state, so a request made from them
  // is dropped.
  state_->active = false;
  state_->_exit_shared();
  state_->_exit();
  hook_exited(*state_);
  state_exited.emit(*state_);
}

void StateMachine::auto_transition(const std::string& /*anim_name*/) {
  if (!state_) return;
  StateResult r = state_->_animation_finished();
  if (truthy(r)) queue_state(*r);
}

void StateMachine::try_call(std::string_view method, const engine::Array& args) {
  if (state_ && state_->has_method(method)) state_->call(method, args);
}

std::vector<std::string> StateMachine::last_x_state_names(std::size_t x) const {
  // With 5 entries, x = 2 gives the two newest, while x = 0 or x = 9 gives all 5.
  const std::size_t n = (x == 0 || x > history_.size()) ? history_.size() : x;
  return std::vector<std::string>(history_.rbegin(), history_.rbegin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<StateInterface*> StateMachine::last_x_states(std::size_t x) const {
  std::vector<StateInterface*> out;
  for (const std::string& name : last_x_state_names(x)) out.push_back(get_state(name));
  return out;
}

StateInterface* StateMachine::get_state(std::string_view state_name) const {
  // The map answers the first 64 lookups; the 65th falls through and builds the index.
  if (!index_known_ && ++map_lookups_ <= INDEX_AFTER) {
    auto it = states_map_.find(state_name);
    return it == states_map_.end() ? nullptr : it->second;
  }
  if (!index_known_) {
    index_.clear();
    index_.reserve(states_map_.size());
    // The keys are views of the map's own strings. They hold because std::map never moves its
    // elements, but erasing an entry requires index_known_ to be reset.
    for (const auto& [name, state] : states_map_) index_.emplace(name, state);
    index_known_ = true;
  }
  auto it = index_.find(state_name);
  return it == index_.end() ? nullptr : it->second;
}

StateInterface* StateMachine::previous_history_state() const {
  if (!previous_state_known_) {
    previous_state_ = history_.size() < 2 ? nullptr : get_state(history_[history_.size() - 2]);
    // The flag is separate from the pointer so that a null answer is remembered too.
    previous_state_known_ = true;
  }
  return previous_state_;
}

std::vector<StateInterface*> StateMachine::states_stack() const {
  if (!stack_known_) {
    stack_.clear();
    // The extra place lets _change_state push a 33rd entry before it drops the oldest, without
    // reallocating.
    stack_.reserve(STACK_SIZE + 1);
    for (const std::string& name : history_) stack_.push_back(get_state(name));
    stack_known_ = true;
  }
  return stack_;
}

void StateMachine::hook_entered(StateInterface& state) {
  // host is null when the machine's parent or named node is not a BaseObj, so it is tested before
  // hooks.
  if (host && host->hooks) host->hooks->state_entered(state);
}

void StateMachine::hook_exited(StateInterface& state) {
  if (host && host->hooks) host->hooks->state_exited(state);
}

void StateMachine::hook_ticked(StateInterface& state) {
  if (host && host->hooks) host->hooks->state_ticked(state);
}

}  // namespace sim
