// The robot's own rules through the real fighter, its scene and real action records: armor, flight,
// the strike meter and the turn options a record cannot stretch.

#include <gtest/gtest.h>

#include <string>

#include "characters/RobotMatch.h"
#include "characters/robo/OrbitalStrike.h"
#include "characters/robo/RobotGrenade.h"
#include "sim/fixed/Fixed.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using engine::Variant;
using sim::Fixed;

// Checks what the robot may spend and gain (its armor pip, air bar, strike meter and super bars)
// and how it takes the options sent along with a turn. Options reach it in two ways: submit runs
// them past a check that can refuse the turn, while process_extra applies them at once without
// that check, so limits that must hold for any record are tested through the second. Most tests
// set a meter or flag by hand after the first turn opens, then step a few ticks and read the
// result. The small helpers build a flight option, read a force still waiting to act, and bring
// the robot into the air.
Dictionary fly(std::int64_t x, std::int64_t y) {
  return Dictionary{{"fly_dir", xy(x, y)}, {"fly_enabled", true}};
}

// Reads the vertical force that has been applied but not yet turned into speed. The body's data
// holds it as text, which must parse, since the result is dereferenced directly.
Fixed pending_force_y(sim::BaseObj& obj) {
  const engine::Dictionary body = obj.chara.get_data().get("object_data").as_dictionary();
  return *Fixed::parse(body.get("force_y").as_string());
}

// Frames until the robot is in the air and a turn is open.
void jump(RobotMatch& match) {
  // A failed ASSERT in here leaves only this helper, not the test that called it.
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("Jump", xy(0, -100)));
  for (int i = 0; i < 60 && match.robot().is_grounded(); ++i) match.ticks(1);
  ASSERT_TRUE(match.until_turns());
}

TEST(RobotArmor, ComesOnThreeTicksAfterTheMoveStarts) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  ASSERT_TRUE(match.submit("HammerFist", {}, Dictionary{{"armor_enabled", true}}));
  // The change into the move spends the pip and starts the count.
  while (robot.current_state_name() != "HammerFist") match.ticks(1);
  // The pip is gone from the moment the move starts, two ticks before the armor is there. The tick
  // of the change counts as the first of the three.
  EXPECT_EQ(robot.armor_pips, 0);
  EXPECT_FALSE(robot.armor_active);
  match.ticks(1);
  EXPECT_FALSE(robot.armor_active);
  match.ticks(1);
  EXPECT_TRUE(robot.armor_active);
}

// A spent pip comes back when the robot opens a combo, with its shield and beep; opening another with
// the pip held keeps the one pip and shows nothing.
TEST(RobotArmor, ARegainedPipIsTheOnePipAndAnnouncesItselfOnce) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  match.submit("Continue");
  robot.armor_pips = 0;
  struct Step {
    std::int64_t pips_after;
    std::size_t beeps;
    std::size_t shields;
  };
  for (const Step step : {Step{1, 1, 1}, Step{1, 0, 0}}) {
    // Throws away events from earlier ticks, so the counts below cover only the one tick that
    // follows.
    match.game().take_events();
    // Raising this flag is how the robot learns that it opened a combo. The tick takes it down
    // again, whether or not a pip was gained, so one opening cannot count twice.
    robot.landed_move = true;
    match.ticks(1);
    EXPECT_EQ(robot.armor_pips, step.pips_after);
    std::size_t beeps = 0, shields = 0;
    for (const sim::PresentationEvent& e : match.game().take_events()) {
      beeps += e.kind == sim::PresentationEvent::Kind::PlaySound && e.name == "ArmorBeep";
      shields +=
          e.kind == sim::PresentationEvent::Kind::Effect && e.name == "res://characters/robo/ShieldEffect";
    }
    EXPECT_EQ(beeps, step.beeps);
    EXPECT_EQ(shields, step.shields);
    EXPECT_FALSE(robot.landed_move);
  }
  // The pip then armors a move like the first one.
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("HammerFist", {}, Dictionary{{"armor_enabled", true}}));
  for (int i = 0; i < 10 && !robot.armor_active; ++i) match.ticks(1);
  EXPECT_TRUE(robot.armor_active);
  EXPECT_EQ(robot.armor_pips, 0);
}

