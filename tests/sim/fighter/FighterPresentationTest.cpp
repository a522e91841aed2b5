/*
 * Checks what a fighter shows and sounds like: style colours, hit sparks, flicker, labels, emotes,
 * after-images and debug text, along with achievements. Calls such as apply_style and
 * update_presentation write to the fighter's view, while sounds, after-images and debug text leave
 * as events of the match. The switches in presentation_session decide what may appear, and the
 * tests flip them between calls. A ghost runs the same simulation but leaves view, events and
 * achievements alone.
 */
#include <gtest/gtest.h>

#include "sim/fighter/FighterResourceFixture.h"
#include "sim/object/MatchContext.h"

namespace sim::test {
namespace {

const engine::Color RED{1.0, 0.0, 0.0, 1.0};
const engine::Color BLUE{0.0, 0.0, 1.0, 1.0};
const engine::Color GOLD{1.0, 0.8, 0.0, 1.0};

// Returned by value, so a test can erase or add keys without affecting the others.
engine::Dictionary full_style() {
  return engine::Dictionary{{"style_name", "sunset"}, {"character_color", RED}, {"use_outline", true},
                            {"outline_color", BLUE},  {"extra_color_1", GOLD},  {"extra_color_2", BLUE}};
}

class FighterPresentation : public ::testing::Test {
 protected:
  FighterPair pair;
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;
};

TEST_F(FighterPresentation, AStyleColoursTheMaterialAndSwitchingItOffRestoresThePlayerColour) {
  // The fighter's own switches must be on beforehand: a style supplies the extra colours but does
  // not turn these on.
  f.use_extra_color_1 = true;
  f.use_extra_color_2 = true;
  f.apply_style(full_style());
  // A reference to the live material, so the checks after reset_style and reapply_style see its
  // current values.
  const SpriteMaterial& m = f.view.material;
  EXPECT_EQ(m.color, RED);
  EXPECT_TRUE(m.use_outline);
  EXPECT_EQ(m.outline_color, BLUE);
  EXPECT_EQ(m.extra_color_1, GOLD);
  EXPECT_TRUE(m.use_extra_color_1);
  // The colour to be replaced comes from the fighter, the replacement from the style.
  EXPECT_EQ(m.extra_replace_color_1, f.extra_color_1);
  EXPECT_EQ(f.color, RED);
  EXPECT_EQ(f.style_extra_color_2, engine::Variant(BLUE));
  EXPECT_TRUE(f.is_color_active);

  f.reset_style();
  EXPECT_EQ(m.color, Fighter::P1_COLOR);
  EXPECT_FALSE(m.use_outline);
  EXPECT_FALSE(f.is_style_active.truthy());
  f.reapply_style();  // the style is kept for this
  EXPECT_EQ(m.color, RED);
}

TEST_F(FighterPresentation, AStyleWithoutAnExtraColourSwitchesItOffForGood) {
  f.use_extra_color_1 = true;
  engine::Dictionary style = full_style();
  style.erase("extra_color_1");
  f.apply_style(style);
  EXPECT_FALSE(f.use_extra_color_1);
  EXPECT_FALSE(f.view.material.use_extra_color_1);
  f.reset_style();
  // The full style has the colour again, but the earlier one cleared the fighter's own switch and
  // reset_style does not put it back.
  f.apply_style(full_style());
  EXPECT_FALSE(f.view.material.use_extra_color_1);
}

TEST_F(FighterPresentation, TheColourOptionRemovesAndRestoresTheStyleAtTheNextFrame) {
  f.apply_style(full_style());
  f.presentation_session.enable_custom_colors = false;
  // The option is acted on here, not when it is written: the frame update compares it with
  // is_color_active and then removes or restores the style.
  f.update_presentation(0.016, 1);
  EXPECT_FALSE(f.is_color_active);
  EXPECT_EQ(f.view.material.color, Fighter::P1_COLOR);
  f.presentation_session.enable_custom_colors = true;
  f.update_presentation(0.016, 2);
  EXPECT_TRUE(f.is_color_active);
  EXPECT_EQ(f.view.material.color, RED);

  // With colours off a style writes no extra-colour switches on.
  f.use_extra_color_1 = true;
  f.presentation_session.enable_custom_colors = false;
  f.apply_style(full_style());
  EXPECT_FALSE(f.view.material.use_extra_color_1);
}

TEST(FighterPresentationHitSpark, PresetsReachEveryHitboxAndUnknownNamesChangeNothing) {
  SimWorld world;
  std::vector<StateRecipe> states = basic_states();
  // Gives the second state two hitboxes, so the test can see that the effect reaches more than the
  // first one.
  states[1].hitbox_priorities = {0, 1};
  Fighter& f = add_lone_fighter(world, states);
  ASSERT_EQ(f.hitboxes.size(), 2u);
  struct Case {
    engine::Variant hitspark;
    const char* expected;
  };
  // The order matters, because one fighter goes through all the cases: "nonsense" expects the fire
  // effect that the case before it left behind.
  const Case cases[] = {
      {"fire", "res://fx/hitsparks/fire"},
      {"nonsense", "res://fx/hitsparks/fire"},
      {"custom", "res://fx/CustomHitEffect"},
  };
  for (const Case& c : cases) {
    engine::Dictionary style = full_style();
    style.set("hitspark", c.hitspark);
    // Present in each case, so it is the name "custom", not this entry, that selects the custom
    // effect.
    style.set("custom_hitspark", engine::Dictionary{{"flip_when_facing_left", true}});
    f.apply_style(style);
    EXPECT_EQ(f.custom_hitspark, c.expected);
    for (ObjectHitbox* hitbox : f.hitboxes)
      EXPECT_EQ(static_cast<TestHitbox*>(hitbox)->hit_particle, c.expected);
  }
  EXPECT_TRUE(f.custom_hitspark_config.is_dictionary());
}

TEST_F(FighterPresentation, InvulnerabilityFlickersEveryPhysicsFrame) {
  f.invulnerable = true;
  // The frame number's parity picks the opacity: even 10 gives 0.5, odd 11 gives 1.0. Frame 12 is
  // even again, so its full opacity comes from the cleared flag.
  f.update_presentation(0.016, 10);
  EXPECT_EQ(f.view.opacity, 0.5);
  f.update_presentation(0.016, 11);
  EXPECT_EQ(f.view.opacity, 1.0);
  f.invulnerable = false;
  f.update_presentation(0.016, 12);
  EXPECT_EQ(f.view.opacity, 1.0);
}

TEST_F(FighterPresentation, TheMakersEffectCyclesTheColourForAllowedPlayersOnly) {
  engine::Dictionary style = full_style();
  style.set("style_name", "mael");
  // With particles on and no aura, each frame would apply the style again over the cycle.
  f.presentation_session.enable_custom_particles = false;
  f.apply_style(style);
  EXPECT_FALSE(f.mael_effect);
  f.presentation_session.maker_effect_allowed = true;
  // Applied again because the permission is checked when a style is applied. Granting it does not
  // start the effect for a style already worn.
  f.apply_style(style);
  ASSERT_TRUE(f.mael_effect);
  f.update_presentation(0.75, 1);
  const engine::Color hue_zero = f.view.material.color;  // hue 0, saturation 0.8
  // At full brightness and saturation 0.8 the strongest channel is 1.0 and the other two are 1 -
  // 0.8 = 0.2.
  EXPECT_DOUBLE_EQ(hue_zero.r, 1.0);
  EXPECT_NEAR(hue_zero.g, 0.2, 1e-9);
  EXPECT_NEAR(hue_zero.b, 0.2, 1e-9);
  f.update_presentation(0.5, 2);
  // 0.75 + 0.5 = 1.25, which wraps to 0.25.
  EXPECT_DOUBLE_EQ(f.mael_effect_t, 0.25);  // wrapped past a full cycle
}

TEST_F(FighterPresentation, GhostsReadyOnTheSameTickTurnGreenTogether) {
  f.ghost_ready_tick = 12;
  other.ghost_ready_tick = 12;
  other.feinting = true;
  // One call on P1 colours both fighters and marks P2 as set as well.
  f.set_ghost_colors();
  EXPECT_EQ(f.view.material.color, (engine::Color{0.0, 1.0, 0.0, 1.0}));
  EXPECT_EQ(other.view.material.color, (engine::Color{0.0, 1.0, 0.0, 1.0}));
  EXPECT_TRUE(other.ghost_ready_set);

  FighterPair later;
  later.p1->ghost_ready_tick = 20;
  later.p2->ghost_ready_tick = 12;
  later.p1->set_ghost_colors();
  // P1 is ready at 20, eight ticks after P2, and turns orange instead of green.
  EXPECT_EQ(later.p1->view.material.color, (engine::Color{1.0, 0.65, 0.0, 1.0}));
  const engine::Color before = later.p1->view.material.color;
  // Now earlier than P2's 12. A colour worked out afresh could differ, so an unchanged one shows
  // that the first result is kept.
  later.p1->ghost_ready_tick = 5;
  later.p1->set_ghost_colors();  // once set, the colour stays
  EXPECT_EQ(later.p1->view.material.color, before);
}

TEST_F(FighterPresentation, TheYouMarkerShowsOnlyOnlineOverTheLocalPlayer) {
  f.show_you_label();
  EXPECT_FALSE(f.view.you_label_visible);
  RecordingAchievementStore store;
  // Side 2 is the local player here, so P2 gets the marker and P1 does not.
  go_online(pair, store, 2);
  f.show_you_label();
  other.show_you_label();
  EXPECT_FALSE(f.view.you_label_visible);
  EXPECT_TRUE(other.view.you_label_visible);
}

TEST_F(FighterPresentation, AchievementsUnlockOnlyForTheLocalLivePlayer) {
  RecordingAchievementStore store;
  attach_store(pair, store);
  f.unlock_achievement("ACH_A");
  f.unlock_achievement("ACH_ONLINE", true);  // never offline
  EXPECT_EQ(store.unlocked, std::vector<std::string>{"ACH_A"});

  store.unlocked.clear();
  // Replay, spectating and resimulation are switched on one at a time, so each has to block the
  // unlock by itself. The list was emptied first, and one check at the end covers all three.
  f.presentation_session.replay = true;
  f.unlock_achievement("ACH_A");
  f.presentation_session.replay = false;
  f.presentation_session.spectating = true;
  f.unlock_achievement("ACH_A");
  f.presentation_session.spectating = false;
  pair.world.match->resimulating = true;
  f.unlock_achievement("ACH_A");
  pair.world.match->resimulating = false;
  EXPECT_TRUE(store.unlocked.empty());

  // Side 1 is now local. P2's unlock is dropped, and the online-only one that failed before goes
  // through.
  go_online(pair, store, 1);
  other.unlock_achievement("ACH_A");
  f.unlock_achievement("ACH_ONLINE", true);
  EXPECT_EQ(store.unlocked, std::vector<std::string>{"ACH_ONLINE"});

  f.presentation_session.achievements = nullptr;  // no store yet: nothing happens
  f.unlock_achievement("ACH_A");
}

TEST_F(FighterPresentation, EmotesAreRecordedEvenWhenNotShown) {
  std::vector<std::string> recorded;
  f.emote_recorded.connect([&recorded](std::int64_t side, std::int64_t tick, const std::string& message) {
    recorded.push_back(std::to_string(side) + "@" + std::to_string(tick) + ":" + message);
  });
  f.current_tick = 40;
  f.presentation_session.enable_emotes = false;
  // Hidden by the option, yet the signal still fires with side, tick and text, so the recording
  // does not depend on what this player chose to see.
  f.emote("gg");
  EXPECT_FALSE(f.view.emote_visible);
  f.presentation_session.enable_emotes = true;
  f.emote("[b]hi[/b]");
  EXPECT_EQ(recorded, (std::vector<std::string>{"1@40:gg", "1@40:[b]hi[/b]"}));
  EXPECT_TRUE(f.view.emote_visible);
  EXPECT_EQ(f.view.emote_text, "[b]hi[/b]");  // shown literally
  // Two emotes were sent but the serial is 1: it counts those shown.
  EXPECT_EQ(f.view.emote_serial, 1);
  f.set_emote_visible(0.002);
  EXPECT_TRUE(f.view.emote_visible);
  // The cut-off lies between the two values: 0.002 keeps the emote up and 0.001 takes it down.
  f.set_emote_visible(0.001);
  EXPECT_FALSE(f.view.emote_visible);
}

TEST_F(FighterPresentation, QuitGraphicFlipsAndSoundsWhenShown) {
  f.sounds.push_back("QuitterSound");
  f.toggle_quit_graphic();
  EXPECT_TRUE(f.view.quitter_label_visible);
  f.toggle_quit_graphic();
  EXPECT_FALSE(f.view.quitter_label_visible);
  f.toggle_quit_graphic(false);
  EXPECT_FALSE(f.view.quitter_label_visible);
  // Three calls but one sound: it plays when the label appears, not when it is hidden or already
  // off.
  EXPECT_EQ(events_of(pair, PresentationEvent::Kind::PlaySound).size(), 1u);
}

TEST_F(FighterPresentation, AfterImagesTakeTheStylesExtraColourAtHalfOpacity) {
  f.use_extra_color_2 = true;
  // No style is worn yet, so this image takes the fallback, magenta at half opacity.
  f.create_speed_after_image_from_style();
  f.apply_style(full_style());
  // Takes the style's second extra colour, blue, and not the gold first one. The 0.4 becomes the
  // image's time.
  f.create_speed_after_image_from_style(2, 0.4);
  const auto images = events_of(pair, PresentationEvent::Kind::AfterImage);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].config.get("color"), engine::Variant(engine::Color{1.0, 0.0, 1.0, 0.5}));
  EXPECT_EQ(images[1].config.get("color"), engine::Variant(engine::Color{0.0, 0.0, 1.0, 0.5}));
  EXPECT_EQ(images[1].name, "res://fx/SpeedImageEffect");
  EXPECT_EQ(images[1].time, Fixed::from_text("0.4"));
  EXPECT_EQ(images[1].position, (FixedVec2{Fixed::from_int(-100), Fixed::zero()}));
}

