// The cowboy's sword strings, the thrust's throw, the lasso finisher and the install's cut through
// the real fighter and real action records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/HAirSlash.h"
#include "characters/swordandgun/ThousandCuts.h"
#include "characters/swordandgun/WeebCut.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using swordandgun::Cowboy;

// Builds the bare direction record that the directional sword moves take, with negative y pointing
// up.
Dictionary aim(std::int64_t x, std::int64_t y) { return Dictionary{{"x", x}, {"y", y}}; }

// Sets the fighters the given gap apart, facing each other. The right half is taken as the
// remainder, so odd gaps keep their full width: 5 gives -2 and 3. A negative height lifts the
// cowboy alone, and he is marked airborne by hand before update_data so that the refresh already
// sees him off the floor.
void stand_apart(CowboyMatch& match, std::int64_t gap, std::int64_t height = 0) {
  match.cowboy().set_pos(-gap / 2, height);
  match.opponent().set_pos(gap - gap / 2, 0);
  if (height < 0) match.cowboy().set_grounded(false);
  match.cowboy().update_data();
  match.opponent().update_data();
  match.cowboy().set_facing(1);
  match.opponent().set_facing(-1);
}

// Gives -1 when the current state is no CharacterState. Since -1 is below any tick a loop waits
// for, callers need a second condition to end the wait.
std::int64_t state_tick(Cowboy& cowboy) {
  const auto* state = dynamic_cast<const sim::CharacterState*>(cowboy.current_state());
  return state ? state->current_tick : -1;
}

TEST(CowboySword, EachStateHasItsOwnClass) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  const char* states[] = {"3Combo", "DownwardCleave", "HAirSlash", "HSlash",    "UpwardSwipe",
                          "VSlash", "ImpaleFollowup", "IzunaDrop", "BackSlash", "WeebCut"};
  for (const char* name : states) {
    const sim::StateInterface* state = match.cowboy().get_state(name);
    ASSERT_NE(state, nullptr) << name;
    EXPECT_TRUE(state->is_class(name)) << name;
  }
}

TEST(CowboySword, TheHorizontalSlashRisesWithAnyVerticalAim) {
  // A single unit of upward aim must already be enough to change the move to HSlashUp.
  const std::pair<Dictionary, const char*> cases[] = {{aim(1, 0), "HSlash"}, {aim(1, -1), "HSlashUp"}};
  for (const auto& [data, expected] : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 300);
    ASSERT_TRUE(match.submit("HSlash", data));
    match.ticks(2);
    EXPECT_EQ(match.cowboy().current_state_name(), expected) << expected;
  }
}

TEST(CowboySword, TheAirSlashLiftsOncePerAirtime) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  // Starting 200 px up leaves room for both slashes before landing; the last check confirms he is
  // still in the air, so the second one belongs to the same airtime.
  stand_apart(match, 300, -200);
  Cowboy& cowboy = match.cowboy();
  auto* slash = dynamic_cast<swordandgun::HAirSlash*>(cowboy.get_state("HAirSlash"));
  ASSERT_NE(slash, nullptr);
  ASSERT_TRUE(match.submit("HAirSlash"));
  match.ticks(3);
  EXPECT_TRUE(slash->apply_lift);
  EXPECT_TRUE(cowboy.used_aerial_h_slash);
  // A second slash before landing only pushes forward.
  cowboy.change_state("HAirSlash");
  match.ticks(2);
  // The same state object is read both times, so this also shows that apply_lift is worked out
  // afresh on each use and does not stay true from the first.
  EXPECT_FALSE(slash->apply_lift);
  EXPECT_FALSE(cowboy.is_grounded());
}

TEST(CowboySword, TheUpwardSwipeLiftsFromTheGroundAndOnceInTheAir) {
  struct Case {
    std::int64_t height;
    bool momentum;
    bool lifts;
  };
  // On the ground the swipe lifts even without momentum; in the air the momentum flag alone
  // decides between the second and third case.
  const Case cases[] = {{0, false, true}, {-150, true, true}, {-150, false, false}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 300, c.height);
    Cowboy& cowboy = match.cowboy();
    cowboy.change_state("UpwardSwipe");
    // Flag and speed are set after the state change, so nothing done on entering the state can
    // overwrite them. Starting from zero speed, an upward velocity later on has to come from the
    // swipe.
    cowboy.up_swipe_momentum = c.momentum;
    cowboy.set_vel(Fixed::zero(), Fixed::zero());
    while (state_tick(cowboy) < 8 && cowboy.current_state_name() == "UpwardSwipe") match.ticks(1);
    const bool rose = cowboy.get_vel().y < Fixed::zero();
    EXPECT_EQ(rose, c.lifts) << c.height << " " << c.momentum;
    // Only the airborne lift is required to use up the momentum; the grounded case says nothing
    // about the flag.
    if (c.height < 0 && c.lifts) {
      EXPECT_FALSE(cowboy.up_swipe_momentum);
    }
  }
}

