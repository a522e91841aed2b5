// What the match records for presentation reaches the screen and the speakers: sparks and dust are
// drawn where they happen and fade with the ticks, shakes reach the camera, every sound the shared
// states name has a synthesised sound, and a ghost presents nothing.
#include <gtest/gtest.h>

#include <QImage>

#include "app/audio/MatchSounds.h"
#include "app/audio/Synth.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "engine/Json.h"
#include "sim/state/ObjectState.h"

namespace app::test {
namespace {

// Only the kind, object and name are set here; every other field keeps its default, so a test that
// needs a position, amount, time or config fills it in on the returned event.
sim::PresentationEvent event(sim::PresentationEvent::Kind kind, const std::string& object,
                             const std::string& name) {
  sim::PresentationEvent e;
  e.kind = kind;
  e.object = object;
  e.name = name;
  return e;
}

// Counts over a square of side 2 * radius + 1 centred on the point, whose coordinates are
// truncated to whole pixels: radius 3 looks at 7 x 7 = 49 pixels. Pixels outside the image are
// skipped, so a point off the screen gives 0 rather than a bad read.
int pixels_near(const QImage& image, engine::Vector2 at, QColor color, int radius) {
  int n = 0;
  for (int y = int(at.y) - radius; y <= int(at.y) + radius; ++y)
    for (int x = int(at.x) - radius; x <= int(at.x) + radius; ++x)
      if (image.valid(x, y) && near_color(image.pixelColor(x, y), color, 30)) ++n;
  return n;
}

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.set_game(&world_.game());
    // Each cue is kept twice, in order of arrival: as a short string for comparing whole sequences
    // ("P1 Block2 stop" when play is false), and whole for tests that look at its state and entry
    // fields.
    view_.on_sound = [this](const MatchView::SoundCue& cue) {
      sounds_.push_back(cue.object + " " + cue.sound + (cue.play ? "" : " stop"));
      cues_.push_back(cue);
    };
  }
  // Declared before view_ and so destroyed after it, because SetUp gives the view a pointer to the
  // game this world owns.
  MatchWorld world_;
  MatchView view_;
  std::vector<std::string> sounds_;
  std::vector<MatchView::SoundCue> cues_;
};

TEST_F(PresentationTest, AHitSparkIsDrawnWhereItHappensAndFadesWithTheTicks) {
  sim::PresentationEvent spark =
      event(sim::PresentationEvent::Kind::HitSpark, "P1", "res://fx/hitsparks/default");
  spark.position = {sim::Fixed::from_int(0), sim::Fixed::from_int(-100)};
  view_.consume({spark});
  view_.render_frame(true);
  // The event's own world point mapped to the screen, so the check holds wherever the camera puts
  // it. Both pixel counts use this one position.
  const engine::Vector2 at = view_.world_to_screen({0.0, -100.0});
  EXPECT_GT(pixels_near(render_view(view_), at, QColor(255, 255, 240), 3), 4);
  // The second count is the control for the first: once the spark has expired the same square
  // holds no pixel of that colour, so the earlier match came from the spark and not from the stage
  // behind it.
  view_.tick_effects(30);
  EXPECT_EQ(view_.effects().live_count(), 0u);
  EXPECT_EQ(pixels_near(render_view(view_), at, QColor(255, 255, 240), 3), 0);
}

TEST_F(PresentationTest, EffectScenesGetTheirLooks) {
  using Look = EffectLayer::Look;
  // The last scene is one the layer has no look for, which pins the fallback: an unknown name
  // gives Burst rather than an error.
  const std::pair<const char*, Look> cases[] = {
      {"res://fx/ParryEffect", Look::Ring},        {"res://fx/FlawedParryEffect", Look::Ring},
      {"res://fx/FeintEffect", Look::Ring},        {"res://fx/LandingParticle", Look::Dust},
      {"res://fx/NudgeIndicator", Look::Nudge},    {"res://fx/SpeedImageEffect", Look::AfterImage},
      {"res://fx/hitsparks/default", Look::Spark}, {"res://fx/SomethingNew", Look::Burst}};
  for (const auto& [scene, look] : cases) EXPECT_EQ(EffectLayer::look_for_scene(scene), look) << scene;
}

TEST_F(PresentationTest, ADashKicksUpDustOnceAtItsStart) {
  world_.run_to_turn();
  world_.submit(1, "DashForward");
  world_.submit(2, "ParryHigh");
  world_.frame();
  world_.frame();
  view_.show_state();
  view_.show_state();  // posing again in the same tick adds nothing
  EXPECT_EQ(view_.effects().live_count(), 1u);
  // The dash is still being shown in these frames, and tick_effects is not called, so a puff added
  // on any later tick would push the count to two.
  for (int i = 0; i < 5; ++i) {
    world_.frame();
    view_.show_state();
  }
  EXPECT_EQ(view_.effects().live_count(), 1u);
}

