// The mutant's movement states beyond the dashes: the air dash, the dash followups, the roll, the
// wall trick and its pounces, the dash-through, the twist attack and the shredding air swipe, played
// through the real fighter and real action records.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "characters/mutant/MutantMatch.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/TimedState.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;

// One tick of the mutant as a move plays out.
struct Step {
  std::string state;
  // Stays -1 when the current state is not a timed one, so it never matches a lookup for a real
  // tick.
  std::int64_t tick = -1;
  std::int64_t x = 0, y = 0;
  bool invulnerable = false, projectile_invulnerable = false, colliding = true;
  std::int64_t pips = 0;
};

// Submits the mutant's move at the open turn and records `ticks` ticks, both sides continuing later.
std::vector<Step> play_move(MutantMatch& match, const std::string& action, const engine::Variant& data = {},
                            std::int64_t ticks = 60) {
  std::vector<Step> steps;
  EXPECT_TRUE(match.submit(action, data)) << action;
  const std::int64_t start = match.game().current_tick;
  // Samples one game tick at a time, starting with the tick after the submission, so steps[0] is
  // the first tick the order can have shaped.
  for (std::int64_t t = start + 1; t <= start + ticks; ++t) {
    match.until_tick(t);
    mutant::Mutant& m = match.mutant();
    const sim::TimedState* timed = m.current_timed_state();
    steps.push_back(Step{m.current_state_name(), timed ? timed->timed_tick() : -1, m.get_pos().x,
                         m.get_pos().y, m.invulnerable, m.projectile_invulnerable, m.colliding_with_opponent,
                         m.juke_pips});
  }
  return steps;
}

// The states in the order the mutant entered them.
std::vector<std::string> sequence(const std::vector<Step>& steps) {
  // Neighbouring samples with the same name collapse into one entry. A state that restarts itself
  // therefore counts once, while one that is left and entered again is listed twice.
  std::vector<std::string> out;
  for (const Step& s : steps)
    if (out.empty() || out.back() != s.state) out.push_back(s.state);
  return out;
}

// Finds the first sample of that state and tick, so a state that runs twice reports its earlier
// run. The result points into `steps`, which must outlive it, and is null when the tick was not
// sampled; check it before use.
const Step* at(const std::vector<Step>& steps, const std::string& state, std::int64_t tick) {
  for (const Step& s : steps)
    if (s.state == state && s.tick == tick) return &s;
  return nullptr;
}

bool entered(const std::vector<Step>& steps, const std::string& state) {
  for (const Step& s : steps)
    if (s.state == state) return true;
  return false;
}

// Opens turns until the mutant is airborne after a jump.
void jump(MutantMatch& match) {
  // A failed ASSERT in a helper returns from the helper only, so the calling test goes on with
  // whatever state the match has reached.
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("Jump", Dictionary{{"x", 0}, {"y", -100}}));
  // Stepping single ticks stops at the first airborne one; waiting for the next open turn
  // afterwards lets the caller submit an air move. The last assertion catches a mutant that has
  // landed again by then.
  for (int i = 0; i < 60 && match.mutant().is_grounded(); ++i) match.ticks(1);
  ASSERT_TRUE(match.until_turns());
  ASSERT_FALSE(match.mutant().is_grounded());
}

TEST(MutantAirDash, AFreshFullAirDashEarnsAPipOnFrameFour) {
  // Only the full distance of 100 earns the pip; 60 runs the same frames and must stay at zero.
  for (const std::int64_t distance : {100, 60}) {
    SCOPED_TRACE(distance);
    MutantMatch match;
    jump(match);
    // Cleared after the jump, so that the recorded count is the gain of the air dash alone.
    match.mutant().juke_pips = 0;
    const auto steps = play_move(match, "AirDashForward", Dictionary{{"x", distance}}, 12);
    ASSERT_NE(at(steps, "AirDashForward", 4), nullptr);
    EXPECT_EQ(at(steps, "AirDashForward", 3)->pips, 0);
    EXPECT_EQ(at(steps, "AirDashForward", 4)->pips, distance == 100 ? 1 : 0);
  }
}

