// Presentation requests: recorded on a live match, dropped by ghosts and resimulation, and never
// touching simulated state.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimTestSupport.h"

namespace sim {
namespace {

using Kind = PresentationEvent::Kind;
using test::SimWorld;

// Takes the value as decimal text, so that no floating-point number is involved on the way to
// Fixed.
Fixed F(const char* text) { return Fixed::from_text(text); }

// A hit spark that takes a style's settings.
class TestSpark : public engine::Node {
  STILLFRAME_NODE(TestSpark)
  TestSpark() = default;
  // Being registered as a property under this name is what separates a custom spark from a plain
  // node in the effect test below.
  engine::Dictionary custom_config;
};

void register_spark() {
  // Several tests may share the one registry, so the class is added on the first call and later
  // calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  test::sim_registry().add_class<TestSpark>("TestSpark").property("custom_config", &TestSpark::custom_config);
}

// Everything an object can ask the view for.
void ask_for_everything(BaseObj& obj) {
  // Hit and Whiff are on a test fighter's sound list. An unknown name would be dropped and the
  // event count would come out short.
  obj.play_sound("Hit");
  obj.stop_sound("Whiff");
  obj.spawn_particle_effect("res://fx/Dust", {F("1"), F("2")});
  obj.stop_particles();
  obj.rumble(F("1.5"), 10);
  obj.screen_bump({F("1"), F("0")}, F("3"), F("0.2"));
  obj.grab_camera_focus();
  obj.debug_text();
}

TEST(PresentationTest, ALiveMatchRecordsEveryRequest) {
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  world.match->current_tick = 12;
  // The hash is taken before and after all the requests. Equal values show that asking the view
  // for something leaves the simulated state alone, as peers that compare hashes need.
  const std::uint32_t before = p1.state_hash();
  ask_for_everything(p1);
  std::vector<Kind> kinds;
  for (const PresentationEvent& e : world.match->events()) {
    kinds.push_back(e.kind);
    EXPECT_EQ(e.object, "P1");
    EXPECT_EQ(e.tick, 12);
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::PlaySound, Kind::StopSound, Kind::Effect, Kind::StopParticles,
                                      Kind::Rumble, Kind::CameraBump, Kind::CameraFocus, Kind::DebugText}));
  EXPECT_EQ(p1.state_hash(), before);
  // Taking the events hands them over and empties the match's list, so each is delivered once.
  EXPECT_EQ(world.match->take_events().size(), 8u);
  EXPECT_TRUE(world.match->events().empty());
}

TEST(PresentationTest, GhostsAndResimulationRecordNothing) {
  {
    SimWorld world;
    world.add_fighter(1);
    MatchContext& ghost = world.add_clone(true);
    // The request is made on the ghost's object, and the live match must stay empty too: a ghost
    // does not pass its requests on.
    ask_for_everything(*ghost.find_object("P1"));
    EXPECT_TRUE(ghost.events().empty());
    EXPECT_TRUE(world.match->events().empty());
  }
  {
    SimWorld world;
    BaseObj& p1 = world.add_fighter(1);
    // The object here is a live one, so the match's flag alone has to stop the recording.
    world.match->resimulating = true;
    ask_for_everything(p1);
    EXPECT_TRUE(world.match->events().empty());
  }
}

TEST(PresentationTest, OnlyKnownSoundsPlay) {
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  EXPECT_EQ(p1.sounds, (std::vector<std::string>{"Hit", "Whiff"}));
  // A sound missing from the object's list is ignored without an event, while a listed one is
  // recorded under its name.
  p1.play_sound("Explosion");
  EXPECT_TRUE(world.match->events().empty());
  p1.play_sound("Whiff");
  ASSERT_EQ(world.match->events().size(), 1u);
  EXPECT_EQ(world.match->events()[0].name, "Whiff");
}

TEST(PresentationTest, AnObjectNotYetInitialisedKeepsItsEffectsUntilItIs) {
  SimWorld world;
  world.add_fighter(1);
  BaseObj& obj = world.add_object(test::make_object(test::basic_states(), ""));
  // The object has joined the match but is initialised only in its first tick. The effect is held
  // until then and recorded once, not lost.
  obj.spawn_particle_effect("res://fx/Spark", {F("5"), F("0")});
  EXPECT_TRUE(world.match->events().empty());
  world.tick();
  ASSERT_EQ(world.match->events().size(), 1u);
  EXPECT_EQ(world.match->events()[0].name, "res://fx/Spark");
}

TEST(PresentationTest, RelativeEffectsMirrorWithFacing) {
  SimWorld world;
  BaseObj& p2 = world.add_fighter(2);  // at x = 100, facing left
  // Facing left turns the x offset of 10 into -10, so the effect lands at 100 - 10 = 90. The y
  // offset is not mirrored.
  p2.spawn_particle_effect_relative("res://fx/Dust", {F("10"), F("-4")});
  ASSERT_EQ(world.match->events().size(), 1u);
  const PresentationEvent& e = world.match->events()[0];
  EXPECT_EQ(e.position.x.to_string(), "90");
  EXPECT_EQ(e.position.y.to_string(), "-4");
}

