// A mod's frames for a fighter's animation: decoded from the mounted tree and drawn by the match view
// in place of the fighter's pose, on its feet and facing its way; other animations keep the pose.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <memory>

#include "app/view/FrameOverwrites.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "sim/object/StateInterface.h"

namespace app::test {
namespace {

std::string png(const QColor& color, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class FrameOverwriteTest : public ::testing::Test {
 protected:
  void TearDown() override { FrameOverwrites::instance().clear(); }
  // Mounts the files under M/Overwrites/<character>/ and applies them to the game's table.
  void apply(const std::string& character, const std::vector<std::pair<std::string, std::string>>& files) {
    auto mount = std::make_shared<engine::MemoryMount>();
    for (const auto& [path, bytes] : files)
      ASSERT_TRUE(mount->add("M/Overwrites/" + character + "/" + path, bytes));
    tree_.mount(mount);
    const mods::Overwrites overwrites =
        mods::collect_overwrites(tree_, {{"M", engine::Variant(0), "m"}}, {character});
    FrameOverwrites::instance().apply(overwrites, tree_);
  }
  engine::ResourceTree tree_;
};

TEST_F(FrameOverwriteTest, AFrameStandsUntilTheNextOneAndBadImagesAreSkipped) {
  engine::LogCapture log;
  apply(
      "Robot",
      {{"Run/0.png", png(Qt::red, 4, 4)}, {"Run/3.png", png(Qt::blue, 4, 4)}, {"Run/5.png", "not an image"}});
  const FrameOverwrites& table = FrameOverwrites::instance();
  struct Case {
    std::int64_t tick;
    QColor color;
  };
  for (const Case c : {Case{0, Qt::red}, Case{2, Qt::red}, Case{3, Qt::blue}, Case{40, Qt::blue}}) {
    const QImage* frame = table.frame("Robot", "Run", c.tick);
    ASSERT_NE(frame, nullptr) << c.tick;
    EXPECT_EQ(frame->pixelColor(1, 1), c.color) << c.tick;
  }
  EXPECT_EQ(table.frame("Robot", "Walk", 0), nullptr);
  EXPECT_EQ(table.frame("Ninja", "Run", 0), nullptr);
  EXPECT_TRUE(log.contains("cannot decode the image res://M/Overwrites/Robot/Run/5.png, skipped"));
}

TEST_F(FrameOverwriteTest, TheViewDrawsTheFrameInsteadOfThePoseForThatAnimationOnly) {
  MatchWorld world;
  PoseLibrary poses;
  ASSERT_EQ(poses.load_for_scene(world.resources(), "res://characters/BaseChar"), "");
  MatchView view;
  view.set_poses(1, &poses);
  view.set_poses(2, &poses);
  const sim::StateInterface* state = world.game().p1()->current_state();
  ASSERT_NE(state, nullptr);
  const std::string animation = state->animation.empty() ? state->get_name() : state->animation;
  const QColor magenta(255, 0, 255);
  const auto magenta_pixels = [&](const QImage& image) {
    const engine::Vector2 feet = world.game().p1()->get_pos_visual();
    return count_pixels(image, view, {feet.x - 40, feet.y - 60}, {feet.x + 40, feet.y},
                        [&](QColor c) { return near_color(c, magenta, 4); });
  };
  EXPECT_EQ(magenta_pixels(render_match(view, world.game())), 0);

  apply("Fighter",
        {{animation + "/0.png", png(magenta, 20, 30)}, {"SomeOtherMove/0.png", png(Qt::green, 20, 30)}});
  const QImage image = render_match(view, world.game());
  const int shown = magenta_pixels(image);
  EXPECT_GT(shown, 200) << "the 20x30 frame stands on the fighter's feet";
  const QColor body = to_qcolor(world.game().p1()->view.material.color);
  const engine::Vector2 feet = world.game().p1()->get_pos_visual();
  EXPECT_EQ(count_pixels(image, view, {feet.x - 40, feet.y - 60}, {feet.x + 40, feet.y},
                         [&](QColor c) { return near_color(c, body, 6); }),
            0)
      << "no pose under the frame";
}

}  // namespace
}  // namespace app::test
