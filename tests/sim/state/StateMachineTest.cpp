/*
 * Drives a state machine through its start, its ticks, redirects, history and copies, and compares
 * the calls it records with exact lists of names. The tests of the start build a StateWorld of
 * their own and add its states by hand, while the others begin in A with an emptied trace. take()
 * hands over the calls recorded so far and leaves the trace empty, so each use of it marks where
 * the next expected list begins. A change is made in two ways: _change_state acts at once, while a
 * queued request or a name answered in a tick waits for the next tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "sim/state/StateFixture.h"

namespace sim::test {
namespace {

using engine::Variant;
using Names = std::vector<std::string>;

// Three probe states A, B, C, started (the object entered A during its initialisation), with the
// hook calls traced from then on.
class StateMachineTest : public StateFixture {
 protected:
  void SetUp() override {
    // No start state is named here, so the first child is entered: A has to be created before B
    // and C.
    trace_state("A");
    trace_state("B");
    trace_state("C");
    start();
    trace_hooks();
    // Drops what the start itself recorded, so that a test's first take() holds only the calls the
    // test caused.
    take();
  }
  TraceState& probe(const std::string& name) { return state<TraceState>(name); }
};

// ---- Initialisation ----

struct StartCase {
  std::string starting_state;
  std::string argument;
  std::string expected;
};

// The machine's own starting_state wins over the argument of init: with "C" and "B" the machine
// starts in C.
TEST(StateMachineInit, StartsInStartingStateElseArgumentElseFirstState) {
  for (const StartCase& c :
       std::vector<StartCase>{{"", "", "A"}, {"", "B", "B"}, {"C", "B", "C"}, {"C", "", "C"}}) {
    SCOPED_TRACE("starting_state=" + c.starting_state + " argument=" + c.argument);
    // Each case needs a new world, because a machine that is already initialised ignores a second
    // init.
    StateWorld w;
    w.trace_state("A");
    w.trace_state("B");
    w.trace_state("C");
    w.machine->starting_state = c.starting_state;
    // The object must be placed before init, which otherwise returns false and waits. Placing
    // alone starts nothing, so the argument given below still decides.
    w.place();
    ASSERT_TRUE(w.machine->init(c.argument, Variant(7)));
    EXPECT_TRUE(w.machine->initialized);
    EXPECT_EQ(w.current(), c.expected);
    EXPECT_EQ(w.machine->state()->data, Variant(7));
    // Every state is set up, in child order, before the start state is entered.
    EXPECT_EQ(w.take(),
              (Names{"A:init", "B:init", "C:init", c.expected + ":enter_shared", c.expected + ":enter"}));
  }
}

TEST(StateMachineInit, SkipsChildrenThatAreNoStates) {
  StateWorld w;
  w.trace_state("A");
  // A plain Node among the machine's children, put between two states to show that the search goes
  // on past it to B.
  w.machine->create_child<engine::Node>("Junk");
  w.trace_state("B");
  // The capture has to exist before the start, since the message is logged during it.
  engine::LogCapture log;
  w.start();
  EXPECT_TRUE(log.contains("StateMachine: Invalid state Junk for node P1"));
  EXPECT_EQ(w.machine->states_map().size(), 2u);
  EXPECT_EQ(w.current(), "A");
  // The rejected child is looked up only after the frame has ended; the test demands nothing about
  // it before then.
  w.tree.end_frame();
  EXPECT_EQ(w.machine->find_child("Junk", false), nullptr);
  EXPECT_NE(w.machine->get_state("B"), nullptr);
}

TEST(StateMachineInit, FailsWithoutStatesOrWithAnUnknownStartAndStaysInPlace) {
  {
    StateWorld w;
    w.place();
    engine::LogCapture log;
    EXPECT_FALSE(w.machine->init());
    EXPECT_TRUE(log.contains("no states"));
    // Ends the frame first, so that a removal put off until then would show in the pointer
    // compared below.
    w.tree.end_frame();
    // The object keeps its machine: ticking it is harmless.
    ASSERT_EQ(w.host->state_machine, w.machine);
    w.machine->tick();
    EXPECT_EQ(w.machine->state(), nullptr);
  }
  {
    StateWorld w;
    w.trace_state("A");
    w.place();
    engine::LogCapture log;
    EXPECT_FALSE(w.machine->init("Nowhere"));
    EXPECT_TRUE(log.contains("no state \"Nowhere\""));
    EXPECT_FALSE(w.machine->initialized);
    EXPECT_EQ(w.machine->state(), nullptr);
    // A later start with a good name works, without setting the states up twice.
    w.take();
    // The failed call had already set A up, and the take() above removed that record. If this call
    // set A up again, "A:init" would stand at the head of the list below.
    EXPECT_TRUE(w.machine->init("A"));
    EXPECT_EQ(w.take(), (Names{"A:enter_shared", "A:enter"}));
  }
}

// An init that comes too early returns false but is remembered with its name and data, and place()
// completes it: B is entered with "spawn". The later init("A") returns true although B stays
// current, so true means that the machine is running, not that the named state was entered.
TEST(StateMachineInit, WaitsUntilReadyAndIgnoresASecondInit) {
  StateWorld w;
  w.trace_state("A");
  w.trace_state("B");
  EXPECT_FALSE(w.machine->init("B", Variant("spawn")));
  EXPECT_EQ(w.machine->state(), nullptr);
  w.place();
  EXPECT_TRUE(w.machine->initialized);
  EXPECT_EQ(w.current(), "B");
  EXPECT_EQ(w.machine->state()->data, Variant("spawn"));
  w.take();
  EXPECT_TRUE(w.machine->init("A"));
  EXPECT_EQ(w.current(), "B");
  EXPECT_TRUE(w.take().empty());
}

// ---- The tick ----

struct ChainCase {
  std::string answering;  // the operation of A that answers
  // nullopt is no answer and lets the chain run on; a string ends the chain at that operation.
  StateResult answer;
  Names expected;
  // Whether a change is pending once the tick is over.
  bool queued;
};

// The ticked hook runs in every case, even when the chain is cut short: if tick_shared answers
// "B", A:tick and A:tick_after are skipped, yet A:hook_ticked still closes the list. The answer is
// only queued, so A stays current throughout.
TEST_F(StateMachineTest, TickRunsItsChainInOrderUntilTheFirstAnswer) {
  const std::vector<ChainCase> cases = {
      {"",
       std::nullopt,
       {"A:tick_before", "A:tick_shared", "A:tick", "A:tick_after", "A:hook_ticked"},
       false},
      {"tick_shared", "B", {"A:tick_before", "A:tick_shared", "A:hook_ticked"}, true},
      // An empty answer ends the chain without asking for a change.
      {"tick_shared", "", {"A:tick_before", "A:tick_shared", "A:hook_ticked"}, false},
      {"tick", "B", {"A:tick_before", "A:tick_shared", "A:tick", "A:hook_ticked"}, true},
      {"tick_after",
       "B",
       {"A:tick_before", "A:tick_shared", "A:tick", "A:tick_after", "A:hook_ticked"},
       true},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.answering);
    // An entry in answers serves a single call. The "tick" case depends on this: tick_shared
    // answered in the cases before it and must now be silent for the chain to reach A:tick.
    if (!c.answering.empty()) probe("A").probe.answers[c.answering] = c.answer;
    machine->tick();
    EXPECT_EQ(take(), c.expected);
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(machine->has_pending_change(), c.queued);
    // Without this the next case would begin by changing to B. Names and their data are held in
    // two lists that belong together, so both are emptied.
    machine->queued_states.clear();
    machine->queued_data.clear();
  }
}

TEST_F(StateMachineTest, NameAnsweredInATickIsTakenAtTheStartOfTheNext) {
  probe("A").probe.answers["tick"] = "B";
  // This tick only queues B. The next one makes the change first and then runs B's whole chain, so
  // its trace holds A's exit, B's entry and B's tick in one go.
  machine->tick();
  EXPECT_EQ(current(), "A");
  take();
  machine->tick();
  EXPECT_EQ(current(), "B");
  EXPECT_EQ(take(),
            (Names{"A:exit_shared", "A:exit", "A:hook_exited", "B:enter_shared", "B:enter", "B:hook_entered",
                   "B:tick_before", "B:tick_shared", "B:tick", "B:tick_after", "B:hook_ticked"}));
  EXPECT_FALSE(probe("A").active);
  EXPECT_TRUE(probe("B").active);
  // An answered name brings no data with it, so B is entered with nil.
  EXPECT_TRUE(probe("B").data.is_nil());
}

struct RedirectCase {
  // The entry operation of B that answers "C".
  std::string op;
  Names expected;
};

TEST_F(StateMachineTest, NameAnsweredAtEntryRedirectsAtOnce) {
  const std::vector<RedirectCase> cases = {
      // B's own entry does not run when its shared entry redirects.
      {"enter_shared",
       {"A:exit_shared", "A:exit", "A:hook_exited", "B:enter_shared", "B:exit_shared", "B:exit",
        "B:hook_exited", "C:enter_shared", "C:enter", "C:hook_entered"}},
      {"enter",
       {"A:exit_shared", "A:exit", "A:hook_exited", "B:enter_shared", "B:enter", "B:exit_shared", "B:exit",
        "B:hook_exited", "C:enter_shared", "C:enter", "C:hook_entered"}},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.op);
    // The second case begins in C, where the first one ended. Going back to A before the signal is
    // connected keeps this change out of the count.
    machine->_change_state("A");
    take();
    std::vector<Names> changes;
    engine::ConnectionId id = machine->state_changed.connect([&](const std::vector<StateInterface*>& stack) {
      Names names;
      for (const StateInterface* s : stack) names.push_back(s->get_name());
      changes.push_back(names);
    });
    probe("B").probe.answers[c.op] = "C";
    machine->_change_state("B");
    machine->state_changed.disconnect(id);
    EXPECT_EQ(take(), c.expected);
    EXPECT_EQ(current(), "C");
    // The signal is sent once for the whole move from A through B to C, after the redirect has
    // settled, although the history gains an entry for both B and C.
    ASSERT_EQ(changes.size(), 1u);
    const Names& stack = changes[0];
    // The history grows from case to case, so only its last three names are compared. After the
    // first case it is A, A, B, C; after the second, three more names follow.
    ASSERT_GE(stack.size(), 3u);
    EXPECT_EQ(Names(stack.end() - 3, stack.end()), (Names{"A", "B", "C"}));
  }
}

TEST_F(StateMachineTest, EndlessEntryRedirectsStopInsteadOfExhaustingTheStack) {
  // Unlike answers, an entry in always is given at every call, so B and C keep sending the machine
  // to each other.
  probe("B").probe.always["enter"] = "C";
  probe("C").probe.always["enter"] = "B";
  engine::LogCapture log;
  machine->_change_state("B");
  EXPECT_TRUE(log.contains("redirects in a row"));
  // Either state may be the last one entered; what counts is that the machine ends in an active
  // state.
  EXPECT_TRUE(current() == "B" || current() == "C");
  EXPECT_TRUE(machine->state()->active);
  // The machine still works once the data stops looping.
  probe("B").probe.always.clear();
  probe("C").probe.always.clear();
  machine->_change_state("A");
  EXPECT_EQ(current(), "A");
}

TEST_F(StateMachineTest, LastAcceptedRequestWinsAndCarriesItsData) {
  probe("A").queue_state_change("B");
  probe("A").queue_state_change("C", engine::Dictionary{{"power", 3}});
  // B is not current: its request is dropped.
  probe("B").queue_state_change("A");
  // queued_state is what a state last asked for, not what is pending: B keeps "A" here although
  // the machine dropped the request.
  EXPECT_EQ(probe("A").queued_state, "C");
  EXPECT_EQ(probe("B").queued_state, "A");
  machine->tick();
  EXPECT_EQ(current(), "C");
  EXPECT_EQ(probe("C").data, Variant(engine::Dictionary{{"power", 3}}));
  // Without data the new state's data is null, whatever it held before.
  probe("C").queue_state_change("B");
  machine->tick();
  probe("B").queue_state_change("C");
  machine->tick();
  EXPECT_EQ(current(), "C");
  // C held {"power": 3} after its first entry, and this second entry without data has to clear it.
  EXPECT_TRUE(probe("C").data.is_nil());
}

TEST_F(StateMachineTest, RequestOfTheOutgoingStateDuringItsExitWaitsForTheNextTick) {
  // The pending change is emptied before the exit runs, so what the exit asks for stays pending.
  engine::ConnectionId id = machine->state_exited.connect([&](StateInterface& s) {
    if (s.get_name() == "A") s.queue_state_change("C");
  });
  // A is still the current state while state_exited is sent, which is why its request for C is
  // accepted. The change to B then goes ahead, with C left pending for the tick.
  machine->_change_state("B");
  machine->state_exited.disconnect(id);
  EXPECT_EQ(current(), "B");
  ASSERT_EQ(machine->queued_states, Names{"C"});
  machine->tick();
  EXPECT_EQ(current(), "C");
}

// The name has to be looked up before A is left. Otherwise A would run its exit with no state to
// follow it, and the trace would not be empty.
TEST_F(StateMachineTest, UnknownNameChangesNothing) {
  machine->_change_state("Nowhere");
  EXPECT_EQ(current(), "A");
  EXPECT_TRUE(probe("A").active);
  EXPECT_EQ(machine->states_stack_names(), Names{"A"});
  EXPECT_TRUE(take().empty());
}

TEST_F(StateMachineTest, ReenteringTheCurrentStateExitsThenEnters) {
  machine->_change_state("A");
  EXPECT_EQ(take(), (Names{"A:exit_shared", "A:exit", "A:hook_exited", "A:enter_shared", "A:enter",
                           "A:hook_entered"}));
  // Re-entering adds a second A to the history, so the previous state is A itself and not null.
  EXPECT_EQ(probe("A")._previous_state(), &probe("A"));
  EXPECT_EQ(probe("A")._previous_state_name(), "A");
}

TEST_F(StateMachineTest, SignalsFollowTheExitAndTheEntry) {
  // Signals and hooks write to the same trace, which makes their order comparable: state_exited
  // comes between A's exit and B's entry, and state_changed comes last.
  machine->state_exited.connect([&](StateInterface& s) { trace.push_back("exited:" + s.get_name()); });
  machine->state_changed.connect([&](const std::vector<StateInterface*>&) { trace.push_back("changed"); });
  machine->_change_state("B");
  EXPECT_EQ(take(), (Names{"A:exit_shared", "A:exit", "A:hook_exited", "exited:A", "B:enter_shared",
                           "B:enter", "B:hook_entered", "changed"}));
}

TEST_F(StateMachineTest, DeactivatedStateKeepsTickingButTakesNoRequests) {
  machine->deactivate();
  EXPECT_EQ(take(), (Names{"A:exit_shared", "A:exit", "A:hook_exited"}));
  EXPECT_FALSE(probe("A").active);
  // Both ways of asking are refused, through the state and through the machine, and A stays
  // current although it is inactive.
  probe("A").queue_state_change("B");
  machine->queue_state("C");
  EXPECT_FALSE(machine->has_pending_change());
  machine->tick();
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(take().front(), "A:tick_before");
  // A direct change still works (and runs A's exit once more).
  machine->_change_state("B");
  EXPECT_EQ(take(), (Names{"A:exit_shared", "A:exit", "A:hook_exited", "B:enter_shared", "B:enter",
                           "B:hook_entered"}));
}

// ---- History ----

TEST_F(StateMachineTest, HistoryKeepsTheLast32Entries) {
  // The start is the only entry so far, so there is no previous state.
  EXPECT_EQ(probe("A")._previous_state(), nullptr);
  EXPECT_EQ(probe("A")._previous_state_name(), "");
  EXPECT_EQ(machine->last_x_state_names(3), Names{"A"});
  const Names cycle = {"B", "C", "A"};
  Names entered = {"A"};
  for (int i = 0; i < 32; ++i) {
    // The names run B, C, A and round again; the last step has i = 31, and 31 % 3 = 1 gives C. The
    // newest two entries are therefore C and, before it, B.
    entered.push_back(cycle[static_cast<std::size_t>(i) % 3]);
    machine->_change_state(entered.back());
  }
  // 33 entries were made: the oldest is gone.
  ASSERT_EQ(machine->states_stack_names().size(), StateMachine::STACK_SIZE);
  EXPECT_EQ(machine->states_stack_names(), Names(entered.begin() + 1, entered.end()));
  EXPECT_EQ(machine->states_stack().front(), machine->get_state(entered[1]));
  EXPECT_EQ(machine->state()->_previous_state_name(), entered[entered.size() - 2]);
  // last_x_state_names lists the newest first, whereas states_stack_names lists the oldest first.
  EXPECT_EQ(machine->last_x_state_names(2), (Names{entered.back(), entered[entered.size() - 2]}));
  // A count of 0 asks for the whole history, and a count above its length is accepted as well.
  EXPECT_EQ(machine->last_x_state_names(0).size(), StateMachine::STACK_SIZE);
  EXPECT_EQ(machine->last_x_states(100).front(), machine->state());
}

// The states of the history, asked after every change (so the kept list is followed, not rebuilt).
TEST_F(StateMachineTest, StatesStackMatchesTheHistoryAtEveryChange) {
  // Rebuilds the list from the names alone, as an independent answer to compare the kept list
  // with.
  const auto expected = [](const StateMachine& m) {
    std::vector<StateInterface*> states;
    for (const std::string& name : m.states_stack_names()) states.push_back(m.get_state(name));
    return states;
  };
  const Names cycle = {"B", "C", "A", "C"};
  // Forty changes after the start make 41 entries, so the list also passes its limit: from i = 31
  // on, each change drops the oldest entry.
  for (int i = 0; i < 40; ++i) {
    machine->_change_state(cycle[static_cast<std::size_t>(i) % cycle.size()]);
    ASSERT_EQ(machine->states_stack(), expected(*machine)) << "after change " << i;
  }
  std::unique_ptr<MatchContext> copy = match->clone_match();
  StateMachine* twin_machine = copy->find_object("P1")->state_machine;
  for (int i = 0; i < 3; ++i) {
    twin_machine->_change_state(cycle[static_cast<std::size_t>(i) % cycle.size()]);
    const std::vector<StateInterface*> twin_stack = twin_machine->states_stack();
    ASSERT_EQ(twin_stack, expected(*twin_machine));
    // Comparing with the copy's own states is not enough to show whose they are; the parent shows
    // that no pointer leads back to the original machine.
    for (const StateInterface* s : twin_stack) EXPECT_EQ(s->get_parent(), twin_machine);
  }
  // The original's list is untouched by the copy's changes.
  EXPECT_EQ(machine->states_stack(), expected(*machine));
  // The original ended with i = 39, and 39 % 4 = 3 gives C, while the copy has moved on to A.
  EXPECT_EQ(machine->states_stack_names().back(), "C");
}

// ---- Copies ----

TEST_F(StateMachineTest, CloneContinuesFromTheSameStateHistoryAndPendingChange) {
  machine->_change_state("B");
  // Left pending on purpose of the copy: the request and its data have to appear in the clone
  // before either machine ticks.
  probe("B").queue_state_change("C", engine::Dictionary{{"n", 1}});
  std::unique_ptr<MatchContext> copy = match->clone_match();
  ASSERT_NE(copy, nullptr);
  BaseObj* twin = copy->find_object("P1");
  ASSERT_NE(twin, nullptr);
  StateMachine* twin_machine = twin->state_machine;
  ASSERT_NE(twin_machine, nullptr);
  ASSERT_NE(twin_machine, machine);
  EXPECT_EQ(twin_machine->host, twin);
  EXPECT_EQ(twin_machine->state()->get_name(), "B");
  EXPECT_EQ(twin_machine->state()->get_parent(), twin_machine);
  EXPECT_EQ(twin_machine->states_stack_names(), machine->states_stack_names());
  EXPECT_EQ(twin_machine->queued_states, Names{"C"});
  // The data is the clone's own.
  twin_machine->queued_data[0].as_dictionary().set("n", 2);
  EXPECT_EQ(machine->queued_data[0], Variant(engine::Dictionary{{"n", 1}}));

  // A request of the clone's state reaches the clone's machine only.
  Trace twin_trace;
  // Only the states in the clone's history, A and B, are given the separate trace. That is enough,
  // because the clone goes from B to A and does not enter C.
  for (StateInterface* s : twin_machine->states_stack())
    dynamic_cast<TraceState*>(s)->probe.trace = &twin_trace;
  // Replaces the pending C in the clone, while the original keeps its own. The two ticks below
  // then lead to different states, A and C.
  twin_machine->state()->queue_state_change("A");
  EXPECT_EQ(twin_machine->queued_states, Names{"A"});
  EXPECT_EQ(machine->queued_states, Names{"C"});
  twin_machine->tick();
  machine->tick();
  EXPECT_EQ(twin_machine->state()->get_name(), "A");
  EXPECT_EQ(current(), "C");
  EXPECT_EQ(twin_machine->state()->host, twin);
}

}  // namespace
}  // namespace sim::test