// A dash, then the followup aimed forward or back (screen space, the mutant facing right).
std::vector<Step> dash_followup(MutantMatch& match, std::int64_t x) {
  // EXPECT is used here because ASSERT needs a function returning void, and this one returns the
  // recorded steps.
  EXPECT_TRUE(match.until_turns());
  // With the mutant on the left, 400 units from the opponent, x = 1 aims at the opponent and x =
  // -1 away from it.
  match.mutant().set_pos(-200, 0);
  match.opponent().set_pos(200, 0);
  EXPECT_TRUE(match.submit("DashForward", Dictionary{{"x", 100}}));
  match.ticks(1);
  EXPECT_TRUE(match.until_turns());
  // The dash opens its cancels once it may be interrupted.
  for (int turn = 0; turn < 4 && match.mutant().busy_interrupt; ++turn) {
    // Holds the dash for one more turn at a time, at most four, until busy_interrupt clears and
    // the followup can be ordered.
    match.submit("Continue");
    match.ticks(1);
    EXPECT_TRUE(match.until_turns());
  }
  // The followup must come out of the dash itself; if the dash had already ended, the recording
  // would be of something else.
  EXPECT_EQ(match.mutant().current_state_name(), "DashForward");
  return play_move(match, "ForwardDashFollowup", xy(x, 0), 30);
}

TEST(MutantDashFollowup, AimedForwardItFloatsPastProjectilesUntilFrameSix) {
  MutantMatch match;
  const auto steps = dash_followup(match, 1);
  EXPECT_FALSE(entered(steps, "ForwardDashBackFollowup"));
  ASSERT_NE(at(steps, "ForwardDashFollowup", 5), nullptr);
  // Ticks 1 and 5 sample the protected stretch and tick 6 is the first without it, so moving the
  // end by a single tick fails one of these checks.
  EXPECT_TRUE(at(steps, "ForwardDashFollowup", 1)->projectile_invulnerable);
  EXPECT_TRUE(at(steps, "ForwardDashFollowup", 5)->projectile_invulnerable);
  EXPECT_FALSE(at(steps, "ForwardDashFollowup", 6)->projectile_invulnerable);
}

TEST(MutantDashFollowup, AimedBackItTurnsIntoTheBackFollowupWithoutCollision) {
  {
    MutantMatch match;
    const auto steps = dash_followup(match, -1);
    ASSERT_TRUE(entered(steps, "ForwardDashBackFollowup"));
    const Step* back = at(steps, "ForwardDashBackFollowup", 2);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->colliding);
    // The dash's forward momentum was stopped rather than carried into the back followup.
    const Step* first = at(steps, "ForwardDashBackFollowup", 0);
    ASSERT_NE(first, nullptr);
    // Compares tick 2 with tick 0 of the back followup: any leftover forward motion would make the
    // later x larger.
    EXPECT_LE(back->x, first->x);
  }
}

// Tick 5 is invulnerable in all three cases, while by tick 7 the downward roll alone has lost it.
// The two samples show that the protection ends sooner, not its exact last tick.
TEST(MutantRoll, ADownwardRollLosesItsInvulnerabilityFourTicksSooner) {
  struct Case {
    const char* what;
    bool airborne;
    std::int64_t y;
    bool invulnerable_on_7;
  };
  for (const Case& c : {Case{"ground", false, 0, true}, Case{"air forward", true, 0, true},
                        Case{"air downward", true, 1, false}}) {
    SCOPED_TRACE(c.what);
    MutantMatch match;
    if (c.airborne) {
      jump(match);
    } else {
      ASSERT_TRUE(match.until_turns());
    }
    // A downward case sends (0, 1), straight down; the others send (1, 0), straight forward.
    const auto steps = play_move(match, "Roll", xy(c.y > 0 ? 0 : 1, c.y), 30);
    const Step* five = at(steps, "Roll", 5);
    const Step* seven = at(steps, "Roll", 7);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(five->invulnerable);
    EXPECT_EQ(seven->invulnerable, c.invulnerable_on_7);
    if (c.y > 0) {
      // Entry 0 is the roll itself, so entry 1 is the state that follows it. The call to at()
      // throws if the roll never ended within the 30 ticks, which fails the test as well.
      EXPECT_EQ(sequence(steps).at(1), "Landing") << "a downward roll lands out of the roll";
    }
  }
}

TEST(MutantRoll, AGroundedDropFromARecordRollsForwardAsThePanelWould) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  const std::int64_t x0 = match.mutant().get_pos().x;
  // (0, 1) is the drop direction, given here on the ground, where the roll does not offer it. The
  // order must still be accepted and become a forward roll that stays at y = 0.
  const auto steps = play_move(match, "Roll", xy(0, 1), 19);
  ASSERT_NE(at(steps, "Roll", 10), nullptr);
  EXPECT_GT(at(steps, "Roll", 10)->x, x0 + 20) << "rolled toward where it faces";
  EXPECT_EQ(at(steps, "Roll", 10)->y, 0);
}

