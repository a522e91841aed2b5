// A loaded custom fighter's frames, portrait and sounds: registered under its id from its mod folder,
// drawn by the match view for the side that picked it (not for the other side, not by its class), and
// its sounds played by the paths its scene names; files that do not decode are left out.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <memory>
#include <string>

#include "app/audio/MatchSounds.h"
#include "app/audio/SoundBank.h"
#include "app/view/CustomFighterAssets.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "mods/chars/ExampleFighter.h"
#include "sim/object/StateInterface.h"

namespace app::test {
namespace {

const std::string ID = "F-0123456789abcdef0123456789abcdef__Dr Ray";
const std::string ZAP = "res://ExampleFighter/sounds/zap.wav";

std::string png(const QColor& color, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class CustomFighterAssetsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FrameOverwrites::instance().clear();
    SoundBank::remove(ZAP);
    SoundBank::remove("res://ExampleFighter/sounds/broken.ogg");
  }
  // The example fighter's files (no cache: its own PNGs and WAV), with more files over them.
  CustomFighterAssetCount apply(const std::map<std::string, std::string>& more = {}) {
    auto mount = std::make_shared<engine::MemoryMount>();
    for (const auto& [path, bytes] : mods::chars::example_fighter_files()) EXPECT_TRUE(mount->add(path, bytes));
    for (const auto& [path, bytes] : more) EXPECT_TRUE(mount->add(path, bytes));
    tree_.mount(mount);
    return apply_custom_fighter_assets(ID, std::string(mods::chars::EXAMPLE_SCENE),
                                       "res://ExampleFighter/sprites/portrait.png", tree_);
  }
  engine::ResourceTree tree_;
};

TEST_F(CustomFighterAssetsTest, FramesPortraitAndSoundsAreRegisteredUnderTheIdAndBadFilesLeftOut) {
  engine::LogCapture log;
  const CustomFighterAssetCount count = apply({{"ExampleFighter/sprites/RayJab/3.png", "not an image"},
                                               {"ExampleFighter/sprites/RayJab/notes.png", png(Qt::red, 2, 2)},
                                               {"ExampleFighter/sounds/broken.ogg", "not a stream"}});
  // Wait 2, RayJab 3, RayCharge 2, RayBeam 3; the broken frame and the file without an index left out.
  EXPECT_EQ(count.frames, 10);
  EXPECT_EQ(count.sounds, 1);
  const FrameOverwrites& table = FrameOverwrites::instance();
  for (const char* animation : {"Wait", "RayJab", "RayCharge", "RayBeam"})
    EXPECT_NE(table.frame(ID, animation, 0), nullptr) << animation;
  // The last frame stands for the later ticks of the state.
  ASSERT_NE(table.frame(ID, "RayJab", 9), nullptr);
  EXPECT_EQ(table.frame(ID, "RayJab", 9)->cacheKey(), table.frame(ID, "RayJab", 2)->cacheKey());
  EXPECT_EQ(table.frame("Fighter", "Wait", 0), nullptr) << "only under the id";
  EXPECT_NE(table.portrait(ID), nullptr);
  EXPECT_TRUE(SoundBank::find_added(ZAP).has_value());
  EXPECT_FALSE(SoundBank::find_added("res://ExampleFighter/sounds/broken.ogg").has_value());
  EXPECT_TRUE(log.contains("cannot decode the image res://ExampleFighter/sprites/RayJab/3.png"));
  EXPECT_TRUE(log.contains("cannot decode the sound res://ExampleFighter/sounds/broken.ogg"));

  // Its scene names the sound by path: that plays, for its state's entry as for a player.
  MatchSounds sounds;
  sounds.character_of = [](const std::string&) { return std::string("Fighter"); };
  EXPECT_TRUE(sounds.play("P1", ZAP, "RayCharge", true));
  EXPECT_EQ(sounds.last_played(), ZAP);
  EXPECT_FALSE(sounds.play("P1", "res://ExampleFighter/sounds/none.wav", "RayCharge", true));
}

TEST_F(CustomFighterAssetsTest, TheViewDrawsTheFramesForTheSideThatPickedTheFighter) {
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
  FrameOverwrites::instance().add_frame(ID, animation, 0, QImage::fromData(QByteArray::fromStdString(png(magenta, 20, 30))));
  const auto magenta_at = [&](sim::Fighter& fighter) {
    const engine::Vector2 feet = fighter.get_pos_visual();
    return count_pixels(render_match(view, world.game()), view, {feet.x - 40, feet.y - 60}, {feet.x + 40, feet.y},
                        [&](QColor c) { return near_color(c, magenta, 4); });
  };
  EXPECT_EQ(magenta_at(*world.game().p1()), 0) << "a built-in pick keeps its pose";
  engine::Dictionary picks;
  picks.set(engine::Variant(1), engine::Dictionary{{"name", ID}});
  picks.set(engine::Variant(2), engine::Dictionary{{"name", "Ninja"}});
  world.game().match_data.set("selected_characters", picks);
  EXPECT_GT(magenta_at(*world.game().p1()), 200) << "the fighter's frame stands on its feet";
  EXPECT_EQ(magenta_at(*world.game().p2()), 0);
}

}  // namespace
}  // namespace app::test
