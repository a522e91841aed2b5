// The match view draws the stage and both fighters where the simulation puts them, poses them from
// their state, and puts every limb where the limb query says.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/view/FighterPainter.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "sim/match/GhostPreview.h"

namespace app::test {
namespace {

class MatchViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(poses_.load_for_scene(world_.resources(), "res://characters/BaseChar"), "");
    view_.set_poses(1, &poses_);
    view_.set_poses(2, &poses_);
    view_.set_game(&world_.game());
  }

  // Screen pixels (at scale) of either fighter's body colour, split by whether they lie in the box
  // around that fighter's feet.
  struct Count {
    int inside = 0;
    int outside = 0;
  };
  std::array<Count, 2> count_fighter_pixels(const QImage& image, int scale) {
    std::array<Count, 2> counts{};
    for (std::int64_t side = 1; side <= 2; ++side) {
      const sim::Fighter* f = world_.game().get_player(side);
      const QColor fill = to_qcolor(f->view.material.color);
      const QColor far = fill.darker(135);
      const engine::Vector2 feet = view_.world_to_screen(view_.fighter_draw_position(side));
      const QRectF box(feet.x - 22, feet.y - 44, 44, 50);
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (!near_color(c, fill, 6) && !near_color(c, far, 6)) continue;
          (box.contains(QPointF(x / double(scale), y / double(scale))) ? counts[side - 1].inside
                                                                       : counts[side - 1].outside)++;
        }
      }
    }
    return counts;
  }

  MatchWorld world_;
  PoseLibrary poses_;
  MatchView view_;
};

TEST_F(MatchViewTest, FightersAreDrawnWhereTheSimulationPutsThemAndNowhereElse) {
  // The start and, after a dash on both sides, a later turn with the fighters elsewhere.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      world_.run_to_turn();
      world_.submit(1, "DashForward");
      world_.submit(2, "DashBackward");
      for (int i = 0; i < 12; ++i) world_.frame();
      for (int i = 0; i < 30; ++i) view_.follow();
    }
    view_.show_state();
    view_.render_frame(true);
    const QImage image = render_view(view_, 2);
    const auto counts = count_fighter_pixels(image, 2);
    for (int side = 0; side < 2; ++side) {
      EXPECT_GT(counts[side].inside, 150) << "side " << side + 1 << " round " << round;
      EXPECT_EQ(counts[side].outside, 0) << "side " << side + 1 << " round " << round;
    }
  }
}

TEST_F(MatchViewTest, AnInvulnerableFighterFlickersFrameByFrame) {
  sim::Fighter& p1 = *world_.game().p1();
  const QColor fill = to_qcolor(p1.view.material.color);
  p1.start_invulnerability();
  view_.render_frame(true);
  const auto drawn_full = [&](std::int64_t real_tick) {
    p1.update_presentation(1.0 / 60.0, real_tick);
    const QImage image = render_view(view_, 4);
    const engine::Vector2 chest = view_.world_to_screen(*view_.limb_position(1, "Head"));
    return near_color(image.pixelColor(int(chest.x * 4), int(chest.y * 4)), fill, 10);
  };
  EXPECT_FALSE(drawn_full(10));  // half opacity on even frames
  EXPECT_TRUE(drawn_full(11));
  EXPECT_FALSE(drawn_full(12));
  p1.end_invulnerability();
  EXPECT_TRUE(drawn_full(12));
}

