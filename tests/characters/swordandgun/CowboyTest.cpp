// The cowboy's resources and turn options through the real fighter, its scene and real action records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/ForesightAfterImage.h"
#include "characters/swordandgun/Gun.h"
#include "characters/swordandgun/ThousandCuts.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/object/HitboxData.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using swordandgun::Bullet;
using swordandgun::Cowboy;
using swordandgun::ForesightAfterImage;
using swordandgun::Gun;

// Runs the cowboy in real matches, mostly a new one per case, and checks what he spends, which
// moves he is offered and what his objects do. A typical test waits for an open turn, sets
// resources or spawns a gun, bullet or after-image from its scene, submits an action or calls the
// fighter directly, and reads the state back after some ticks. The cowboy holds his gun and image
// by object name, so an empty after_image_object means he has no image. Setup belongs between
// until_turns and the ticks under test, since those ticks act on it.
constexpr const char* GUN = "res://characters/swordandgun/projectiles/Gun";
constexpr const char* BULLET = "res://characters/swordandgun/projectiles/bullet";
constexpr const char* IMAGE = "res://characters/swordandgun/projectiles/AfterImage";

// False also covers a name with no CharacterState behind it, so a false expectation relies on the
// move being spelled as in the scene.
bool usable(const Cowboy& cowboy, const char* move) {
  const auto* state = dynamic_cast<const sim::CharacterState*>(cowboy.get_state(move));
  return state && state->is_usable();
}

// The x/y record that aimed moves take as their data, or under "Direction" for the shot super.
Dictionary aim(std::int64_t x, std::int64_t y) { return Dictionary{{"x", x}, {"y", y}}; }

template <typename T>
std::vector<T*> all_of(sim::Game& game) {
  std::vector<T*> found;
  for (sim::BaseObj* obj : game.objects()) {
    if (auto* t = dynamic_cast<T*>(obj); t && !t->disabled) found.push_back(t);
  }
  return found;
}

// Both fighters standing `gap` pixels apart on the floor, the cowboy on the left facing right.
void stand_apart(CowboyMatch& match, std::int64_t gap) {
  match.cowboy().set_pos(-gap / 2, 0);
  match.opponent().set_pos(gap - gap / 2, 0);
  match.cowboy().update_data();
  match.opponent().update_data();
  match.cowboy().set_facing(1);
  match.opponent().set_facing(-1);
}

// Moves are looked up by name while their behaviour comes from the class, and several names share
// one: Shoot2, QuickerDraw, ShootDodge and PointBlank are all NewShoot. A renamed state or a
// swapped class fails here with its name in the message.
TEST(CowboyScene, HasEveryNamedStateWithItsClass) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  const std::pair<const char*, const char*> states[] = {
      {"Shoot", "Shoot"},           {"Shoot2", "NewShoot"},
      {"QuickerDraw", "NewShoot"},  {"ShootDodge", "NewShoot"},
      {"Brandish", "Brandish"},     {"GunThrow", "GunThrow"},
      {"GunReel", "GunReel"},       {"PistolWhip", "PistolWhip"},
      {"Foresight", "Foresight"},   {"Teleport", "Teleport"},
      {"Shift", "Teleport"},        {"ForesightTeleport", "Teleport"},
      {"PointBlank", "NewShoot"},   {"Impale", "Impale"},
      {"ImpaleTeleport", "Impale"}, {"Lasso", "LassoState"},
      {"LassoPull", "LassoPull"},   {"LassoReel", "LassoReel"},
      {"IzunaDrop", "ThrowState"},  {"1000Cuts", "CutsState"},
      {"1000CutsEnd", "CutsState"}, {"SlowHolster", "CharacterState"}};
  for (const auto& [name, cls] : states) {
    const sim::StateInterface* state = match.cowboy().get_state(name);
    ASSERT_NE(state, nullptr) << name;
    EXPECT_TRUE(state->is_class(cls)) << name << " is no " << cls;
  }
  // The hop, the install's dash, the temporal shot and his own air hurt state.
  const std::pair<const char*, const char*> movement_states[] = {{"HopDash", "CowboyDash"},
                                                                 {"DashForward1k", "Dash1k"},
                                                                 {"ShootTemporal", "Shoot"},
                                                                 {"HurtAerial", "CowboyHurtAerial"}};
  for (const auto& [name, cls] : movement_states) {
    const sim::StateInterface* state = match.cowboy().get_state(name);
    ASSERT_NE(state, nullptr) << name;
    EXPECT_TRUE(state->is_class(cls)) << name << " is no " << cls;
  }
  EXPECT_TRUE(match.cowboy().is_in_group("Cowboy"));
  // Other tests count from this full load of six without setting it.
  EXPECT_EQ(match.cowboy().bullets_left, 6);
}

