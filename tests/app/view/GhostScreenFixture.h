#pragma once
// What the ghost paint tests share: the view's screen kept between paints, as the window's is, and a
// match of two fighters with their poses, at its first turn, for the view to draw.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <array>
#include <string>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/robo/RobotArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"

namespace app::test {

// The view's screen at scale, kept between paints and repainted where the change check asks.
class KeptScreen {
 public:
  explicit KeptScreen(int scale)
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

// The live match of two fighters (scene paths) with each side's poses; start() loads the poses and
// plays to the first turn.
class PosedMatch {
 public:
  PosedMatch(const std::string& p1, const std::string& p2)
      : record(fighter_match_record(p1, p2)), live(record), scenes_{p1, p2} {
    RobotArt::register_in(CharacterArtRegistry::instance());
  }
  // Fatal when a side's poses do not load: call it under ASSERT_NO_FATAL_FAILURE.
  void start() {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
      ASSERT_EQ(poses[i].load_for_scene(live.resources(), scenes_[i]), "") << scenes_[i];
    live.run_to_turn();
  }
  // The view at its size drawing the live match with these poses.
  void show_in(MatchView& view) {
    view.resize(MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT);
    view.set_poses(1, &poses[0]);
    view.set_poses(2, &poses[1]);
    view.set_game(&live.game());
  }

  const engine::Dictionary record;
  MatchWorld live;
  std::array<PoseLibrary, 2> poses;

 private:
  std::array<std::string, 2> scenes_;
};

}  // namespace app::test
