// Props: every character's props file loads against the skeleton's bones, a bad file is refused
// with its reason and leaves the fighter drawn without props (logged, never a crash), and props are
// drawn where their bone is, in the side's colours and mirrored with the facing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>

#include "app/view/FighterPainter.h"
#include "app/view/PoseCache.h"
#include "app/view/PoseLibrary.h"
#include "app/view/PropSet.h"
#include "app/view/Skeleton.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

// Valid text with a single prop. Two tests rely on its details: the name "Orb" shows that a set
// survived a failed load, and the pure green fill can be found by colour in a rendered image. An
// "at" of 1 puts it at the hand end of the forearm.
constexpr const char* GOOD = R"({"props": [
  {"name": "Orb", "kind": "Circle", "bone": "RightForearm", "at": 1, "radius": 2, "fill": "#00ff00"}]})";

TEST(PropSetTest, EveryCharacterHasPropsThatLoad) {
  const engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  for (const char* scene :
       {"res://characters/stickman/Stickman", "res://characters/mutant/Beast", "res://characters/robo/Robot",
        "res://characters/wizard/Wizard", "res://characters/swordandgun/SwordGuy"}) {
    PropSet props;
    // Loading returns the reason for a failure as text, so an empty string means success. That
    // alone would also be true of a character with no props file, as the last case shows, hence
    // the separate check that the set is not empty.
    EXPECT_EQ(props.load_for_scene(resources, scene), "") << scene;
    EXPECT_FALSE(props.empty()) << scene;
  }
  PropSet none;
  EXPECT_EQ(none.load_for_scene(resources, "res://characters/BaseChar"), "") << "no props file is no error";
  EXPECT_TRUE(none.empty());
}

TEST(PropSetTest, ABadFileIsRefusedWithItsReasonAndTheSetKeepsWhatItHad) {
  // Builds 65 otherwise valid props, one more than the limit of 64, so the count is the only thing
  // wrong. The comma goes before every entry but the first, which keeps the JSON well formed.
  const std::string big = [] {
    std::string text = R"({"props": [)";
    for (int i = 0; i < 65; ++i)
      text += std::string(i ? "," : "") + R"({"kind": "Circle", "bone": "Torso", "radius": 1})";
    return text + "]}";
  }();
  // Each text is paired with a fragment of the reason it must give. An unknown bone and a missing
  // one are separate cases with different messages, and the last case also requires the prop's own
  // name in the reason.
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"{\"props\": [", "invalid JSON"},
      {"[]", "expected a JSON object"},
      {R"({"shapes": []})", "unknown field"},
      {R"({"props": {}})", "expected a list"},
      {big, "up to 64"},
      {R"({"props": [3]})", "expected an object"},
      {R"({"props": [{"kind": "Circle", "bone": "Tail", "radius": 1}]})", "\"bone\""},
      {R"({"props": [{"kind": "Circle", "radius": 1}]})", "needs a \"bone\""},
      {R"({"props": [{"kind": "Blob", "bone": "Torso"}]})", "\"kind\""},
      {R"({"props": [{"kind": "Polygon", "bone": "Torso", "points": [[0, 0], [1, 1]]}]})", "3 or more"},
      {R"({"props": [{"kind": "Stroke", "bone": "Torso", "points": [[0, 0], [1e9, 1]], "width": 1}]})",
       "\"points\""},
      {R"({"props": [{"kind": "Circle", "bone": "Torso"}]})", "\"radius\""},
      {R"({"props": [{"kind": "Circle", "bone": "Torso", "radius": 1, "at": 2}]})", "\"at\""},
      {R"({"props": [{"kind": "Circle", "bone": "Torso", "radius": 1, "fill": "#zzzzzz"}]})", "\"fill\""},
      {R"({"props": [{"kind": "Circle", "bone": "Torso", "radius": 1, "layer": "under"}]})", "\"layer\""},
      {R"({"props": [{"kind": "Trail", "bone": "Neck", "length": 9, "width": 2, "segments": 0}]})",
       "\"segments\""},
      {R"({"props": [{"name": "Hat", "kind": "Circle", "bone": "Neck", "radius": 1, "size": 3}]})",
       "Hat: unknown field \"size\""},
  };
  for (const auto& c : cases) {
    PropSet props;
    // Every case starts from a set that already holds the good prop, so a load that cleared or
    // half filled the set before failing would be caught below.
    ASSERT_EQ(props.load_text(GOOD), "");
    const std::string error = props.load_text(c.text);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    ASSERT_EQ(props.props().size(), 1u) << c.text;
    // The count alone proves little, because many of the bad texts also hold exactly one prop; the
    // name shows that it is still the old one.
    EXPECT_EQ(props.props()[0].name, "Orb");
  }
}

