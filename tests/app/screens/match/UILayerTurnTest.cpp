// The match interface's turn flow on a real hot-seat match: both panels open at each turn once the
// match has paused, side 1 first, and hide as soon as it runs; the advantage and neutral labels.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <cstdint>
#include <vector>

#include "app/screens/match/MatchUiFixture.h"
#include "app/screens/panel/ActionPanel.h"

namespace app::test {
namespace {

// Records every panel that comes into view, with whether the match was paused at that moment.
class ShowRecorder : public QObject {
 public:
  // Filters both panels, so it has to be built before the match opens if the first turn's shows
  // are to be recorded.
  explicit ShowRecorder(MainScene& scene) : scene_(scene) {
    for (std::int64_t side = 1; side <= 2; ++side) scene.action_panel(side)->installEventFilter(this);
  }
  struct Shown {
    int side;
    bool paused;
    // Lets a whole list of records be compared with the expected one, order and length included.
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;

 protected:
  // The cast holds because the constructor installs the filter on action panels only. With no game
  // yet, the moment counts as not paused.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* panel = static_cast<ActionPanel*>(watched);
      shown.push_back({panel->player_id(), scene_.game() && scene_.game()->game_paused});
    }
    // Passes the event on, so the panel still handles its own showing.
    return false;
  }