TEST(PresentationTest, EffectsFacingLeftTurnUnlessACustomSparkOnlyFlips) {
  register_spark();
  auto mount = std::make_shared<engine::MemoryMount>();
  // The two scenes differ in their root type: a plain Node has no custom_config to receive, while
  // a TestSpark does. The spawn code has to tell them apart through the scene loader.
  mount->add("fx/Plain.json", R"({"type": "Node", "name": "Plain"})");
  mount->add("fx/Custom.json", R"({"type": "TestSpark", "name": "Custom"})");
  engine::ResourceTree resources;
  resources.mount(mount);
  // Declared before the world, so it is destroyed after it. The match keeps only a pointer to the
  // loader.
  engine::SceneLoader loader(resources);
  SimWorld world;
  world.match->scene_loader = &loader;
  BaseObj& p1 = world.add_fighter(1);

  const PresentationEvent left = p1._spawn_particle_effect("res://fx/Dust", {}, {F("-1"), F("0")});
  EXPECT_EQ(left.facing, -1);
  EXPECT_FALSE(left.flip_only);
  EXPECT_EQ(left.rotation.to_string(), "0");  // the reversed direction points right
  const PresentationEvent down_left = p1._spawn_particle_effect("res://fx/Dust", {}, {F("-1"), F("1")});
  // For a left-facing effect the direction is reversed before the angle is taken: (-1, 1) becomes
  // (1, -1), and atan2, with y first, gives minus an eighth of a turn.
  EXPECT_EQ(down_left.rotation, FixedMath::atan2(F("-1"), F("1")));

  p1.custom_hitspark_config = engine::Dictionary{{"flip_when_facing_left", true}};
  const PresentationEvent plain = p1._spawn_particle_effect("res://fx/Plain", {}, {F("-1"), F("0")});
  EXPECT_FALSE(plain.flip_only);  // takes no custom config: not a custom spark
  EXPECT_TRUE(plain.config.empty());
  const PresentationEvent custom = p1._spawn_particle_effect("res://fx/Custom", {}, {F("-1"), F("0")});
  EXPECT_TRUE(custom.flip_only);
  EXPECT_EQ(custom.facing, -1);
  EXPECT_EQ(custom.rotation, FixedMath::PI);  // mirrored by its scale, not turned a half turn
  EXPECT_TRUE(custom.config.get("flip_when_facing_left").truthy());
}

// A strength of 0.04 is under the 0.05 threshold and gives exactly zero. Above it the offset has
// length strength times RUMBLE_MODIFIER, capped at MAX_RUMBLE. The direction is random, which is
// why the length is compared and not x and y.
TEST(PresentationTest, RumbleIsScaledCappedAndOffBelowATwentieth) {
  engine::BetterRng rng(3);
  const engine::Vector2 none = BaseObj::rumble_offset(0.04, rng);
  EXPECT_EQ(none.x, 0.0);
  EXPECT_EQ(none.y, 0.0);
  const engine::Vector2 small = BaseObj::rumble_offset(0.5, rng);
  EXPECT_NEAR(std::hypot(small.x, small.y), 0.5 * BaseObj::RUMBLE_MODIFIER, 1e-9);
  const engine::Vector2 big = BaseObj::rumble_offset(100.0, rng);
  EXPECT_NEAR(std::hypot(big.x, big.y), BaseObj::MAX_RUMBLE, 1e-9);
}

TEST(PresentationTest, LimbsAnswerNothingWithoutPoseData) {
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  EXPECT_TRUE(p1.get_limb_data().empty());
  EXPECT_FALSE(p1.get_limb_entry("LeftHand"));
  EXPECT_FALSE(p1.get_limb_pos("LeftHand"));
  EXPECT_FALSE(p1.has_limb_entry_on_current_sprite("Head"));
  // No entry at all is not "absent".
  EXPECT_FALSE(p1.is_limb_absent_on_current_sprite("Head"));
}

TEST(PresentationTest, DebugTextListsTheSnapshotFlat) {
  const engine::Dictionary info{
      {"a", 1}, {"nested", engine::Dictionary{{"b", "x"}, {"c", true}}}, {"d", "last"}};
  // A nested dictionary is written in place: its entries b and c appear as lines of their own and
  // the key "nested" does not appear.
  EXPECT_EQ(BaseObj::debug_dict("top\n", info), "top\na: 1\nb: x\nc: true\nd: last\n");
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  // The label is filled by this call, so it has to come before the text is searched.
  p1.debug_text();
  EXPECT_NE(p1.debug_label_text.find("position_x: -100\n"), std::string::npos);
  EXPECT_NE(p1.debug_label_text.find("state: Wait\n"), std::string::npos);
}

}  // namespace
}  // namespace sim
