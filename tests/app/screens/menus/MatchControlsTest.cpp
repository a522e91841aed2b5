// The menu shell's match operations: turn time, the nudge target search, forfeit-on-quit.
#include <QWidget>

#include <gtest/gtest.h>

#include "app/UiFixture.h"
#include "app/screens/menus/MatchControls.h"
#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/XYPlot.h"

namespace app::test {
namespace {

// Checks the static helpers of MatchControls as plain functions of their arguments. Turn time and
// the forfeit decision need no widgets: facts go in and a number or a yes/no comes out. The nudge
// search does need a real widget tree, so its fixture lays two panels on the test screen and
// queries points in global coordinates.
TEST(MatchControlsTest, TurnTimeInMinutesOrSeconds) {
  EXPECT_DOUBLE_EQ(MatchControls::turn_time_seconds(2, true), 120.0);
  EXPECT_DOUBLE_EQ(MatchControls::turn_time_seconds(30), 30.0);
}

TEST(MatchControlsTest, QuittingForfeitsOnlyALiveOnlineMatch) {
  // The braces fill the fields by position, so reordering ForfeitFacts silently changes what this
  // baseline means.
  const MatchControls::ForfeitFacts live{false, true, true, false, false, false, false};
  EXPECT_TRUE(MatchControls::will_forfeit(live));
  const struct {
    const char* what;
    bool MatchControls::ForfeitFacts::*field;
    bool value;
  } cases[] = {
      {"spectating", &MatchControls::ForfeitFacts::spectating, true},
      {"offline", &MatchControls::ForfeitFacts::online, false},
      {"no match", &MatchControls::ForfeitFacts::has_game, false},
      {"finished", &MatchControls::ForfeitFacts::game_finished, true},
      {"forfeiting", &MatchControls::ForfeitFacts::game_forfeiting, true},
      {"playback", &MatchControls::ForfeitFacts::playback, true},
      {"already forfeited", &MatchControls::ForfeitFacts::forfeit_pressed, true},
  };
  // Each pass copies the live baseline and flips one field through its member pointer, so a
  // failure points to the single fact that was ignored.
  for (const auto& c : cases) {
    MatchControls::ForfeitFacts facts = live;
    facts.*c.field = c.value;
    EXPECT_FALSE(MatchControls::will_forfeit(facts)) << c.what;
  }
  EXPECT_TRUE(MatchControls::can_quit());
}

class NudgeSearchTest : public UiFixture {};

TEST_F(NudgeSearchTest, TheDeepestShownControlUnderThePointWins) {
  auto* p1 = new QWidget(&screen_);
  p1->setGeometry(0, 200, 320, 160);
  auto* slider = new CountOption("Count", 0, 10, 5, p1);
  slider->setGeometry(10, 10, 200, 100);
  // The plot is a child of the slider, not its sibling, so a point over it lies inside both
  // controls.
  auto* inner = new XYPlot("Plot", XYPlot::Settings{}, slider);
  inner->setGeometry(20, 20, 60, 60);
  auto* p2 = new QWidget(&screen_);
  p2->setGeometry(320, 200, 320, 160);
  auto* other = new XYPlot("Plot2", XYPlot::Settings{}, p2);
  other->setGeometry(10, 10, 60, 60);
  p1->show();
  p2->show();
  slider->show();
  inner->show();
  other->show();

  const QPoint on_inner = inner->mapToGlobal(QPoint(5, 5));
  EXPECT_EQ(MatchControls::find_nudgeable_at({p1, p2}, on_inner), inner);
  // The plot spans 20 to 79 in the slider's own coordinates, so x = 150 misses it but stays within
  // the slider's width of 200.
  const QPoint on_slider_only = slider->mapToGlobal(QPoint(150, 50));
  EXPECT_EQ(MatchControls::find_nudgeable_at({p1, p2}, on_slider_only), slider);
  // A null panel in the list has to be skipped, not end the search.
  EXPECT_EQ(MatchControls::find_nudgeable_at({nullptr, p2}, other->mapToGlobal(QPoint(1, 1))), other);
  // Inside the 320 x 160 panel but past the slider, which ends at x = 209 and y = 109; a bare
  // panel is no result.
  EXPECT_EQ(MatchControls::find_nudgeable_at({p1, p2}, p1->mapToGlobal(QPoint(300, 150))), nullptr);
  // Hiding the plot leaves its geometry in place, so the same point must now fall through to its
  // parent.
  inner->hide();
  EXPECT_EQ(MatchControls::find_nudgeable_at({p1, p2}, on_inner), slider);
}

}  // namespace
}  // namespace app::test
