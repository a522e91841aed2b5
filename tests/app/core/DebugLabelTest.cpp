/*
 * Checks how a DebugLabel turns a registry's entries into text when the registry is handed to it,
 * found as the current one, switched off or already destroyed. The fixture sets both switches
 * before the registry enters the tree, because that is when the registry settles whether later dbg
 * calls record.
 */
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/core/DebugLabel.h"
#include "app/core/DebugRegistry.h"

namespace app {
namespace {

class DebugLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_.enabled = true;
    debug_.text_enabled = true;
    debug_.enter_tree();
  }

  DebugRegistry debug_;
};

TEST_F(DebugLabelTest, ShowsOneLineFeedEndedLinePerEntry) {
  DebugLabel label(nullptr, &debug_);
  label.setText("from the scene");
  label.refresh();
  EXPECT_EQ(label.text(), "");  // an empty registry clears the text
  debug_.dbg("a", 1);
  debug_.dbg("b", "two");
  label.refresh();
  EXPECT_EQ(label.text(), "a: 1\nb: two\n");
}

TEST_F(DebugLabelTest, LeavesItsTextAloneWhileTheRegistryIsOff) {
  DebugLabel label(nullptr, &debug_);
  debug_.dbg("a", 1);
  // The entry "a" is already recorded, so only this switch keeps refresh from writing "a: 1" over
  // the text.
  debug_.enabled = false;
  label.setText("from the scene");
  label.refresh();
  EXPECT_EQ(label.text(), "from the scene");
}

TEST_F(DebugLabelTest, FollowsTheCurrentRegistryEveryFrame) {
  DebugLabel label;  // no registry given: the current one
  debug_.dbg("tick", 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label.text() == "tick: 3\n"; }, 1000));
}

TEST_F(DebugLabelTest, RegistryGoneLeavesTheLastText) {
  auto own = std::make_unique<DebugRegistry>();
  own->enabled = true;
  DebugLabel label(nullptr, own.get());
  label.refresh();
  label.setText("kept");
  // The label outlives its registry here, so refresh has to notice that the one it was given is
  // gone.
  own.reset();
  label.refresh();
  EXPECT_EQ(label.text(), "kept");
}

}  // namespace
}  // namespace app
