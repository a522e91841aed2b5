// The bottom bar, the mobile bar and the predictions panel on a real layer, with the real key bindings
// and the real preview speed selector.

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/PointerInput.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/hud/GhostSpeed.h"
#include "app/screens/bar/BottomBar.h"
#include "app/view/MatchFixture.h"

namespace app {
namespace {

// The bar asks two questions of its surroundings, and panel_shown_ and online_ answer them. The
// lambdas read the flags at each call, so a test can change one after the bar is built.
class BottomBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    test::show_screen(layer_);
    bar_ = std::make_unique<BottomBar>(*global_, hotkeys_.get(), &layer_);
    bar_->action_panel_shown = [this] { return panel_shown_; };
    bar_->multiplayer_active = [this] { return online_; };
    bar_->bind(&match_.game());
  }

  // isHidden() tells of the widget's own state and not its parents': a button inside a hidden
  // container still counts as shown unless it is hidden itself.
  bool shown(const char* name) const { return !bar_->node(name)->isHidden(); }
  // Names come in the order of BOTTOM_BUTTONS(), and the vectors are compared in order, so an
  // expected list must follow that table.
  std::vector<std::string> shown_buttons() const {
    std::vector<std::string> names;
    for (const auto& row : BottomBar::BOTTOM_BUTTONS())
      if (shown(row.name)) names.emplace_back(row.name);
    return names;
  }

  // Members go in reverse order, so the bar is destroyed before the layer, key bindings, Global
  // and match it was given.
  QTemporaryDir dir_;
  test::MatchWorld match_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  QWidget layer_;
  std::unique_ptr<BottomBar> bar_;
  bool panel_shown_ = true;
  bool online_ = false;
};

const std::vector<std::string> ALL_BUTTONS = {
    "BottomPredictionsButton", "BottomNudgeButton",       "BottomReplayButton",
    "BottomMenuButton",        "BottomChatButton",        "BottomHudButton",
    "BottomLockInButton",      "BottomWatchReplayButton", "BottomEditReplayButton"};

TEST_F(BottomBarTest, CaptionsNameTheBoundKeyAndFollowEveryRebinding) {
  EXPECT_EQ(bar_->button("BottomPredictionsButton")->text(), "Predictions");
  EXPECT_EQ(bar_->button("BottomChatButton")->text(),
            "Chat (" + hotkeys_->get_display_name("open_chat") + ")");
  // The bar is not told to refresh after these three changes; the captions must follow the
  // bindings by themselves. An action without a key shows its bare name, as the menu button does
  // once "pause" is cleared.
  ASSERT_TRUE(hotkeys_->rebind("toggle_predictions_menu", Qt::Key_P));
  hotkeys_->clear_binding("pause");
  ASSERT_TRUE(hotkeys_->rebind("open_chat", Qt::Key_T | Hotkeys::MOD_CTRL));
  EXPECT_EQ(bar_->button("BottomPredictionsButton")->text(), "Predictions (P)");
  EXPECT_EQ(bar_->button("BottomMenuButton")->text(), "Menu");
  EXPECT_EQ(bar_->button("BottomChatButton")->text(), "Chat (Ctrl+T)");
}