// Standing within 30 px of its own strike as it fires gives the robot back its pip; farther it does not.
TEST(RobotArmor, OwnStrikeFiringCloseByGivesThePip) {
  // The limit is inclusive: 30 px still gives the pip and 31 does not.
  for (const std::int64_t gap : {0, 30, 31, 80}) {
    SCOPED_TRACE(gap);
    RobotMatch match;
    ASSERT_TRUE(match.until_turns());
    robo::Robot& robot = match.robot();
    match.submit("Continue");
    robot.armor_pips = 0;
    // The gap is measured from the centre of the hurtbox, not from the robot's position.
    const std::int64_t centre = robot.get_hurtbox_center().x;
    sim::BaseObj* strike = robot.spawn_object("res://characters/robo/projectiles/OrbitalStrike", 0, 0,
                                              false, {}, false);
    ASSERT_NE(strike, nullptr);
    match.ticks(1);  // set up, aiming
    // The strike is moved after its set-up tick and before it fires, so the gap is the intended
    // one at the moment of firing.
    strike->set_pos(centre + gap, 0);
    strike->update_data();
    strike->change_state("Fire");
    match.ticks(1);
    EXPECT_EQ(robot.armor_pips, gap <= 30 ? 1 : 0);
  }
}

TEST(RobotArmor, OutOfAWhiffCancelItTakesTwoTicksMore) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  // The options must be processed while the robot is still in the whiff cancel, since that state
  // is what adds the extra ticks. The change into the move then adds the usual three: 2 + 3 = 5.
  robot.change_state("WhiffInstantCancel");
  robot.queued_action = "HammerFist";
  robot.process_extra(Dictionary{{"armor_enabled", true}});
  EXPECT_EQ(robot.armor_startup_ticks, robo::Robot::WC_EXTRA_ARMOR_STARTUP_TICKS);
  robot.change_state("HammerFist");
  EXPECT_EQ(robot.armor_startup_ticks, 5);
}

TEST(RobotArmor, AMeleeHitOnArmorIsAnAutomaticBlockAtHalfDamage) {
  struct Case {
    bool armor;
    const char* state_after;
    std::int64_t pips_after;
  };
  // Indexed by the armor flag: 0 holds the health lost bare, 1 the health lost with armor.
  std::int64_t lost[2] = {0, 0};
  for (const Case c : {Case{false, "HurtGrounded", 1}, Case{true, "ParryAuto", 0}}) {
    SCOPED_TRACE(c.armor ? "armored" : "bare");
    RobotMatch match("Ninja");
    ASSERT_TRUE(match.until_turns());
    robo::Robot& robot = match.robot();
    robot.set_pos(-12, 0);
    match.opponent().set_pos(12, 0);
    const std::int64_t hp = robot.hp;
    ASSERT_TRUE(match.submit("HammerFist", {}, Dictionary{{"armor_enabled", c.armor}}, "Jab"));
    // Stops on the tick the health first drops, so the state is read right at the hit. After 30
    // ticks without one, the checks below fail.
    for (int i = 0; i < 30 && robot.hp == hp; ++i) match.ticks(1);
    EXPECT_EQ(robot.current_state_name(), c.state_after);
    lost[c.armor] = hp - robot.hp;
    match.ticks(1);
    EXPECT_FALSE(robot.armor_active);
    // The bare robot never armed its pip and keeps it; the armored one has spent it.
    EXPECT_EQ(robot.armor_pips, c.pips_after);
  }
  EXPECT_GT(lost[0], 0);
  // Integer division, so half of an odd loss is rounded down.
  EXPECT_EQ(lost[1], lost[0] / 2);
}