TEST_F(PresentationTest, SoundsShakesAndRumblesReachTheirTargets) {
  sim::PresentationEvent bump = event(sim::PresentationEvent::Kind::CameraBump, "P1", "");
  bump.direction = {sim::Fixed::one(), sim::Fixed()};
  // The amount of 4 is expected as a peak of 6 on the camera's offset, so the check below pins the
  // scaling and not a plain copy of the event's value.
  bump.amount = sim::Fixed::from_int(4);
  bump.time = sim::Fixed::from_int(1);
  sim::PresentationEvent rumble = event(sim::PresentationEvent::Kind::Rumble, "P2", "");
  rumble.amount = sim::Fixed::from_int(2);
  rumble.ticks = 6;
  // The stop follows the play within one batch, so the recorded strings also prove that events are
  // handled in the order given.
  view_.consume({event(sim::PresentationEvent::Kind::PlaySound, "P1", "Block2"), bump, rumble,
                 event(sim::PresentationEvent::Kind::StopSound, "P1", "Block2")});
  EXPECT_EQ(sounds_, (std::vector<std::string>{"P1 Block2", "P1 Block2 stop"}));
  ASSERT_EQ(view_.camera().offsets().size(), 1u);
  EXPECT_DOUBLE_EQ(view_.camera().offsets()[0].peak, 6.0);
  // Taken after the rumble is consumed but before any tick, so it is the resting position. The
  // rumble lasts 6 ticks: after 1 the fighter is displaced, and after 1 + 6 = 7 it must be back at
  // exactly this point, with no leftover offset.
  const engine::Vector2 still = view_.fighter_draw_position(2);
  view_.tick_effects(1);
  EXPECT_NE(view_.fighter_draw_position(2), still);
  view_.tick_effects(6);
  EXPECT_EQ(view_.fighter_draw_position(2), still);
}

TEST_F(PresentationTest, AStatesOwnSoundTellsItsStateAndWhetherItIsTheEntryOrTheTimedOne) {
  // The two sound names belong to ObjectState, so the current state has to be cast; the assertion
  // ends the test if it is some other kind of state.
  auto* state = dynamic_cast<sim::ObjectState*>(world_.game().find_object("P1")->current_state());
  ASSERT_TRUE(state);
  state->enter_sfx = "Dash";
  state->sfx = "Whiff";
  const auto state_sound = [&](const std::string& name) {
    sim::PresentationEvent e = event(sim::PresentationEvent::Kind::PlaySound, "P1", name);
    // The state's name travels in the event's config. The plain "Block2" event below carries none,
    // and its cue is expected with an empty state and entry false.
    e.config = engine::Dictionary{{"state", state->get_name()}};
    return e;
  };
  view_.consume({state_sound("Dash"), state_sound("Whiff"),
                 event(sim::PresentationEvent::Kind::PlaySound, "P1", "Block2")});
  // One name for both: the timed one on its tick, the entry one otherwise.
  state->sfx = "Dash";
  // With both names equal to "Dash" only the tick can tell the two apart: at sfx_tick the cue is
  // the timed sound, and one tick later the same name counts as the entry sound.
  state->current_tick = state->sfx_tick;
  view_.consume({state_sound("Dash")});
  state->current_tick = state->sfx_tick + 1;
  view_.consume({state_sound("Dash")});
  ASSERT_EQ(cues_.size(), 5u);
  // In order of consumption: "Dash" as entry, "Whiff" as timed, "Block2" with no state, then the
  // shared name on its tick and one tick after it. The size is asserted first because the loop
  // indexes this table by cue.
  const std::pair<std::string, bool> expected[] = {
      {state->get_name(), true}, {state->get_name(), false}, {"", false}, {state->get_name(), false},
      {state->get_name(), true}};
  for (std::size_t i = 0; i < cues_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cues_[i].state, expected[i].first);
    EXPECT_EQ(cues_[i].entry, expected[i].second);
  }
}

TEST_F(PresentationTest, AnObjectThatGrabsTheCameraIsFollowedUntilItLetsGo) {
  const engine::Vector2 midpoint = *view_.follow_target();
  // The last argument names the object to follow. An empty name, as in the second event, releases
  // the camera. No game frame runs in between, so the target must return to exactly the value read
  // at the start.
  sim::PresentationEvent grab = event(sim::PresentationEvent::Kind::CameraFocus, "P2", "P2");
  view_.consume({grab});
  EXPECT_EQ(view_.follow_target(),
            std::optional<engine::Vector2>(world_.game().p2()->get_center_position_float()));
  view_.consume({event(sim::PresentationEvent::Kind::CameraFocus, "P2", "")});
  EXPECT_EQ(view_.follow_target(), std::optional<engine::Vector2>(midpoint));
}

