// A local match on the main scene, played through the action panels as a player would: pick the jump,
// aim it on its plot with the mouse, lock in both sides, and the fighter jumps the way it was aimed.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "app/PanelMatchFixture.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/XYPlot.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {
namespace {

// In a 640x360 window, where the panels are tightest.
class PanelMatchTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open_match("res://characters/BaseChar", "", QSize(640, 360)));
  }
};

TEST_F(PanelMatchTest, APlayerAimsAJumpLocksInAndTheFighterJumpsThatWay) {
  ActionPanel* p1 = scene_->action_panel(1);
  ActionPanel* p2 = scene_->action_panel(2);
  ASSERT_TRUE(run_until([&] { return p1->active() && p2->active() && !p1->isHidden(); }));
  frames(2);
  MoveButton* jump = p1->button("Jump");
  ASSERT_NE(jump, nullptr);
  ASSERT_TRUE(jump->isVisible());
  QTest::mouseClick(jump, Qt::LeftButton);
  ASSERT_EQ(p1->current_button(), jump);
  auto* arc = static_cast<XYPlot*>(jump->data_node()->widget("JumpArc"));
  ASSERT_TRUE(arc && arc->isVisible());
  // Up and to the right, on the plot's own pixels.
  const QPoint aim = (QPointF(0, 10) + arc->midpoint() + QPointF(25, -25)).toPoint();
  QTest::mousePress(arc, Qt::LeftButton, Qt::NoModifier, aim);
  QTest::mouseRelease(arc, Qt::LeftButton, Qt::NoModifier, aim);
  const engine::Dictionary aimed = jump->get_data().as_dictionary();
  EXPECT_GT(aimed.get("x").to_int(), 0);
  EXPECT_LT(aimed.get("y").to_int(), 0);
  frames(2);

  sim::Fighter* fighter = scene_->game()->p1();
  const engine::Vector2i before = fighter->get_pos();
  QTest::mouseClick(p2->select_button(), Qt::LeftButton);
  QTest::mouseClick(p1->select_button(), Qt::LeftButton);
  ASSERT_TRUE(run_until([&] { return fighter->current_state_name() == "Jump"; }, 60));
  EXPECT_TRUE(p1->locked_in());
  frames(15);
  const engine::Vector2i after = fighter->get_pos();
  EXPECT_GT(after.x, before.x);
  EXPECT_LT(after.y, before.y);
}

}  // namespace
}  // namespace app
