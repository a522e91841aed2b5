/*
 * Drives one fighter through dashes, jumps, landings, falls and rolls and checks the speeds, lag,
 * invulnerability and follow-up states that result. Each test gets a new pair of fighters whose
 * machines add_movement_states has filled, so the expected numbers depend on the settings made
 * there. A test enters a state, runs ticks with step() or with the whole world, then reads the
 * state object and the fighter. The first step after entry normally runs frame 0, so n steps end
 * on frame n - 1. Position, velocity or grounding set by hand is followed by update_data()
 * wherever the next check relies on the fighter's snapshot.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/states/AirDash.h"
#include "sim/states/ChargeDash.h"
#include "sim/states/Dash.h"
#include "sim/states/DashStartup.h"
#include "sim/states/Fall.h"
#include "sim/states/Idle.h"
#include "sim/states/Jump.h"
#include "sim/states/Landing.h"
#include "sim/states/MovementStateFixture.h"
#include "sim/states/RollDodge.h"

namespace sim::test {
namespace {

// The expected forward speeds follow from this value: half of it at distance 0, rising evenly to
// 1.25 times at distance 100. Distance 50 gives 10 * 0.875 = 8.75. Changing it means changing the
// speed texts in the tests.
constexpr std::int64_t DASH_SPEED = 10;  // scene data of the test dashes

// Runs once for each fighter, before init(). The names matter, because some states move on to
// others by name: DashStartup to the two dashes, Idle to Fall or Knockdown, Fall to Landing.
void add_movement_states(StateMachine& m) {
  auto& forward = m.create_child<Dash>("DashForward");
  forward.anim_length = 20;
  forward.dash_speed = DASH_SPEED;
  // Without friction, the speed read after the force frame is the force itself.
  forward.fric = Fixed::zero();
  auto& back = m.create_child<Dash>("DashBackward");
  back.anim_length = 20;
  back.dash_speed = DASH_SPEED;
  back.dir_x = -1;
  back.fric = Fixed::zero();
  auto& delayed = m.create_child<Dash>("DelayedDash");
  delayed.anim_length = 20;
  delayed.dash_speed = DASH_SPEED;
  delayed.startup_lag = 3;
  delayed.fric = Fixed::zero();
  m.create_child<DashStartup>("DashStartup");
  auto& charge = m.create_child<ChargeDash>("ChargeDash");
  charge.anim_length = 10;
  charge.fallback_state = "DashForward";
  auto& air_dash = m.create_child<AirDash>("AirDash");
  air_dash.anim_length = 30;
  air_dash.air_type = CharacterState::AirType::Aerial;
  auto& jump = m.create_child<Jump>("Jump");
  jump.anim_length = 40;
  // Two entries for Jump to overwrite with the frames it works out. A later test empties the list
  // to check that Jump then supplies them itself.
  jump.interrupt_frames = {0, 0};
  auto& fall = m.create_child<Fall>("Fall");
  fall.endless = true;
  fall.air_type = CharacterState::AirType::Aerial;
  m.create_child<Idle>("Idle").endless = true;
  m.create_child<Landing>("Landing");
  auto& roll = m.create_child<RollDodge>("Roll");
  roll.air_type = CharacterState::AirType::Both;
  // This state and Knockdown need no behaviour of their own: the tests only need them to exist
  // under these names.
  m.create_child<CharacterState>("WhiffInstantCancel");
  m.create_child<CharacterState>("Knockdown");
  auto& long_move = m.create_child<CharacterState>("LongMove");
  // Long enough for the landing test to spend 31 ticks in it without the state running out.
  long_move.anim_length = 50;
  long_move.air_type = CharacterState::AirType::Both;
}

// gtest builds a new object for each test, so a test may change a state's settings, such as a
// speed limit, without affecting the others.
class MovementStates : public ::testing::Test {
 protected:
  // Must stay above the two references, because members are initialised in declaration order and
  // both references are taken from the pair.
  MovementPair pair{add_movement_states};
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;

  // The dash's horizontal speed just after its frame 1.
  Fixed dash_speed_after_frame_1(const std::string& name, const engine::Variant& data = {}) {
    f.change_state(name, data);
    // Frame 0, then frame 1, where an undelayed dash applies its force.
    MovementPair::step(f, 2);
    return f.get_vel().x;
  }
};

// ---- Dashes ----

TEST_F(MovementStates, ForwardDashScalesLagAndForceWithTheDistance) {
  struct Case {
    const char* what;
    engine::Variant data;
    std::int64_t combo;
    std::int64_t iasa;
    const char* speed;
  };
  // The lag runs from 9 at distance 0 to 14 at distance 100, so distance 50 gives 11.5, which
  // becomes 12. A running combo halves it, 14 to 7, but leaves the speed alone. A distance of the
  // wrong type ends up like missing data, at the full distance.
  const Case cases[] = {
      {"no distance", engine::Dictionary{{"x", 0}}, 0, 9, "5"},
      {"half", engine::Dictionary{{"x", 50}}, 0, 12, "8.75"},  // 11.5 rounds away from zero
      {"full", engine::Dictionary{{"x", 100}}, 0, 14, "12.5"},
      {"in a combo", engine::Dictionary{{"x", 100}}, 2, 7, "12.5"},
      {"no data: the full distance", engine::Variant(), 0, 14, "12.5"},
      {"a distance of the wrong type is no distance", engine::Dictionary{{"x", "far"}}, 0, 14, "12.5"},
  };
  for (const Case& c : cases) {
    // The same fighter serves all rows, so the speed left by the previous dash has to go first.
    f.set_vel(0, 0);
    f.update_data();
    f.combo_count = c.combo;
    EXPECT_EQ(dash_speed_after_frame_1("DashForward", c.data), Fixed::from_text(c.speed)) << c.what;
    auto& dash = MovementPair::state<Dash>(f, "DashForward");
    EXPECT_EQ(dash.iasa_at, c.iasa) << c.what;
    EXPECT_TRUE(dash.beats_backdash) << c.what;
  }
}

TEST_F(MovementStates, BackDashIsTheBaseForceBackwardAndThrowInvulnerableThroughFrame6) {
  f.sadness_enabled = true;
  // A forward speed of 30 shows that the dash clears old momentum: if the force were merely added,
  // frame 1 would end at 20 instead of -10.
  f.set_vel(30, 0);
  f.update_data();
  f.change_state("DashBackward");
  MovementPair::step(f);  // frame 0
  EXPECT_TRUE(f.throw_invulnerable);
  // Read after frame 0, so that the difference below holds only what frame 1 adds.
  const std::int64_t penalty = f.penalty;
  MovementPair::step(f);  // frame 1: momentum reset, then the force
  EXPECT_EQ(f.get_vel().x, Fixed::from_int(-DASH_SPEED));
  EXPECT_EQ(f.penalty - penalty, 5);
  MovementPair::step(f, 5);  // frame 6
  EXPECT_TRUE(f.throw_invulnerable);
  // Frame 7, the first one without the throw invulnerability.
  MovementPair::step(f);
  EXPECT_FALSE(f.throw_invulnerable);
}

TEST_F(MovementStates, DashStartupHandsItsDataToTheDashItBecomes) {
  struct Case {
    std::int64_t x;
    const char* dash;
    const char* speed;
  };
  // P2 is to the right of P1: a negative x points away from it.
  const Case cases[] = {{50, "DashForward", "8.75"}, {0, "DashForward", "5"}, {-50, "DashBackward", "-10"}};
  for (const Case& c : cases) {
    f.set_vel(0, 0);
    f.update_data();
    f.change_state("DashStartup", engine::Dictionary{{"x", c.x}});
    // The change has already happened when change_state returns, with no tick in between. Distance
    // 0 counts as forward, and the backward dash has the full base speed of 10 although only 50
    // was asked for.
    ASSERT_EQ(f.current_state()->get_name(), c.dash) << c.x;
    MovementPair::step(f, 2);
    EXPECT_EQ(f.get_vel().x, Fixed::from_text(c.speed)) << c.x;
  }
}

TEST_F(MovementStates, DashStartupIsNotUsableOutOfAWhiffInstantCancel) {
  auto& startup = MovementPair::state<DashStartup>(f, "DashStartup");
  EXPECT_TRUE(startup.is_usable());
  // Nothing in DashStartup itself is changed here: is_usable() answers differently because of the
  // state the fighter is in.
  f.change_state("WhiffInstantCancel");
  EXPECT_FALSE(startup.is_usable());
}

TEST_F(MovementStates, DelayedDashAppliesItsFrame1ForceAtItsStartupLag) {
  f.change_state("DelayedDash", engine::Dictionary{{"x", 100}});
  // Ticks 0 and 1. An undelayed dash would already be moving now, but a startup lag of 3 holds the
  // force back until tick 3.
  MovementPair::step(f, 2);
  EXPECT_EQ(f.get_vel().x, Fixed::zero());
  MovementPair::step(f);  // tick 2
  EXPECT_EQ(f.get_vel().x, Fixed::zero());
  MovementPair::step(f);  // tick 3: the startup lag
  EXPECT_EQ(f.get_vel().x, Fixed::from_text("12.5"));
  EXPECT_EQ(MovementPair::state<Dash>(f, "DelayedDash").dash_force, Fixed::from_text("12.5"));
}

TEST_F(MovementStates, ChargedDashDoublesItsForceAndSkipsTheSpeedLimitsButNotTheCap) {
  auto& dash = MovementPair::state<Dash>(f, "DashForward");
  // The full distance gives 12.5, and the charge doubles it to 25.
  EXPECT_EQ(dash_speed_after_frame_1("DashForward", engine::Dictionary{{"x", 100}, {"charged", true}}),
            Fixed::from_int(25));
  EXPECT_TRUE(dash.charged);

  // Out of the charge, which passes no data to a plain fallback.
  f.set_vel(0, 0);
  f.update_data();
  f.change_state("ChargeDash");
  // Seven steps run frames 0 to 6. The queued change takes effect in a later tick, so more steps
  // follow before the state's name is read.
  MovementPair::step(f, 7);  // frame 6 queues the dash
  MovementPair::step(f, 2);
  ASSERT_EQ(f.current_state()->get_name(), "DashForward");
  MovementPair::step(f);
  EXPECT_TRUE(dash.charged);
  EXPECT_EQ(f.get_vel().x, Fixed::from_int(25));

  // The force is still 25, but the dash's own limit brings it down to 20. The speed is read one
  // tick after the force frame, so the value returned by the helper is not used.
  dash.speed_limit = Fixed::from_int(20);
  f.set_vel(0, 0);
  f.update_data();
  dash_speed_after_frame_1("DashForward", engine::Dictionary{{"x", 100}, {"charged", true}});
  MovementPair::step(f);
  EXPECT_EQ(f.get_vel().x, Fixed::from_int(20));
}

TEST_F(MovementStates, AutoCorrectingDashTurnsBackTowardTheOpponentOnATickOfFour) {
  // With more than one option the distance sits under its own key instead of at the top level as
  // in the tests above.
  f.change_state("DashForward",
                 engine::Dictionary{{"Distance", engine::Dictionary{{"x", 100}}}, {"AutoCorrect", true}});
  auto& dash = MovementPair::state<Dash>(f, "DashForward");
  EXPECT_TRUE(dash.auto_correct);
  MovementPair::step(f, 2);
  // It has passed through the opponent: still moving right, the opponent now on its left.
  f.set_pos(150, 0);
  f.update_data();
  MovementPair::step(f);  // tick 2
  EXPECT_EQ(f.get_facing_int(), 1);
  MovementPair::step(f);  // tick 3
  const Fixed speed = f.get_vel().x;
  // Makes sure the dash is still moving right before tick 4, so the negative speed below can only
  // come from the turn.
  ASSERT_GT(speed, Fixed::zero());
  MovementPair::step(f);  // tick 4
  EXPECT_EQ(f.get_facing_int(), -1);
  EXPECT_LT(f.get_vel().x, Fixed::zero());
}

// ---- Air dash ----

TEST_F(MovementStates, AirDashLagGrowsWithItsLengthAndABackDashCostsHitlag) {
  struct Case {
    std::int64_t x;
    std::int64_t y;
    std::int64_t combo;
    std::int64_t iasa;
    bool back;
  };
  // A full horizontal dash has lag 14 in either direction, and only the backward one also costs
  // hitlag. In a combo the lag is halved to 7, and the same backward dash is not treated as a back
  // dash, so it costs no hitlag.
  const Case cases[] = {
      {0, 0, 0, 9, false},    {100, 100, 0, 20, false}, {100, 0, 0, 14, false},
      {-100, 0, 0, 14, true}, {-100, 0, 3, 7, false},
  };
  for (const Case& c : cases) {
    // Repeated for each row, because the previous dash has moved the fighter, and the hitlag is
    // cleared below so that no row inherits it.
    MovementPair::lift(f);
    f.combo_count = c.combo;
    f.hitlag_ticks = 0;
    auto& dash = MovementPair::enter<AirDash>(f, "AirDash", engine::Dictionary{{"x", c.x}, {"y", c.y}});
    MovementPair::step(f);
    EXPECT_EQ(dash.iasa_at, c.iasa) << c.x << "," << c.y;
    EXPECT_EQ(dash.backdash_iasa, c.back) << c.x << "," << c.y;
    EXPECT_EQ(f.hitlag_ticks, c.back ? AirDash::BACKDASH_LAG_FRAMES : 0) << c.x << "," << c.y;
  }
}

// ---- Jumps ----

TEST_F(MovementStates, StraightUpFullHopSquatsThenLaunchesAndLeavesTheGround) {
  f.sadness_enabled = true;
  auto& jump = MovementPair::enter<Jump>(f, "Jump", engine::Dictionary{{"x", 0}, {"y", -100}});
  EXPECT_TRUE(jump.squat);
  EXPECT_FALSE(f.throw_invulnerable);  // a squatting jump can be thrown
  MovementPair::step(f);
  EXPECT_EQ(jump.jump_tick, 4);
  EXPECT_TRUE(jump.backdash_iasa);
  EXPECT_FALSE(jump.beats_backdash);
  EXPECT_EQ(f.penalty, 10);
  EXPECT_EQ(jump.interrupt_frames, (std::vector<std::int64_t>{14, 25}));
  // The step above ran frame 0. These run frames 1 to 3 of the squat, in which the fighter must
  // stay grounded, and frame 4 is the launch.
  for (std::int64_t tick = 1; tick < 4; ++tick) {
    MovementPair::step(f);
    EXPECT_TRUE(f.is_grounded()) << tick;
  }
  MovementPair::step(f);  // frame 4
  EXPECT_EQ(jump.force_y, Fixed::from_text("-32.5125"));
  EXPECT_FALSE(f.is_grounded());
}

TEST_F(MovementStates, JumpStaysAirborneThroughTheMatchTickAfterTakeOff) {
  // A short hop forward launches at frame 0.
  auto& jump = MovementPair::enter<Jump>(f, "Jump", engine::Dictionary{{"x", 30}, {"y", -30}});
  EXPECT_FALSE(jump.squat);
  EXPECT_TRUE(f.throw_invulnerable);
  // Ticks the whole world, not just the fighter's state, so that the match's own handling cannot
  // put the fighter back on the ground unnoticed.
  pair.world.tick();
  EXPECT_FALSE(f.throw_invulnerable);
  EXPECT_FALSE(f.is_grounded());
  EXPECT_EQ(jump.interrupt_frames, (std::vector<std::int64_t>{9, 18}));
  for (int i = 0; i < 3; ++i) {
    pair.world.tick();
    ASSERT_EQ(f.current_state()->get_name(), "Jump") << i;
    // Up is negative y, so a position below 0 means in the air.
    EXPECT_LT(f.get_pos().y, 0) << i;
  }
}

TEST_F(MovementStates, HomingJumpAimsAtTheOpponentNeverFlatterThanTheMinimumRise) {
  // Missing data and the text "homing" must lead to the same jump. The aim is worked out on entry,
  // with no tick needed, and replaces the data as whole hundredths: 0.94 becomes 94.
  for (const engine::Variant& data : {engine::Variant(), engine::Variant("homing")}) {
    auto& jump = MovementPair::enter<Jump>(f, "Jump", data);
    // The opponent is level: (1, 0) is too flat, so (0.94, -0.34) normalised.
    EXPECT_EQ(jump.data, engine::Variant(engine::Dictionary{{"x", 94}, {"y", -34}}));
  }
}

TEST_F(MovementStates, JumpWithoutEnoughInterruptFramesGetsThem) {
  auto& jump = MovementPair::state<Jump>(f, "Jump");
  jump.interrupt_frames.clear();
  f.change_state("Jump", engine::Dictionary{{"x", 100}, {"y", -100}});
  MovementPair::step(f);
  EXPECT_EQ(jump.interrupt_frames, (std::vector<std::int64_t>{14, 24}));
  // After one step the counter would normally read 0. Here it is already 3, so the first frames of
  // the squat have been skipped.
  EXPECT_EQ(jump.current_tick, 3);  // a forward squat is shorter
}

TEST_F(MovementStates, AClonedMatchContinuesAJumpAndADashLikeTheOriginal) {
  f.change_state("Jump", engine::Dictionary{{"x", 40}, {"y", -100}});
  other.change_state("DashForward",
                     engine::Dictionary{{"Distance", engine::Dictionary{{"x", 60}}}, {"AutoCorrect", true}});
  // Two ticks put both fighters in the middle of their moves, so the clone has to carry over what
  // the states have already worked out, not just the names of the states.
  pair.world.tick(2);
  MatchContext& copy = pair.world.add_clone();
  auto* twin = copy.get_node_as<Fighter>("P1");
  auto* other_twin = copy.get_node_as<Fighter>("P2");
  ASSERT_TRUE(twin && other_twin);
  // Both matches advance by one tick and are compared at once, so a failure names the first tick
  // at which they part.
  for (int i = 0; i < 12; ++i) {
    pair.world.match->tick_objects();
    copy.tick_objects();
    ASSERT_EQ(twin->get_pos(), f.get_pos()) << i;
    ASSERT_EQ(twin->get_vel(), f.get_vel()) << i;
    ASSERT_EQ(other_twin->get_pos(), other.get_pos()) << i;
    ASSERT_EQ(twin->current_state()->get_name(), f.current_state()->get_name()) << i;
  }
  EXPECT_EQ(MovementPair::state<Jump>(*twin, "Jump").force_y, MovementPair::state<Jump>(f, "Jump").force_y);
}

// ---- Landing, fall and idle ----

TEST_F(MovementStates, LandingLagGrowsAfterShortStatesOutsideCombos) {
  struct Case {
    const char* what;
    std::int64_t previous_ticks;
    engine::Variant data;
    std::int64_t combo;
    std::int64_t lag;
    bool on_opponent_turn;
  };
  // The usual lag is 4, and a previous state of only 2 ticks raises it to 7 unless a combo is
  // running. An int passed as data is the lag itself. The last row has the usual lag and still
  // cannot be interrupted on the opponent's turn, so that flag does not follow from the lag.
  const Case cases[] = {
      {"after 2 ticks", 2, {}, 0, 7, false},
      {"int data after a long state", 30, engine::Variant(2), 0, 2, true},
      {"after a long state", 30, {}, 0, 4, true},
      {"after 2 ticks in a combo", 2, {}, 1, 4, false},
  };
  for (const Case& c : cases) {
    // The combo that counts here is the opponent's, not the landing fighter's own.
    other.combo_count = c.combo;
    f.change_state("LongMove");
    // One step more than the wanted count, because the counter reads 0 after the first step.
    MovementPair::step(f, static_cast<int>(c.previous_ticks) + 1);
    ASSERT_EQ(MovementPair::state<CharacterState>(f, "LongMove").current_tick, c.previous_ticks);
    auto& landing = MovementPair::enter<Landing>(f, "Landing", c.data);
    MovementPair::step(f);
    EXPECT_EQ(landing.lag, c.lag) << c.what;
    EXPECT_EQ(landing.anim_length, c.lag) << c.what;
    EXPECT_EQ(landing.iasa_at, c.lag - 1) << c.what;
    EXPECT_EQ(landing.interruptible_on_opponent_turn, c.on_opponent_turn) << c.what;
  }
}

TEST_F(MovementStates, LandingEndsAfterItsLag) {
  f.change_state("LongMove");
  MovementPair::step(f, 3);  // counter 2
  f.change_state("Landing");
  // The short state before gives a lag of 7. Seven steps run frames 0 to 6, the last of which
  // still belongs to the landing.
  MovementPair::step(f, 7);
  EXPECT_EQ(f.current_state()->get_name(), "Landing");
  MovementPair::step(f, 2);
  EXPECT_EQ(f.current_state()->get_name(), "Wait");
}

TEST_F(MovementStates, FallLandsOnlyAfterTick3UnlessItFollowsAFall) {
  MovementPair::lift(f);
  f.change_state("Fall");
  // Grounded by hand right after entry, so only the fall's own waiting time keeps it from landing
  // at once.
  f.set_pos(-100, 0);
  f.set_grounded(true);
  f.update_data();
  for (int tick = 0; tick <= 3; ++tick) {
    MovementPair::step(f);
    EXPECT_EQ(f.current_state()->get_name(), "Fall") << tick;
  }
  MovementPair::step(f);  // tick 4 lands
  MovementPair::step(f);
  EXPECT_EQ(f.current_state()->get_name(), "Landing");

  // The first change follows a Landing and the second follows a Fall, and it is the second that
  // removes the wait: two steps are now enough to land.
  f.change_state("Fall");
  f.change_state("Fall");
  MovementPair::step(f, 2);
  EXPECT_EQ(f.current_state()->get_name(), "Landing");
}

TEST_F(MovementStates, IdleFallsWhenAirborneAndGoesDownWithoutHealth) {
  MovementPair::lift(f);
  // Entering Idle in the air moves on to Fall within this call, before a tick has run.
  f.change_state("Idle");
  EXPECT_EQ(f.current_state()->get_name(), "Fall");

  f.set_pos(-100, 0);
  f.set_grounded(true);
  f.update_data();
  f.change_state("Idle");
  MovementPair::step(f);
  EXPECT_EQ(f.current_state()->get_name(), "Idle");
  f.hp = 0;
  MovementPair::step(f, 2);
  EXPECT_EQ(f.current_state()->get_name(), "Knockdown");
}

// ---- Roll ----

TEST_F(MovementStates, BackRollIsSlowerAndLongerAndInvulnerableFromFrame2ToFrame10) {
  struct Case {
    std::int64_t x;
    bool back;
    std::int64_t length;
    const char* speed;
  };
  // The backward roll has 0.3 of the forward speed, 8.5 * 0.3 = 2.55, and lasts one frame longer.
  const Case cases[] = {{1, false, 19, "8.5"}, {-1, true, 20, "-2.55"}};
  for (const Case& c : cases) {
    auto& roll = MovementPair::enter<RollDodge>(f, "Roll", engine::Dictionary{{"x", c.x}});
    EXPECT_EQ(roll.back, c.back);
    EXPECT_EQ(roll.anim_length, c.length);
    EXPECT_EQ(roll.force.x, Fixed::from_text(c.speed));
    EXPECT_TRUE(f.throw_invulnerable && f.projectile_invulnerable && f.roll_projectile_invulnerable);
    MovementPair::step(f, 2);  // frames 0, 1
    // The roll already passes through the opponent in frames 0 and 1, but full invulnerability
    // starts only at frame 2 and is gone by frame 10.
    EXPECT_FALSE(f.invulnerable);
    EXPECT_FALSE(f.colliding_with_opponent);
    MovementPair::step(f);  // frame 2
    EXPECT_TRUE(f.invulnerable);
    MovementPair::step(f, 8);  // frame 10
    EXPECT_FALSE(f.invulnerable || f.throw_invulnerable || f.projectile_invulnerable);
  }
}

TEST_F(MovementStates, AirRollIsRefusedOnceUsedUntilTheFighterLands) {
  auto& roll = MovementPair::state<RollDodge>(f, "Roll");
  MovementPair::lift(f);
  f.air_movements_left = 2;
  EXPECT_TRUE(roll.is_usable());
  f.change_state("Roll", engine::Dictionary{{"x", 1}});
  MovementPair::step(f);
  // One air movement is still left, so the refusal below comes from the roll having been used and
  // not from an empty count.
  EXPECT_EQ(f.air_movements_left, 1);
  EXPECT_FALSE(roll.is_usable());
  f.set_pos(-100, 0);
  f.set_grounded(true);
  f.update_data();
  // Being grounded is enough to allow the roll again: no tick has run and the state has not
  // changed.
  EXPECT_TRUE(roll.is_usable());
}

}  // namespace
}  // namespace sim::test