TEST(RobotFlight, StraightUpPushesByTheBarsShare) {
  struct Case {
    std::int64_t bar;
    const char* force;
  };
  // The push does not shrink in step with the bar: a tenth of the bar still gives 0.198 / 0.66 =
  // 0.3 of the full force. The drain is the same amount in both cases.
  for (const Case c : {Case{1000, "-0.66"}, Case{100, "-0.198"}}) {
    SCOPED_TRACE(c.bar);
    RobotMatch match;
    jump(match);
    robo::Robot& robot = match.robot();
    robot.air_option_bar = c.bar;
    ASSERT_TRUE(match.submit("Continue", {}, fly(0, -1)));
    match.ticks(1);
    EXPECT_TRUE(robot.flying);
    EXPECT_EQ(pending_force_y(robot), Fixed::from_text(c.force));
    EXPECT_EQ(robot.air_option_bar, c.bar - robo::Robot::DRAIN_AIR_OPTION_BAR_AMOUNT);
  }
}

TEST(RobotFlight, TheSameDirectionKeepsItsTicksANewOneRestarts) {
  struct Case {
    std::int64_t x, y;
    std::int64_t ticks_after;
  };
  // Both flights start to the right and have run 4 of their 25 ticks when the second order comes.
  // The same direction goes on from 21 to 20; the opposite one starts again at 25 and stands at 24
  // after its first tick.
  for (const Case c : {Case{1, 0, 25 - 1 - 3 - 1}, Case{-1, 0, 25 - 1}}) {
    SCOPED_TRACE(c.x);
    RobotMatch match;
    jump(match);
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(match.submit("Continue", {}, fly(1, 0)));
    match.ticks(4);
    ASSERT_EQ(robot.fly_ticks_left, 25 - 4);
    // The second order is given in mid-flight without waiting for a turn, so the queued action is
    // set by hand before the options are processed.
    robot.queued_action = "Continue";
    robot.process_extra(fly(c.x, c.y));
    match.ticks(1);
    EXPECT_EQ(robot.fly_ticks_left, c.ticks_after);
  }
}

TEST(RobotFlight, NoFlightFromTheGroundNorWithAnEmptyBar) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  // The turn itself is accepted both times; it is the flight that does not start.
  ASSERT_TRUE(match.submit("Continue", {}, fly(0, -1)));
  match.ticks(1);
  EXPECT_FALSE(robot.flying);
  jump(match);
  robot.air_option_bar = 0;
  ASSERT_TRUE(match.submit("Continue", {}, fly(0, -1)));
  match.ticks(1);
  EXPECT_FALSE(robot.flying);
}

TEST(RobotStrikeMeter, StartsAtHalfAndGainsFiveATick) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  // Read here and not assumed, because ticks may have passed before the first turn opened. Ten
  // ticks at 5 each add 50.
  const std::int64_t start = robot.loic_meter;
  match.submit("Continue");
  match.ticks(10);
  EXPECT_EQ(robot.loic_meter, start + 50);
  robot.loic_meter = robo::Robot::START_LOIC_METER;
  match.ticks(1);
  EXPECT_EQ(robot.loic_meter, 505);
  // No gain while the opponent's combo runs.
  match.opponent().combo_count = 1;
  match.ticks(3);
  EXPECT_EQ(robot.loic_meter, 505);
}

TEST(RobotStrikeMeter, ReadyOnlyWithAFullMeterAndTwoBarsBeepingOnce) {
  struct Case {
    std::int64_t bars;
    bool ready;
    std::size_t beeps;
  };
  for (const Case c : {Case{1, false, 0}, Case{2, true, 1}}) {
    SCOPED_TRACE(c.bars);
    RobotMatch match;
    ASSERT_TRUE(match.until_turns());
    robo::Robot& robot = match.robot();
    match.submit("Continue");
    match.game().take_events();
    robot.supers_available = c.bars;
    // One tick short of full. The first of the five ticks fills the meter, and the other four show
    // that the beep does not repeat. With a single bar the full meter is not enough: no beep, and
    // the move stays unusable.
    robot.loic_meter = robo::Robot::LOIC_METER - 5;
    match.ticks(5);
    EXPECT_EQ(robot.can_loic, c.ready);
    std::size_t beeps = 0;
    for (const sim::PresentationEvent& e : match.game().take_events())
      beeps += e.kind == sim::PresentationEvent::Kind::PlaySound && e.name == "LOICBeep";
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(dynamic_cast<sim::CharacterState*>(robot.get_state("LOIC"))->is_usable(), c.ready);
  }
}