TEST(CowboyBullets, AShotSpendsOneBulletUnlessResourcesAreInfinite) {
  for (const bool infinite : {false, true}) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.infinite_resources = infinite;
    int emitted = 0;
    cowboy.bullet_used.connect([&emitted] { ++emitted; });
    ASSERT_TRUE(match.submit("Shoot2", aim(100, 0)));
    match.ticks(8);
    EXPECT_EQ(cowboy.bullets_left, infinite ? 6 : 5) << infinite;
    // The signal follows the real spending: with infinite resources the count stays at 6 and
    // nothing is emitted, even though the shot was accepted.
    EXPECT_EQ(emitted, infinite ? 0 : 1) << infinite;
  }
}

TEST(CowboyBullets, NoShotIsOfferedWithoutBulletsOrWithoutTheGun) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  // Bars are granted so that the refusal of Shoot below comes from the empty gun and not from a
  // missing bar.
  cowboy.supers_available = 2;
  EXPECT_TRUE(usable(cowboy, "Shoot2"));
  cowboy.bullets_left = 0;
  EXPECT_FALSE(usable(cowboy, "Shoot2"));
  EXPECT_FALSE(usable(cowboy, "Shoot"));
  // Bullets are put back before the gun is taken away, so that the missing gun alone explains the
  // next refusals. GunReel stays open in just this situation.
  cowboy.bullets_left = 3;
  cowboy.has_gun = false;
  EXPECT_FALSE(usable(cowboy, "Shoot2"));
  EXPECT_FALSE(usable(cowboy, "PistolWhip"));
  EXPECT_TRUE(usable(cowboy, "GunReel"));
}

TEST(CowboyBullets, TheShotSuperNeverTakesMoreShotsThanBullets) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  cowboy.supers_available = 1;
  // The order asks for six shots with two bullets loaded. It is still accepted; the limit shows in
  // the outcome, where the count ends at exactly 0 and does not go below.
  cowboy.bullets_left = 2;
  ASSERT_TRUE(match.submit(
      "Shoot", Dictionary{{"Shots", Dictionary{{"count", std::int64_t{6}}}}, {"Direction", aim(100, 0)}}));
  match.ticks(60);
  EXPECT_EQ(cowboy.bullets_left, 0);
}

TEST(CowboyGun, IsPickedUpWithinItsReachOfTheHurtboxCentre) {
  struct Case {
    bool shot;
    std::int64_t distance;
    bool picked;
  };
  // The pairs bracket the reach: between 25 and 27 for a gun that was not shot, between 31 and 33
  // for one that was.
  const Case cases[] = {{false, 25, true}, {false, 27, false}, {true, 31, true}, {true, 33, false}};
  for (const Case& c : cases) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    match.submit("Continue");
    const engine::Vector2i centre = cowboy.get_hurtbox_center();
    auto* gun =
        dynamic_cast<Gun*>(cowboy.spawn_object(GUN, centre.x + c.distance, centre.y, false, {}, false));
    ASSERT_NE(gun, nullptr);
    // The new gun gets one tick before its fields are forced. That tick may move it, so momentum
    // is cleared and the position set again afterwards; otherwise the distance under test would
    // not be exact.
    match.ticks(1);
    cowboy.has_gun = false;
    cowboy.gun_projectile = gun->obj_name;
    gun->lassoed = false;
    gun->shot = c.shot;
    gun->can_be_picked_up = true;
    gun->reset_momentum();
    gun->set_pos(centre.x + c.distance, centre.y);
    gun->update_data();
    match.ticks(1);
    EXPECT_EQ(cowboy.has_gun, c.picked) << c.shot << " at " << c.distance;
    // Picking up changes both sides together: the cowboy has the gun again and the object on the
    // floor is disabled. Out of reach, neither changes.
    EXPECT_EQ(gun->disabled, c.picked) << c.shot << " at " << c.distance;
  }
}

