// The ninja through the real fighter, its scene and real action records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NinjaMatch.h"
#include "characters/stickman/Summon.h"
#include "characters/stickman/WhipWave.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fixed/Fixed.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

// The turn options for a release straight along x. A component of 100 is still accepted, while the
// options test below has 150 refused.
Dictionary release_right() {
  return Dictionary{{"release", true},
                    {"release_dir", Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{0}}}}};
}

TEST(NinjaScene, HasEveryNamedStateWithItsClass) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  // Scene name first, class second. The two often differ, and several names may share a class, as
  // NunChukLight and NunChukLightHigh do, so a lookup by name alone would not show that the right
  // class is attached.
  const std::pair<const char*, const char*> states[] = {{"AirDash", "AirDash"},
                                                        {"PalmStrike", "PalmStrike"},
                                                        {"StoreMomentum", "StoreMomentum"},
                                                        {"GrapplingHook", "GrapplingHookState"},
                                                        {"StickyBomb", "StickyBombState"},
                                                        {"StickyBombThrow", "StickyBombThrow"},
                                                        {"Summon", "Summon"},
                                                        {"SwapPlaces", "SwapPlaces"},
                                                        {"BackSway", "BackSway"},
                                                        {"Taunt", "NinjaTaunt"},
                                                        {"QuickSlash", "QuickSlash"},
                                                        {"Caltrops", "CaltropsState"},
                                                        {"DiveKick", "DiveKick"},
                                                        {"Uppercut", "Uppercut"},
                                                        {"Fireball", "Fireball"},
                                                        {"FlyingRoundhouse", "FlyingRoundhouse"},
                                                        {"JumpKickLanding", "JumpKickLanding"},
                                                        {"SlideKick", "SlideKick"},
                                                        {"NunChukLight", "NunChukLight"},
                                                        {"NunChukLightHigh", "NunChukLight"},
                                                        {"NunChukHeavy", "NunChuk"},
                                                        {"NunChukJump", "NunChukJump"},
                                                        {"Stomp", "Stomp"},
                                                        {"HitGrab", "HitGrab"},
                                                        {"HitGrabFollowup", "HitGrabFollowup"},
                                                        {"GroundedSweep", "GroundedSweep"},
                                                        {"WhipWave", "WhipWaveParriable"},
                                                        {"GroundedPunchQS", "CharacterState"},
                                                        {"AirUpwardPunchQS", "CharacterState"},
                                                        {"GroundedSweepQS", "CharacterState"},
                                                        {"AirAttackQS", "CharacterState"},
                                                        {"NunChukHeavyQS", "CharacterState"},
                                                        {"NunChukSpinQS", "CharacterState"},
                                                        {"DiveKickHop", "CharacterState"},
                                                        {"DiveKickHopLong", "CharacterState"},
                                                        {"UppercutLanding", "Landing"},
                                                        {"Landing", "Landing"}};
  for (const auto& [name, cls] : states) {
    const sim::StateInterface* state = match.ninja().get_state(name);
    // A missing state has to stop the test here, since the next line reads through the pointer.
    ASSERT_NE(state, nullptr) << name;
    EXPECT_TRUE(state->is_class(cls)) << name << " is no " << cls;
  }
}

TEST(NinjaMomentum, ReleaseSpendsABarFreezesAndPushes) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  stickman::Ninja& ninja = match.ninja();
  // One store of speed 11 and one bar are put in place by hand, so the release is tested without
  // playing StoreMomentum first. Both are needed, and both must read 0 afterwards.
  ninja.momentum_stores = 1;
  ninja.stored_speed_1 = Fixed::from_int(11);
  ninja.supers_available = 1;
  ASSERT_TRUE(match.submit("Jab", {}, release_right()));
  // The turn's choice is applied and released in the turn's first tick; the freeze follows.
  for (int i = 0; i < 10 && !ninja.released_this_turn; ++i) match.frame();
  ASSERT_TRUE(ninja.released_this_turn);
  EXPECT_FALSE(ninja.will_release_momentum);
  EXPECT_EQ(ninja.turn_frames, 1);
  EXPECT_EQ(ninja.supers_available, 0);
  EXPECT_EQ(match.game().super_freeze_ticks, 2);
  // The force is read from the body's own data as text, which pins the exact fixed-point value. It
  // is 1.175 times the stored 11, and none of it is vertical because the direction is (100, 0).
  const engine::Dictionary body = ninja.chara.get_data().get("object_data").as_dictionary();
  EXPECT_EQ(body.get("force_x").to_display_string(), "12.925");
  EXPECT_EQ(body.get("force_y").to_display_string(), "0");
  EXPECT_EQ(ninja.momentum_stores, 0);
  EXPECT_EQ(ninja.stored_momentum_x, Fixed::zero());
}