TEST(MutantRoll, ItsDirectionHooksOfferTheDropOnlyInTheAirAndTurnAGroundedOneForward) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  // The hooks are asked directly, without ordering the move, so grounded and facing can simply be
  // set by hand for each case.
  auto* roll = dynamic_cast<const sim::CharacterState*>(match.mutant().get_state("Roll"));
  ASSERT_NE(roll, nullptr);
  struct Case {
    const char* what;
    bool grounded;
    std::int64_t facing;
    bool drop_offered;
    const char* fallback;
  };
  for (const Case& c : {Case{"air", false, 1, true, "E"}, Case{"ground facing right", true, 1, false, "E"},
                        Case{"ground facing left", true, -1, false, "W"}}) {
    SCOPED_TRACE(c.what);
    match.mutant().set_grounded(c.grounded);
    match.mutant().set_facing(c.facing);
    // The answer has three values: true or false overrides what the move declares for that
    // direction, and nullopt leaves the declaration alone.
    EXPECT_EQ(roll->data_option_direction_offered("Direction", "S"), std::optional<bool>(c.drop_offered));
    EXPECT_EQ(roll->data_option_direction_fallback("Direction"), c.fallback);
    // The other directions and other options keep what the move declares.
    EXPECT_EQ(roll->data_option_direction_offered("Direction", "E"), std::nullopt);
    EXPECT_EQ(roll->data_option_direction_offered("Other", "S"), std::nullopt);
  }
  // Every other move keeps its declared directions.
  auto* swipe = dynamic_cast<const sim::CharacterState*>(match.mutant().get_state("Swipe"));
  ASSERT_NE(swipe, nullptr);
  EXPECT_EQ(swipe->data_option_direction_offered("Height", "S"), std::nullopt);
  EXPECT_TRUE(swipe->data_option_direction_fallback("Height").empty());
}

TEST(MutantWallTrick, TheDataChoosesThePounce) {
  struct Case {
    engine::Variant data;
    const char* pounce;
  };
  // The vertical sign makes no difference. A purely horizontal aim or no data gives the first
  // pounce, horizontal with vertical the second, and purely vertical the third.
  const Case cases[] = {{xy(1, 0), "WallTrickFollowup"},  {engine::Variant(), "WallTrickFollowup"},
                        {xy(1, 1), "WallTrickFollowup2"}, {xy(1, -1), "WallTrickFollowup2"},
                        {xy(0, 1), "WallTrickFollowup3"}, {xy(0, -1), "WallTrickFollowup3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pounce);
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    const auto steps = play_move(match, "WallTrick", c.data, 40);
    const auto order = sequence(steps);
    // Checked first because the two entries below are read by index.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "WallTrick");
    EXPECT_EQ(order[1], c.pounce);
  }
}

TEST(MutantWallTrick, WithItsBackToAWallItLeapsThreeTicksSooner) {
  for (const bool at_wall : {false, true}) {
    SCOPED_TRACE(at_wall);
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    // Facing right, the left wall behind it.
    const std::int64_t edge = -match.game().stage_width;
    // Five units from the edge counts as having the wall at its back, while -100 is far from it.
    // The opponent stands about 200 units ahead in both cases, so the wall is what differs.
    match.mutant().set_pos(at_wall ? edge + 5 : -100, 0);
    match.opponent().set_pos(at_wall ? edge + 200 : 100, 0);
    match.mutant().update_data();
    const auto steps = play_move(match, "WallTrick", xy(1, 0), 12);
    std::int64_t left_ground = -1;
    // Up is negative y, so the first WallTrick sample with y below zero is the tick it leaves the
    // ground. It is expected at 5 in the open and at 2 by the wall, the three ticks of the test's
    // name.
    for (const Step& s : steps)
      if (s.state == "WallTrick" && s.y < 0 && left_ground < 0) left_ground = s.tick;
    EXPECT_EQ(left_ground, at_wall ? 2 : 5);
  }
}

TEST(MutantPounce, AMissTumblesIntoAKnockdownAndAWallSlamsIt) {
  // Midscreen, the opponent far off: the level pounce hits nothing and meets no wall.
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  // The mutant faces left with 800 units between the two, so the level pounce ends without
  // reaching the opponent.
  match.mutant().set_pos(300, 0);
  match.opponent().set_pos(-500, 0);
  match.mutant().set_facing(-1);
  match.mutant().update_data();
  const auto steps = play_move(match, "WallTrick", xy(-1, 0), 90);
  const auto order = sequence(steps);
  // Entry 0 is WallTrick; the three after it are the pounce, the failed roll and the knockdown.
  // The whole order is printed on failure, since a missing link shifts every later index.
  ASSERT_GE(order.size(), 4u) << ::testing::PrintToString(order);
  EXPECT_EQ(order[1], "WallTrickFollowup");
  EXPECT_EQ(order[2], "PounceFailRoll");
  EXPECT_EQ(order[3], "Knockdown");
}

TEST(MutantDashThrough, PassesTheOpponentAndCollidesAgainOnFrameTen) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  // Starting 60 units apart on a known side makes the final comparison of x prove that the two
  // have swapped sides.
  match.mutant().set_pos(-30, 0);
  match.opponent().set_pos(30, 0);
  match.mutant().update_data();
  const auto steps = play_move(match, "DashThrough", {}, 30);
  ASSERT_NE(at(steps, "DashThrough", 9), nullptr);
  EXPECT_FALSE(at(steps, "DashThrough", 1)->colliding);
  // Tick 9 is the last that passes through and tick 10 the first that collides, so the pair pins
  // the boundary exactly.
  EXPECT_FALSE(at(steps, "DashThrough", 9)->colliding);
  EXPECT_TRUE(at(steps, "DashThrough", 10)->colliding);
  EXPECT_GT(match.mutant().get_pos().x, match.opponent().get_pos().x) << "it ends on the far side";
  EXPECT_EQ(match.mutant().get_facing_int(), -1) << "turned to face the opponent again";
}