TEST(CowboyBullets, DamageAndHitstunFallOffWithDistance) {
  struct Case {
    std::int64_t distance;
    std::int64_t damage;
    std::int64_t hitstun;
  };
  // 100 damage, 24 hitstun: unchanged below 256, 100 - 0.85 per pixel beyond, never below 40 (and 8).
  const Case cases[] = {{100, 100, 24}, {255, 100, 24}, {256, 100, 24}, {266, 92, 14},
                        {300, 63, 8},   {326, 41, 8},   {327, 40, 8},   {600, 40, 8}};
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  auto* round = dynamic_cast<Bullet*>(match.cowboy().spawn_object(BULLET, 0, -20, false, {}, false));
  ASSERT_NE(round, nullptr);
  for (const Case& c : cases) {
    round->distance = Fixed::from_int(c.distance);
    EXPECT_EQ(round->scale_damage(100), c.damage) << c.distance;
    EXPECT_EQ(round->scale_hitstun(24), c.hitstun) << c.distance;
  }
  // A frozen round is exempt from the falloff: the same 300 pixels that left 63 of 100 damage
  // above now leave the full 100.
  round->frozen = true;
  round->distance = Fixed::from_int(300);
  EXPECT_EQ(round->scale_damage(100), 100);
}

TEST(CowboyAfterImage, DetonatesWhenTheCowboyIsFartherThan410) {
  // The limit itself is still allowed: 410 keeps the image, 411 sets it off.
  for (const std::int64_t distance : {410, 411}) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    match.submit("Continue");
    auto* image = dynamic_cast<ForesightAfterImage*>(cowboy.spawn_object(IMAGE, 0, 0, false, {}, false));
    ASSERT_NE(image, nullptr);
    cowboy.setup_foresight(*image);
    const engine::Vector2i pos = cowboy.get_pos();
    image->set_pos(pos.x + distance, pos.y);
    image->update_data();
    // The cowboy must not drift during the tick, or the one pixel between the two cases would be
    // lost.
    cowboy.set_vel(0, 0);
    match.ticks(1);
    EXPECT_EQ(image->detonating, distance > 410) << distance;
  }
}

TEST(CowboyAfterImage, ForesightPlacesItAndAHitOnTheCowboyRemovesIt) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("Foresight", aim(100, 0)));
  match.ticks(8);
  ForesightAfterImage* image = dynamic_cast<ForesightAfterImage*>(cowboy.after_image());
  ASSERT_NE(image, nullptr);
  // 200 px along the aim, times 1.5 sideways.
  EXPECT_EQ(image->get_pos().x - cowboy.get_pos().x, 300);
  // A second image is not offered while the first one stands.
  EXPECT_FALSE(usable(cowboy, "Foresight"));
  // Calls the hit reaction directly, without staging an attack. It has to disable the image and
  // also clear the stored name; the name alone would still point at a dead object.
  cowboy.on_got_hit();
  EXPECT_TRUE(image->disabled);
  EXPECT_TRUE(cowboy.after_image_object.empty());
}

