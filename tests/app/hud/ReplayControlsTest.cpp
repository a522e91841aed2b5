// The playback window, the ghost speed selector and the HUD inside the main scene with a real match:
// speeds by slider position, pause and one-tick steps of a running replay, the speed ids stored and
// saved, and the HUD bound to each match to its end.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/hud/GhostSpeed.h"
#include "app/hud/HudLayer.h"
#include "app/hud/ReplayControls.h"
#include "app/screens/bar/BottomBar.h"
#include "app/screens/match/UILayer.h"
#include "app/shell/MainScene.h"
#include "engine/Json.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* MATCH = R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";

class ReplayControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(root() / "data");
    window_.setFixedSize(640, 360);
    scene_ = new MainScene(*global_, window_, nullptr, root() / "user");
  }
  fs::path root() const { return fs::path(dir_.path().toStdString()); }
  bool open(const std::string& text) {
    const fs::path file = root() / "match.json";
    std::ofstream(file, std::ios::binary) << text;
    return scene_->open_match_file(file);
  }
  void run_to_turn(int limit = 3000) {
    for (int i = 0; i < limit && !(scene_->game()->p1_turn && scene_->game()->p2_turn); ++i)
      scene_->physics_frame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_->physics_frame();
      scene_->render_frame(1.0 / 60.0);
    }
  }
  void submit_both(const std::string& p1, const std::string& p2) {
    scene_->game()->p1()->on_action_selected(p1, {}, {});
    scene_->game()->p2()->on_action_selected(p2, {}, {});
  }
  // Turns played with the same choices whenever both sides can choose.
  void play_turns(int turns, const std::string& p1, const std::string& p2) {
    for (int t = 0; t < turns; ++t) {
      run_to_turn();
      submit_both(p1, p2);
      frames(2);
    }
    run_to_turn();
  }
  // A match with a few turns played, then watched from its start (a replay runs up to the last
  // recorded action).
  void start_replay() {
    ASSERT_TRUE(open(MATCH));
    play_turns(3, "DashForward", "DashBackward");
    scene_->request_playback();
    frames(2);
    ASSERT_TRUE(scene_->replays().playback);
  }
  ReplayControls& controls() { return *scene_->replay_controls(); }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  QWidget window_;
  MainScene* scene_ = nullptr;
};

TEST_F(ReplayControlsTest, EachSliderPositionSetsItsPlaybackSpeedAndText) {
  struct Case {
    int position;
    std::int64_t mod;
    const char* text;
  };
  // From the far end, so that every position is a change.
  for (const Case& c : {Case{3, 1, "x1.0"}, Case{0, 4, "x0.25"}, Case{1, 2, "x0.5"}, Case{2, -1, "x0.75"}}) {
    SCOPED_TRACE(c.position);
    controls().playback_speed()->setValue(c.position);
    EXPECT_EQ(global_->playback_speed_mod, c.mod);
    EXPECT_EQ(controls().speed_text()->text(), c.text);
  }
  // A position off the scale changes nothing.
  controls()._on_HSlider_value_changed(7);
  EXPECT_EQ(global_->playback_speed_mod, -1);
  // The frame driver takes the speed at its next frame.
  ASSERT_TRUE(open(MATCH));
  frames(1);
  EXPECT_EQ(scene_->driver().settings.playback_speed_mod, -1);
}

TEST_F(ReplayControlsTest, ShowingFollowsTheOptionAndBringsTheWindowInLineQuietly) {
  controls().show();
  EXPECT_TRUE(controls().isHidden());
  global_->show_playback_controls = true;
  global_->frame_advance = true;
  global_->playback_speed_mod = 2;
  QSignalSpy toggled(controls().pause_button(), &QPushButton::toggled);
  controls().show();
  EXPECT_FALSE(controls().isHidden());
  EXPECT_TRUE(controls().pause_button()->isChecked());
  EXPECT_TRUE(controls().showing_paused_icon());
  EXPECT_EQ(toggled.count(), 0);
  EXPECT_EQ(controls().playback_speed()->value(), 1);
  // The close button turns the option off.
  controls().show_button()->click();
  EXPECT_TRUE(controls().isHidden());
  EXPECT_FALSE(global_->show_playback_controls);
}

TEST_F(ReplayControlsTest, AStepPausesARunningReplayThenStepsExactlyOneTick) {
  start_replay();
  frames(3);
  const std::int64_t running = scene_->game()->current_tick;
  EXPECT_GT(running, 0);
  controls().frame_advance_button()->click();
  EXPECT_TRUE(global_->frame_advance);
  EXPECT_TRUE(controls().pause_button()->isChecked());
  frames(1);
  const std::int64_t paused = scene_->game()->current_tick;
  frames(10);
  EXPECT_EQ(scene_->game()->current_tick, paused);
  controls().frame_advance_button()->click();
  frames(10);
  EXPECT_EQ(scene_->game()->current_tick, paused + 1);
  // Unpausing lets it run again.
  controls().pause_button()->click();
  EXPECT_FALSE(global_->frame_advance);
  frames(5);
  EXPECT_GT(scene_->game()->current_tick, paused + 1);
}

