// The cowboy's HUD cylinder and sounds, read from a real cowboy and the cowboy's scene.

#include <gtest/gtest.h>

#include <QVariantAnimation>

#include <string>

#include "app/audio/MatchSounds.h"
#include "app/audio/Synth.h"
#include "app/characters/swordandgun/SwordGuyPlayerInfo.h"
#include "characters/swordandgun/Cowboy.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

using characters::swordandgun::Cowboy;

TEST(SwordGuyPlayerInfo, EachSpentBulletTurnsTheCylinderOneChamber) {
  struct Case {
    std::int64_t before, after;
    int first, last;
  };
  // After the first shot frames 1 to 4; after the sixth 21 to 24.
  const Case cases[] = {{6, 5, 1, 4}, {5, 4, 5, 8}, {1, 0, 21, 24}};
  // With n bullets left after the shot, the turn ends on frame 4 * (6 - n) and starts three frames
  // earlier: 5 left gives 1 to 4, 0 left gives 21 to 24.
  for (const Case& c : cases) {
    Cowboy cowboy;
    SwordGuyPlayerInfo info;
    info.set_fighter(cowboy, 1);
    cowboy.bullets_left = c.before;
    // The first frame only takes in the starting count, even when that is 5 or 1, so the tween
    // checked below can come only from the drop to the after count.
    info.frame(cowboy);
    ASSERT_EQ(info.tween(), nullptr);
    cowboy.bullets_left = c.after;
    info.frame(cowboy);
    ASSERT_NE(info.tween(), nullptr) << c.after;
    EXPECT_EQ(info.tween()->startValue().toDouble(), c.first) << c.after;
    EXPECT_EQ(info.tween()->endValue().toDouble(), c.last) << c.after;
    EXPECT_EQ(info.tween()->duration(), 100);
    EXPECT_EQ(info.shown_frame(), c.first) << c.after;
    // The count is unchanged and no event loop runs between the calls, so the turn already started
    // stays on its first frame.
    info.frame(cowboy);
    EXPECT_EQ(info.shown_frame(), c.first) << "a frame without a shot starts no turn";
  }
}

TEST(SwordGuyPlayerInfo, SetFrameFloorsAndClampsToTheCylinder) {
  SwordGuyPlayerInfo info;
  // Fractions are cut, not rounded (2.7 shows 2), and values past either end stay on frame 24 or
  // frame 0.
  const std::pair<double, int> cases[] = {{0, 0}, {2.7, 2}, {24, 24}, {25, 24}, {99, 24}, {-3, 0}};
  for (const auto& [x, shown] : cases) {
    info.set_frame(x);
    EXPECT_EQ(info.shown_frame(), shown) << x;
  }
}

TEST(SwordGuySounds, EverySoundOfTheCowboyIsSynthesised) {
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  const engine::ResourceData scene = resources.read("res://characters/swordandgun/SwordGuy.json");
  ASSERT_TRUE(scene);
  const engine::JsonResult parsed = engine::parse_json(*scene);
  ASSERT_TRUE(parsed);
  int checked = 0;
  const engine::Array top_children = parsed->as_dictionary().get("children").as_array();
  for (const engine::Variant& child : top_children) {
    if (child.as_dictionary().get("name").as_string() != "Sounds") continue;
    const engine::Array sounds = child.as_dictionary().get("children").as_array();
    for (const engine::Variant& sound : sounds) {
      const std::string name = sound.as_dictionary().get("name").as_string();
      const std::optional<std::string> synth = MatchSounds::synth_name(name);
      // Stops the test here on an unmapped name, since the next line dereferences the optional.
      ASSERT_TRUE(synth.has_value()) << name;
      EXPECT_TRUE(Synth::has(*synth)) << name << " -> " << *synth;
      ++checked;
    }
  }
  // Without a Sounds child the loop checks nothing, so this count keeps the test from passing on
  // an empty walk.
  EXPECT_GE(checked, 8);
  EXPECT_NE(MatchSounds::synth_name("Shoot"), MatchSounds::synth_name("Ricochet2"));
}

}  // namespace
}  // namespace app