// Struck, the image is gone at once and never explodes, even with its detonation under way; left
// alone while detonating it explodes.
TEST(CowboyAfterImage, AStruckImageIsRemovedWithoutAnExplosion) {
  for (const bool struck : {false, true}) {
    SCOPED_TRACE(struck);
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    match.submit("Continue");
    Cowboy& cowboy = match.cowboy();
    auto* image = dynamic_cast<ForesightAfterImage*>(cowboy.spawn_object(IMAGE, 0, 0, false, {}, false));
    ASSERT_NE(image, nullptr);
    cowboy.setup_foresight(*image);
    match.ticks(1);
    // The detonation is forced on for both cases, so the strike is the single difference between
    // them.
    image->detonating = true;
    if (struck) image->hit_by(sim::HitboxData{});
    const std::size_t before = match.game().objects().size();
    match.ticks(30);
    EXPECT_TRUE(image->disabled);
    EXPECT_TRUE(cowboy.after_image_object.empty());
    std::size_t blasts = 0;
    // Counts what appeared after the image: a higher obj_index than the image's, and not a
    // fighter. The disabled flag is not consulted, so a blast that has already ended still counts
    // while it remains in the list. Struck, there must be none; left alone, exactly one.
    for (sim::BaseObj* obj : match.game().objects())
      blasts += obj != image && obj->obj_index > image->obj_index && !dynamic_cast<sim::Fighter*>(obj);
    EXPECT_EQ(blasts, struck ? 0u : 1u) << before;
  }
}

TEST(CowboyShift, CostsPenaltyInNeutralAndNothingWhileTheOpponentCombos) {
  for (const bool opponent_combos : {false, true}) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.sadness_enabled = true;
    auto* image = dynamic_cast<ForesightAfterImage*>(cowboy.spawn_object(IMAGE, 0, 0, false, {}, false));
    ASSERT_NE(image, nullptr);
    cowboy.setup_foresight(*image);
    image->set_pos(cowboy.get_pos().x - 60, 0);
    image->update_data();
    // A combo count of 2 on the opponent stands for the cowboy being comboed, without any hits
    // having to land.
    match.opponent().combo_count = opponent_combos ? 2 : 0;
    const std::int64_t before = cowboy.penalty;
    const std::int64_t x_before = cowboy.get_pos().x;
    cowboy.shift();
    cowboy.update_data();
    EXPECT_EQ(cowboy.penalty - before, opponent_combos ? 0 : 15) << opponent_combos;
    // Under a combo the shift costs nothing because it does not take place: the cowboy stays where
    // he is and the image stays alive. In neutral he lands 60 pixels to the left, the image is
    // used up and the penalty rises by 15.
    EXPECT_EQ(cowboy.get_pos().x, opponent_combos ? x_before : x_before - 60) << opponent_combos;
    EXPECT_EQ(image->disabled, !opponent_combos) << opponent_combos;
  }
}

TEST(CowboyShift, TheShiftOptionTakesTheCowboyToHisImageThroughTheShiftState) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  auto* image = dynamic_cast<ForesightAfterImage*>(cowboy.spawn_object(IMAGE, 0, 0, false, {}, false));
  ASSERT_NE(image, nullptr);
  cowboy.setup_foresight(*image);
  // Taken before any tick runs, because the image's place is the reference and the cowboy's own
  // position changes with the shift.
  const std::int64_t target = cowboy.get_pos().x - 80;
  image->set_pos(target, 0);
  image->update_data();
  ASSERT_TRUE(match.submit("Continue", {}, Dictionary{{"shift", true}}));
  bool shifted = false;
  // The option rides on Continue and the state starts some ticks later, so the loop polls tick by
  // tick and stops at the first sight of Shift, at most 30 ticks on. The 15 ticks after it let the
  // move finish before the position is read.
  for (int i = 0; i < 30 && !shifted; ++i) {
    match.ticks(1);
    shifted = cowboy.current_state_name() == "Shift";
  }
  EXPECT_TRUE(shifted);
  match.ticks(15);
  EXPECT_EQ(cowboy.get_pos().x, target);
  EXPECT_TRUE(cowboy.after_image_object.empty());
}