TEST_F(ReplayControlsTest, AStepWithoutAMatchDoesNothing) {
  controls().frame_advance_step();
  EXPECT_FALSE(global_->frame_advance);
  EXPECT_FALSE(scene_->driver().advance_frame_input);
}

TEST_F(ReplayControlsTest, WatchReplaysTheMatchAndEditTakesItBack) {
  ASSERT_TRUE(open(MATCH));
  play_turns(3, "DashForward", "DashBackward");
  controls().play_replay_button()->click();
  frames(2);
  EXPECT_TRUE(scene_->replays().playback);
  controls().edit_replay_button()->click();
  frames(2);
  EXPECT_FALSE(scene_->replays().playback);
}

TEST_F(ReplayControlsTest, TheHotkeyLabelsShowTheBoundKeysAndFollowARebinding) {
  Hotkeys hotkeys(*global_);
  ReplayControls window(*global_, scene_, &hotkeys);
  EXPECT_EQ(window.pause_hotkey_label()->text(), "(G)");
  EXPECT_EQ(window.frame_advance_hotkey_label()->text(), "(F)");
  hotkeys.clear_binding(Hotkeys::FRAME_ADVANCE);
  EXPECT_EQ(window.frame_advance_hotkey_label()->text(), "");
  ASSERT_TRUE(hotkeys.rebind(Hotkeys::FRAME_ADVANCE, Qt::Key_H));
  EXPECT_EQ(window.frame_advance_hotkey_label()->text(), "(H)");
  EXPECT_EQ(window.pause_hotkey_label()->text(), "(G)");
}

TEST_F(ReplayControlsTest, AGhostSpeedPickedIsStoredSavedAndAnnounced) {
  GhostSpeed& selector = *scene_->ghost_speed_selector();
  EXPECT_EQ(selector.get_speed(), 2);
  EXPECT_TRUE(selector.button_for(2)->isChecked());
  QSignalSpy changed(&selector, &GhostSpeed::value_changed);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    // The second press is on the button already pressed: it stays pressed and saves again.
    selector.button_for(5)->click();
    EXPECT_TRUE(selector.button_for(5)->isChecked());
    EXPECT_FALSE(selector.button_for(2)->isChecked());
    EXPECT_EQ(selector.get_speed(), 5);
    EXPECT_EQ(global_->ghost_speed, 5);
    ASSERT_EQ(changed.count(), press + 1);
    EXPECT_EQ(changed.back().at(0).value<std::int64_t>(), 5);
    const engine::Dictionary saved = global_->get_player_data();
    EXPECT_EQ(saved.get("options").as_dictionary().get("ghost_speed"), engine::Variant(std::int64_t{5}));
  }
  // A new selector starts on the stored speed.
  GhostSpeed again(*global_);
  EXPECT_EQ(again.get_speed(), 5);
}

TEST_F(ReplayControlsTest, ANewGhostSpeedRestartsTheGhostOfAnOpenTurn) {
  ASSERT_TRUE(open(MATCH));
  run_to_turn();
  frames(MainScene::GHOST_WAIT_FRAMES + 2);
  ASSERT_NE(scene_->ghost(), nullptr);
  // The selector is among the bottom bar's adjustment controls.
  scene_->ui_layer()->bottom_bar()->button("BottomPredictionsButton")->click();
  EXPECT_FALSE(scene_->ghost_speed_selector()->isHidden());
  scene_->ghost_speed_selector()->button_for(3)->click();
  frames(1);
  ASSERT_NE(scene_->ghost(), nullptr);
  EXPECT_EQ(scene_->ghost()->options().ghost_speed, 3);
}

TEST_F(ReplayControlsTest, TheHudFollowsEachMatchToItsEnd) {
  std::string short_match = MATCH;
  short_match.replace(short_match.find("600"), 3, "60");
  ASSERT_TRUE(open(short_match));
  HudLayer& hud = *scene_->hud();
  EXPECT_EQ(hud.game(), scene_->game());
  EXPECT_FALSE(hud.isHidden());
  run_to_turn();
  frames(1);
  EXPECT_EQ(hud.timer_text(), QString::number(scene_->game()->get_ticks_left()));
  for (int i = 0; i < 1000 && !hud.win_label().visible; ++i) {
    if (scene_->game()->p1_turn && scene_->game()->p2_turn) submit_both("Continue", "Continue");
    frames(1);
  }
  // Untouched fighters end level: a draw, with the clock run out.
  EXPECT_EQ(hud.win_label().text, "DRAW");
  EXPECT_EQ(hud.timer_text(), "0");
}

}  // namespace
}  // namespace app
