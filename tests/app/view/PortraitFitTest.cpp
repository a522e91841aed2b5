// Every fighter's portrait fits the room it is drawn in: nothing of the figure (a raised fist, a hat)
// is cut at the top or the sides, in the select's side art and in its panels alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QImage>
#include <QSize>

#include "app/kit/Theme.h"
#include "app/view/Portrait.h"
#include "app/view/PoseCache.h"
#include "engine/ResourceTree.h"

namespace app::test {
namespace {

// Rows or columns at the image's edge that hold a visible pixel.
bool edge_touched(const QImage& image, int band) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool at_edge = y < band || x < band || x >= image.width() - band;
      if (at_edge && qAlpha(image.pixel(x, y)) > 16) return true;
    }
  return false;
}

TEST(PortraitFitTest, EveryFightersFigureStaysInsideItsRoom) {
  engine::ResourceTree resources(Theme::data_dir());
  PoseCache poses(resources);
  // The select's side art (a side of the screen) and a panel's portrait, at the small screen's size.
  const QSize rooms[] = {QSize(230, 360), QSize(138, 118), QSize(90, 90)};
  for (const char* scene : {"res://characters/stickman/Stickman", "res://characters/swordandgun/SwordGuy",
                            "res://characters/wizard/Wizard", "res://characters/robo/Robot",
                            "res://characters/mutant/Beast", "res://characters/BaseChar"}) {
    const Portrait portrait(poses.for_scene(scene));
    ASSERT_FALSE(portrait.is_null()) << scene;
    for (const QSize& room : rooms) {
      for (bool mirrored : {false, true}) {
        const QImage image = portrait.render_whole(room, mirrored, PortraitMaterial{});
        if (const char* shots = std::getenv("STILLFRAME_SCREENSHOTS"))
          image.save(QString("%1/portrait-%2-%3x%4-%5.png")
                         .arg(shots, QString(scene).section('/', -1))
                         .arg(room.width())
                         .arg(room.height())
                         .arg(mirrored));
        EXPECT_FALSE(edge_touched(image, 1)) << scene << " in " << room.width() << "x" << room.height()
                                             << (mirrored ? " mirrored" : "");
      }
    }
  }
}

}  // namespace
}  // namespace app::test