TEST(CowboyInstall, OneBarLasts42TicksAndAHitEndsIt) {
  for (const bool hit : {false, true}) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.supers_available = 2;
    cowboy.super_meter = 0;
    ASSERT_TRUE(match.submit("1000Cuts"));
    // Steps through the start of the move and stops on the very tick the install opens, which the
    // meter value below depends on.
    for (int i = 0; i < 40 && !cowboy.has_1k_cuts(); ++i) match.ticks(1);
    ASSERT_TRUE(cowboy.has_1k_cuts());
    // The start spent one bar; the first drain, on the tick the install opens, broke the next one.
    EXPECT_EQ(cowboy.supers_available, 0);
    // The numbers fit a steady drain of 3 a tick: from 122, another 40 ticks leave 2, too little
    // for the 41st. With the opening tick that makes the 42 expected below.
    EXPECT_EQ(cowboy.super_meter, 122);
    EXPECT_EQ(cowboy.chara.get_max_air_speed(), Fixed::from_int(12));
    if (hit) {
      cowboy.on_got_hit();
      EXPECT_FALSE(cowboy.has_1k_cuts());
      // The install raises the air speed from 9 to 12. Both ways out, the hit here and the drained
      // meter further down, must put it back.
      EXPECT_EQ(cowboy.chara.get_max_air_speed(), Fixed::from_int(9));
      continue;
    }
    // Starts at 1 because the opening tick, which already drained meter, was run by the loop
    // above.
    int ticks = 1;
    while (cowboy.has_1k_cuts() && ticks < 200) {
      match.ticks(1);
      ++ticks;
    }
    EXPECT_EQ(ticks, 42);
    EXPECT_EQ(cowboy.supers_available, 0);
    EXPECT_EQ(cowboy.chara.get_max_air_speed(), Fixed::from_int(9));
  }
}

TEST(CowboyTurnOptions, RangeCheckedAtTheTurnBoundary) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  for (const char* key : {"gun_cancel", "detonate", "shift", "drift", "hindsight"}) {
    EXPECT_TRUE(sim::check_action(cowboy, "Continue", {}, Dictionary{{key, true}}, sim::ActionSource::Peer))
        << key;
    // The options take a real boolean. The integer 1 is refused even though it would read as true,
    // so a peer's record must carry the exact type.
    EXPECT_FALSE(sim::check_action(cowboy, "Continue", {}, Dictionary{{key, std::int64_t{1}}},
                                   sim::ActionSource::Peer))
        << key;
  }
  // The shot super needs a bar, so bars are granted to leave the data as the reason for a refusal.
  cowboy.supers_available = 2;
  struct Case {
    const char* move;
    engine::Variant data;
    bool accepted;
  };
  const Dictionary ahead = aim(100, 0);
  // Teleport's limit applies to each axis, not to the length: (-100, -100) is about 141 long and
  // passes, while (101, 0) fails. Lasso refuses a zero direction, and Shoot wants a count of no
  // more than six together with its Direction.
  const Case cases[] = {
      {"Shoot2", ahead, true},
      {"Shoot2", aim(500, 0), false},
      {"Teleport", aim(-100, -100), true},
      {"Teleport", aim(101, 0), false},
      {"Foresight", aim(0, -500), false},
      {"Lasso", aim(0, 0), false},
      {"Shoot", Dictionary{{"Shots", Dictionary{{"count", std::int64_t{6}}}}, {"Direction", ahead}}, true},
      {"Shoot", Dictionary{{"Shots", Dictionary{{"count", std::int64_t{7}}}}, {"Direction", ahead}}, false},
      {"Shoot", Dictionary{{"Shots", Dictionary{{"count", std::int64_t{1}}}}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(sim::check_action(cowboy, c.move, c.data, {}, sim::ActionSource::Peer)), c.accepted)
        << c.move << " " << c.data.to_display_string();
  }
}

TEST(CowboyTurnOptions, HindsightSpendsABarAndMakesAnImageWhereTheCowboyStands) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  cowboy.supers_available = 1;
  ASSERT_TRUE(match.submit("Continue", {}, Dictionary{{"hindsight", true}}));
  match.ticks(2);
  ASSERT_NE(cowboy.after_image(), nullptr);
  EXPECT_EQ(cowboy.supers_available, 0);
  // Unlike Foresight, which puts the image 300 pixels ahead for the same kind of aim, this one
  // stays at the cowboy's own x.
  EXPECT_EQ(cowboy.after_image()->get_pos().x, cowboy.get_pos().x);
}