TEST(NinjaMomentum, ReleaseNeedsAStoreAndABar) {
  struct Case {
    const char* name;
    std::int64_t stores;
    std::int64_t bars;
    const char* action;
    bool accepted;
  };
  // The first two cases each lack one requirement and the whole action is refused. In the third
  // both are there and the dash is accepted, yet a movement does not release, so its bar must
  // still be there at the end.
  const Case cases[] = {{"no store", 0, 1, "Jab", false},
                        {"no bar", 1, 0, "Jab", false},
                        {"with a movement", 1, 1, "DashForward", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    stickman::Ninja& ninja = match.ninja();
    ninja.momentum_stores = c.stores;
    ninja.supers_available = c.bars;
    // The dash needs a distance and the jab takes no data. The std::string makes this a comparison
    // of the text, not of two pointers.
    const engine::Variant data = c.action == std::string("DashForward")
                                     ? engine::Variant(Dictionary{{"x", std::int64_t{50}}})
                                     : engine::Variant();
    EXPECT_EQ(static_cast<bool>(match.submit(c.action, data, release_right())), c.accepted);
    if (!c.accepted) {
      // The turn step holds a record from elsewhere (a replay) to the same rule.
      ninja.queued_action = c.action;
      ninja.process_extra(release_right());
    }
    match.ticks(1);
    // Holds for all three cases, the accepted dash included: no release is left waiting and no bar
    // has been spent.
    EXPECT_FALSE(ninja.will_release_momentum);
    EXPECT_EQ(ninja.supers_available, c.bars);
  }
}

TEST(NinjaMomentum, StoreDecaysOnlyOutsideCombosAndAboveEight) {
  struct Case {
    const char* speed;
    std::int64_t combo;
    const char* after;
  };
  // One tick takes 0.055 from 11 but only 0.025 from 9, so the loss grows with the speed. At 7.9
  // nothing is lost, and a combo count of 2 keeps the 11 whole.
  const Case cases[] = {{"11", 0, "10.945"}, {"11", 2, "11"}, {"7.9", 0, "7.9"}, {"9", 0, "8.975"}};
  for (const Case& c : cases) {
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    stickman::Ninja& ninja = match.ninja();
    // The turn is closed before the store is set up, so that the single tick below is the only one
    // that can change the speed.
    match.submit("Continue");
    ninja.momentum_stores = 1;
    ninja.stored_speed_1 = Fixed::from_text(c.speed);
    ninja.combo_count = c.combo;
    match.ticks(1);
    EXPECT_EQ(ninja.stored_speed_1, Fixed::from_text(c.after)) << c.speed << " combo " << c.combo;
  }
}

TEST(NinjaBleed, TenHitsOfTwoTheFirstOnTheEighthTick) {
  NinjaMatch match(false);
  ASSERT_TRUE(match.until_turns());
  match.submit("Continue");
  const std::int64_t hp = match.opponent().hp;
  // The bleed is started by setting the ninja's counter, with no hit to take health of its own.
  // The ninja holds the counter and the opponent loses the health.
  match.ninja().skull_shaker_bleed_ticks = stickman::NinjaConstants::SKULL_SHAKER_BLEED_TICKS;
  // Seven ticks without damage and the first 2 points on the eighth fix the start of the bleed
  // exactly.
  match.ticks(7);
  EXPECT_EQ(match.opponent().hp, hp);
  match.ticks(1);
  EXPECT_EQ(match.opponent().hp, hp - 2);
  // This brings the total to 88 ticks. Ten hits of 2 make the 20 lost, and the exact figure also
  // fails if an eleventh hit lands within that time.
  match.ticks(80);
  EXPECT_EQ(match.opponent().hp, hp - 20);
}

TEST(NinjaUppercut, ANeutralHitFreesTheOpponentTwoTicksAfterTheNinjaCanAct) {
  NinjaMatch match(false);
  ASSERT_TRUE(match.until_turns());
  stickman::Ninja& ninja = match.ninja();
  // Placed 24 apart, so that the uppercut hits from neutral.
  ninja.set_pos(std::int64_t{-12}, std::int64_t{0});
  match.opponent().set_pos(std::int64_t{12}, std::int64_t{0});
  ASSERT_TRUE(match.submit("Uppercut"));
  bool armed = false;
  std::int64_t ready = -1;
  for (int i = 0; i < 80 && ready < 0; ++i) {
    match.ticks(1);
    // Remembers whether the release of the opponent was pending on any tick so far, which shows
    // that the hit had set it up before the countdown began.
    armed = armed || ninja.cancel_opponent_hitstun_pending;
    // A negative countdown means that it is not running. The first value of 0 or more marks its
    // start and ends the loop on that very tick, which the tick-by-tick checks below depend on.
    if (ninja.cancel_opponent_hitstun_countdown >= 0) ready = match.game().current_tick;
  }
  ASSERT_TRUE(armed);
  ASSERT_GE(ready, 0);
  // The ninja could act on the tick the countdown started (2, already down to 1 by the ninja's tick).
  EXPECT_EQ(ninja.cancel_opponent_hitstun_countdown, 1);
  EXPECT_TRUE(match.opponent().is_in_hurt_state());
  // From 1 the countdown needs two more ticks: after this one the release is still pending, after
  // the next it has happened and the countdown is back at -1.
  match.ticks(1);
  EXPECT_TRUE(ninja.cancel_opponent_hitstun_pending);
  match.ticks(1);
  EXPECT_FALSE(ninja.cancel_opponent_hitstun_pending);
  EXPECT_EQ(ninja.cancel_opponent_hitstun_countdown, -1);
  // Being free takes more than leaving hitstun: the opponent's combo count and hitlag are zero and
  // its state can be interrupted.
  EXPECT_EQ(match.opponent().combo_count, 0);
  EXPECT_EQ(match.opponent().hitlag_ticks, 0);
  EXPECT_TRUE(match.opponent().state_interruptable);
}

TEST(NinjaTurnOptions, OutOfRangeOptionsAreRefused) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  // Each entry breaks one rule: a number where release wants true or false, a direction component
  // past 100, a direction that is no pair at all, and a pair where pull wants true or false.
  const Dictionary bad[] = {
      Dictionary{{"release", std::int64_t{1}}},
      Dictionary{{"release_dir", Dictionary{{"x", std::int64_t{150}}, {"y", std::int64_t{0}}}}},
      Dictionary{{"release_dir", std::int64_t{5}}},
      Dictionary{{"pull", Dictionary{{"x", std::int64_t{1}}}}},
  };
  // With a store and a bar at hand a release is allowed, so a refusal below can only come from the
  // form of the options. The well-formed record after the loop proves that.
  match.ninja().momentum_stores = 1;
  match.ninja().supers_available = 1;
  for (const Dictionary& extra : bad) {
    // The check is called directly and no action is handed in, so the turn stays open and one
    // match serves every case.
    EXPECT_FALSE(sim::check_action(match.ninja(), "Jab", {}, extra, sim::ActionSource::Peer))
        << engine::Variant(extra).to_display_string();
  }
  EXPECT_TRUE(sim::check_action(match.ninja(), "Jab", {}, release_right(), sim::ActionSource::Peer));
  // Each option is declared once, in the fighter's field that the panel and the check read.
  EXPECT_EQ(match.ninja().extra_options.to_display_string(),
            stickman::Ninja::extra_option_declaration().to_variant().to_display_string());
}

