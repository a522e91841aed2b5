// A mod's frames for a fighter's animation: decoded from the mounted tree and drawn by the match view
// in place of the fighter's pose, on its feet and facing its way; other animations keep the pose.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <memory>

#include "app/screens/panel/MoveButton.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/Portrait.h"
#include "app/view/PoseLibrary.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "sim/object/StateInterface.h"
#include "sim/states/CharacterState.h"

namespace app::test {
namespace {

// Left half `color`, right half `right` (the same by default), so a mirrored copy shows.
std::string png(const QColor& color, int width, int height, QColor right = {}) {
  // The 32-bit format keeps the colours exact through the lossless PNG round trip, so tests can
  // compare decoded pixels for equality.
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  // A default-constructed QColor is invalid, so leaving out the last argument keeps the one-colour
  // fill. With a width of 16, columns 8 to 15 are repainted.
  if (right.isValid())
    for (int y = 0; y < height; ++y)
      for (int x = width / 2; x < width; ++x) image.setPixelColor(x, y, right);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Each test gets its own resource tree but shares the one process-wide frame table, so a test
// starts with no frames only because the one before it cleared them.
class FrameOverwriteTest : public ::testing::Test {
 protected:
  // Frames left behind would be drawn in later tests, where a count of zero magenta pixels or an
  // undecorated icon is the starting point.
  void TearDown() override { FrameOverwrites::instance().clear(); }
  // Mounts the files under M/Overwrites/<character>/ and applies them to the game's table.
  void apply(const std::string& character, const std::vector<std::pair<std::string, std::string>>& files,
             const FrameOverwrites::ShownAnimations* shown = nullptr) {
    auto mount = std::make_shared<engine::MemoryMount>();
    // A failed ASSERT_TRUE returns from this helper only, and the calling test goes on with
    // whatever the table holds.
    for (const auto& [path, bytes] : files)
      ASSERT_TRUE(mount->add("M/Overwrites/" + character + "/" + path, bytes));
    tree_.mount(mount);
    const mods::Overwrites overwrites =
        mods::collect_overwrites(tree_, {{"M", engine::Variant(0), "m"}}, {character});
    FrameOverwrites::instance().apply(overwrites, tree_, shown);
  }
  engine::ResourceTree tree_;
};

TEST_F(FrameOverwriteTest, AFrameStandsUntilTheNextOneAndBadImagesAreSkipped) {
  // The capture has to exist before the frames are applied, because the messages checked at the
  // end are written while decoding.
  engine::LogCapture log;
  apply(
      "Robot",
      {{"Run/0.png", png(Qt::red, 4, 4)}, {"Run/3.png", png(Qt::blue, 4, 4)}, {"Run/5.png", "not an image"}});
  const FrameOverwrites& table = FrameOverwrites::instance();
  struct Case {
    std::int64_t tick;
    QColor color;
  };
  // Ticks 0 and 2 fall to frame 0, ticks 3 and 40 to frame 3. Tick 40 also shows that the
  // undecodable frame 5 leaves no gap: the last good frame goes on standing.
  for (const Case c : {Case{0, Qt::red}, Case{2, Qt::red}, Case{3, Qt::blue}, Case{40, Qt::blue}}) {
    const QImage* frame = table.frame("Robot", "Run", c.tick);
    ASSERT_NE(frame, nullptr) << c.tick;
    EXPECT_EQ(frame->pixelColor(1, 1), c.color) << c.tick;
  }
  EXPECT_EQ(table.frame("Robot", "Walk", 0), nullptr);
  EXPECT_EQ(table.frame("Ninja", "Run", 0), nullptr);
  EXPECT_TRUE(log.contains("cannot decode the image res://M/Overwrites/Robot/Run/5.png, skipped"));
}

// A PNG whose header claims width x height pixels (its header's checksum made right), with the
// pixel data of a small image behind it.
std::string png_claiming(int width, int height) {
  std::string bytes = png(Qt::red, 4, 4);
  // PNG stores numbers with the high byte first: 4097 is 0x00001001 and becomes the bytes 00 00 10
  // 01.
  auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
  };
  put32(16, static_cast<std::uint32_t>(width));  // IHDR: length, type, then width and height
  put32(20, static_cast<std::uint32_t>(height));
  // The checksum is the standard CRC-32, started from all ones and inverted at the end. It covers
  // 17 bytes, the 4 of the type and the 13 of the data, and is stored right behind them at offset
  // 29. With a stale checksum the image could be refused for that instead of for its size.
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 12; i < 29; ++i) {  // type and data of IHDR
    crc ^= static_cast<unsigned char>(bytes[i]);
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is mixed in only when the bit shifted out was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put32(29, crc ^ 0xffffffffu);
  return bytes;
}

// The claimed size is checked before anything is decoded, and frames of an animation the fighter
// does not have are never decoded at all.
TEST_F(FrameOverwriteTest, HugeImagesAndFramesOfAnimationsTheFighterLacksAreNotDecoded) {
  engine::LogCapture log;
  // Run is listed, so its frames get as far as the size check; NoSuchMove is not, so its valid PNG
  // is dropped for its name alone.
  const FrameOverwrites::ShownAnimations shown{{"Robot", {"Run", "Wait"}}};
  apply("Robot",
        {{"Run/0.png", png(Qt::red, 4, 4)},
         {"Run/1.png", png_claiming(60000, 60000)},
         {"Run/2.png", png_claiming(4097, 8)},
         {"NoSuchMove/0.png", png(Qt::blue, 4, 4)}},
        &shown);
  const FrameOverwrites& table = FrameOverwrites::instance();
  ASSERT_NE(table.frame("Robot", "Run", 0), nullptr);
  // Tick 2 falls back past both skipped frames to frame 0. The 4097x8 image is one pixel over the
  // limit on one side only, so a small height does not make up for the width.
  EXPECT_EQ(table.frame("Robot", "Run", 2)->pixelColor(1, 1), QColor(Qt::red)) << "frames 1 and 2 were skipped";
  EXPECT_EQ(table.frame("Robot", "NoSuchMove", 0), nullptr);
  EXPECT_TRUE(log.contains(
      "the image res://M/Overwrites/Robot/Run/1.png claims 60000x60000 pixels, more than 4096 on a side, skipped"));
  EXPECT_TRUE(log.contains("the image res://M/Overwrites/Robot/Run/2.png claims 4097x8 pixels, more than 4096 on a "
                           "side, skipped"));
  EXPECT_TRUE(log.contains("Robot has no animation \"NoSuchMove\": its 1 frames are not decoded"));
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
  // A state without an animation of its own goes by its name, and the frame must be filed under
  // the same key the view looks up.
  const std::string animation = state->animation.empty() ? state->get_name() : state->animation;
  const QColor magenta(255, 0, 255);
  // The box is 80 units wide and reaches 60 up from the feet, as y grows downwards. The feet are
  // read again at each call.
  const auto magenta_pixels = [&](const QImage& image) {
    const engine::Vector2 feet = world.game().p1()->get_pos_visual();
    return count_pixels(image, view, {feet.x - 40, feet.y - 60}, {feet.x + 40, feet.y},
                        [&](QColor c) { return near_color(c, magenta, 4); });
  };
  // Counting before the frame is applied shows that neither the stage nor the pose has magenta
  // there, so later hits come from the frame.
  EXPECT_EQ(magenta_pixels(render_match(view, world.game())), 0);

  apply("Fighter",
        {{animation + "/0.png", png(magenta, 20, 30)}, {"SomeOtherMove/0.png", png(Qt::green, 20, 30)}});
  const QImage image = render_match(view, world.game());
  const int shown = magenta_pixels(image);
  // The bound is a third of the frame's 600 pixels, which leaves room for how it is scaled and
  // smoothed.
  EXPECT_GT(shown, 200) << "the 20x30 frame stands on the fighter's feet";
  // The pose is recognised by its material's colour, counted over the same box, which is wider
  // than the frame, so limbs sticking out beside it would count too.
  const QColor body = to_qcolor(world.game().p1()->view.material.color);
  const engine::Vector2 feet = world.game().p1()->get_pos_visual();
  EXPECT_EQ(count_pixels(image, view, {feet.x - 40, feet.y - 60}, {feet.x + 40, feet.y},
                         [&](QColor c) { return near_color(c, body, 6); }),
            0)
      << "no pose under the frame";
}

TEST_F(FrameOverwriteTest, AMovesButtonImageStandsInForItsDrawnIconMirroredLikeIt) {
  MatchWorld world;
  PoseLibrary poses;
  ASSERT_EQ(poses.load_for_scene(world.resources(), "res://characters/BaseChar"), "");
  const auto* jump = dynamic_cast<const sim::CharacterState*>(world.game().p1()->get_state("Jump"));
  const auto* dash = dynamic_cast<const sim::CharacterState*>(world.game().p1()->get_state("DashForward"));
  // The casts give null if a state is missing or of another type, and the buttons below are built
  // from these pointers.
  ASSERT_TRUE(jump && dash);
  // The sample lies a quarter of the way across, not in the middle, where the two halves of the
  // image meet.
  const auto centre = [](const MoveButton& b) {
    const QImage icon = b.icon().pixmap(QSize(MoveButton::ICON_SIZE, MoveButton::ICON_SIZE)).toImage();
    return icon.pixelColor(icon.width() / 4, icon.height() / 2);
  };
  MoveButton drawn("Jump", "Jump", jump);
  drawn.draw_icon(poses, 1);
  EXPECT_NE(centre(drawn), QColor(Qt::red));

  apply("Fighter", {{"Buttons/Jump.png", png(Qt::red, 16, 16, Qt::blue)}, {"Buttons/Nothing.png", "junk"}});
  // These buttons draw their icons after the images were applied; the one above drew its icon
  // before and serves as the comparison.
  MoveButton jump_button("Jump", "Jump", jump), dash_button("DashForward", "DashForward", dash);
  jump_button.draw_icon(poses, 1);
  dash_button.draw_icon(poses, 1);
  EXPECT_EQ(centre(jump_button), QColor(Qt::red)) << "the image's left half on the left";
  EXPECT_NE(centre(dash_button), QColor(Qt::red)) << "a move without an image keeps its drawn icon";

  const QImage image = FrameOverwrites::instance().button("Fighter", "Jump")->copy();
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    const QImage icon = MoveButton::image_icon(image, mirrored).toImage();
    // Both halves are checked, so an icon showing just one colour fails whichever way it faces.
    EXPECT_EQ(icon.pixelColor(icon.width() / 4, icon.height() / 2), mirrored ? QColor(Qt::blue) : QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(icon.width() * 3 / 4, icon.height() / 2),
              mirrored ? QColor(Qt::red) : QColor(Qt::blue));
  }
}

TEST_F(FrameOverwriteTest, TheLastWaitFrameIsTheFightersPortraitDrawnInPlaceOfTheFigure) {
  // The green Run frame is there to show that the portrait is taken from Wait and not from another
  // animation.
  apply("Robot", {{"Wait/0.png", png(Qt::red, 10, 20, Qt::blue)}, {"Run/0.png", png(Qt::green, 10, 20)}});
  const QImage* image = FrameOverwrites::instance().portrait("Robot");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(FrameOverwrites::instance().portrait("Ninja"), nullptr);
  const Portrait portrait(nullptr, image);
  EXPECT_FALSE(portrait.is_null());
  const PortraitMaterial material;
  // Fitted to the height, on the bottom edge, centred; mirrored for the right-hand side.
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    const QImage shown = portrait.render(QSize(100, 100), mirrored, material);
    // The 10x20 image grows five times to 50x100 and covers columns 25 to 74. Column 2 is
    // therefore clear, 40 lies in the left half and 60 in the right.
    EXPECT_EQ(shown.pixelColor(2, 50).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(40, 60), mirrored ? QColor(Qt::blue) : QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(60, 60), mirrored ? QColor(Qt::red) : QColor(Qt::blue));
  }
}

}  // namespace
}  // namespace app::test