TEST(PropSetTest, AFighterWhosePropsFailIsLoggedAndDrawnWithoutThem) {
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  auto overlay = std::make_shared<engine::MemoryMount>();
  overlay->add("characters/Broken.poses.json", R"({"body": {"torso": 14}})");
  overlay->add("characters/Broken.props.json", R"({"props": [{"kind": "Circle", "bone": "Tail"}]})");
  resources.mount(overlay);
  PoseCache cache(resources);
  // In place before the library is requested, since the messages checked below are logged during
  // that call.
  engine::LogCapture log;
  const std::shared_ptr<const PoseLibrary> library = cache.for_scene("res://characters/Broken");
  ASSERT_TRUE(library);
  EXPECT_TRUE(log.contains("Broken.props.json")) << "the reason names the file";
  EXPECT_TRUE(log.contains("drawn without props"));
  EXPECT_TRUE(library->props().empty());
  EXPECT_DOUBLE_EQ(library->body().torso, 14.0) << "the poses still load";
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  // No pixel is compared; the point is that drawing a fighter whose prop set is empty completes
  // normally.
  FighterPainter::draw_posed(painter, *library, "Wait", 0, QPointF(32, 60), 1.0, false,
                             {QColor(200, 60, 60), QColor(10, 10, 10)});
}

TEST(PropSetTest, BonePointsFollowThePoseAndCrossTowardsTheFront) {
  Skeleton skeleton{BodyShape{}};
  skeleton.set_pose(Pose{});
  Prop hand;
  hand.bone = Pose::R_FOREARM;
  hand.at = 1.0;
  // With "at" at 1.0 the anchor is the far end of the bone, which for the right forearm is the
  // hand joint.
  const engine::Vector2 at_hand = PropSet::anchor(hand, skeleton);
  const engine::Vector2 joint = skeleton.local(Skeleton::RIGHT_HAND);
  EXPECT_NEAR(at_hand.x, joint.x, 1e-9);
  EXPECT_NEAR(at_hand.y, joint.y, 1e-9);
  // At rest a hanging limb and the standing torso both cross forward (+x).
  for (const Pose::Segment bone : {Pose::R_SHIN, Pose::TORSO, Pose::HEAD}) {
    // Both points are at the start of the bone and differ only in the distance across it, so their
    // difference is the crossing direction: 2 units must give (2, 0).
    const engine::Vector2 a = skeleton.on_bone(bone, 0.0, 0.0);
    const engine::Vector2 b = skeleton.on_bone(bone, 0.0, 2.0);
    EXPECT_NEAR(b.x - a.x, 2.0, 1e-9) << Skeleton::bone_name(bone);
    EXPECT_NEAR(b.y - a.y, 0.0, 1e-9) << Skeleton::bone_name(bone);
  }
  // A punch swings the forearm forward; what is held in the hand goes with it.
  Pose punch;
  // Both arm segments are set to 90 so that the forearm points along +x. The offset of 3 along the
  // bone then adds all of its length to x, which would not hold for a hanging arm.
  punch.angles[Pose::R_UPPER_ARM] = 90.0;
  punch.angles[Pose::R_FOREARM] = 90.0;
  skeleton.set_pose(punch);
  const engine::Vector2 reach = PropSet::point(hand, skeleton, {3.0, 0.0});
  EXPECT_NEAR(reach.x, skeleton.local(Skeleton::RIGHT_HAND).x + 3.0, 1e-9);
}

TEST(PropSetTest, ATrailStreamsAgainstTheMotion) {
  Skeleton skeleton{BodyShape{}};
  skeleton.set_pose(Pose{});
  Prop scarf;
  scarf.kind = Prop::Kind::Trail;
  scarf.bone = Pose::HEAD;
  scarf.length = 16.0;
  scarf.width = 2.0;
  scarf.segments = 6;
  scarf.droop = 30.0;
  // Measures the tip from the trail's own root, so the results depend on the velocity and not on
  // where the head is. Six segments have seven joints, both ends included.
  const auto tip = [&](engine::Vector2 velocity) {
    const PropSet::TrailPoints joints = PropSet::trail(scarf, skeleton, velocity, 0.0);
    EXPECT_EQ(joints.size(), 7u);
    const engine::Vector2 root = joints.front();
    return engine::Vector2{joints.back().x - root.x, joints.back().y - root.y};
  };
  const engine::Vector2 still = tip({});
  EXPECT_LT(still.x, 0.0) << "hangs behind";
  // Screen y grows downward, so a positive value is below the root and a smaller one is higher.
  EXPECT_GT(still.y, 0.0) << "and droops";
  const engine::Vector2 running = tip({6.0, 0.0});
  EXPECT_LT(running.y, still.y) << "running forward lifts it level";
  const engine::Vector2 falling = tip({0.0, 8.0});
  EXPECT_LT(falling.y, 0.0) << "falling blows it upward";
  const engine::Vector2 length = tip({0.0, 0.0});
  // A bend in the trail can only bring the tip closer, so the straight distance from root to tip
  // may not exceed the length of 16; the small margin allows for rounding.
  EXPECT_LE(std::hypot(length.x, length.y), scarf.length + 1e-9);
}

