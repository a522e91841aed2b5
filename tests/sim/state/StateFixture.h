#pragma once
// Probe states and a small match for the state machine and object state tests: an object in a scene
// tree with a machine whose states write what runs into a trace and answer what a test tells them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/SceneTree.h"
#include "sim/SimClasses.h"
#include "sim/object/BaseObj.h"
#include "sim/object/MatchContext.h"
#include "sim/object/ObjHooks.h"
#include "sim/object/StateInterface.h"
#include "sim/object/StateMachine.h"
#include "sim/state/ObjectState.h"

namespace sim::test {

using Trace = std::vector<std::string>;

// What a probe records and answers. An answer is given once: the next call of that operation takes it.
struct Probe {
  Trace* trace = nullptr;
  std::map<std::string, StateResult> answers;
  // Answers given on every call, for loops.
  std::map<std::string, StateResult> always;

  void note(const std::string& state, const std::string& what) const {
    if (trace) trace->push_back(state + ":" + what);
  }
  StateResult answer(const std::string& op) {
    if (auto a = always.find(op); a != always.end()) return a->second;
    auto it = answers.find(op);
    if (it == answers.end()) return std::nullopt;
    StateResult r = std::move(it->second);
    answers.erase(it);
    return r;
  }
};

// A bare state: every operation of the machine's order leaves a line.
class TraceState : public StateInterface {
  STILLFRAME_NODE(TraceState)
  TraceState() = default;
  explicit TraceState(std::string name) : StateInterface(std::move(name)) {}

  Probe probe;

  void init() override {
    probe.note(get_name(), "init");
    StateInterface::init();
  }
  StateResult _enter_shared() override { return step("enter_shared"); }
  StateResult _enter() override { return step("enter"); }
  void _tick_before() override { probe.note(get_name(), "tick_before"); }
  StateResult _tick_shared() override { return step("tick_shared"); }
  StateResult _tick() override { return step("tick"); }
  StateResult _tick_after() override { return step("tick_after"); }
  void _exit_shared() override { probe.note(get_name(), "exit_shared"); }
  void _exit() override { probe.note(get_name(), "exit"); }

 private:
  StateResult step(const std::string& op) {
    probe.note(get_name(), op);
    return probe.answer(op);
  }
};

// A timeline state with operations for ticks 0, 1, 2 (shared and not) and 5, each leaving a line
// "Name:f<t>" (or "Name:f<t>s") with the tick counter it saw, and answering what the test set under
// "f<t>" / "f<t>s".
class TimelineState : public ObjectState {
  STILLFRAME_NODE(TimelineState)
  TimelineState() = default;
  explicit TimelineState(std::string name) : ObjectState(std::move(name)) {}

  Probe probe;

  StateResult _tick() override {
    probe.note(get_name(), "tick@" + std::to_string(current_tick));
    return probe.answer("tick");
  }
  StateResult f0() { return frame("f0"); }
  // When set, the tick-1 operation moves the counter ahead to this tick (skipping the ones between).
  std::int64_t jump_at_1 = -1;
  StateResult f1() {
    StateResult r = frame("f1");
    if (jump_at_1 >= 0) current_tick = jump_at_1;
    return r;
  }
  StateResult f2() { return frame("f2"); }
  StateResult f2s() { return frame("f2s"); }
  StateResult f5() { return frame("f5"); }

 private:
  StateResult frame(const std::string& op) {
    probe.note(get_name(), op + "@" + std::to_string(current_tick));
    return probe.answer(op);
  }
};

// A subclass whose own tick-2 operation replaces its parent's.
class LateTimelineState : public TimelineState {
  STILLFRAME_NODE(LateTimelineState)
  LateTimelineState() = default;
  StateResult late2() {
    probe.note(get_name(), "late2@" + std::to_string(current_tick));
    return std::nullopt;
  }
};

// Hooks that write their call points into a trace.
class TraceHooks : public ObjHooks {
  STILLFRAME_NODE(TraceHooks)
  TraceHooks() = default;
  Trace* trace = nullptr;
  void state_entered(StateInterface& s) override { note("hook_entered", s); }
  void state_exited(StateInterface& s) override { note("hook_exited", s); }
  void state_ticked(StateInterface& s) override { note("hook_ticked", s); }

