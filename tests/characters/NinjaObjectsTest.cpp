// The ninja's objects and utility moves through the real match: spawned by the ninja, stepped by the
// match's own tick.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NinjaMatch.h"
#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/NinjaShuriken.h"
#include "characters/stickman/ShurikenDefault.h"
#include "characters/stickman/Stackriken.h"
#include "characters/stickman/StickyBomb.h"
#include "characters/stickman/SwapPlaces.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fixed/Fixed.h"
#include "sim/object/StateInterface.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using namespace characters::stickman;

constexpr const char* SHURIKEN = "res://characters/stickman/projectiles/StickmanFireball";
constexpr const char* HOOK = "res://characters/stickman/projectiles/grappling_hook";
constexpr const char* BOMB = "res://characters/stickman/projectiles/StickyBomb";
constexpr const char* THROWER = "res://characters/stickman/projectiles/StickmanSummonKunai";

// Collects the live objects of one type in the game's own order. The cast also accepts types
// derived from T, and disabled objects are left out, so an empty result means that none is in
// play, not that none was ever spawned. The pointers are borrowed from the match.
template <typename T>
std::vector<T*> all_of(sim::Game& game) {
  std::vector<T*> found;
  for (sim::BaseObj* obj : game.objects()) {
    if (auto* t = dynamic_cast<T*>(obj); t && !t->disabled) found.push_back(t);
  }
  return found;
}

// Two shurikens of the ninja at one spot, stepping 2 and 3 along x.
std::pair<NinjaShuriken*, NinjaShuriken*> two_shurikens(NinjaMatch& match) {
  Ninja& ninja = match.ninja();
  const Dictionary spawn{{"speed_modifier", "1"}};
  auto* a = dynamic_cast<NinjaShuriken*>(ninja.spawn_object(SHURIKEN, 0, -40, false, spawn, false));
  auto* b = dynamic_cast<NinjaShuriken*>(ninja.spawn_object(SHURIKEN, 0, -40, false, spawn, false));
  // The steps are set after spawning, before any tick runs. Being unequal, they let the merge test
  // tell a sum from a choice of one shuriken: 0.9 * (2 + 3) = 4.5, while two equal steps could
  // hide a doubled value.
  a->dir_x = Fixed::from_int(2);
  b->dir_x = Fixed::from_int(3);
  return {a, b};
}

TEST(NinjaShurikens, TwoOverlappingMergeIntoOneStackriken) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  // The turn has to be answered before the shurikens are placed, so that the ticks that follow run
  // the match instead of the ninja's own choice.
  match.submit("Continue");
  auto [a, b] = two_shurikens(match);
  match.ticks(2);
  EXPECT_TRUE(a->disabled);
  EXPECT_TRUE(b->disabled);
  const std::vector<Stackriken*> stacked = all_of<Stackriken>(match.game());
  ASSERT_EQ(stacked.size(), 1u);
  // 0.9 times the sum of both steps, along the ninja's facing (right).
  EXPECT_EQ(stacked[0]->force_x, Fixed::from_text("4.5"));
  EXPECT_EQ(stacked[0]->force_y, Fixed::zero());
  EXPECT_TRUE(match.ninja().stackriken_out);
}

TEST(NinjaShurikens, NoMergeWhileAStackrikenIsOutOrAfterAParry) {
  // The first pass blocks the merge through the ninja's flag, the second by parrying just one of
  // the pair, which is enough to stop it.
  for (const bool parried : {false, true}) {
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    match.submit("Continue");
    auto [a, b] = two_shurikens(match);
    if (parried) {
      a->on_got_parried();
    } else {
      match.ninja().stackriken_out = true;
    }
    match.ticks(2);
    EXPECT_TRUE(all_of<Stackriken>(match.game()).empty()) << parried;
    // Only both shurikens gone together would point to a merge; one of them may end for a reason
    // of its own.
    EXPECT_FALSE(a->disabled && b->disabled) << parried;
  }
}