TEST_F(PresentationTest, AnAfterImageCopiesThePoseAndFadesOverItsLifetime) {
  world_.run_to_turn();
  world_.submit(1, "Jump");
  world_.submit(2, "ParryHigh");
  for (int i = 0; i < 6; ++i) world_.frame();
  view_.show_state();
  // Drops whatever effects showing the jump may have spawned, so that the after-image is the only
  // live one counted below.
  view_.effects().clear();
  sim::PresentationEvent image =
      event(sim::PresentationEvent::Kind::AfterImage, "P1", "res://fx/SpeedImageEffect");
  image.position = {sim::Fixed::from_int(-200), sim::Fixed::from_int(-30)};
  image.facing = 1;
  // Fixed-point fifth of one: 0.2 s at 60 ticks a second is the life of 12 ticks expected below.
  image.time = sim::Fixed::from_raw(sim::Fixed::UNITS_PER_ONE / 5);  // 0.2 s
  image.config.set("color", engine::Color{1.0, 1.0, 1.0, 0.5});
  view_.consume({image});
  ASSERT_EQ(view_.effects().live_count(), 1u);
  const EffectLayer::Effect* copy = nullptr;
  // Entries carry a live flag, so the list is searched for the live one instead of taking the
  // first. The count of one asserted above makes the match unique.
  for (const EffectLayer::Effect& e : view_.effects().effects())
    if (e.live) copy = &e;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->look, EffectLayer::Look::AfterImage);
  EXPECT_EQ(copy->life, 12);
  // No frame has been shown since the event was consumed, so the copied angles must equal the
  // fighter's exactly.
  EXPECT_EQ(copy->skeleton.pose().angles, view_.skeleton(1).pose().angles);
  // Checks both sides of the limit: 11 of the 12 ticks leave the image live, and the twelfth
  // removes it.
  view_.tick_effects(11);
  EXPECT_EQ(view_.effects().live_count(), 1u);
  view_.tick_effects(1);
  EXPECT_EQ(view_.effects().live_count(), 0u);
}

TEST_F(PresentationTest, AGhostMatchPresentsNothing) {
  // Owned here and declared before the view, so the ghost game outlives the view that points at
  // it.
  std::unique_ptr<sim::Game> ghost = world_.game().make_ghost_game();
  MatchView ghost_view;
  ghost_view.on_sound = [this](const MatchView::SoundCue& cue) { sounds_.push_back(cue.sound); };
  ghost_view.set_game(ghost.get());
  // Both kinds of event give a sound or a spark on the fixture's ordinary view, so the silence
  // here comes from the game being a ghost and not from the events.
  ghost_view.consume({event(sim::PresentationEvent::Kind::PlaySound, "P1", "Hit"),
                      event(sim::PresentationEvent::Kind::HitSpark, "P1", "spark")});
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(ghost_view.effects().live_count(), 0u);
}

TEST(MatchSoundsTest, EverySoundTheBaseFighterNamesHasASynthesisedSound) {
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  const engine::ResourceData scene = resources.read("res://characters/BaseChar.json");
  ASSERT_TRUE(scene);
  const engine::JsonResult parsed = engine::parse_json(*scene);
  ASSERT_TRUE(parsed);
  int checked = 0;
  // A copy of the list: the Variant get() returns is gone by the loop body.
  const engine::Array top_children = parsed->as_dictionary().get("children").as_array();
  for (const engine::Variant& child : top_children) {
    // Only the children of the scene's "Sounds" node are sound names; its other children are
    // passed over.
    if (child.as_dictionary().get("name").as_string() != "Sounds") continue;
    const engine::Array inner_children = child.as_dictionary().get("children").as_array();
    for (const engine::Variant& sound : inner_children) {
      const std::string name = sound.as_dictionary().get("name").as_string();
      const std::optional<std::string> synth = MatchSounds::synth_name(name);
      // Must be an assertion that stops the test, since the next line dereferences the optional.
      ASSERT_TRUE(synth.has_value()) << name;
      EXPECT_TRUE(Synth::has(*synth)) << name << " -> " << *synth;
      ++checked;
    }
  }
  // Without a minimum count, a renamed "Sounds" node or an empty list would skip the loops and let
  // the test pass having checked nothing.
  EXPECT_GT(checked, 10);
  // A name with no mapping gives an empty optional, not a default sound. The mapping is also more
  // than a change of spelling: "Hit" becomes "hit_light".
  EXPECT_FALSE(MatchSounds::synth_name("Kazoo").has_value());
  EXPECT_EQ(MatchSounds::synth_name("HitBass"), std::optional<std::string>("hit_bass"));
  EXPECT_EQ(MatchSounds::synth_name("Hit"), std::optional<std::string>("hit_light"));
}

}  // namespace
}  // namespace app::test