 private:
  MainScene& scene_;
};

class UILayerTurnTest : public MatchUiFixture {};

TEST_F(UILayerTurnTest, EachTurnOpensBothPanelsSideOneFirstOnceThePausedMatchWaitsAndHidesThemWhenItRuns) {
  ShowRecorder recorder(*scene_);
  ASSERT_TRUE(open());
  ActionPanel& p1 = *scene_->action_panel(1);
  ActionPanel& p2 = *scene_->action_panel(2);
  for (int turn = 0; turn < 3; ++turn) {
    // Cleared before the run to the next turn, so the list holds this turn's shows alone. A panel
    // shown twice would then fail the comparison just as a wrong order would.
    recorder.shown.clear();
    run_to_turn();
    ASSERT_TRUE(game().game_paused);
    frames(2);
    const std::vector<ShowRecorder::Shown> expected = {{1, true}, {2, true}};
    EXPECT_EQ(recorder.shown, expected) << "turn " << turn;
    EXPECT_TRUE(ui().actionable);
    EXPECT_TRUE(p1.isVisible() && p2.isVisible()) << "turn " << turn;

    // Both lock in through their panels; the lock-in sound plays for each.
    const int sounds = ui().turn_ready_sounds();
    ASSERT_TRUE(p1.on_action_submitted("DashForward"));
    ASSERT_TRUE(p2.on_action_submitted("DashBackward"));
    EXPECT_EQ(ui().turn_ready_sounds(), sounds + 2);
    const std::int64_t tick = game().current_tick;
    // Steps a frame at a time to stop on the first tick after the lock-in. From tick 10 the loop
    // ends at 11, and a frame that jumped to 12 would fail, so the panels are known to hide at
    // once.
    while (game().current_tick == tick) {
      frames(1);
      ASSERT_LT(game().current_tick, tick + 2);
    }
    EXPECT_FALSE(game().game_paused);
    EXPECT_TRUE(p1.isHidden()) << "turn " << turn;
    EXPECT_TRUE(p2.isHidden()) << "turn " << turn;
  }
}

TEST_F(UILayerTurnTest, ATurnAnnouncedWhileTheMatchRunsOpensOnlyOnceItHasPaused) {
  ShowRecorder recorder(*scene_);
  ASSERT_TRUE(open());
  run_to_turn();
  ActionPanel& p1 = *scene_->action_panel(1);
  ASSERT_TRUE(p1.on_action_submitted("DashForward"));
  ASSERT_TRUE(scene_->action_panel(2)->on_action_submitted("DashForward"));
  frames(1);
  ASSERT_FALSE(game().game_paused);
  recorder.shown.clear();
  // Announces a turn by hand while the match is running. The frame after it must leave the panels
  // closed, and the later run to a real turn opens them.
  ui().on_player_actionable();
  frames(1);
  EXPECT_FALSE(p1.active());
  EXPECT_TRUE(recorder.shown.empty());
  run_to_turn();
  EXPECT_TRUE(p1.active());
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(recorder.shown.empty());
  for (const ShowRecorder::Shown& shown : recorder.shown) EXPECT_TRUE(shown.paused);
}

TEST_F(UILayerTurnTest, AdvantageTextsFollowTheirSignAndZeroShowsNothing) {
  struct Case {
    std::int64_t advantage;
    UILayer::LabelText frame;
    UILayer::LabelText block;
  };
  // Negative numbers bring their own minus sign, while positive ones need a plus put in front.
  // Zero gives a default LabelText, with no text and no colour.
  const Case cases[] = {
      {-3, {"frame advantage: -3", "ff333d"}, {"block advantage: -3", "ff7a81"}},
      {0, {}, {}},
      {2, {"frame advantage: +2", "1d8df5"}, {"block advantage: +2", "94e4ff"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UILayer::frame_advantage_text(c.advantage), c.frame) << c.advantage;
    EXPECT_EQ(UILayer::block_advantage_text(c.advantage), c.block) << c.advantage;
  }
}

TEST_F(UILayerTurnTest, TheFrameAdvantageIsTheGhostsReadyTicksApartFromTheViewingSide) {
  ASSERT_TRUE(open());
  run_to_turn();
  // Side 1 dashes while side 2 holds: side 2 is ready first, so side 1 is behind.
  scene_->on_action_clicked("DashForward", {}, {}, 1);
  // The ghost starts only after its wait, and the extra 80 frames give it time to play until both
  // fighters have a ready tick.
  frames(MainScene::GHOST_WAIT_FRAMES + 80);
  ASSERT_NE(scene_->ghost(), nullptr);
  const sim::Game& ghost = scene_->ghost()->game();
  // The ready tick is a variant that need not hold an integer, so both are checked before as_int()
  // reads them.
  ASSERT_TRUE(ghost.p1()->ghost_ready_tick.plain().is_int());
  ASSERT_TRUE(ghost.p2()->ghost_ready_tick.plain().is_int());
  // Side 2's tick minus side 1's: if side 1 were ready at 20 and side 2 at 12, the result would be
  // -8 and the label "frame advantage: -8".
  const std::int64_t advantage =
      ghost.p2()->ghost_ready_tick.plain().as_int() - ghost.p1()->ghost_ready_tick.plain().as_int();
  ASSERT_LT(advantage, 0);
  EXPECT_EQ(ui().advantage_label()->text(), UILayer::frame_advantage_text(advantage).text);
  // This is the ff333d of a negative advantage written in decimal: ff is 255, 33 is 51 and 3d is
  // 61. It relies on the assert above that side 1 is behind.
  EXPECT_TRUE(ui().advantage_label()->styleSheet().contains("rgba(255, 51, 61"))
      << ui().advantage_label()->styleSheet().toStdString();

  // Once the match runs both labels are empty.
  ASSERT_TRUE(scene_->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(scene_->action_panel(2)->on_action_submitted("Continue"));
  frames(3);
  ASSERT_FALSE(game().game_paused);
  EXPECT_TRUE(ui().advantage_label()->text().isEmpty());
  EXPECT_TRUE(ui().block_advantage_label()->text().isEmpty());
}

TEST_F(UILayerTurnTest, TheNeutralLabelNamesWhoIsComboing) {
  ASSERT_TRUE(open());
  run_to_turn();
  sim::Fighter& p1 = *game().p1();
  sim::Fighter& p2 = *game().p2();
  struct Case {
    std::int64_t p1_combo;
    std::int64_t p2_combo;
    bool p2_busy;
    UILayer::LabelText text;
  };
  // Combos on both sides make a trade, whatever their sizes; a combo on one side points at that
  // side. The busy flag is tried with both counts at zero, where it replaces NEUTRAL.
  const Case cases[] = {
      {2, 1, false, {"TRADE", "c735d4"}},    {3, 0, false, {"<-COMBO", "1d8df5"}},
      {0, 2, false, {" COMBO->", "ff333d"}}, {0, 0, false, {"NEUTRAL", "5a5a5a"}},
      {0, 0, true, {"BUSY", "5a5a5a", 0.5}},
  };
  // The fields are set on the live fighters and read back at once. No frame runs between cases, so
  // the match cannot change them in the meantime.
  for (const Case& c : cases) {
    p1.combo_count = c.p1_combo;
    p2.combo_count = c.p2_combo;
    p2.busy_interrupt = c.p2_busy;
    EXPECT_EQ(UILayer::neutral_text(p1, p2), c.text) << c.text.text.toStdString();
  }
  // Clears the last case's values, so that the one frame that follows puts NEUTRAL on the real
  // label, which the loop never looked at.
  p1.combo_count = p2.combo_count = 0;
  p2.busy_interrupt = false;
  frames(1);
  EXPECT_EQ(ui().neutral_label()->text(), "NEUTRAL");
}

// A timer mode in the match data is not enough to run the clocks: this match is neither online nor
// spectated. The turn is open for the 30 frames, so a clock that did start would show up as
// running.
TEST_F(UILayerTurnTest, OfflineTheClocksStayHiddenAndStopped) {
  ASSERT_TRUE(open(R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "timer_mode": "chess", "turn_time": 1})"));
  run_to_turn();
  frames(30);
  for (std::int64_t side = 1; side <= 2; ++side) {
    EXPECT_TRUE(ui().clocks().clock(side).stopped());
    EXPECT_TRUE(ui().timer_label(side)->isHidden());
    EXPECT_TRUE(ui().timer_bar(side)->isHidden());
  }
}

}  // namespace
}  // namespace app::test
