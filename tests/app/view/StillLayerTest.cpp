// While the ghost moves over a match that holds still, the view paints the ghost over its kept still
// layer. A screen kept from frame to frame, as the window's is, repainted only where the change check
// asks through the widget's own paint, shows at every frame what a direct paint of the whole view shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/characters/FighterMatchRecord.h"
#include "app/view/GhostScreenFixture.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/match/GhostPreview.h"

namespace app::test {
namespace {

struct Case {
  const char* name;
  std::string p1;
  std::string p2;
  // The live match plays a turn too, under the moving ghost (its fighters move, dust rises).
  bool live_moves;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class StillLayerTest : public ::testing::TestWithParam<Case> {};

TEST_P(StillLayerTest, APaintOverTheKeptLayerMatchesADirectPaintAtEveryFrame) {
  const Case& c = GetParam();
  PosedMatch match(c.p1, c.p2);
  ASSERT_NO_FATAL_FAILURE(match.start());
  sim::GhostMarks marks;
  marks.actionable_label = "Ready\nin 12f";
  marks.hit_frame_label = "Hit @ 5f";

  MatchView view;
  match.show_in(view);

  // The same view on a device at another scale: the kept layer is drawn again for it.
  for (const int scale : {2, 1}) {
    MatchWorld ghost(match.record);
    ghost.run_to_turn();
    ghost.submit(1, "DashForward");
    ghost.submit(2, "DashBackward");
    view.set_ghost(&ghost.game(), &marks, &marks);
    view.show_state();
    KeptScreen screen(scale);
    view.update_all();
    screen.paint(view, QRegion(view.rect()));
    if (c.live_moves && scale == 1) {
      match.live.submit(1, "DashForward");
      match.live.submit(2, "DashForward");
    }
    int from_layer = 0;
    const int builds = view.still_layer_builds();
    for (int frame = 0; frame < 24; ++frame) {
      ghost.frame();
      if (c.live_moves && scale == 1) match.live.frame();
      view.show_state();
      view.tick_effects();
      const QRegion changed = view.update_changes();
      screen.paint(view, changed);
      if (view.painted_from_still_layer()) ++from_layer;
      ASSERT_EQ(screen.image(), render_view(view, scale)) << c.name << " scale " << scale << " frame " << frame;
    }
    EXPECT_GT(from_layer, 12) << c.name << " scale " << scale << ": the moving ghost is painted over the kept layer";
    EXPECT_EQ(view.still_layer_builds(), builds + 1) << c.name << " scale " << scale << ": drawn whole once, then kept";
    view.set_ghost(nullptr);
  }
}

// Over a scripted turn (the ghost moving over a waiting match, then the turn played out), a frame
// whose still layer reads the same as at its last record skips the record, and the kept screen shows
// what a direct paint shows at every frame, through every change made while the match waits: the
// fighter's blink and colour, a camera nudge, the pointer's dot, the stage, the background, an
// effect spawned.
TEST(StillLayerKeyTest, ASkippedRecordLeavesTheScreenAsADirectPaintAtEveryFrame) {
  const engine::Dictionary record = fighter_match_record("res://characters/BaseChar", "res://characters/BaseChar");
  MatchWorld live(record);
  live.run_to_turn();
  MatchWorld ghost(record);
  ghost.run_to_turn();
  ghost.submit(1, "DashForward");
  ghost.submit(2, "DashBackward");
  sim::GhostMarks marks;
  marks.actionable_label = "Ready\nin 12f";
  MatchView view;
  view.resize(MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT);
  view.set_game(&live.game());
  view.set_ghost(&ghost.game(), &marks, &marks);
  view.show_state();
  KeptScreen screen(2);
  view.update_all();
  screen.paint(view, QRegion(view.rect()));
  sim::Fighter& p1 = *live.game().get_player(1);
  // One change made while the match waits, at the frame given.
  struct Step {
    int frame;
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps{
      {4, "blink", [&] { p1.view.opacity = 0.5; }},
      {6, "blink back", [&] { p1.view.opacity = 1.0; }},
      {8, "colour", [&] { p1.view.material.color = engine::Color{0.9, 0.2, 0.3, 1.0}; }},
      {10, "camera", [&] { view.camera().offset = {3.0, -2.0}; }},
      {12, "pointer", [&] { view.mouse_pressed = true; }},
      {14, "stage", [&] { view.draw_stage = false; }},
      {16, "background", [&] { view.background = QColor(40, 20, 30); }},
      {18, "effect", [&] { view.effects().spawn(EffectLayer::Look::Dust, {0.0, 0.0}, {1.0, 0.0}, 1, Qt::white); }},
  };
  const int records = view.still_records();
  int waiting_frames = 0;
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(frame);
    ghost.frame();
    for (const Step& s : steps)
      if (s.frame == frame) s.change();
    // The turn plays out from frame 30.
    if (frame == 30) {
      live.submit(1, "DashForward");
      live.submit(2, "DashForward");
    }
    const std::int64_t tick = live.game().current_tick;
    if (frame >= 30) live.frame();
    view.show_state();
    if (live.game().current_tick != tick) view.tick_effects();
    if (frame < 30) ++waiting_frames;
    screen.paint(view, view.update_changes());
    ASSERT_EQ(screen.image(), render_view(view, 2));
  }
  // While the match waits, only the frames with a change record the still layer.
  EXPECT_LE(view.still_records() - records, static_cast<int>(steps.size()) + 60 - waiting_frames + 1);
  EXPECT_GT(view.still_records() - records, static_cast<int>(steps.size()));
}

INSTANTIATE_TEST_SUITE_P(Fighters, StillLayerTest,
                         ::testing::Values(Case{"base", "res://characters/BaseChar", "res://characters/BaseChar", false},
                                           Case{"base_live", "res://characters/BaseChar", "res://characters/BaseChar", true},
                                           Case{"robot_cowboy", "res://characters/robo/Robot", "res://characters/swordandgun/SwordGuy", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::test