// A thrown shuriken keeps the shared flight rules all its life: past LIFETIME it drops, and it leaves
// the match at the scene's lifetime or on the floor, whichever comes first.
TEST(NinjaShurikens, AThrownShurikenAlwaysLeavesTheMatch) {
  struct Case {
    const char* name;
    std::int64_t x, y;
  };
  for (const Case c : {Case{"straight up", 0, -100}, Case{"up and forward", 40, -100}}) {
    SCOPED_TRACE(c.name);
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    match.ninja().set_pos(-400, 0);
    match.ninja().update_data();
    ASSERT_TRUE(match.submit("Fireball", Dictionary{{"x", c.x}, {"y", c.y}}));
    // -1 stands for "not thrown yet". Looking after every single tick makes thrown_at the first
    // tick on which the shuriken is seen, and the bound of 30 lets a throw that never comes fail
    // at the assertion below.
    std::int64_t thrown_at = -1;
    for (int i = 0; i < 30 && thrown_at < 0; ++i) {
      match.ticks(1);
      if (!all_of<NinjaShuriken>(match.game()).empty()) thrown_at = match.game().current_tick;
    }
    ASSERT_GE(thrown_at, 0);
    NinjaShuriken* shuriken = all_of<NinjaShuriken>(match.game()).front();
    // Both waits count from the throw, not from the start of the match, so a change to the move's
    // startup does not shift them.
    match.until_tick(thrown_at + ShurikenDefault::LIFETIME);
    EXPECT_FALSE(shuriken->disabled) << "still flying at its lifetime";
    // The match is asked again instead of reading the earlier pointer, so the check holds whether
    // the shuriken was disabled or taken out of the match.
    match.until_tick(thrown_at + 200);
    EXPECT_TRUE(all_of<NinjaShuriken>(match.game()).empty());
  }
}

TEST(NinjaStickyBomb, AttachesAfterThreeTicksNearAndNeverToAnInvulnerableOpponent) {
  for (const bool invulnerable : {false, true}) {
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    match.submit("Continue");
    // The bomb starts right on the opponent's hurtbox centre, so it is near from the first tick
    // and only the number of ticks and the invulnerability decide the result.
    const engine::Vector2i centre = match.opponent().get_hurtbox_center();
    auto* bomb =
        dynamic_cast<StickyBomb*>(match.ninja().spawn_object(BOMB, centre.x, centre.y, false, {}, false));
    ASSERT_NE(bomb, nullptr);
    for (int tick = 1; tick <= 3; ++tick) {
      // Set again before each tick, so that the case holds even if the fighter's own step rewrites
      // the flag.
      match.opponent().invulnerable = invulnerable;
      match.ticks(1);
      // Checked on every tick to pin the exact moment: not attached after ticks 1 and 2, attached
      // after tick 3, and in the invulnerable pass not attached at all.
      EXPECT_EQ(bomb->attached, tick == 3 && !invulnerable)
          << "tick " << tick << ", invulnerable " << invulnerable;
    }
  }
}