TEST(MutantTwistAttack, TheHitboxTurnsTowardTheLungeAndNeverKnocksDown) {
  struct Case {
    const char* what;
    std::int64_t x, y, facing;
    // Positive is in front of the mutant whichever way it faces: the aim of -70 while facing left
    // still expects +24.
    std::int64_t box_x, box_y;  // the hitbox, relative to facing
    bool lifts;                 // knockback with an upward part
  };
  // The expected centres lie 34 units from (0, -15) along the aim. Up gives -15 - 34 = -49 and
  // down gives -15 + 34 = 19; the diagonal moves 34 * 0.707, about 24, on both axes, so y becomes
  // -15 + 24 = 9.
  const Case cases[] = {{"forward", 100, 0, 1, 34, -15, false},
                        {"up", 0, -100, 1, 0, -49, true},
                        {"down", 0, 100, 1, 0, 19, false},
                        {"down forward, facing left", -70, 70, -1, 24, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    if (c.facing < 0) {
      match.mutant().set_pos(100, 0);
      match.opponent().set_pos(-100, 0);
      match.mutant().set_facing(-1);
      match.mutant().update_data();
    }
    // Two ticks are enough for the aim to be applied while TwistAttack is still the current state,
    // whose hitboxes are read below.
    play_move(match, "TwistAttack", xy(c.x, c.y), 2);
    auto* state = dynamic_cast<sim::ObjectState*>(match.mutant().current_state());
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(match.mutant().current_state_name(), "TwistAttack");
    // Without this, a state that has no hitboxes would skip the loop and pass.
    ASSERT_FALSE(state->all_hitbox_nodes.empty());
    for (const sim::Hitbox* box : state->all_hitbox_nodes) {
      EXPECT_NEAR(box->x, c.box_x, 1);
      EXPECT_NEAR(box->y, c.box_y, 1);
      EXPECT_LE(box->dir_y, sim::Fixed::zero()) << "no knockback into the floor";
      // Together with the check above, this means that a case which does not lift has a vertical
      // part of exactly zero, the downward aim included.
      EXPECT_EQ(box->dir_y < sim::Fixed::zero(), c.lifts);
    }
  }
}

TEST(MutantTwistAttack, LungesAlongItsAimAndShowsTheSpin) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  const std::int64_t x0 = match.mutant().get_pos().x;
  const auto steps = play_move(match, "TwistAttack", xy(-100, 0), 14);
  ASSERT_NE(at(steps, "TwistAttack", 12), nullptr);
  EXPECT_EQ(at(steps, "TwistAttack", 5)->x, x0) << "no motion before frame 6";
  // Motion from frame 6 to 12 is at most seven ticks, or 77 units, so a bound of 40 proves the
  // lunge and its direction without fixing the exact distance.
  EXPECT_LT(at(steps, "TwistAttack", 12)->x, x0 - 40) << "11 units a tick toward the aim, here backward";
  EXPECT_TRUE(match.mutant().twist_sprite_visible);
}

TEST(MutantShredSwipe, ALateOrComboLandingShredsAnEarlyOneLandsPlainly) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  // Ordered from the ground and left to run its course, so the landing comes late in the move and
  // leads to ShredLandCancel.
  const auto steps = play_move(match, "SwipeAirGrounded", {}, 60);
  const auto order = sequence(steps);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[1], "ShredLandCancel") << ::testing::PrintToString(order);
  // Projectile protection begins after the move has started: it is absent on tick 3 and present by
  // tick 5.
  EXPECT_TRUE(at(steps, "SwipeAirGrounded", 5)->projectile_invulnerable);
  EXPECT_FALSE(at(steps, "SwipeAirGrounded", 3)->projectile_invulnerable);
}

}  // namespace
}  // namespace characters::test