TEST(CowboyDraw, AnArmedDrawTurnsAHitIntoAQuickDrawOnlyWithBulletsAndTheGun) {
  struct Case {
    std::int64_t bullets;
    bool gun;
    bool draws;
  };
  for (const Case& c : {Case{6, true, true}, Case{0, true, false}, Case{6, false, false}}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    // At 30 pixels the pommel strike reaches the opponent, which the draw needs as its trigger.
    stand_apart(match, 30);
    cowboy.bullets_left = c.bullets;
    cowboy.has_gun = c.gun;
    ASSERT_TRUE(match.submit("Pommel", {}, Dictionary{{"gun_cancel", true}}));
    bool drew = false;
    for (int i = 0; i < 12; ++i) {
      match.ticks(1);
      // Latched over the loop, because the cowboy may have left the QuickerDraw state again before
      // the twelfth tick.
      drew = drew || cowboy.current_state_name() == "QuickerDraw";
    }
    EXPECT_EQ(drew, c.draws) << c.bullets << " " << c.gun;
  }
}

TEST(CowboyDraw, TheToggleIsOfferedWhileADrawIsStillAheadInTheCurrentMove) {
  struct Case {
    const char* move;
    std::int64_t tick;  // the tick the move shows when the turn opens
    bool offered;
    const char* text;
  };
  // The pommel strike draws at tick 6 (the command must be at least two ticks ahead); the low slash
  // only on block, from tick 6 while its hitbox is active or still to come.
  const Case cases[] = {{"Pommel", 3, true, "Draw"},
                        {"Pommel", 4, true, "Draw"},
                        {"Pommel", 5, false, "Draw"},
                        {"LowSlash", 2, true, "Draw on Block"},
                        {"LowSlash", 8, true, "Draw on Block"},
                        {"LowSlash", 14, false, "Draw on Block"}};
  for (const Case& c : cases) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.change_state(c.move);
    auto* state = dynamic_cast<sim::CharacterState*>(cowboy.current_state());
    ASSERT_NE(state, nullptr);
    // The tick is written straight into the state, so each row is judged without playing the move
    // up to that point.
    state->current_tick = c.tick;
    EXPECT_EQ(cowboy.extra_option_shown("gun_cancel"), c.offered) << c.move << " at " << c.tick;
    EXPECT_EQ(cowboy.draw_toggle_text(state, false), c.text) << c.move << " at " << c.tick;
    // The panel asks through the fighter base; the other options keep their declared labels.
    const sim::Fighter& base = cowboy;
    EXPECT_EQ(base.extra_option_label("gun_cancel", state, false), c.text) << c.move << " at " << c.tick;
    EXPECT_EQ(base.extra_option_label("detonate", state, false), "Detonate");
    cowboy.bullet_cancelling = true;
    EXPECT_FALSE(cowboy.extra_option_shown("gun_cancel")) << "a latched draw is not offered again";
    // Selected afresh, a move is judged from its start.
    EXPECT_TRUE(cowboy.extra_option_enabled("gun_cancel", state, true)) << c.move;
  }
}

TEST(CowboyDraw, ABlockedFlaggedMoveBrandishesOnceItsMinimumTickIsReached) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  stand_apart(match, 30);
  // Both fighters get their orders directly, since the opponent has to guard in the same exchange.
  // The low slash draws on block alone, so without this guard there would be no Brandish.
  ASSERT_TRUE(cowboy.on_action_selected("LowSlash", {}, Dictionary{{"gun_cancel", true}}));
  const Dictionary low_guard{{"Melee Parry Timing", Dictionary{{"count", std::int64_t{20}}}},
                             {"Block Height", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{1}}}}};
  ASSERT_TRUE(match.opponent().on_action_selected("BlockHigh", low_guard));
  bool brandished = false;
  for (int i = 0; i < 16 && !brandished; ++i) {
    match.frame();
    brandished = cowboy.current_state_name() == "Brandish";
  }
  EXPECT_TRUE(brandished);
  // The block cancel is used up by the brandish and is not available a second time.
  EXPECT_FALSE(cowboy.can_block_cancel());
}

}  // namespace
}  // namespace characters::test
