// The bottom bar inside a real match: it shows with an open turn, its buttons pause, lock in, toggle
// the HUD and the ghost and watch the match; the predictions panel opens from its key; the HUD's info
// panels stand in the active player's place in a live turn and in the per-side places in a replay.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/hud/GhostSpeed.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/MatchUiFixture.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/NudgeWindow.h"
#include "app/view/MatchView.h"

namespace app::test {
namespace {

class UILayerBarTest : public MatchUiFixture {
 protected:
  BottomBar& bar() { return *ui().bottom_bar(); }
  QPushButton* button(const char* name) {
    QPushButton* b = bar().button(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  bool visible(const char* name) { return bar().node(name) && bar().node(name)->isVisible(); }
  // Opens the match and runs it to its first turn, with the ghost running.
  void open_turn() {
    ASSERT_TRUE(open());
    run_to_turn();
    frames(MainScene::GHOST_WAIT_FRAMES + 2);
    ASSERT_TRUE(ui().actionable);
  }
};

TEST_F(UILayerBarTest, AnOpenTurnShowsTheBarOverThePanelsAndARunningMatchHidesIt) {
  open_turn();
  EXPECT_TRUE(visible("OptionsBarContainer"));
  for (const BottomBar::ButtonRow& row : BottomBar::BOTTOM_BUTTONS())
    EXPECT_TRUE(visible(row.name)) << row.name;
  // The bar takes presses: nothing of the match screen stands over it.
  QWidget* lock_in = button("BottomLockInButton");
  const QPoint centre = lock_in->mapTo(&window_, lock_in->rect().center());
  EXPECT_EQ(window_.childAt(centre), lock_in);
  // Beside its buttons the row lets the pointer through to the match view.
  QWidget* row = bar().options_bar_container();
  const QWidget* beside = window_.childAt(row->mapTo(&window_, QPoint(2, row->height() / 2)));
  EXPECT_TRUE(beside == scene_->view() || (beside && scene_->view()->isAncestorOf(beside)))
      << (beside ? beside->objectName().toStdString() : "none");
  EXPECT_FALSE(bar().mobile_match_buttons()->isVisible());
  // The ghost speed selector is an adjustment control now: it shows only in that mode.
  EXPECT_FALSE(scene_->ghost_speed_selector()->isVisible());

  button("BottomLockInButton")->click();
  frames(4);
  EXPECT_FALSE(ui().actionable);
  EXPECT_FALSE(visible("OptionsBarContainer"));
}

TEST_F(UILayerBarTest, LockInLocksInBothSidesOffline) {
  open_turn();
  const std::int64_t tick = game().current_tick;
  button("BottomLockInButton")->click();
  EXPECT_TRUE(scene_->action_panel(1)->lock_in_pressed());
  EXPECT_TRUE(scene_->action_panel(2)->lock_in_pressed());
  frames(ActionPanel::LOCK_IN_WAIT_FRAMES + 2);
  EXPECT_TRUE(scene_->action_panel(1)->locked_in() || !scene_->action_panel(1)->active());
  frames(5);
  EXPECT_GT(game().current_tick, tick);
}

TEST_F(UILayerBarTest, LockInOutsideATurnDoesNothing) {
  open_turn();
  button("BottomLockInButton")->click();
  frames(ActionPanel::LOCK_IN_WAIT_FRAMES + 2);
  ASSERT_FALSE(ui().actionable);
  ASSERT_FALSE(scene_->action_panel(1)->lock_in_pressed());
  ui().lock_in();
  EXPECT_FALSE(scene_->action_panel(1)->lock_in_pressed());
  EXPECT_FALSE(scene_->action_panel(2)->lock_in_pressed());
}

TEST_F(UILayerBarTest, TheMenuButtonOpensAndClosesThePausePanel) {
  open_turn();
  ASSERT_TRUE(scene_->pause_panel()->isHidden());
  button("BottomMenuButton")->click();
  EXPECT_TRUE(scene_->pause_panel()->isVisible());
  EXPECT_TRUE(ui().quit_button()->isVisible());
  button("BottomMenuButton")->click();
  EXPECT_TRUE(scene_->pause_panel()->isHidden());
}

TEST_F(UILayerBarTest, TheNudgeButtonTogglesTheNudgeWindow) {
  open_turn();
  NudgeWindow* nudge = scene_->nudge_window();
  ASSERT_NE(nudge, nullptr);
  ASSERT_TRUE(nudge->isHidden());
  button("BottomNudgeButton")->click();
  EXPECT_TRUE(nudge->isVisible());
  button("BottomNudgeButton")->click();
  EXPECT_TRUE(nudge->isHidden());
}

TEST_F(UILayerBarTest, TheGhostToggleStopsAndRestartsTheGhostAndTheSpeedShowsInTheAdjustments) {
  open_turn();
  ASSERT_NE(scene_->ghost(), nullptr);
  button("BottomPredictionsButton")->click();
  EXPECT_TRUE(visible("GhostButton"));
  EXPECT_TRUE(scene_->ghost_speed_selector()->isVisible());
  EXPECT_FALSE(visible("BottomLockInButton"));

  button("GhostButton")->click();
  frames(1);
  EXPECT_FALSE(scene_->ghost_enabled());
  EXPECT_EQ(scene_->ghost(), nullptr);
  // A mobile copy brings it back through its twin: the twin's state, the scene's state, one ghost.
  const int builds = scene_->ghost_builds() + scene_->ghost_restarts();
  button("MobileGhostButton")->click();
  frames(1);
  EXPECT_TRUE(button("GhostButton")->isChecked());
  EXPECT_TRUE(scene_->ghost_enabled());
  EXPECT_NE(scene_->ghost(), nullptr);
  EXPECT_EQ(scene_->ghost_builds() + scene_->ghost_restarts(), builds + 1);

  // A speed from the bar's selector rebuilds the ghost at that speed.
  scene_->ghost_speed_selector()->button_for(3)->click();
  frames(1);
  ASSERT_NE(scene_->ghost(), nullptr);
  EXPECT_EQ(scene_->ghost()->options().ghost_speed, 3);
}

TEST_F(UILayerBarTest, TheGhostOptionTogglesStoreTheirOptions) {
  open_turn();
  struct Case {
    const char* button;
    bool Global::*option;
  };
  const Case cases[] = {
      {"AfterimageButton", &Global::ghost_afterimages},
      {"FreezeOnMyTurn", &Global::freeze_ghost_prediction},
      {"FreezeSound", &Global::freeze_ghost_sound},
  };
  for (const Case& c : cases) {
    const bool before = (*global_).*c.option;
    ASSERT_EQ(button(c.button)->isChecked(), before) << c.button;
    button(c.button)->click();
    EXPECT_EQ((*global_).*c.option, !before) << c.button;
    frames(1);
    EXPECT_NE(scene_->ghost(), nullptr) << c.button;
  }
}

TEST_F(UILayerBarTest, TheHudButtonHidesTheInterfaceWithTheBarAndItsInfoPanels) {
  open_turn();
  button("BottomHudButton")->click();
  frames(1);
  EXPECT_TRUE(ui().isHidden());
  EXPECT_TRUE(scene_->hud()->isHidden());
  EXPECT_FALSE(visible("OptionsBarContainer"));
  EXPECT_FALSE(bar().active_player_info_container()->isVisible());
  ui()._toggle_hud();
  frames(1);
  EXPECT_TRUE(visible("OptionsBarContainer"));
  EXPECT_TRUE(bar().active_player_info_container()->isVisible());
}

TEST_F(UILayerBarTest, ThePredictionsKeyOpensThePanelInStepWithTheDesktopControls) {
  ASSERT_TRUE(hotkeys_->rebind("toggle_predictions_menu", Qt::Key_Y));
  open_turn();
  QWidget* panel = bar().mobile_prediction_panel();
  ASSERT_TRUE(panel->isHidden());
  button("GhostButton")->setChecked(false);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier);
  EXPECT_TRUE(scene_->handle_key(&key));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(button("MobileGhostButton")->isChecked());
  for (const BottomBar::SpeedPair& pair : BottomBar::MOBILE_SPEEDS())
    EXPECT_EQ(button(pair.mobile)->isChecked(), pair.id == global_->ghost_speed) << pair.mobile;
  EXPECT_TRUE(scene_->handle_key(&key));
  EXPECT_TRUE(panel->isHidden());
}

TEST_F(UILayerBarTest, TheMobileLayoutSwapsTheBottomBarForTheMobileBar) {
  open_turn();
  global_->set_mobile_ui(true);
  frames(1);
  EXPECT_FALSE(visible("OptionsBarContainer"));
  EXPECT_TRUE(bar().mobile_match_buttons()->isVisible());
  for (const char* name : {"ChatButton", "ArrowsButton", "MobilePredictionsButton", "MobileReplayButton"})
    EXPECT_TRUE(visible(name)) << name;
  button("OpenMenuButton")->click();
  EXPECT_TRUE(scene_->pause_panel()->isVisible());
  button("OpenMenuButton")->click();
  button("MobileHelpButton")->click();
  EXPECT_TRUE(ui().help_screen()->isVisible());
  EXPECT_EQ(ui().help_screen()->text(), ui().help_lines()[0]);
  button("MobileHelpButton")->click();
  EXPECT_TRUE(ui().help_screen()->isHidden());
  // On the mobile layout the predictions button of the bar opens the panel too.
  button("MobilePredictionsButton")->click();
  EXPECT_TRUE(bar().mobile_prediction_panel()->isVisible());

  global_->set_mobile_ui(false);
  frames(1);
  EXPECT_TRUE(bar().mobile_prediction_panel()->isHidden());
  EXPECT_FALSE(bar().mobile_match_buttons()->isVisible());
  EXPECT_TRUE(visible("OptionsBarContainer"));
}

TEST_F(UILayerBarTest, TheChatKeyGoesOnWithoutAChatWindow) {
  open_turn();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  ASSERT_TRUE(hotkeys_->is_action(&enter, Hotkeys::OPEN_CHAT));
  EXPECT_FALSE(ui().handle_key(&enter));
}

TEST_F(UILayerBarTest, InfoPanelsStandTogetherInALiveTurnAndPerSideInTheReplay) {
  open_turn();
  PlayerInfo* p1 = scene_->hud()->info_panel(1);
  PlayerInfo* p2 = scene_->hud()->info_panel(2);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  QWidget* active = bar().active_player_info_container();
  EXPECT_EQ(p1->parentWidget(), active);
  EXPECT_EQ(p2->parentWidget(), active);
  EXPECT_TRUE(p1->isVisible());
  EXPECT_TRUE(p2->isVisible());
  EXPECT_TRUE(p1->under_healthbar());
  // Each keeps its side: side 1's at the left, side 2's at the right, both where the HUD had them.
  EXPECT_EQ(p1->mapTo(&window_, QPoint(0, 0)), HudLayer::info_panel_rect(1).topLeft());
  EXPECT_EQ(p2->mapTo(&window_, QPoint(0, 0)), HudLayer::info_panel_rect(2).topLeft());
  EXPECT_FALSE(bar().info_container(1)->isVisible());

  // A few turns, then the match watched from its start: a replay with new panels.
  for (int turn = 0; turn < 3; ++turn) {
    run_to_turn();
    game().p1()->on_action_selected("DashForward", {}, {});
    game().p2()->on_action_selected("DashBackward", {}, {});
    frames(2);
  }
  run_to_turn();
  frames(1);
  button("BottomWatchReplayButton")->click();
  frames(2);
  ASSERT_TRUE(scene_->replays().playback);
  PlayerInfo* r1 = scene_->hud()->info_panel(1);
  PlayerInfo* r2 = scene_->hud()->info_panel(2);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r1->parentWidget(), bar().info_container(1));
  EXPECT_EQ(r2->parentWidget(), bar().info_container(2));
  EXPECT_FALSE(r1->under_healthbar());
  EXPECT_FALSE(r2->under_healthbar());
  EXPECT_TRUE(r1->isVisible());
  EXPECT_FALSE(active->isVisible());
  EXPECT_LT(r1->mapTo(&window_, QPoint(0, 0)).x(), r2->mapTo(&window_, QPoint(0, 0)).x());
}

}  // namespace
}  // namespace app::test