// Where a pixel of the given colour lies in the image (the mean), or nothing.
std::optional<QPointF> where_colour(const QImage& image, const QColor& colour) {
  double x = 0.0, y = 0.0;
  int n = 0;
  for (int j = 0; j < image.height(); ++j)
    for (int i = 0; i < image.width(); ++i)
      if (image.pixelColor(i, j) == colour) {
        x += i;
        y += j;
        ++n;
      }
  // Returns before the division when no pixel matched, which lets the caller tell a prop that was
  // not drawn from one in the wrong place.
  if (n == 0) return std::nullopt;
  return QPointF(x / n, y / n);
}

TEST(PropSetTest, PropsAreDrawnOnTheirBoneMirroredWithTheFacing) {
  PropSet props;
  ASSERT_EQ(props.load_text(GOOD), "");
  Skeleton skeleton{BodyShape{}};
  Pose reach;
  // Stretching the arm out moves the hand well away from the feet at x = 50, so facing 1 and -1
  // put it on opposite sides and a prop that was not mirrored would miss by far more than the
  // tolerance.
  reach.angles[Pose::R_UPPER_ARM] = 90.0;
  reach.angles[Pose::R_FOREARM] = 90.0;
  skeleton.set_pose(reach);
  const FighterColors colors{QColor(200, 60, 60), QColor(10, 10, 10)};
  for (const int facing : {1, -1}) {
    QImage image(100, 60, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const engine::Vector2 feet{50.0, 55.0};
    FighterPainter::draw(painter, skeleton, feet, facing, colors, &props);
    // Painting has to be finished before the image's pixels are read below.
    painter.end();
    const engine::Vector2 hand = skeleton.world(Skeleton::RIGHT_HAND, feet, facing);
    const std::optional<QPointF> orb = where_colour(image, QColor(0, 255, 0));
    ASSERT_TRUE(orb) << "facing " << facing;
    // The mean is taken over pixel indices, while pixel i covers i to i + 1 with its centre at i +
    // 0.5, so a shape centred on the hand reads half a pixel lower.
    EXPECT_NEAR(orb->x(), hand.x - 0.5, 1.0) << "facing " << facing;
    EXPECT_NEAR(orb->y(), hand.y - 0.5, 1.0) << "facing " << facing;
  }
}

TEST(PropSetTest, PropColoursComeFromTheSideAndDarkenOnTheFarSide) {
  const FighterColors colors{QColor(40, 120, 220), QColor(10, 10, 10)};
  Prop prop;
  // The first two rows differ only in the arm, so the left limb alone causes the darker shade. The
  // far fill is dark even on the torso, and a fixed colour is darkened on a left limb too.
  // Expected values use far_shade itself, so this pins when it applies and not how dark it is.
  const struct {
    Prop::Fill fill;
    Pose::Segment bone;
    QColor expected;
  } cases[] = {
      {Prop::Fill::Side, Pose::R_FOREARM, colors.fill},
      {Prop::Fill::Side, Pose::L_FOREARM, FighterPainter::far_shade(colors.fill)},
      {Prop::Fill::Far, Pose::TORSO, FighterPainter::far_shade(colors.fill)},
      {Prop::Fill::Outline, Pose::HEAD, colors.outline},
      {Prop::Fill::Fixed, Pose::L_SHIN, FighterPainter::far_shade(QColor(0, 200, 0))},
  };
  for (const auto& c : cases) {
    prop.fill = c.fill;
    prop.bone = c.bone;
    // Set in every case, though only the fixed fill should use it: if it leaked into another fill,
    // the result would turn green.
    prop.color = QColor(0, 200, 0);
    EXPECT_EQ(FighterPainter::prop_fill(prop, colors), c.expected) << Skeleton::bone_name(c.bone);
  }
}

}  // namespace
}  // namespace app