TEST(RobotTurnOptions, TheHornAndTheStrikeSteeringHoldForRecordsFromElsewhere) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  // Out of the Drive stance the horn is refused by the check and ignored by the turn step.
  EXPECT_FALSE(match.submit("Continue", {}, Dictionary{{"honk", true}}));
  // The turn step has to guard itself, as nothing was checked before it: the horn sounds only in
  // the Drive stance and with its cooldown at 0.
  robot.process_extra(Dictionary{{"honk", true}});
  EXPECT_FALSE(robot.honking);
  robot.stance = "Drive";
  robot.honking_cooldown = 3;
  robot.process_extra(Dictionary{{"honk", true}});
  EXPECT_FALSE(robot.honking);
  robot.honking_cooldown = 0;
  robot.process_extra(Dictionary{{"honk", true}});
  EXPECT_TRUE(robot.honking);
  // Steering and flight take -1, 0 or 1 whatever a record carries.
  EXPECT_FALSE(match.submit("Continue", {}, Dictionary{{"loic_dir", xy(40, 0)}}));
  // Only the sign survives: 40 becomes 1 and -1000000 becomes -1.
  robot.process_extra(Dictionary{{"loic_dir", xy(40, 0)}});
  EXPECT_EQ(robot.loic_dir, 1);
  robot.process_extra(Dictionary{{"loic_dir", xy(-1000000, 0)}});
  EXPECT_EQ(robot.loic_dir, -1);
}

TEST(RobotTurnOptions, ABounceOfNoDirectionOnlyArmsAndAHugeOneIsHeldToTheDeclaredRange) {
  struct Case {
    std::int64_t x, y;
    const char* vel_y;
  };
  // A null speed marks the case with no push: the grenade is armed, but its speed stays as it was.
  // The huge upward bounce is cut to a force of 10.
  for (const Case c : {Case{0, 0, nullptr}, Case{0, -100000, "-10"}}) {
    SCOPED_TRACE(c.y);
    RobotMatch match;
    ASSERT_TRUE(match.until_turns());
    robo::Robot& robot = match.robot();
    ASSERT_TRUE(match.submit("Grenade", xy(100, 0)));
    while (!robot.grenade()) match.ticks(1);
    robo::RobotGrenade* grenade = robot.grenade();
    const sim::FixedVec2 before = grenade->get_vel();
    robot.process_extra(Dictionary{{"nade_activated", true}, {"bounce", xy(c.x, c.y)}});
    EXPECT_TRUE(grenade->active);
    // Read with no tick in between, while the force is still pending.
    const Fixed force_y = pending_force_y(*grenade);
    if (c.vel_y) {
      EXPECT_EQ(force_y, Fixed::from_text(c.vel_y));
    } else {
      EXPECT_EQ(grenade->get_vel().x, before.x);
      EXPECT_EQ(force_y, Fixed::zero());
    }
  }
}

}  // namespace
}  // namespace characters::test

namespace characters::test {
namespace {

TEST(RobotPanel, ASuperShowsTheBarsItNeedsAndOtherMovesNone) {
  RobotMatch match;
  const robo::Robot& robot = match.robot();
  struct Case {
    const char* move;
    std::int64_t bars;
  };
  // The cost comes from the move's state alone, so no turn or tick is needed. The two bars of LOIC
  // are the same two it needs to become ready.
  for (const Case c : {Case{"LOIC", 2}, Case{"PileDriver", 1}, Case{"Overflow", 1}, Case{"KillProcess", 1},
                       Case{"Jab", 0}, Case{"DriveForward", 0}, Case{"Wait", 0}}) {
    const sim::StateInterface* move = robot.get_state(c.move);
    ASSERT_NE(move, nullptr) << c.move;
    EXPECT_EQ(robot.move_bar_cost(*move), c.bars) << c.move;
  }
}

}  // namespace
}  // namespace characters::test