TEST(NinjaMoveData, OutOfRangeDataIsRefused) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  // QuickSlash spends a bar, so without one its valid case would be refused for the wrong reason.
  match.ninja().supers_available = 1;
  const Dictionary right{{"x", std::int64_t{100}}, {"y", std::int64_t{0}}};
  struct Case {
    const char* move;
    engine::Variant data;
    bool ok;
  };
  // The HitGrab and QuickSlash pairs stand on either side of a limit: 100 passes and 101 does not,
  // attack 3 passes and 4 does not. The Fireball keeps x at its limit and steps over in y alone,
  // so each component has to be checked.
  const Case cases[] = {
      {"HitGrab", Dictionary{{"x", std::int64_t{100}}}, true},
      {"HitGrab", Dictionary{{"x", std::int64_t{101}}}, false},
      {"QuickSlash", Dictionary{{"Attack", std::int64_t{3}}, {"Direction", right}}, true},
      {"QuickSlash", Dictionary{{"Attack", std::int64_t{4}}, {"Direction", right}}, false},
      {"Fireball", Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{-101}}}, false},
      {"Summon", Dictionary{{"x", std::int64_t{2}}, {"y", std::int64_t{0}}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        static_cast<bool>(sim::check_action(match.ninja(), c.move, c.data, {}, sim::ActionSource::Peer)),
        c.ok)
        << c.move << " " << c.data.to_display_string();
  }
}