TEST_F(BottomBarTest, WhatTheBottomBarShows) {
  // The six flags up to `collapsed` are the input; `bar` and what follows are the expected result.
  struct Case {
    const char* what;
    bool desktop, panel, device, online, adjust, collapsed;
    bool bar;
    std::vector<std::string> buttons;
    bool adjustments, collapse;
  };
  // Expected when online: the replay, watch replay and edit replay buttons drop out of the nine,
  // which leaves six.
  const std::vector<std::string> offline_six = {"BottomPredictionsButton", "BottomNudgeButton",
                                                "BottomMenuButton",        "BottomChatButton",
                                                "BottomHudButton",         "BottomLockInButton"};
  // The bar needs the desktop layout and either an action panel or a mobile device. Adjustment
  // mode swaps the buttons and the collapse control for its own controls, and it wins over
  // collapsing: with both set, as in the last row, the adjustment controls show.
  const std::vector<Case> cases = {
      {"desktop, panel shows", true, true, false, false, false, false, true, ALL_BUTTONS, false, true},
      {"no action panel", true, false, false, false, false, false, false, {}, false, false},
      {"no panel, mobile device", true, false, true, false, false, false, true, ALL_BUTTONS, false, true},
      {"mobile layout", false, true, true, false, false, false, false, {}, false, false},
      {"online", true, true, false, true, false, false, true, offline_six, false, true},
      {"adjustments", true, true, false, false, true, false, true, {}, true, false},
      {"collapsed", true, true, false, false, false, true, true, {}, false, true},
      {"collapsed, adjustments", true, true, false, false, true, true, true, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets all six inputs, so nothing carries over from the one before.
    panel_shown_ = c.panel;
    global_->is_mobile_device = c.device;
    online_ = c.online;
    bar_->_bottom_adjustments_mode = c.adjust;
    bar_->_bottom_collapsed = c.collapsed;
    bar_->_apply_bottom_bar_visibility(c.desktop);
    EXPECT_EQ(shown("OptionsBarContainer"), c.bar);
    EXPECT_EQ(shown("OptionsBar"), c.bar);
    EXPECT_EQ(shown_buttons(), c.buttons);
    for (const char* control : BottomBar::ADJUSTMENT_CONTROLS())
      EXPECT_EQ(shown(control), c.adjustments) << control;
    EXPECT_EQ(shown("BottomBarToggleButton"), c.adjustments);
    EXPECT_EQ(shown("BottomCollapseButton"), c.collapse);
  }
}

TEST_F(BottomBarTest, CollapsingAndTheAdjustmentModeAreIndependent) {
  bar_->frame();
  QPushButton* collapse = bar_->button("BottomCollapseButton");
  // The icon is the reverse of the bar's state: an expanded bar carries the closed icon, a
  // collapsed one the open icon.
  EXPECT_EQ(collapse->property(BottomBar::ICON_PROPERTY).toString(), BottomBar::MOBILE_BAR_CLOSED_ICON);
  collapse->click();
  EXPECT_TRUE(shown_buttons().empty());
  EXPECT_EQ(collapse->property(BottomBar::ICON_PROPERTY).toString(), BottomBar::MOBILE_BAR_OPEN_ICON);
  EXPECT_EQ(collapse->toolTip(), "Show the action bar buttons");

  // The mode is entered while the bar is collapsed. Leaving it must bring back the collapse
  // control but no buttons, since the collapsed state was kept.
  bar_->_on_bottom_predictions_pressed();
  EXPECT_TRUE(shown("GhostSpeed"));
  EXPECT_FALSE(shown("BottomCollapseButton"));
  bar_->button("BottomBarToggleButton")->click();
  EXPECT_TRUE(shown("BottomCollapseButton"));
  EXPECT_FALSE(shown("GhostSpeed"));
  EXPECT_TRUE(shown_buttons().empty());

  collapse->click();
  EXPECT_EQ(shown_buttons(), ALL_BUTTONS);
  EXPECT_EQ(collapse->toolTip(), "Hide the action bar buttons");

  // A new match leaves the mode and expands the bar.
  bar_->_on_bottom_predictions_pressed();
  // The collapse control is hidden in this mode, but click() works on a hidden button as long as
  // it is enabled. So reset_ui() has both the mode and the collapsed state to undo.
  collapse->click();
  bar_->reset_ui();
  bar_->frame();
  EXPECT_EQ(shown_buttons(), ALL_BUTTONS);
}

TEST_F(BottomBarTest, MobileTogglesAndTheirDesktopTwinsStayInStep) {
  QPushButton* twin = bar_->button("AfterimageButton");
  QPushButton* copy = bar_->button("MobileAfterimageButton");
  int stored = 0, restarts = 0;
  // A button emits toggled on any change of its checked state, but clicked only for a click. The
  // mobile copy must therefore click its twin: setChecked() would bring `stored` to 1 and leave
  // `restarts` at 0.
  QObject::connect(twin, &QPushButton::toggled, [&](bool on) {
    ++stored;
    global_->ghost_afterimages = on;
  });
  QObject::connect(twin, &QPushButton::clicked, [&] { ++restarts; });
  const bool start = twin->isChecked();
  copy->click();
  EXPECT_EQ(twin->isChecked(), !start);
  EXPECT_EQ(global_->ghost_afterimages, !start);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(restarts, 1);

  int copy_signals = 0;
  // The way back is silent: the copy takes the twin's state without emitting toggled, so the
  // change cannot bounce between the two. The guard must be down again once the click is over.
  QObject::connect(copy, &QPushButton::toggled, [&] { ++copy_signals; });
  twin->click();
  EXPECT_EQ(copy->isChecked(), start);
  EXPECT_EQ(copy_signals, 0);
  EXPECT_FALSE(bar_->_mobile_sync_guard);
}

TEST_F(BottomBarTest, APreviewSpeedMarksExactlyOneMobileButton) {
  // Gathers each checked button instead of stopping at the first, so two marks at once, or none,
  // fail against a list of one.
  const auto marked = [&] {
    std::vector<std::int64_t> ids;
    for (const auto& pair : BottomBar::MOBILE_SPEEDS())
      if (bar_->button(pair.mobile)->isChecked()) ids.push_back(pair.id);
    return ids;
  };
  bar_->_on_mobile_predictions_pressed();
  EXPECT_EQ(marked(), std::vector<std::int64_t>{global_->ghost_speed});
  bar_->button("Mobile5Speed")->click();
  EXPECT_EQ(global_->ghost_speed, 5);
  EXPECT_EQ(bar_->ghost_speed()->get_speed(), 5);
  EXPECT_EQ(marked(), std::vector<std::int64_t>{5});
  // The change now comes from the desktop selector, and the mobile mark must move from 5 to 3 with
  // it.
  bar_->ghost_speed()->button_for(3)->click();
  EXPECT_EQ(marked(), std::vector<std::int64_t>{3});
}

TEST_F(BottomBarTest, ThePredictionsPanelRemembersWhereItFirstOpened) {
  QWidget* panel = bar_->mobile_prediction_panel();
  // Read before the first opening, as this is the place the panel must return to.
  const QPoint home = panel->pos();
  bar_->_on_mobile_predictions_pressed();
  EXPECT_FALSE(panel->isHidden());
  panel->move(10, 10);
  bar_->button("MobilePredictionClose")->click();
  EXPECT_TRUE(panel->isHidden());
  bar_->_on_mobile_predictions_pressed();
  // Switching the layout closes the open panel. Switching back puts it at its first place,
  // although it was moved to (10, 10) in between.
  bar_->adjust_ui(true);
  EXPECT_TRUE(panel->isHidden());
  bar_->adjust_ui(false);
  EXPECT_EQ(panel->pos(), home);
}

TEST_F(BottomBarTest, TheChatKeyOpensTheChatOnceAndIsThenLeftToTheInput) {
  // A child on the stack is destroyed before layer_ and takes itself off its parent's list, so it
  // is not deleted twice.
  QWidget chat(&layer_);
  auto* input = new QLineEdit(&chat);
  chat.hide();
  bar_->set_chat_window(&chat, input);
  EXPECT_TRUE(bar_->_focus_chat());
  EXPECT_TRUE(chat.isVisible());
  // Lets pending events run before the focus is read.
  QTest::qWait(1);
  ASSERT_TRUE(input->hasFocus());
  // The result tells whether the call opened the chat: true the first time, false while the input
  // has the focus, and false again below when no match is bound.
  EXPECT_FALSE(bar_->_focus_chat());
  bar_->button("BottomChatButton")->click();
  EXPECT_FALSE(chat.isVisible());
  EXPECT_FALSE(input->hasFocus());
  bar_->unbind();
  EXPECT_FALSE(bar_->_focus_chat());
  bar_->_on_chat_button_pressed();
  EXPECT_FALSE(chat.isVisible());
}

TEST_F(BottomBarTest, TheReplayControlsButtonNeedsAMatch) {
  QWidget controls(&layer_);
  controls.hide();
  QPushButton toggle;
  toggle.setCheckable(true);
  int toggled = 0;
  QObject::connect(&toggle, &QPushButton::toggled, [&] { ++toggled; });
  bar_->set_replay_controls(&controls);
  bar_->set_playback_controls_toggle(&toggle);
  // SetUp has already bound a match, so it is taken away for the first half: the click must then
  // change neither the controls nor the setting.
  bar_->unbind();
  bar_->button("BottomReplayButton")->click();
  EXPECT_FALSE(controls.isVisible());
  EXPECT_FALSE(global_->show_playback_controls);

  bar_->bind(&match_.game());
  bar_->button("BottomReplayButton")->click();
  EXPECT_TRUE(controls.isVisible());
  EXPECT_TRUE(global_->show_playback_controls);
  EXPECT_TRUE(toggle.isChecked());
  // The toggle was checked without its toggled signal, so whatever listens to it does not run.
  EXPECT_EQ(toggled, 0);
  // Not written to the player data here.
  EXPECT_FALSE(
      global_->get_player_data().get("options").as_dictionary().get("show_playback_controls").truthy());
}

TEST_F(BottomBarTest, TheMobileBarShowsOnTheMobileLayoutWhileAMatchExists) {
  global_->mobile_ui = true;
  bar_->adjust_ui(true);
  bar_->frame();
  EXPECT_FALSE(bar_->mobile_match_buttons()->isHidden());
  for (const char* name : {"ChatButton", "ArrowsButton", "MobilePredictionsButton", "MobileReplayButton"})
    EXPECT_TRUE(shown(name)) << name;
  EXPECT_FALSE(shown("OptionsBarContainer"));
  online_ = true;
  // Called again after the flag changes, so that the bar takes the online state into account and
  // drops the replay button.
  bar_->adjust_ui(true);
  EXPECT_FALSE(shown("MobileReplayButton"));
  // The layout is still the mobile one, so the missing match alone hides the buttons on the next
  // frame.
  bar_->unbind();
  bar_->frame();
  EXPECT_TRUE(bar_->mobile_match_buttons()->isHidden());

  QPushButton* toggle = bar_->button("MobileBarToggleButton");
  toggle->click();
  EXPECT_EQ(toggle->property(BottomBar::ICON_PROPERTY).toString(), BottomBar::MOBILE_BAR_OPEN_ICON);
  toggle->click();
  EXPECT_EQ(toggle->property(BottomBar::ICON_PROPERTY).toString(), BottomBar::MOBILE_BAR_CLOSED_ICON);
}

}  // namespace
}  // namespace app
