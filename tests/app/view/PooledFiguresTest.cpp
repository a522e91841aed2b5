// The still layer's paint draws the live fighters' figures on threads of their own beside the rest
// of the layer and puts them down in their place. Over a played turn, at both scales, the frames are
// those of the same pictures drawn in place, and a few levels at most from the figures drawn straight
// onto the screen, at their edges only.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdlib>
#include <ostream>
#include <string>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/robo/RobotArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/FighterPainter.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"

namespace app::test {
namespace {

struct Case {
  const char* name;
  std::string p1;
  std::string p2;
  int scale;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The view drawn through a recording, whose engine draws every figure straight onto the screen.
QImage render_directly(const MatchView& view, int scale) {
  QPicture recorded;
  {
    QPainter painter(&recorded);
    view.render(painter, MatchView::VIEW_WIDTH * scale);
  }
  QImage image(MatchView::VIEW_WIDTH * scale, MatchView::VIEW_HEIGHT * scale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.drawPicture(0, 0, recorded);
  return image;
}

int largest_difference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                        std::abs(qBlue(pa) - qBlue(pb))});
    }
  }
  return worst;
}

class PooledFiguresTest : public ::testing::TestWithParam<Case> {};

TEST_P(PooledFiguresTest, PooledFiguresLandAsFiguresDrawnInPlaceOverAPlayedTurn) {
  const Case& c = GetParam();
  RobotArt::register_in(CharacterArtRegistry::instance());
  const engine::Dictionary record = fighter_match_record(c.p1, c.p2);
  MatchWorld live(record);
  std::array<PoseLibrary, 2> poses;
  for (std::int64_t side : {1, 2}) {
    const std::string& scene = side == 1 ? c.p1 : c.p2;
    ASSERT_EQ(poses[side - 1].load_for_scene(live.resources(), scene), "") << scene;
  }
  live.run_to_turn();
  MatchView view;
  view.resize(MatchView::VIEW_WIDTH * c.scale, MatchView::VIEW_HEIGHT * c.scale);
  view.options.close_up_playback = true;
  view.set_poses(1, &poses[0]);
  view.set_poses(2, &poses[1]);
  view.set_game(&live.game());
  live.submit(1, "DashForward");
  live.submit(2, "DashForward");
  // No frames from mods (they draw in the figures' place: every test leaves none), and threads for
  // the figures, whatever else holds the pool's, as they were after.
  ASSERT_TRUE(FrameOverwrites::instance().empty());
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  const int busy = pool.activeThreadCount();
  pool.setMaxThreadCount(busy + 6);
  struct Restore {
    QThreadPool& pool;
    int threads;
    ~Restore() { pool.setMaxThreadCount(threads); }
  } restore{pool, std::max(threads, 1)};
  const int pooled_before = view.figures_pooled();
  for (int frame = 0; frame < 40 && !live.game().is_waiting_on_player(); ++frame) {
    SCOPED_TRACE(frame);
    live.frame();
    view.show_state();
    view.tick_effects();
    view.render_frame(true);
    view.follow();
    view.figures_in_pool = true;
    const QImage pooled = render_view(view, c.scale);
    view.figures_in_pool = false;
    ASSERT_EQ(pooled, render_view(view, c.scale));
    if (frame % 8 == 0) {
      const QImage direct = render_directly(view, c.scale);
      int differ = 0;
      for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) differ += direct.pixel(x, y) != pooled.pixel(x, y);
      }
      // Their antialiased edges, composed through the picture, round a few levels apart.
      EXPECT_LE(largest_difference(pooled, direct), 6);
      EXPECT_LT(differ, direct.width() * direct.height() / 100);
    }
  }
  EXPECT_GT(view.figures_pooled(), pooled_before) << busy << " of " << threads << " pool threads were busy";
}

// The back layers and then the front ones over them are the whole figure: no layer lost, none
// drawn twice.
TEST_P(PooledFiguresTest, TheBackAndFrontPartsMakeTheWholeFigure) {
  const Case& c = GetParam();
  const engine::Dictionary record = fighter_match_record(c.p1, c.p2);
  MatchWorld live(record);
  std::array<PoseLibrary, 2> poses;
  for (std::int64_t side : {1, 2}) {
    const std::string& scene = side == 1 ? c.p1 : c.p2;
    ASSERT_EQ(poses[side - 1].load_for_scene(live.resources(), scene), "") << scene;
  }
  live.run_to_turn();
  MatchView view;
  view.set_poses(1, &poses[0]);
  view.set_poses(2, &poses[1]);
  view.set_game(&live.game());
  for (std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    const auto draw = [&](std::initializer_list<FighterPainter::Part> parts) {
      QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.translate(200.0, 300.0);
      p.scale(c.scale * 1.5, c.scale * 1.5);
      const FighterColors colors{QColor(200, 120, 60), QColor(16, 16, 24), 0.8};
      for (FighterPainter::Part part : parts)
        FighterPainter::draw(p, view.skeleton(side), {0.0, 0.0}, side == 1 ? 1 : -1, colors, &poses[side - 1].props(),
                             {{2.0, -1.0}, 7.0}, part);
      return image;
    };
    const QImage whole = draw({FighterPainter::Part::Whole});
    EXPECT_EQ(draw({FighterPainter::Part::Back, FighterPainter::Part::Front}), whole);
    EXPECT_NE(draw({FighterPainter::Part::Back}), whole);
    EXPECT_NE(draw({FighterPainter::Part::Front}), whole);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fighters, PooledFiguresTest,
    ::testing::Values(Case{"base_doubled", "res://characters/BaseChar", "res://characters/BaseChar", 2},
                      Case{"robot_cowboy_doubled", "res://characters/robo/Robot", "res://characters/swordandgun/SwordGuy", 2},
                      Case{"robot_cowboy", "res://characters/robo/Robot", "res://characters/swordandgun/SwordGuy", 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::test
