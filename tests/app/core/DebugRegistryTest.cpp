/*
 * Drives a DebugRegistry through its dbg calls and compares lines(), which gives one "key: value"
 * text per entry. Whether those calls record is settled in enter_tree from the two switches, so
 * most tests go through start, which sets them first and then enters. The AI toggle and the lookup
 * of the current registry are tested without entering the tree.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/DebugRegistry.h"
#include "engine/Log.h"

namespace app {
namespace {

using Lines = std::vector<std::string>;

class DebugRegistryTest : public ::testing::Test {
 protected:
  // A registry whose switches are set before it enters the tree, as its scene would have them.
  void start(bool enabled, bool text_enabled) {
    debug_.enabled = enabled;
    debug_.text_enabled = text_enabled;
    debug_.enter_tree();
  }

  // Not yet in the tree when a test body begins, so a test can also record too early.
  DebugRegistry debug_;
};

TEST_F(DebugRegistryTest, RecordsOnlyWithBothSwitchesOn) {
  struct Case {
    bool enabled;
    bool text_enabled;
    bool records;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                       Case{true, true, true}}) {
    // A fresh registry for each case, so that no entry or choice of recorder reaches the next one.
    DebugRegistry debug;
    debug.enabled = c.enabled;
    debug.text_enabled = c.text_enabled;
    debug.enter_tree();
    debug.dbg("a", 1);
    // 5 is over the default minimum of 1, so only the switches can keep this entry out.
    debug.dbg_count("b", 5);
    debug.dbg_max("c", 2);
    EXPECT_EQ(debug.lines().empty(), !c.records) << c.enabled << c.text_enabled;
  }
}

TEST_F(DebugRegistryTest, RecorderIsChosenOnceOnEnteringTheTree) {
  debug_.dbg("early", 1);  // before entering: ignored
  start(true, true);
  debug_.enabled = false;
  debug_.text_enabled = false;
  debug_.dbg("a", 1);
  EXPECT_EQ(debug_.lines(), Lines({"a: 1"}));

  DebugRegistry off;
  off.enter_tree();
  off.enabled = true;
  off.text_enabled = true;
  off.dbg("a", 1);
  EXPECT_TRUE(off.lines().empty());
}

TEST_F(DebugRegistryTest, EntriesKeepTheOrderOfFirstRecording) {
  start(true, true);
  debug_.dbg("a", 1);
  debug_.dbg("b", 2);
  // Recording "a" again changes its value in place. Only removal gives the place up, which is why
  // "a" later returns behind "b".
  debug_.dbg("a", 5);
  EXPECT_EQ(debug_.lines(), Lines({"a: 5", "b: 2"}));
  debug_.dbg_remove("a");
  debug_.dbg_remove("never");  // nothing to remove: nothing happens
  debug_.dbg("a", 0);
  EXPECT_EQ(debug_.lines(), Lines({"b: 2", "a: 0"}));
}

TEST_F(DebugRegistryTest, AnyValueShowsAsItsText) {
  start(true, true);
  debug_.dbg(7, "seven");
  debug_.dbg("pos", engine::Vector2{1.5, -2});
  debug_.dbg("list", engine::Array{1, "x", true});
  debug_.dbg("nothing", engine::Variant());
  EXPECT_EQ(debug_.lines(), Lines({"7: seven", "pos: (1.5, -2)", "list: [1, x, true]", "nothing: null"}));
}

TEST_F(DebugRegistryTest, CountRecordsFromItsMinimum) {
  start(true, true);
  debug_.dbg_count("zero", 0);
  debug_.dbg_count("one", 1);
  // The third argument is the minimum, 1 when left out: 0 is under 1 and 2 is under 3, so both are
  // dropped, while 3.5 passes 3 and keeps its fraction.
  debug_.dbg_count("low", 2, 3);
  debug_.dbg_count("real", 3.5, 3);
  EXPECT_EQ(debug_.lines(), Lines({"one: 1", "real: 3.5"}));
}

TEST_F(DebugRegistryTest, MaxKeepsTheLargestValueSeen) {
  start(true, true);
  debug_.dbg_max("m", 3);
  debug_.dbg_max("m", 2);
  EXPECT_EQ(debug_.lines(), Lines({"m: 3"}));
  // Whole numbers and fractions compare by value: 3.25 replaces 3, and the 3 that follows does not
  // replace 3.25.
  debug_.dbg_max("m", 3.25);
  debug_.dbg_max("m", 3);
  EXPECT_EQ(debug_.lines(), Lines({"m: 3.25"}));
  debug_.dbg_max("t", "b");
  debug_.dbg_max("t", "a");
  EXPECT_EQ(debug_.lines(), Lines({"m: 3.25", "t: b"}));
}

TEST_F(DebugRegistryTest, ValuesWithoutOrderAreRefusedWithAMessage) {
  start(true, true);
  debug_.dbg_max("m", 3);
  engine::LogCapture log;
  // A refused value leaves the stored 3 alone, and the refused count below creates no entry at
  // all. Its message names the default minimum, 1.
  debug_.dbg_max("m", "big");
  debug_.dbg_count("c", engine::Array{1});
  EXPECT_EQ(debug_.lines(), Lines({"m: 3"}));
  EXPECT_TRUE(log.contains("Debug: dbg_max: cannot compare 3 with big"));
  EXPECT_TRUE(log.contains("Debug: dbg_count: cannot compare [1] with 1"));
}

TEST_F(DebugRegistryTest, ActivateAiFlipsOncePerPress) {
  QSignalSpy changed(&debug_, &DebugRegistry::ai_enabled_changed);
  debug_.on_action_pressed(DebugRegistry::DEBUG_ACTIVATE_AI);
  EXPECT_TRUE(debug_.ai_enabled);
  debug_.on_action_pressed(DebugRegistry::DEBUG_ACTIVATE_AI, true);  // held key repeating
  debug_.on_action_pressed(QStringLiteral("pause"));
  EXPECT_TRUE(debug_.ai_enabled);
  debug_.on_action_pressed(DebugRegistry::DEBUG_ACTIVATE_AI);
  EXPECT_FALSE(debug_.ai_enabled);
  // Of the four calls, the repeat and the other action emit nothing, which leaves two changes.
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(DebugRegistryTest, NewestLiveRegistryIsTheCurrentOne) {
  EXPECT_EQ(&DebugRegistry::instance(), &debug_);
  {
    DebugRegistry inner;
    EXPECT_EQ(&DebugRegistry::instance(), &inner);
  }
  // The inner registry's end hands the role back to the older one, which is still alive.
  EXPECT_EQ(&DebugRegistry::instance(), &debug_);
}

}  // namespace
}  // namespace app