TEST(NinjaStickyBomb, TheGrabThrownDownPlantsAnAttachedBombWhileNoneIsOut) {
  struct Case {
    const char* name;
    std::int64_t x, y;
    bool bomb_out;
    const char* throw_state;
    bool plants;
  };
  const Case cases[] = {
      {"down", 0, 1, false, "StickyBombThrow", true},
      {"down with a bomb out", 0, 1, true, "StickyBombThrow", false},
      {"forward", 1, 0, false, "ForwardThrow", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NinjaMatch match(false);
    ASSERT_TRUE(match.until_turns());
    Ninja& ninja = match.ninja();
    StickyBomb* earlier = nullptr;
    if (c.bomb_out) {
      earlier = dynamic_cast<StickyBomb*>(ninja.spawn_object(BOMB, 0, -200, false, {}, false));
      ASSERT_NE(earlier, nullptr);
      // A bomb spawned directly does not pass through the ninja's move, so the ninja's record of
      // it is filled in by hand. The flag says that a bomb is out, and the name says which one.
      ninja.bomb_thrown = true;
      ninja.bomb_projectile = earlier->obj_name;
    }
    // The fighters stand 20 apart so that the grab connects; the direction in its data then picks
    // the throw.
    ninja.set_pos(std::int64_t{-10}, std::int64_t{0});
    match.opponent().set_pos(std::int64_t{10}, std::int64_t{0});
    const Dictionary direction{{"x", c.x}, {"y", c.y}};
    ASSERT_TRUE(match.submit("Grab", Dictionary{{"Direction", direction}, {"Dash", false}, {"Jump", false}}));
    match.ticks(8);
    ASSERT_NE(ninja.current_state(), nullptr);
    EXPECT_EQ(ninja.current_state()->state_name, c.throw_state);
    // The bomb throw draws the ninja in front of the opponent; an ordinary throw keeps the order.
    EXPECT_EQ(ninja.view.z_index, std::string(c.throw_state) == "StickyBombThrow" ? 2 : 0);
    // Together with the 8 ticks above this makes 45, by which time the throw has planted its bomb
    // if it plants one.
    match.ticks(37);
    std::vector<StickyBomb*> bombs = all_of<StickyBomb>(match.game());
    // Takes out the bomb placed by the test, so that the count covers only what the throw added.
    // With no earlier bomb the pointer is null and nothing is removed, because all_of returns no
    // null entries.
    std::erase(bombs, earlier);
    ASSERT_EQ(bombs.size(), c.plants ? 1u : 0u);
    if (c.plants) {
      EXPECT_TRUE(bombs[0]->attached);
      EXPECT_TRUE(ninja.bomb_thrown);
      EXPECT_EQ(ninja.bomb_projectile, bombs[0]->obj_name);
    }
    if (earlier) {
      EXPECT_EQ(ninja.bomb_projectile, earlier->obj_name) << "the bomb out stays the one to detonate";
    }
  }
}

TEST(NinjaStickyBomb, TheBombMoveHopsFromTheGroundAndKeepsNormalGravityInTheAirWithoutTheJump) {
  struct Case {
    const char* name;
    bool airborne;
    bool jump;
    bool hops;
  };
  const Case cases[] = {
      {"ground", false, true, true},
      // The panel gives true on the ground, whatever its hidden jump choice held.
      {"ground, jump choice off", false, false, true},
      {"air with the jump", true, true, true},
      {"air without it", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    Ninja& ninja = match.ninja();
    if (c.airborne) {
      // Height is negative y, so -120 puts the ninja in the air. The velocity is cleared so that
      // any upward motion seen later comes from the move.
      ninja.set_pos(ninja.get_pos().x, std::int64_t{-120});
      ninja.set_vel(Fixed::zero(), Fixed::zero());
    }
    ASSERT_TRUE(match.submit("StickyBomb", c.jump));
    match.ticks(2);
    ASSERT_NE(ninja.current_state(), nullptr);
    ASSERT_EQ(ninja.current_state()->state_name, "StickyBomb");
    // Upward velocity is negative. Without the jump the ninja starts from rest and gravity can
    // only pull it down, so its y velocity must not be below zero.
    EXPECT_EQ(ninja.get_vel().y < Fixed::zero(), c.hops)
        << "vertical velocity " << ninja.get_vel().y.to_string();
  }
}

TEST(NinjaHook, LetsGoOfTerrainAfter90TicksAndOfAnObjectAfter120) {
  for (const bool on_object : {false, true}) {
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    match.submit("Continue");
    Ninja& ninja = match.ninja();
    auto* hook = dynamic_cast<GrapplingHook*>(ninja.spawn_object(HOOK, 0, -60, false, {}, false));
    ASSERT_NE(hook, nullptr);
    // The hook is spawned directly, so the ninja has to be told its name; the test later expects
    // that name to be cleared when the hook lets go.
    ninja.grappling_hook_projectile = hook->obj_name;
    match.ticks(1);
    // A null target stands for terrain, any other for the object held. The tick before this call
    // is not part of the 90 or 120, which are counted from the lock.
    hook->lock(on_object ? &match.opponent() : nullptr);
    const std::int64_t limit = on_object ? 120 : 90;
    // At exactly the limit the hook must still hold, and two ticks later it must be gone. That
    // leaves one tick of play in the release but none for letting go early.
    match.ticks(limit);
    EXPECT_FALSE(hook->disabled) << on_object;
    EXPECT_EQ(ninja.grappling_hook_projectile, hook->obj_name);
    match.ticks(2);
    EXPECT_TRUE(hook->disabled) << on_object;
    EXPECT_TRUE(ninja.grappling_hook_projectile.empty());
  }
}

// A hit takes the hook from the ninja and ends the pull; a ninja not hurt keeps both.
TEST(NinjaHook, AHurtNinjaLosesItsHookAndStopsPulling) {
  for (const bool hurt : {false, true}) {
    SCOPED_TRACE(hurt);
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    match.submit("Continue");
    Ninja& ninja = match.ninja();
    auto* hook = dynamic_cast<GrapplingHook*>(ninja.spawn_object(HOOK, 0, -200, false, {}, false));
    ASSERT_NE(hook, nullptr);
    ninja.grappling_hook_projectile = hook->obj_name;
    match.ticks(1);
    hook->lock(nullptr);
    ninja.pulling = true;
    // Entering the hurt state directly leaves out damage and hitlag, so the state alone has to
    // cost the ninja its hook. The other pass shows that one tick without it changes nothing.
    if (hurt) ninja.change_state("HurtGrounded");
    match.ticks(1);
    EXPECT_EQ(hook->disabled, hurt);
    EXPECT_EQ(ninja.pulling, !hurt);
    EXPECT_EQ(ninja.grappling_hook_projectile.empty(), hurt);
  }
}

TEST(NinjaSummon, KunaiThrowerFansThreeKunaiAtFrame23) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  match.submit("Continue");
  const Dictionary forward{{"x", std::int64_t{1}}, {"y", std::int64_t{0}}};
  ASSERT_NE(match.ninja().spawn_object(THROWER, 0, -16, true, forward), nullptr);
  // One tick more than the frame of the throw, so that frame 23 has been played when the kunai are
  // looked up.
  match.ticks(24);
  std::vector<double> angles;
  for (sim::BaseObj* obj : match.game().objects()) {
    if (!obj->is_class("Kunai")) continue;
    // The angles come from the direction each kunai was spawned with, so later flight cannot
    // disturb them. The components are stored as text and are parsed first.
    const Dictionary dir = obj->spawn_data.as_dictionary().get("dir").as_dictionary();
    const double x = std::stod(dir.get("x").as_string());
    const double y = std::stod(dir.get("y").as_string());
    angles.push_back(std::atan2(y, x) * 180.0 / M_PI);
  }
  ASSERT_EQ(angles.size(), 3u);
  // With y growing downward a negative angle points up: the fan runs from 40 degrees above the
  // horizontal to level, in the order in which the match lists the kunai.
  const double expected[] = {-40.0, -20.0, 0.0};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(angles[i], expected[i], 1e-3) << i;
}

TEST(NinjaSwap, RangeIsMeasuredFromTheOpponent) {
  NinjaMatch match;
  ASSERT_TRUE(match.until_turns());
  Ninja& ninja = match.ninja();
  // The state is fetched without being entered, so its rules can be asked while the ninja stands
  // in an open turn and no tick has to run.
  const auto* swap = dynamic_cast<const SwapPlaces*>(ninja.get_state("SwapPlaces"));
  ASSERT_NE(swap, nullptr);
  const engine::Vector2i centre = match.opponent().get_hurtbox_center();
  struct Case {
    std::int64_t dx;
    bool usable;
  };
  // The limit is inclusive and the same on both sides: 300 from the opponent's centre is in range,
  // 301 is not. Height is kept equal so that x alone makes the distance.
  for (const Case c : {Case{300, true}, Case{301, false}, Case{-300, true}, Case{-301, false}}) {
    auto* hook =
        dynamic_cast<GrapplingHook*>(ninja.spawn_object(HOOK, centre.x + c.dx, centre.y, false, {}, false));
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(swap->usable_objects().size(), c.usable ? 1u : 0u) << c.dx;
    // Nothing else bars the move here: it is usable exactly when there is an object to take.
    ASSERT_TRUE(swap->sim::CharacterState::is_usable());
    EXPECT_EQ(swap->is_usable(), c.usable) << c.dx;
    // Each case must see only its own hook, or the expected count of 0 or 1 would include the ones
    // before it.
    hook->disable();
  }
}

TEST(NinjaSwap, LengthsInNeutralAndInACombo) {
  for (const std::int64_t combo : {std::int64_t{0}, std::int64_t{2}}) {
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    Ninja& ninja = match.ninja();
    const engine::Vector2i centre = match.opponent().get_hurtbox_center();
    ASSERT_NE(ninja.spawn_object(HOOK, centre.x + 20, centre.y - 40, false, {}, false), nullptr);
    // Set before the move is submitted, because the lengths are read once the state has been
    // entered. In both cases the ninja may act one tick before the end: 7 of 8 in a combo, 12 of
    // 13 in neutral.
    ninja.combo_count = combo;
    ASSERT_TRUE(match.submit("SwapPlaces"));
    match.ticks(2);
    const auto* swap = dynamic_cast<const SwapPlaces*>(ninja.current_state());
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->anim_length, combo > 0 ? 8 : 13);
    EXPECT_EQ(swap->iasa_at, combo > 0 ? 7 : 12);
  }
}

