#include "engine/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using Calls = std::vector<std::string>;

TEST(SignalTest, CallsInConnectionOrderWithBoundValuesAppended) {
  Signal<int, std::string> hit;
  Calls calls;
  hit.connect(
      [&](int damage, const std::string& who) { calls.push_back("a" + std::to_string(damage) + who); });
  hit.connect(
      [&](int damage, const std::string& who, const std::string& tag, int extra) {
        calls.push_back("b" + std::to_string(damage) + who + tag + std::to_string(extra));
      },
      std::string("!"), 7);
  std::string bound_later = "x";
  hit.connect([&](int, const std::string&, const std::string& tag) { calls.push_back("c" + tag); },
              bound_later);
  bound_later = "changed";  // bound values are copies taken at connect time

  hit.emit(5, "P1");
  EXPECT_EQ(calls, (Calls{"a5P1", "b5P1!7", "cx"}));
}

TEST(SignalTest, DisconnectById) {
  Signal<> s;
  Calls calls;
  const ConnectionId a = s.connect([&] { calls.push_back("a"); });
  const ConnectionId b = s.connect([&] { calls.push_back("b"); });
  EXPECT_NE(a, b);
  EXPECT_NE(a, NO_CONNECTION);
  EXPECT_TRUE(s.disconnect(a));
  EXPECT_FALSE(s.disconnect(a));
  EXPECT_FALSE(s.disconnect(12345));
  EXPECT_FALSE(s.is_connected(a));
  EXPECT_TRUE(s.is_connected(b));
  s.emit();
  EXPECT_EQ(calls, (Calls{"b"}));
  // Ids are never reused, so a stale id cannot cut a newer connection.
  const ConnectionId c = s.connect([] {});
  EXPECT_NE(c, a);
  EXPECT_EQ(s.connection_count(), 2u);
  s.disconnect_all();
  EXPECT_EQ(s.connection_count(), 0u);
}

TEST(SignalTest, ChangesDuringEmit) {
  Signal<> s;
  Calls calls;
  ConnectionId later = NO_CONNECTION;
  s.connect([&] {
    calls.push_back("first");
    s.disconnect(later);                           // removed before its turn: not called
    s.connect([&] { calls.push_back("added"); });  // waits for the next emit
  });
  const ConnectionId self = s.connect([&] { calls.push_back("self"); });
  later = s.connect([&] { calls.push_back("later"); });
  s.emit();
  EXPECT_EQ(calls, (Calls{"first", "self"}));

  calls.clear();
  s.disconnect(self);
  s.emit();
  EXPECT_EQ(calls, (Calls{"first", "added"}));
}

// The first connection is kept apart from the later ones: order must hold across it leaving and
// others joining, and the sole connection's callback must survive many connections made during it.
TEST(SignalTest, OrderHoldsWhenTheFirstConnectionLeavesAndOthersJoin) {
  Signal<> s;
  Calls calls;
  const ConnectionId a = s.connect([&] { calls.push_back("a"); });
  s.connect([&] { calls.push_back("b"); });
  s.disconnect(a);
  s.connect([&] { calls.push_back("c"); });
  s.emit();
  EXPECT_EQ(calls, (Calls{"b", "c"}));

  Signal<> only;
  std::string seen;
  only.connect([&] {
    const std::string before = "still here";
    for (int i = 0; i < 64; ++i) only.connect([&, i] { seen += std::to_string(i % 10); });
    seen += before;  // the running callback and its captures outlive the growth of the list
  });
  only.emit();
  EXPECT_EQ(seen, "still here");
  EXPECT_EQ(only.connection_count(), 65u);
  seen.clear();
  only.disconnect_all();
  only.emit();
  EXPECT_EQ(seen, "");
  only.connect([&] { seen += "new"; });
  only.emit();
  EXPECT_EQ(seen, "new");
}

TEST(SignalTest, CallbackMayDisconnectItselfAndReemit) {
  Signal<int> s;
  Calls calls;
  ConnectionId self = NO_CONNECTION;
  self = s.connect([&](int depth) {
    calls.push_back("self" + std::to_string(depth));
    s.disconnect(self);
    if (depth == 0) s.emit(1);  // the nested emit no longer sees it
  });
  s.connect([&](int depth) { calls.push_back("other" + std::to_string(depth)); });
  s.emit(0);
  EXPECT_EQ(calls, (Calls{"self0", "other1", "other0"}));
  EXPECT_EQ(s.connection_count(), 1u);
}

TEST(SignalTest, OneShotRunsOnceEvenWhenReentered) {
  Signal<> s;
  int once = 0;
  int nested = 0;
  s.connect_once([&] {
    ++once;
    s.emit();
  });
  s.connect([&] { ++nested; });
  s.emit();
  s.emit();
  EXPECT_EQ(once, 1);
  EXPECT_EQ(nested, 3);  // nested emit, outer emit, second emit
  EXPECT_EQ(s.connection_count(), 1u);

  Signal<int> t;
  int sum = 0;
  t.connect_once([&](int v, int bound) { sum += v + bound; }, 10);
  t.emit(1);
  t.emit(1);
  EXPECT_EQ(sum, 11);
}

TEST(SignalTest, DestroyedFromItsOwnCallback) {
  auto owner = std::make_unique<Signal<>>();
  Calls calls;
  owner->connect([&] {
    calls.push_back("first");
    owner.reset();
  });
  owner->connect([&] { calls.push_back("second"); });
  owner->emit();
  EXPECT_EQ(calls, (Calls{"first"}));
}

TEST(SignalTest, EmitterForwardsOnlyWhileTheTargetLives) {
  Signal<std::string> from;
  auto to = std::make_unique<Signal<std::string>>();
  Calls calls;
  to->connect([&](const std::string& v) { calls.push_back(v); });
  from.connect(to->emitter());
  from.emit("one");
  to.reset();
  from.emit("two");  // the target is gone: nothing happens, nothing dangles
  EXPECT_EQ(calls, (Calls{"one"}));
}

TEST(SignalTest, MutableCallablesKeepTheirState) {
  Signal<> s;
  int seen = 0;
  s.connect([count = 0, &seen]() mutable { seen = ++count; });
  s.connect([count = 0, &seen](int step) mutable { seen += (count += step); }, 100);
  s.emit();
  s.emit();
  EXPECT_EQ(seen, 2 + 200);
}

}  // namespace
}  // namespace engine
