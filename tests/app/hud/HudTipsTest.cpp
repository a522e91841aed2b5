// Every part of the HUD says what it is when the pointer rests on it, in the real window at both
// sizes: the bars and meters, and the fighters' own panels (the wizard's hover gauge, the robot's
// strike meter), though the HUD itself takes no pointer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QPushButton>
#include "MatchScreen.h"
#include "app/characters/robo/RobotInfo.h"
#include "app/characters/wizard/WizardPlayerInfo.h"
#include "app/hud/BurstMeter.h"
#include "app/hud/FeintDisplay.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "app/view/MatchView.h"
#include "sim/states/CharacterState.h"

namespace app::test {
namespace {

class HudTipsTest : public ::testing::TestWithParam<QSize> {
 protected:
  // The tip the stage carries with the pointer at a canvas point.
  std::string tip_at(QPointF canvas_point) {
    screen_.move_pointer(canvas_point);
    return screen_.scene()->view()->toolTip().toStdString();
  }
  QPointF centre(const QWidget* w) const { return QRectF(screen_.on_canvas(w)).center(); }
  MatchScreen screen_;
};

TEST_P(HudTipsTest, EachPartOfTheHudSaysWhatItIs) {
  screen_.open(GetParam(), "Wizard", "Robot");
  HudLayer* hud = screen_.scene()->hud();
  const QPoint hud_at = screen_.on_canvas(hud).topLeft();
  PlayerInfo* wizard = hud->info_panel(1);
  PlayerInfo* robot = hud->info_panel(2);
  ASSERT_TRUE(wizard && wizard->content() && robot && robot->content());
  const QWidget* hover = wizard->content()->findChild<QWidget*>("HoverBar");
  const QWidget* strike = robot->content()->findChild<QWidget*>("LOICMeter");
  ASSERT_TRUE(hover && strike);
  const std::vector<std::pair<QPointF, std::string>> cases = {
      {QRectF(HudLayer::health_bar_rect(1).translated(hud_at)).center(), "P1 health"},
      {QRectF(HudLayer::super_meter_rect(2).translated(hud_at)).center(), "P2 super meter"},
      {QRectF(HudLayer::stock_rect(1).translated(hud_at)).center(), "P1 stocked super levels"},
      {centre(hud->burst_meter(2)), "P2 burst meter"},
      {centre(hud->feint_display(1)), "P1 feints"},
      {centre(hover), "P1 hover gauge"},
      {centre(strike), "P2 strike meter"},
  };
  for (const auto& [point, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(tip_at(point).rfind(expected, 0), 0u) << tip_at(point);
  }
  // Over the empty stage, nothing.
  EXPECT_EQ(tip_at(QPointF(320, 150)), "");
}

// The robot's strike meter says what it is on either side, over its whole bar.
TEST_P(HudTipsTest, TheRobotsStrikeMeterSaysWhatItIsOnEitherSide) {
  screen_.open(GetParam(), "Robot", "Robot");
  HudLayer* hud = screen_.scene()->hud();
  for (int side = 1; side <= 2; ++side) {
    SCOPED_TRACE(side);
    PlayerInfo* robot = hud->info_panel(side);
    ASSERT_TRUE(robot && robot->content());
    const QWidget* strike = robot->content()->findChild<QWidget*>("LOICMeter");
    ASSERT_TRUE(strike && strike->isVisible());
    const QRectF bar(screen_.on_canvas(strike));
    for (double at : {0.1, 0.5, 0.9}) {
      const QPointF point(bar.left() + bar.width() * at, bar.center().y());
      EXPECT_EQ(tip_at(point).rfind("P" + std::to_string(side) + " strike meter", 0), 0u)
          << "at " << at << ": " << tip_at(point);
    }

  }
}

// Feint stays lit by default on an attack, and its tip says it is on and what it costs.
TEST_P(HudTipsTest, TheLitFeintSaysWhatItCosts) {
  screen_.open(GetParam(), "Cowboy", "Robot");
  ActionPanel* panel = screen_.scene()->action_panel(1);
  MoveButton* attack = nullptr;
  for (MoveButton* b : panel->buttons())
    if (!attack && !b->isHidden() && b->container && b->container->category_name() == "Attack" && b->state() &&
        b->state()->can_feint())
      attack = b;
  ASSERT_NE(attack, nullptr);
  panel->select(attack);
  screen_.frames(1);
  ASSERT_TRUE(panel->feint_button()->isChecked() && panel->feint_button()->isEnabled())
      << "lit by default: checked " << panel->feint_button()->isChecked() << " enabled " << panel->feint_button()->isEnabled() << " " << attack->action_name();
  EXPECT_EQ(panel->feint_button()->toolTip().toStdString(), "Feint is on: this move spends one of your 2 feints left");
  panel->feint_button()->click();
  screen_.frames(1);
  EXPECT_EQ(panel->feint_button()->toolTip().toStdString().rfind("Feint is off", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, HudTipsTest, ::testing::Values(QSize(1280, 720), QSize(640, 360)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace app::test