TEST(NinjaSwap, PenaltyForABackwardSwapInNeutralAndForCrossingThrough) {
  struct Case {
    const char* name;
    std::int64_t object_x;  // the ninja stands at 0, the opponent at 200
    std::int64_t combo;
    std::int64_t penalty;
  };
  // Backward swaps cost a quarter of the distance held between 5 and 15: 20 / 4 = 5, 40 / 4 = 10,
  // and 100 / 4 = 25 is cut to 15. Landing beyond the opponent, at 260 against 200, costs 5 though
  // the swap goes forward. In a combo the same 40 behind is free.
  const Case cases[] = {
      {"20 behind: the minimum", -20, 0, 5},    {"40 behind: a quarter a unit", -40, 0, 10},
      {"100 behind: the maximum", -100, 0, 15}, {"ahead", 100, 0, 0},
      {"beyond the opponent", 260, 0, 5},       {"behind in a combo", -40, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NinjaMatch match;
    ASSERT_TRUE(match.until_turns());
    Ninja& ninja = match.ninja();
    ninja.set_pos(std::int64_t{0}, std::int64_t{0});
    match.opponent().set_pos(std::int64_t{200}, std::int64_t{0});
    ASSERT_NE(ninja.spawn_object(HOOK, c.object_x, -20, false, {}, false), nullptr);
    ninja.combo_count = c.combo;
    ninja.sadness_enabled = true;
    ASSERT_TRUE(match.submit("SwapPlaces"));
    const auto* swap = dynamic_cast<const SwapPlaces*>(ninja.get_state("SwapPlaces"));
    ASSERT_NE(swap, nullptr);
    std::int64_t before = ninja.penalty;
    // The state names its object on the tick it takes it, which ends the loop. The penalty is read
    // again before every tick, so the difference below covers that one tick and nothing from the
    // startup.
    for (int tick = 0; tick < 12 && swap->obj_name.empty(); ++tick) {
      before = ninja.penalty;
      match.ticks(1);
    }
    ASSERT_FALSE(swap->obj_name.empty()) << "the swap took the object";
    // The shared rule against retreating may add its 1 for the jump back on the same tick.
    const std::int64_t retreat = c.object_x < 0 ? 1 : 0;
    EXPECT_GE(ninja.penalty - before, c.penalty);
    EXPECT_LE(ninja.penalty - before, c.penalty + retreat);
  }
}

}  // namespace
}  // namespace characters::test