TEST(NinjaSummon, DirectionMustMatchTheAvailableSummon) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  stickman::Ninja& ninja = match.ninja();
  const Dictionary forward{{"x", std::int64_t{1}}, {"y", std::int64_t{0}}};
  const Dictionary down{{"x", std::int64_t{0}}, {"y", std::int64_t{1}}};
  EXPECT_TRUE(sim::check_action(ninja, "Summon", forward, {}, sim::ActionSource::Peer));
  // Taking one summon away bars only its own direction: forward is refused while down still
  // passes. Once the other is gone too, down is refused as well.
  ninja.can_summon_kunai = false;
  EXPECT_FALSE(sim::check_action(ninja, "Summon", forward, {}, sim::ActionSource::Peer));
  EXPECT_TRUE(sim::check_action(ninja, "Summon", down, {}, sim::ActionSource::Peer));
  ninja.can_summon_kick = false;
  EXPECT_FALSE(sim::check_action(ninja, "Summon", down, {}, sim::ActionSource::Peer));
}

TEST(NinjaSummon, EachHelperTakesItsSummonUntilItEnds) {
  struct Case {
    const char* name;
    std::int64_t x, y;
    bool kunai_after, kick_after;
  };
  const Case cases[] = {{"forward: the kunai thrower", 1, 0, false, true},
                        {"straight down: the slide kicker", 0, 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    stickman::Ninja& ninja = match.ninja();
    ASSERT_TRUE(match.submit("Summon", Dictionary{{"x", c.x}, {"y", c.y}}));
    // By now the chosen helper is out and holds its flag down, while the other flag must be
    // untouched. That shows that the two summons are counted apart.
    match.ticks(8);
    EXPECT_EQ(ninja.can_summon_kunai, c.kunai_after);
    EXPECT_EQ(ninja.can_summon_kick, c.kick_after);
    // Long enough for either helper to finish. Both flags are checked together, so a helper that
    // gave back the wrong summon would fail here.
    match.ticks(120);
    EXPECT_TRUE(ninja.can_summon_kunai && ninja.can_summon_kick) << "the helper gave its summon back";
  }
}

TEST(NinjaSummon, KunaiThrowerThrowsThreeKunaiAndGivesTheSummonBack) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  stickman::Ninja& ninja = match.ninja();
  ASSERT_TRUE(match.submit("Summon", Dictionary{{"x", std::int64_t{1}}, {"y", std::int64_t{0}}}));
  match.ticks(8);
  EXPECT_FALSE(ninja.can_summon_kunai);
  // 38 ticks after the order the thrower has passed its throwing frame and all three kunai are in
  // the match's list. The 30 that follow let it end, and only then does the summon come back.
  match.ticks(30);
  std::int64_t kunai = 0;
  for (sim::BaseObj* obj : match.game().objects()) {
    // Counted by class name, and null entries in the list are passed over.
    if (obj && obj->is_class("Kunai")) ++kunai;
  }
  EXPECT_EQ(kunai, 3);
  match.ticks(30);
  EXPECT_TRUE(ninja.can_summon_kunai);
}

}  // namespace
}  // namespace characters::test

namespace characters::test {
namespace {

// A light nunchuk throws a whip wave when it follows a heavy one, or a light one that threw; never
// from neutral.
TEST(NinjaNunChuk, ALightOneAfterAHeavyOneThrowsAWhipWave) {
  struct Case {
    std::vector<const char*> chain;
    std::size_t waves;
  };
  // The chain of three shows that the effect carries on: the first light follows a heavy and
  // throws, the second follows a light that threw and throws too, which makes 2. Two lights
  // without a heavy never start it and give 0.
  const Case cases[] = {
      {{"NunChukLight"}, 0},
      {{"NunChukHeavy", "NunChukLight"}, 1},
      {{"NunChukHeavy", "NunChukLight", "NunChukLight"}, 2},
      {{"NunChukLight", "NunChukLight"}, 0},
  };
  for (const Case& c : cases) {
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    match.submit("Continue");
    stickman::Ninja& ninja = match.ninja();
    for (const char* move : c.chain) {
      // The state is entered directly, without a turn or its checks, so the moves follow each
      // other in exactly this order. Each gets 6 ticks, within which its wave has to appear before
      // the next move cuts it off.
      ninja.change_state(move);
      match.ticks(6);
    }
    std::size_t waves = 0;
    // Disabled objects are counted as well, so a wave that has already ended still counts if the
    // match lists it. Each comparison adds 0 or 1.
    for (sim::BaseObj* obj : match.game().objects())
      waves += dynamic_cast<stickman::WhipWave*>(obj) != nullptr;
    EXPECT_EQ(waves, c.waves) << ::testing::PrintToString(c.chain);
  }
}

}  // namespace
}  // namespace characters::test
