// The clocks on screen in a watched match (a spectated hot-seat match, the one watched kind that runs
// without a network): the turn step at each opening, the labels and bars, and a time-out that locks in
// the own side's panel. The wall clock is a fake, so only the frames move the clocks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include <cstdint>

#include "app/screens/match/MatchUiFixture.h"
#include "app/screens/panel/ActionPanel.h"

namespace app::test {
namespace {

constexpr const char* TIMED_MATCH =
    R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "timer_mode": "default", "turn_time": 10})";

class UILayerClocksTest : public MatchUiFixture {
 protected:
  void SetUp() override {
    MatchUiFixture::SetUp();
    ui().network.spectating = true;
    ui().clocks().wall_clock_usec = [] { return std::int64_t{1'000'000}; };
    scene_->set_ghost_enabled(false);
  }
};

TEST_F(UILayerClocksTest, AWatchedTurnStartsBothClocksAndATimeOutLocksInTheOwnSide) {
  ASSERT_TRUE(open(TIMED_MATCH));
  run_to_turn();
  frames(1);
  for (std::int64_t side = 1; side <= 2; ++side) {
    EXPECT_FALSE(ui().clocks().clock(side).paused) << side;
    EXPECT_TRUE(ui().timer_label(side)->isVisible()) << side;
    EXPECT_TRUE(ui().timer_bar(side)->isVisible()) << side;
    EXPECT_EQ(ui().timer_label(side)->text(), "00:09") << side;
  }
  // Side 2 locks in: its clock stops running and its bar goes.
  ASSERT_TRUE(scene_->action_panel(2)->on_action_submitted("Continue"));
  EXPECT_TRUE(ui().clocks().clock(2).paused);
  EXPECT_TRUE(ui().timer_bar(2)->isHidden());
  const double side_two_left = ui().clocks().clock(2).time_left();

  // Ten seconds of frames: side 1 runs out and its panel locks in what it has.
  frames(10 * 60 + 4);
  EXPECT_FALSE(scene_->action_panel(1)->active());
  EXPECT_DOUBLE_EQ(ui().clocks().clock(2).time_left(), side_two_left);
}

TEST_F(UILayerClocksTest, BothSidesOpeningsOfOneTurnStepTheClocksOnce) {
  ASSERT_TRUE(open(R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "timer_mode": "increment", "increment_starting_time": 60, "increment_per_turn": 10})"));
  for (int turn = 0; turn < 3; ++turn) {
    run_to_turn();
    frames(2);
    // The first turn starts from the whole bank; each later one adds one increment to what was left.
    for (std::int64_t side = 1; side <= 2; ++side) {
      const double expected = 60.0 + 10.0 * turn;
      EXPECT_NEAR(ui().clocks().clock(side).wait_time, expected, 1.0) << "turn " << turn << " side " << side;
    }
    ASSERT_TRUE(scene_->action_panel(1)->on_action_submitted("DashForward"));
    ASSERT_TRUE(scene_->action_panel(2)->on_action_submitted("DashBackward"));
    frames(3);
  }
}

}  // namespace
}  // namespace app::test