TEST_F(FighterPresentation, AGhostShowsAndPlaysNothingOfItsOwn) {
  MatchContext& ghost_match = pair.world.add_clone(true);
  auto* ghost = dynamic_cast<Fighter*>(ghost_match.find_object("P1"));
  ASSERT_NE(ghost, nullptr);
  ASSERT_TRUE(ghost->is_ghost);
  // A copy, not a reference, so the comparison at the end can show a change.
  const SpriteMaterial before = ghost->view.material;

  ghost->apply_style(full_style());
  ghost->sounds.push_back("QuitterSound");
  ghost->toggle_quit_graphic(true);
  ghost->create_speed_after_image();
  // 130 is more than one full meter of 125, so it must yield one super, ghost or not.
  ghost->gain_super_meter_raw(130);
  ghost->current_nudge = {Fixed::from_int(20), Fixed::zero()};
  ghost->can_nudge = true;
  ghost->tick_nudge();
  ghost->debug_text();
  RecordingAchievementStore store;
  // The store is attached directly, so the empty list shows that the ghost was refused and not
  // that it had nowhere to write.
  ghost->presentation_session.achievements = &store;
  ghost->unlock_achievement("ACH_A");

  EXPECT_EQ(ghost->view.material, before);
  EXPECT_FALSE(ghost->is_color_active);
  // The sound, after-image, nudge and debug calls above leave no event in the ghost's match.
  EXPECT_TRUE(ghost_match.events().empty());
  EXPECT_TRUE(store.unlocked.empty());
  EXPECT_EQ(ghost->supers_available, 1);  // the simulation itself runs as live
}

TEST_F(FighterPresentation, DebugTextAddsTheFighterLinesAfterTheObjects) {
  f.penalty = 12;
  f.combo_count = 3;
  f.combo_proration = 2;
  f.debug_text();
  const auto labels = events_of(pair, PresentationEvent::Kind::DebugText);
  ASSERT_EQ(labels.size(), 1u);
  const std::string& text = labels[0].text;
  // Searched as one string, so the two lines must also follow each other directly.
  EXPECT_NE(text.find("penalty: 12\ncombo_proration: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("whiffed_block: false\n"), std::string::npos) << text;
  // The staling of count 3 + proration 2 - 1.
  const std::string stale = Fighter::get_combo_stale(4).to_string();
  EXPECT_NE(text.find("combo_stale: " + stale + "\n"), std::string::npos) << text;
  EXPECT_LT(text.find("penalty:"), text.find("combo_stale:"));
}

}  // namespace
}  // namespace sim::test
