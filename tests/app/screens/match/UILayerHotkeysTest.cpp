// The match hotkeys: hiding the interface, undo on one panel only, the playback speeds through the
// playback window's slider, and the help lines built from the current bindings.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>

#include <cstdint>

#include "app/hud/HudLayer.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/match/MatchUiFixture.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/MoveButton.h"
#include "sim/states/CharacterState.h"

namespace app::test {
namespace {

// These tests send keys to a match, or call the interface's own functions directly, and check what
// that leaves in the panels, the HUD and the global settings. The tests that need open panels call
// open() and run_to_turn() first. Free cancel and the playback speed skip the key lookup and call
// the layer, while the help lines are read without any match, since they depend on the bindings.
class UILayerHotkeysTest : public MatchUiFixture {
 protected:
  // The result is the scene's own answer to the key, so a test that asserts on it also checks that
  // the key was taken. The event can live on the stack because handle_key is called directly, not
  // through the event queue.
  bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return scene_->handle_key(&event);
  }
};

TEST_F(UILayerHotkeysTest, TheHudKeyHidesTheInterfaceAndBringsItBackWithTheOpenTurn) {
  ASSERT_TRUE(open());
  run_to_turn();
  ASSERT_TRUE(press(Qt::Key_F1));
  EXPECT_TRUE(ui().isHidden());
  EXPECT_TRUE(scene_->hud()->isHidden());
  EXPECT_TRUE(scene_->action_panel(1)->isHidden());
  EXPECT_TRUE(global_->ui_hidden);
  ASSERT_TRUE(press(Qt::Key_F1));
  EXPECT_FALSE(ui().isHidden());
  EXPECT_FALSE(scene_->hud()->isHidden());
  // No frame has run since the first press, so the panel comes back from the toggle itself and not
  // from a new turn opening.
  EXPECT_TRUE(scene_->action_panel(1)->isVisible());
  EXPECT_FALSE(global_->ui_hidden);
}

TEST_F(UILayerHotkeysTest, UndoFiresOnSideOnesPanelAndNeverOnBoth) {
  ASSERT_TRUE(open());
  run_to_turn();
  ASSERT_TRUE(scene_->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(scene_->action_panel(2)->on_action_submitted("DashForward"));
  // One whole turn is played before the key is tried, and the assert on the undo button confirms
  // that side 1 has something to undo.
  frames(3);
  run_to_turn();
  frames(2);
  ASSERT_TRUE(scene_->action_panel(1)->undo_button()->isEnabled());
  EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_FALSE(scene_->action_panel(1)->active());
  // Had the key fired on both panels, side 2's would be inactive as well.
  EXPECT_TRUE(scene_->action_panel(2)->active());
}

TEST_F(UILayerHotkeysTest, OfflineFreeCancelFlipsEveryEnabledFeintButtonAndOnlineOnlyTheOwn) {
  ASSERT_TRUE(open());
  run_to_turn();
  frames(2);
  QPushButton* feints[] = {scene_->action_panel(1)->feint_button(), scene_->action_panel(2)->feint_button()};
  // Holding cannot be feinted: with Hold chosen the toggle leaves both alone.
  ASSERT_FALSE(feints[0]->isEnabled() || feints[1]->isEnabled());
  const bool held[] = {feints[0]->isChecked(), feints[1]->isChecked()};
  ui()._toggle_free_cancel();
  EXPECT_EQ(feints[0]->isChecked(), held[0]);
  EXPECT_EQ(feints[1]->isChecked(), held[1]);
  for (std::int64_t side = 1; side <= 2; ++side) {
    ActionPanel& panel = *scene_->action_panel(side);
    MoveButton* feintable = nullptr;
    // A button may have no state, so that is tested before can_feint(). The first match is kept,
    // and selecting it is what enables the side's feint button.
    for (MoveButton* button : panel.buttons())
      if (!feintable && button->state() && button->state()->can_feint()) feintable = button;
    ASSERT_NE(feintable, nullptr);
    panel.select(feintable);
  }
  ASSERT_TRUE(feints[0]->isEnabled() && feints[1]->isEnabled());
  const bool before[] = {feints[0]->isChecked(), feints[1]->isChecked()};
  ui()._toggle_free_cancel();
  EXPECT_NE(feints[0]->isChecked(), before[0]);
  EXPECT_NE(feints[1]->isChecked(), before[1]);
  // Setting the two fields is enough to make the layer act as online side 2. If both buttons began
  // unchecked, the offline toggle checked both, and this one unchecks side 2's alone: side 1 still
  // differs from its start and side 2 is back at it.
  ui().network.multiplayer_active = true;
  ui().network.player_id = 2;
  ui()._toggle_free_cancel();
  EXPECT_NE(feints[0]->isChecked(), before[0]);
  EXPECT_EQ(feints[1]->isChecked(), before[1]);
  ui().network = {};
}

TEST_F(UILayerHotkeysTest, PlaybackSpeedsGoThroughTheSliderAndUnknownModesAreFullSpeed) {
  ASSERT_TRUE(open());
  struct Case {
    std::int64_t mod;
    int position;
    std::int64_t stored;
  };
  // Each step moves the slider, so its handler runs every time.
  const Case cases[] = {{2, 1, 2}, {-1, 2, -1}, {1, 3, 1}, {4, 0, 4}, {3, 3, 1}};
  // The stored value shows that the slider's handler ran. Mode 3 is the unknown one: it lands on
  // position 3 and stores 1, as mode 1 does. Mode 4 stands before it to take the slider to 0, or
  // it would have no distance to move.
  for (const Case& c : cases) {
    ui()._set_playback_speed(c.mod);
    EXPECT_EQ(scene_->replay_controls()->playback_speed()->value(), c.position) << c.mod;
    EXPECT_EQ(global_->playback_speed_mod, c.stored) << c.mod;
  }
}

TEST_F(UILayerHotkeysTest, HelpLinesListTheBoundKeysOnlyAndFollowRebinding) {
  EXPECT_EQ(ui().help_lines()[0], "Space: Lock in - P: Watch replay - Esc: Open menu - F1: Toggle HUD");
  hotkeys_->clear_binding(Hotkeys::WATCH_REPLAY);
  hotkeys_->clear_binding(Hotkeys::PAUSE);
  // A cleared binding drops its whole entry, separator included, and the next call already shows
  // it.
  EXPECT_EQ(ui().help_lines()[0], "Space: Lock in - F1: Toggle HUD");
  EXPECT_EQ(ui().help_lines()[2], "E: Edit replay - F1: Toggle HUD");
}

}  // namespace
}  // namespace app::test
