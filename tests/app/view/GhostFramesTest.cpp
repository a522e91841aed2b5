// The looping ghost's pictures are kept per tick and put down again on the next loops. A view that
// keeps them and one that draws every picture afresh, both repainted only where their change checks
// ask, show the same pixels at every frame of a scripted turn: loops of one run, changes made while
// the ghost loops (its colour, a blink, the camera, the readouts, a hidden fighter) and a new run
// with other choices.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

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
  int scale;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class GhostFramesTest : public ::testing::TestWithParam<Case> {};

TEST_P(GhostFramesTest, KeptPicturesShowWhatFreshOnesShowAtEveryFrame) {
  const Case& c = GetParam();
  PosedMatch match(c.p1, c.p2);
  ASSERT_NO_FATAL_FAILURE(match.start());
  std::array<sim::GhostMarks, 2> marks;
  marks[0].actionable_label = "Ready\nin 12f";
  marks[0].hit_frame_label = "Hit @ 5f";
  marks[1].actionable_label = "Interrupt\nin 9f";

  // kept: the game's view; fresh: every picture drawn again at every paint.
  MatchView kept, fresh;
  fresh.keep_ghost_frames = false;
  std::array<MatchView*, 2> views{&kept, &fresh};
  std::vector<KeptScreen> screens{KeptScreen(c.scale), KeptScreen(c.scale)};
  for (MatchView* v : views) match.show_in(*v);

  // Runs 0 and 1 play the same choices (1 as a restart of 0); then one restart per change, made at its
  // frame while the pictures of run 0 stand for the ticks after it, and undone after the run; the
  // last run plays other choices.
  constexpr int FRAMES = 28;
  struct Step {
    int frame;
    const char* name;
    std::function<void(sim::Game& ghost)> change;
    std::function<void()> undo;
  };
  const auto both = [&](const std::function<void(MatchView&)>& f) {
    for (MatchView* v : views) f(*v);
  };
  const std::vector<Step> steps{
      {3, "ghost colour", [](sim::Game& g) { g.get_player(1)->view.material.color = engine::Color{0.9, 0.3, 0.2, 1.0}; }, [] {}},
      {6, "blink", [](sim::Game& g) { g.get_player(2)->view.opacity = 0.4; }, [] {}},
      {5, "hidden", [](sim::Game& g) { g.get_player(1)->view.sprite_visible = false; }, [] {}},
      {9, "camera", [&](sim::Game&) { both([](MatchView& v) { v.camera().offset = {4.0, -3.0}; }); },
       [&] { both([](MatchView& v) { v.camera().offset = {}; }); }},
      {7, "zoom", [&](sim::Game&) { both([](MatchView& v) { v.camera().zoom *= 0.9; }); },
       [&] { both([](MatchView& v) { v.camera().zoom /= 0.9; }); }},
      {4, "readout", [&](sim::Game&) { marks[0].actionable_label = "Ready\nin 3f"; },
       [&] { marks[0].actionable_label = "Ready\nin 12f"; }},
  };
  const int runs = 2 + static_cast<int>(steps.size()) + 1;
  int drawn_after_first_run = 0;
  for (int run = 0; run < runs; ++run) {
    const bool other_choices = run == runs - 1;
    const Step* step = run >= 2 && !other_choices ? &steps[static_cast<std::size_t>(run - 2)] : nullptr;
    MatchWorld ghost(match.record);
    ghost.run_to_turn();
    ghost.submit(1, other_choices ? "DashBackward" : "DashForward");
    ghost.submit(2, other_choices ? "DashForward" : "DashBackward");
    for (MatchView* v : views) {
      v->set_ghost(nullptr);
      v->set_ghost(&ghost.game(), &marks[0], &marks[1], run > 0 && !other_choices);
      v->show_state();
    }
    if (run == 0) {
      for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->update_all();
        screens[i].paint(*views[i], QRegion(views[i]->rect()));
      }
    }
    for (int frame = 0; frame < FRAMES; ++frame) {
      SCOPED_TRACE(testing::Message() << "run " << run << " (" << (step ? step->name : "") << ") frame " << frame);
      ghost.frame();
      if (step && step->frame == frame) step->change(ghost.game());
      for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->show_state();
        screens[i].paint(*views[i], views[i]->update_changes());
      }
      ASSERT_EQ(screens[0].image(), screens[1].image());
      ASSERT_EQ(screens[1].image(), render_view(fresh, c.scale));
    }
    if (step) step->undo();
    if (run == 0) {
      drawn_after_first_run = kept.ghost_frames_drawn();
      EXPECT_GT(kept.ghost_frames_kept(), 0u);
    }
    // A loop of the same run draws no picture the first one drew.
    if (run == 1) {
      EXPECT_EQ(kept.ghost_frames_drawn(), drawn_after_first_run);
    }
  }
  EXPECT_GT(fresh.ghost_frames_drawn(), kept.ghost_frames_drawn());
}

INSTANTIATE_TEST_SUITE_P(
    Fighters, GhostFramesTest,
    ::testing::Values(Case{"base_2x", "res://characters/BaseChar", "res://characters/BaseChar", 2},
                      Case{"robot_cowboy_2x", "res://characters/robo/Robot", "res://characters/swordandgun/SwordGuy", 2},
                      Case{"robot_cowboy_1x", "res://characters/robo/Robot", "res://characters/swordandgun/SwordGuy", 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::test
