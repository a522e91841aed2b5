// While the ghost moves over a match that holds still, the view paints the ghost over its kept still
// layer. A screen kept from frame to frame, as the window's is, repainted only where the change check
// asks through the widget's own paint, shows at every frame what a direct paint of the whole view shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <array>
#include <ostream>
#include <string>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/robo/RobotArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "sim/match/GhostPreview.h"

namespace app::test {
namespace {

// A screen of the view at scale, kept between paints.
class Screen {
 public:
  explicit Screen(int scale)
      : scale_(scale),
        image_(MatchView::VIEW_WIDTH * scale, MatchView::VIEW_HEIGHT * scale, QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::black);
  }
  // The widget's paint of region, as the window's repaint of it (the region's corner lands where
  // the offset says).
  void paint(MatchView& view, const QRegion& region) {
    QPainter painter(&image_);
    painter.scale(scale_, scale_);
    view.QWidget::render(&painter, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
  }
  const QImage& image() const { return image_; }
  int scale() const { return scale_; }

 private:
  int scale_;
  QImage image_;
};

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
  RobotArt::register_in(CharacterArtRegistry::instance());
  const engine::Dictionary record = fighter_match_record(c.p1, c.p2);
  MatchWorld live(record);
  std::array<PoseLibrary, 2> poses;
  for (std::int64_t side : {1, 2}) {
    const std::string& scene = side == 1 ? c.p1 : c.p2;
    ASSERT_EQ(poses[side - 1].load_for_scene(live.resources(), scene), "") << scene;
  }
  live.run_to_turn();
  sim::GhostMarks marks;
  marks.actionable_label = "Ready\nin 12f";
  marks.hit_frame_label = "Hit @ 5f";

  MatchView view;
  view.resize(MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT);
  view.set_poses(1, &poses[0]);
  view.set_poses(2, &poses[1]);
  view.set_game(&live.game());

  // The same view on a device at another scale: the kept layer is drawn again for it.
  for (const int scale : {2, 1}) {
    MatchWorld ghost(record);
    ghost.run_to_turn();
    ghost.submit(1, "DashForward");
    ghost.submit(2, "DashBackward");
    view.set_ghost(&ghost.game(), &marks, &marks);
    view.show_state();
    Screen screen(scale);
    view.update_all();
    screen.paint(view, QRegion(view.rect()));
    if (c.live_moves && scale == 1) {
      live.submit(1, "DashForward");
      live.submit(2, "DashForward");
    }
    int from_layer = 0;
    const int builds = view.still_layer_builds();
    for (int frame = 0; frame < 24; ++frame) {
      ghost.frame();
      if (c.live_moves && scale == 1) live.frame();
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

INSTANTIATE_TEST_SUITE_P(Fighters, StillLayerTest,
                         ::testing::Values(Case{"base", "res://characters/BaseChar", "res://characters/BaseChar", false},
                                           Case{"base_live", "res://characters/BaseChar", "res://characters/BaseChar", true},
                                           Case{"robot_cowboy", "res://characters/robo/Robot", "res://characters/swordandgun/SwordGuy", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::test