 private:
  void note(const char* what, StateInterface& s) const {
    if (trace) trace->push_back(s.get_name() + ":" + what);
  }
};

inline void register_test_states(engine::ClassRegistry& registry) {
  register_sim_classes(registry);
  registry.add_class<TraceState, StateInterface>("TraceState");
  auto timeline = registry.add_class<TimelineState, ObjectState>("TimelineState");
  add_frame_method(timeline, 0, &TimelineState::f0);
  add_frame_method(timeline, 1, &TimelineState::f1);
  add_frame_method(timeline, 2, &TimelineState::f2);
  add_frame_method(timeline, 2, &TimelineState::f2s, true);
  add_frame_method(timeline, 5, &TimelineState::f5);
  auto late = registry.add_class<LateTimelineState, TimelineState>("LateTimelineState");
  add_frame_method(late, 2, &LateTimelineState::late2);
  registry.add_class<TraceHooks, ObjHooks>("TraceHooks");
}

// A match in a scene tree holding one object, "P1", whose machine has the states a test adds before
// start(). Table tests make one per case.
class StateWorld {
 public:
  StateWorld() {
    register_test_states(registry);
    match = &tree.get_root().create_child<MatchContext>();
    object = make<BaseObj>("BaseObj");
    machine = &static_cast<StateMachine&>(*object->add_child(make<StateMachine>("StateMachine")));
  }

  template <typename T>
  std::unique_ptr<T> make(const std::string& class_name) {
    std::unique_ptr<engine::Node> node = registry.create(class_name);
    EXPECT_NE(node, nullptr) << class_name;
    return std::unique_ptr<T>(static_cast<T*>(node.release()));
  }

  template <typename T>
  T& add_state(const std::string& name, const std::string& class_name) {
    std::unique_ptr<T> state = make<T>(class_name);
    state->set_name(name);
    if constexpr (requires { state->probe; }) state->probe.trace = &trace;
    return static_cast<T&>(*machine->add_child(std::move(state)));
  }
  TraceState& trace_state(const std::string& name) { return add_state<TraceState>(name, "TraceState"); }
  TimelineState& timeline(const std::string& name) { return add_state<TimelineState>(name, "TimelineState"); }

  // Adds the object to the match (which initialises it and enters the start state).
  BaseObj& start() {
    host = match->add_fighter(std::move(object), 1);
    EXPECT_NE(host, nullptr);
    return *host;
  }
  // Puts the object in the tree without initialising it, for tests that start the machine themselves.
  BaseObj& place() {
    host = static_cast<BaseObj*>(tree.get_root().add_child(std::move(object)));
    return *host;
  }
  // Sends the host's hook calls to the trace.
  void trace_hooks() {
    hooks.trace = &trace;
    host->hooks = &hooks;
  }
  template <typename T = StateInterface>
  T& state(const std::string& name) {
    return *dynamic_cast<T*>(machine->get_state(name));
  }
  std::string current() const { return machine->state() ? machine->state()->get_name() : std::string(); }
  // Lines written since the last call.
  Trace take() { return std::exchange(trace, {}); }

  // Declared before the tree, which outlives neither: states still write while the tree is torn down.
  Trace trace;
  TraceHooks hooks;
  engine::ClassRegistry registry;
  engine::SceneTree tree;
  MatchContext* match = nullptr;
  std::unique_ptr<BaseObj> object;
  BaseObj* host = nullptr;
  StateMachine* machine = nullptr;
};

class StateFixture : public ::testing::Test, public StateWorld {};

}  // namespace sim::test