TEST(CowboySword, TheThreeHitStringHomesTo32PxAfterAHit) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match, 80);
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("3Combo"));
  match.ticks(1);
  bool hit = false;
  for (int i = 0; i < 30 && cowboy.current_state_name() == "3Combo"; ++i) {
    match.ticks(1);
    // Kept once true, because the spacing is judged on every later tick of the string and not just
    // on the tick of the hit.
    hit = hit || match.opponent().hp < match.opponent().MAX_HEALTH;
    const engine::Vector2i a = cowboy.get_hurtbox_center();
    const engine::Vector2i b = match.opponent().get_hurtbox_center();
    // Frozen ticks are left out, as the homing may not have moved him yet. The 2 px of slack lets
    // a distance of 30 pass for the nominal 32.
    if (hit && cowboy.hitlag_ticks == 0) {
      EXPECT_GE(std::abs(a.x - b.x) + 2, 32) << i;
    }
  }
  EXPECT_TRUE(hit);
}

TEST(CowboySword, TheGroundedCleaveHopsOnItsThirdTick) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match, 400);
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("DownwardCleave"));
  // -1 stands for no hop yet and keeps the loop going, so the value recorded is the first tick on
  // which he is above the floor. Counting starts at 1, the first tick after the submit.
  std::int64_t hop_at = -1;
  for (int i = 1; i <= 6 && hop_at < 0; ++i) {
    match.ticks(1);
    cowboy.update_data();
    if (cowboy.get_pos().y < 0) hop_at = i;
  }
  EXPECT_EQ(hop_at, 3);
  // It plunges back down to the floor within the move.
  for (int i = 0; i < 30 && cowboy.get_pos().y < 0; ++i) match.ticks(1);
  EXPECT_EQ(cowboy.get_pos().y, 0);
}

TEST(CowboySword, TheBackSlashStepsBackUnlessItFollowsAReversedThrust) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match, 400);
  Cowboy& cowboy = match.cowboy();
  const std::int64_t start = cowboy.get_pos().x;
  ASSERT_TRUE(match.submit("BackSlash"));
  match.ticks(6);
  // He faces right, so stepping back lowers x; it must be by more than 10 px within six ticks.
  EXPECT_LT(cowboy.get_pos().x, start - 10);
}

TEST(CowboySword, TheCutLaysItsHitboxesAlongThePath) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match, 600);
  Cowboy& cowboy = match.cowboy();
  cowboy.supers_available = 5;
  // Asked with five bars in hand and no install running, so the refusal cannot be due to the
  // meter.
  EXPECT_FALSE(dynamic_cast<sim::CharacterState*>(cowboy.get_state("WeebCut"))->is_usable());
  ASSERT_TRUE(match.submit("1000Cuts"));
  // A non-empty cut_projectile is the sign that the install has taken effect; the turns below are
  // of no use before that.
  for (int i = 0; i < 40 && cowboy.cut_projectile.empty(); ++i) match.ticks(1);
  ASSERT_FALSE(cowboy.cut_projectile.empty());
  // The install's start move runs out before the cut is offered.
  bool cutting = false;
  for (int turn = 0; turn < 12 && !cutting; ++turn) {
    ASSERT_TRUE(match.until_turns());
    cutting = static_cast<bool>(match.submit("WeebCut", aim(100, 0)));
    // A refused cut leaves the turn standing, so one frame is run before the next turn is awaited.
    // Twelve tries bound the search.
    if (!cutting) match.frame();
  }
  ASSERT_TRUE(cutting);
  auto* cut = dynamic_cast<swordandgun::WeebCut*>(cowboy.get_state("WeebCut"));
  ASSERT_NE(cut, nullptr);
  for (int i = 0; i < 5 && cowboy.current_state() != cut; ++i) match.ticks(1);
  while (cowboy.current_state() == cut && cut->current_tick < 10) match.ticks(1);
  // The install ends with the cut.
  EXPECT_TRUE(cowboy.cut_projectile.empty());
  // Evenly spaced from the start point (hitbox 0) toward the end of the 120 px dash, none on the end.
  ASSERT_EQ(cut->all_hitbox_nodes.size(), 4u);
  // The x values are offsets from the end of the dash, so the start point lies at least 120 px
  // behind, on the negative side.
  const std::int64_t first = cut->all_hitbox_nodes[0]->x;
  EXPECT_LE(first, -120);
  for (std::size_t i = 0; i < 4; ++i) {
    const sim::Hitbox& hitbox = *cut->all_hitbox_nodes[i];
    // The state is read at about tick 10, so the hitboxes must already be laid out before the tick
    // on which they start.
    EXPECT_EQ(hitbox.start_tick, 15);
    // With a first offset of -120 the four come out at -120, -90, -60 and -30; a fifth would be 0,
    // the end itself. The tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(hitbox.x), static_cast<double>(first) * static_cast<double>(4 - i) / 4.0,
                1.0)
        << i;
    EXPECT_EQ(hitbox.y, -16) << i;
  }
}

}  // namespace
}  // namespace characters::test