// One fighter drawn alone the way the view draws it.
QImage draw_alone(const MatchView& view, const sim::Fighter& fighter, std::int64_t side) {
  QImage image(MatchView::VIEW_WIDTH * 4, MatchView::VIEW_HEIGHT * 4, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const engine::Vector2 o = view.view_origin();
  p.scale(4.0, 4.0);
  p.translate(MatchView::VIEW_WIDTH * 0.5, MatchView::VIEW_HEIGHT * 0.5);
  p.scale(1.0 / view.z(), 1.0 / view.z());
  p.translate(-o.x, -o.y);
  FighterColors colors{to_qcolor(fighter.view.material.color), QColor(16, 16, 24), 1.0};
  FighterPainter::draw(p, view.skeleton(side), view.fighter_draw_position(side), fighter.get_facing_int(),
                       colors);
  return image;
}

TEST(MatchViewOrderTest, AHurtFighterIsDrawnBehindTheOther) {
  // Close enough for a grab to connect at once.
  engine::Dictionary record = base_match_record();
  record.set("char_distance", 10);
  for (const std::int64_t grabber : {1, 2}) {
    MatchWorld world(record);
    PoseLibrary poses;
    ASSERT_EQ(poses.load_for_scene(world.resources(), "res://characters/BaseChar"), "");
    MatchView view;
    view.set_poses(1, &poses);
    view.set_poses(2, &poses);
    view.set_game(&world.game());
    world.run_to_turn();
    const std::int64_t held = 3 - grabber;
    world.submit(grabber, "Grab");
    world.submit(held, "Continue");
    const sim::Fighter& top = *world.game().get_player(grabber);
    const sim::Fighter& bottom = *world.game().get_player(held);
    for (int i = 0; i < 40 && !bottom.is_in_hurt_state(); ++i) world.frame();
    ASSERT_TRUE(bottom.is_in_hurt_state()) << "grabber " << grabber;
    // Through the hold, wherever the two bodies cover the same pixel the grabber's shows.
    int overlap = 0;
    for (int frame = 0; frame < 12 && bottom.is_in_hurt_state(); ++frame, world.frame()) {
      view.show_state();
      view.render_frame(true);
      const QImage a = draw_alone(view, top, grabber);
      const QImage b = draw_alone(view, bottom, held);
      const QImage both = render_view(view, 4);
      const QColor top_fill = to_qcolor(top.view.material.color);
      const QColor bottom_fill = to_qcolor(bottom.view.material.color);
      // Only around the two, where they can meet.
      const engine::Vector2 at = view.world_to_screen(view.fighter_draw_position(held));
      const QRect around = QRect(int(at.x - 50) * 4, int(at.y - 60) * 4, 400, 320).intersected(both.rect());
      for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
          if (!near_color(a.pixelColor(x, y), top_fill, 4) || !near_color(b.pixelColor(x, y), bottom_fill, 4))
            continue;
          ++overlap;
          ASSERT_TRUE(near_color(both.pixelColor(x, y), top_fill, 4))
              << "grabber " << grabber << " at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(overlap, 0) << "grabber " << grabber << ": the fighters never overlap";
  }
}

TEST_F(MatchViewTest, TheNextTurnReadoutsOverTheGhostFollowTheirOption) {
  // The live match stands in for its own ghost: the readouts are drawn over its fighters.
  sim::GhostMarks marks;
  marks.actionable_label = "Ready\nin 12f";
  marks.hit_frame_label = "Hit @ 5f";
  const sim::GhostMarks blank;
  view_.show_state();
  view_.render_frame(true);
  view_.set_ghost(&world_.game(), &blank, &blank);
  const QImage without = render_view(view_, 2);
  view_.set_ghost(&world_.game(), &marks, &marks);
  view_.options.show_next_turn_info_on_chars = true;
  EXPECT_NE(render_view(view_, 2), without) << "the readouts show";
  view_.options.show_next_turn_info_on_chars = false;
  EXPECT_EQ(render_view(view_, 2), without) << "switched off, nothing of them is drawn";
}

TEST_F(MatchViewTest, StageShowsFloorWallsAndTicksInWhite) {
  view_.render_frame(true);
  const QImage image = render_view(view_);
  const auto white_at = [&](engine::Vector2 world) {
    const engine::Vector2 s = view_.world_to_screen(world);
    return near_color(image.pixelColor(int(s.x), int(s.y)), Qt::white, 40);
  };
  EXPECT_TRUE(white_at({0.0, 0.0}));      // the floor
  EXPECT_TRUE(white_at({-250.0, 5.0}));   // a distance tick hangs below it (x = -1100 + 17 * 50)
  EXPECT_FALSE(white_at({-225.0, 6.0}));  // and there is none between ticks
  // The camera at the left limit shows the wall.
  view_.camera().position.x = -2000.0;
  view_.render_frame(true);
  const QImage left = render_view(view_);
  const engine::Vector2 wall = view_.world_to_screen({-1100.0, -100.0});
  EXPECT_TRUE(near_color(left.pixelColor(int(wall.x), int(wall.y)), Qt::white, 40));
}

TEST_F(MatchViewTest, DrawnHandStandsWhereTheLimbQuerySays) {
  world_.run_to_turn();
  world_.submit(1, "Grab");
  world_.submit(2, "Wait");
  for (int i = 0; i < 7; ++i) world_.frame();
  view_.show_state();
  view_.render_frame(true);
  const QImage image = render_view(view_, 4);
  const QColor fill = to_qcolor(world_.game().p1()->view.material.color);
  for (const char* limb : {"RightHand", "Head", "RightFoot"}) {
    const std::optional<engine::Vector2> at = view_.limb_position(1, limb);
    ASSERT_TRUE(at.has_value()) << limb;
    const engine::Vector2 s = view_.world_to_screen(*at);
    EXPECT_TRUE(near_color(image.pixelColor(int(s.x * 4), int(s.y * 4)), fill, 10)) << limb;
  }
  EXPECT_FALSE(view_.limb_position(1, "Tail").has_value());
}

// A repaint of part of the view draws there exactly what a whole paint draws: a figure the part
// does not meet may be skipped, but never one with a stroke, outline or prop inside it. Tiles over
// the whole view, for a plain body and for bodies with props (a sword, a robe), at rest and mid-move.
TEST(MatchViewRegionTest, APaintOfPartOfTheViewMatchesTheWholePaintThere) {
  constexpr int SCALE = 2;
  constexpr int TILE = 24;
  for (const char* scene : {"res://characters/BaseChar", "res://characters/swordandgun/SwordGuy",
                            "res://characters/wizard/Wizard"}) {
    MatchWorld world;
    PoseLibrary poses;
    ASSERT_EQ(poses.load_for_scene(world.resources(), scene), "") << scene;
    MatchView view;
    view.set_poses(1, &poses);
    view.set_poses(2, &poses);
    view.set_game(&world.game());
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        world.run_to_turn();
        world.submit(1, "Grab");
        world.submit(2, "DashForward");
        for (int i = 0; i < 7; ++i) world.frame();
      }
      view.show_state();
      view.snap_to_target();
      view.render_frame(true);
      const QImage whole = render_view(view, SCALE);
      int differing = 0;
      for (int ty = 0; ty < whole.height(); ty += TILE) {
        for (int tx = 0; tx < whole.width(); tx += TILE) {
          const QRect tile(tx, ty, TILE, TILE);
          QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
          part.fill(Qt::black);
          {
            QPainter painter(&part);
            painter.setClipRect(tile);
            view.render(painter, MatchView::VIEW_WIDTH * SCALE);
          }
          if (part.copy(tile) != whole.copy(tile)) ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << scene << " round " << round;
    }
  }
}

}  // namespace
}  // namespace app::test
