// The robot's objects and move states through the real fighter and its scene: the grenade's fuse and
// bounce, the missiles' arcs, the landing shockwave, the chainsaw, the kill process and the slam.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "characters/RobotMatch.h"
#include "characters/robo/Chainsaw.h"
#include "characters/robo/GroundSlam.h"
#include "characters/robo/KillProcess.h"
#include "characters/robo/LandingShockwave.h"
#include "characters/robo/Missile.h"
#include "characters/robo/RobotGrenade.h"
#include "characters/robo/RobotLanding.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

// Plays robot matches tick by tick and checks the objects and move states that come out of them.
// Some tests submit a move and wait for its result, while others set the robot's fields and change
// its state by hand, so that one rule is met without the play that leads up to it. Every match is
// built fresh inside its test or loop pass, so nothing carries over between cases unless a local
// variable outside the loop holds it. The helper here waits for a turn, throws and gives the new
// grenade up to 60 ticks to appear; it returns null if any of that fails, so callers assert on the
// pointer before using it.
robo::RobotGrenade* throw_grenade(RobotMatch& match, Dictionary aim = xy(100, 0)) {
  if (!match.until_turns()) return nullptr;
  if (!match.submit("Grenade", aim)) return nullptr;
  for (int i = 0; i < 60 && !match.robot().grenade(); ++i) match.ticks(1);
  return match.robot().grenade();
}

// The fuse counts down from 900: after 869 ticks 31 are left, and the next tick brings it to 30
// and arms the grenade. Three more leave 27, the four hitlag ticks take nothing, 26 leave 1, and
// the last one sets it off.
TEST(RobotGrenade, ArmsAtTick870AndExplodesThirtyTicksLater) {
  RobotMatch match;
  robo::RobotGrenade* grenade = throw_grenade(match);
  ASSERT_NE(grenade, nullptr);
  const std::string name = grenade->obj_name;
  ASSERT_EQ(grenade->ticks_left, robo::RobotGrenade::LIFETIME);
  match.ticks(869);
  EXPECT_EQ(grenade->ticks_left, 31);
  EXPECT_FALSE(grenade->active);
  match.ticks(1);
  EXPECT_TRUE(grenade->active);
  EXPECT_TRUE(grenade->has_projectile_parry_window);
  match.ticks(3);
  EXPECT_FALSE(grenade->has_projectile_parry_window);
  // The fuse stands still in hitlag.
  grenade->hitlag_ticks = 4;
  match.ticks(4);
  EXPECT_EQ(grenade->ticks_left, 27);
  match.ticks(26);
  EXPECT_FALSE(grenade->disabled);
  match.ticks(1);
  EXPECT_TRUE(grenade->disabled);
  EXPECT_EQ(match.robot().grenade_object, "");
  std::size_t explosions = 0;
  // An explosion is recognised by the state its object is in, so the search goes over all objects.
  // Exactly one must be found: a fuse that fired twice would leave two.
  for (sim::BaseObj* obj : match.objects<sim::BaseObj>())
    explosions += dynamic_cast<robo::NadeExplosionDefault*>(obj->current_state()) != nullptr;
  EXPECT_EQ(explosions, 1u);
}

// The magnet pulls for its 100 ticks only toward a live grenade: without one it ends after one tick.
TEST(RobotMagnet, WithoutALiveGrenadeItEndsAfterOneTick) {
  for (const bool with_grenade : {false, true}) {
    SCOPED_TRACE(with_grenade);
    RobotMatch match;
    if (with_grenade) {
      ASSERT_NE(throw_grenade(match), nullptr);
    } else {
      ASSERT_TRUE(match.until_turns());
    }
    robo::Robot& robot = match.robot();
    // The turn has to be passed before the magnet starts, so that the ticks below run the game.
    // The magnet is started directly on the robot, which leaves the grenade as the only difference
    // between the two passes.
    match.submit("Continue");
    robot.start_magnetizing();
    match.ticks(1);
    // With a grenade the counter reads 99 and then 98. Without one it drops straight to 0 and
    // stays there, not below.
    EXPECT_EQ(robot.magnet_ticks_left, with_grenade ? robo::Robot::MAGNET_TICKS - 1 : 0);
    match.ticks(1);
    EXPECT_EQ(robot.magnet_ticks_left, with_grenade ? robo::Robot::MAGNET_TICKS - 2 : 0);
  }
}

TEST(RobotGrenade, BouncesOnlyAboveTwoAtSevenTenths) {
  struct Case {
    const char* landing_speed;
    const char* bounce;  // the vertical speed the bounce adds over a plain landing
  };
  // Kept outside the loop because the 2.0 case records the landing without a bounce and the 3.0
  // case is measured against it. The cases must stay in this order.
  Fixed plain_landing;
  for (const Case c : {Case{"2.0", "0"}, Case{"3.0", "-2.1"}}) {
    SCOPED_TRACE(c.landing_speed);
    RobotMatch match;
    robo::RobotGrenade* grenade = throw_grenade(match);
    ASSERT_NE(grenade, nullptr);
    // The grenade is put on the floor at rest, so the landing speed is known to the bounce only
    // through last_vel_y. At 3.0 the bounce is 3.0 * 0.7 = 2.1, negative because up is negative;
    // 2.0 is the limit itself and does not bounce.
    grenade->set_pos(grenade->get_pos().x, 0);
    grenade->set_vel(Fixed::zero(), Fixed::zero());
    grenade->set_grounded(true);
    grenade->last_vel_y = Fixed::from_text(c.landing_speed);
    match.ticks(1);
    if (std::string(c.bounce) == "0") plain_landing = grenade->get_vel().y;
    EXPECT_EQ(grenade->get_vel().y - plain_landing, Fixed::from_text(c.bounce));
  }
}

TEST(RobotGrenade, OneAtATime) {
  RobotMatch match;
  robo::RobotGrenade* grenade = throw_grenade(match);
  ASSERT_NE(grenade, nullptr);
  EXPECT_FALSE(dynamic_cast<sim::CharacterState*>(match.robot().get_state("Grenade"))->is_usable());
  // Either no turn opens or the move is refused; both count as no second throw. The short circuit
  // keeps the move from being submitted when there is no turn.
  EXPECT_FALSE(match.until_turns() && match.submit("Grenade", xy(100, 0)));
  // Disabling the grenade by hand frees the move at once, with no need to wait for the fuse.
  grenade->disable();
  EXPECT_TRUE(dynamic_cast<sim::CharacterState*>(match.robot().get_state("Grenade"))->is_usable());
}

// The aim picks the arc: up and ahead gives a side arc, straight up gives an up arc. The volley
// fans out in one angle only, the descent for a side arc and the ascent for an up arc, while the
// other angle is shared by the three missiles.
TEST(RobotMissiles, EachMissileOfAVolleyTakesItsIndexFromTheArcTable) {
  struct Case {
    Dictionary aim;
    bool up;
    std::vector<const char*> angles;  // descents for a side arc, ascents for an up arc
    const char* other_angle;          // the ascent of a side arc, the descent of an up arc
    std::int64_t ascent_ticks, arc_ticks;
    const char* speed;
  };
  const Case cases[] = {{xy(100, -100), false, {"1.6", "1.43", "1.26"}, "-1.4", 8, 2, "12.0"},
                        {xy(0, -100), true, {"-1.371", "-1.571", "-1.771"}, "1.5", 7, 10, "10.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up ? "up" : "side");
    RobotMatch match;
    ASSERT_TRUE(match.until_turns());
    ASSERT_TRUE(match.submit("MissileVolley", c.aim));
    // Long enough for all three missiles to be out; the size check must hold before they are
    // indexed below.
    match.ticks(40);
    std::vector<robo::Missile*> missiles = match.objects<robo::Missile>();
    ASSERT_EQ(missiles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(missiles[i]->arc_index, static_cast<std::int64_t>(i));
      EXPECT_EQ(missiles[i]->is_up_missile, c.up);
      auto* arc = dynamic_cast<robo::MissileArcDefault*>(missiles[i]->get_state("Default"));
      ASSERT_NE(arc, nullptr);
      // The index selects the entry: missile 1 of a side arc descends at 1.43, missile 1 of an up
      // arc ascends at -1.571.
      EXPECT_EQ(c.up ? arc->ascent_target_angle : arc->descent_target_angle, Fixed::from_text(c.angles[i]));
      EXPECT_EQ(c.up ? arc->descent_target_angle : arc->ascent_target_angle, Fixed::from_text(c.other_angle));
      EXPECT_EQ(arc->ascent_ticks_total, c.ascent_ticks);
      EXPECT_EQ(arc->arc_ticks_total, c.arc_ticks);
      EXPECT_EQ(arc->target_speed, Fixed::from_text(c.speed));
      EXPECT_EQ(arc->steer_factor, Fixed::from_text("0.35"));
      EXPECT_EQ(arc->descent_force_base, Fixed::from_text("0.05"));
      EXPECT_EQ(arc->descent_force_increase, Fixed::from_text("0.05"));
    }
  }
}

TEST(RobotMissiles, OwnSideHitsPassThrough) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("MissileVolley", xy(100, 0)));
  match.ticks(12);
  std::vector<robo::Missile*> missiles = match.objects<robo::Missile>();
  ASSERT_FALSE(missiles.empty());
  // A hit whose host is the robot itself. It carries 5 ticks of victim hitlag, so a missile that
  // took the hit would show it in hitlag_ticks even if it were not disabled.
  sim::HitboxData own;
  own.host = match.robot().obj_name;
  own.victim_hitlag = 5;
  missiles.front()->hit_by(own);
  EXPECT_FALSE(missiles.front()->disabled);
  EXPECT_EQ(missiles.front()->hitlag_ticks, 0);
}

TEST(RobotShockwave, WeakensWithDistance) {
  struct Case {
    std::int64_t distance, damage;
  };
  // One point is lost for each full 40 px: 10 px keeps 3, 40 px leaves 2, 120 px leaves 0. The
  // result is not held at zero, so 160 px gives -1 and a caller has to expect negative values.
  for (const Case c : {Case{10, 3}, Case{40, 2}, Case{80, 1}, Case{120, 0}, Case{160, -1}})
    EXPECT_EQ(robo::LandingShockwaveDefault::damage_after(3, c.distance), c.damage) << c.distance;
}

TEST(RobotShockwave, AFastGroundPoundLandingSendsTwo) {
  struct Case {
    const char* speed;
    std::size_t waves;
  };
  for (const Case c : {Case{"5.0", 0}, Case{"12.0", 2}}) {
    SCOPED_TRACE(c.speed);
    RobotMatch match;
    ASSERT_TRUE(match.until_turns());
    robo::Robot& robot = match.robot();
    match.submit("Continue");
    // The flag and the last aerial velocity are what the landing reads, so both must be set before
    // the state change. No real fall is needed.
    robot.can_ground_pound = true;
    robot.last_aerial_vel = {Fixed::zero(), Fixed::from_text(c.speed)};
    robot.change_state("Landing");
    match.ticks(1);
    std::vector<robo::LandingShockwave*> waves = match.objects<robo::LandingShockwave>();
    ASSERT_EQ(waves.size(), c.waves);
    for (robo::LandingShockwave* wave : waves) EXPECT_EQ(wave->damage, 36);
  }
}

TEST(RobotChainsaw, HitboxTimingComesFromTheSweep) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  auto* saw = dynamic_cast<robo::Chainsaw*>(match.robot().get_state("Chainsaw"));
  ASSERT_NE(saw, nullptr);
  // Timing is checked on the state before the move is submitted. Starting at tick 11 with 10
  // active ticks, a box is live through tick 20.
  for (sim::Hitbox* box : saw->all_hitbox_nodes) {
    EXPECT_EQ(box->start_tick, 11);
    EXPECT_EQ(box->active_ticks, 10);
  }
  EXPECT_EQ(saw->iasa_on_hit, 19);
  ASSERT_TRUE(match.submit("Chainsaw", Dictionary{{"Start", xy(100, 0)}, {"End", xy(0, -100)}}));
  while (match.robot().current_state_name() != "Chainsaw") match.ticks(1);
  EXPECT_EQ(saw->iasa_at, 34);
  // Forward to straight up: the blade starts 48 px ahead and ends 48 px above (less 6).
  while (saw->current_tick < 10) match.ticks(1);
  // Offsets ahead of the robot change sign with its facing, so the expected x is multiplied by it.
  // The blade is at the start of the sweep at tick 10 and at its end at tick 19, where x has come
  // in to 0.
  const std::int64_t f = match.robot().get_facing_int();
  EXPECT_EQ(saw->all_hitbox_nodes[0]->x, 48 * f);
  while (saw->current_tick < 19) match.ticks(1);
  EXPECT_EQ(saw->all_hitbox_nodes[0]->x, 0);
  EXPECT_EQ(saw->all_hitbox_nodes[0]->y, -48 * f - 6 + match.robot().hurtbox_pos_relative().y);
}

// Damage is 150 plus 75 a level, or 150 plus 30 a level in a combo, and the minimum is 20 a level.
// Level 3 gives 375, 240 and 60. Nine bars outside a combo jump to level 200, but in a combo they
// give only 11.
TEST(RobotKillProcess, LevelDamageAndMinimumByBars) {
  struct Case {
    std::int64_t bars;
    bool in_combo;
    std::int64_t level, damage, damage_in_combo, minimum;
  };
  const Case cases[] = {{1, false, 1, 225, 180, 20},
                        {3, false, 3, 375, 240, 60},
                        {9, false, 200, 150 + 75 * 200, 150 + 30 * 200, 20 * 200},
                        {9, true, 11, 975, 480, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bars);
    const std::int64_t level = robo::AirGrabSuper::level_for(c.bars, c.in_combo);
    EXPECT_EQ(level, c.level);
    const robo::KillProcessLanding::Hit hit = robo::KillProcessLanding::hit_for_level(level);
    EXPECT_EQ(hit.damage, c.damage);
    EXPECT_EQ(hit.damage_in_combo, c.damage_in_combo);
    EXPECT_EQ(hit.minimum, c.minimum);
  }
  // A level no bar count gives still saturates instead of wrapping.
  EXPECT_EQ(robo::KillProcessLanding::hit_for_level(std::int64_t{1} << 62).damage,
            std::numeric_limits<std::int64_t>::max());
}

TEST(RobotKillProcess, TheLandingTakesTheLevelIntoItsHitboxAndInstallsHyperArmor) {
  RobotMatch match;
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  match.submit("Continue");
  // The level must be set before the change of state, because the landing fills its hitbox on
  // entry: the values are checked with no tick in between.
  robot.kill_process_super_level = 3;
  robot.change_state("KillProcessLanding");
  auto* landing = dynamic_cast<robo::KillProcessLanding*>(robot.current_state());
  ASSERT_NE(landing, nullptr);
  EXPECT_EQ(landing->all_hitbox_nodes[0]->damage, 375);
  EXPECT_EQ(landing->all_hitbox_nodes[0]->minimum_damage, 60);
  EXPECT_TRUE(robot.super_armor_installed);
}

TEST(RobotGroundSlam, StepsOnItsFramesAndTheSingleHitSkipsTheFirstSlam) {
  struct Step {
    robo::GroundSlam::StepFn frame;
    const char* name;
    std::int64_t moved;  // px along the facing at once
  };
  RobotMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  robo::Robot& robot = match.robot();
  match.submit("Continue");
  // The state is fetched but never entered; its frame methods are called directly, so each one's
  // effect shows without the rest of the move.
  auto* slam = dynamic_cast<robo::GroundSlam*>(robot.get_state("GroundSlam"));
  ASSERT_NE(slam, nullptr);
  const Step steps[] = {{&robo::GroundSlam::_frame_7, "7", -16},   {&robo::GroundSlam::_frame_21, "21", 16},
                        {&robo::GroundSlam::_frame_28, "28", -16}, {&robo::GroundSlam::_frame_39, "39", 16},
                        {&robo::GroundSlam::_frame_16, "16", 0},   {&robo::GroundSlam::_frame_36, "36", 0}};
  const std::int64_t f = robot.get_facing_int();
  for (const Step& s : steps) {
    // Read again before every frame method, so that each move is measured alone. The four steps of
    // 16 px cancel out, and frames 16 and 36 do not shift the robot.
    const std::int64_t x = robot.chara.get_x();
    (slam->*s.frame)();
    EXPECT_EQ((robot.chara.get_x() - x) * f, s.moved) << s.name;
  }
  struct Start {
    bool single_hit;
    std::int64_t combo;
    std::int64_t tick_after;
    bool in_combo;
  };
  // The normal start stays at tick 0. The single hit jumps to tick 31, past the first slam, and a
  // combo count of 2 marks the move as made in a combo.
  for (const Start c : {Start{false, 0, 0, false}, Start{true, 2, 31, true}}) {
    slam->single_hit = c.single_hit;
    slam->current_tick = 0;
    robot.combo_count = c.combo;
    slam->_frame_0();
    EXPECT_EQ(slam->current_tick, c.tick_after);
    EXPECT_EQ(slam->is_in_combo, c.in_combo);
  }
  // The single hit turns once and holds tick 32 for two ticks.
  slam->single_hit = true;
  slam->_frame_32();
  EXPECT_EQ(robot.get_facing_int(), -f);
  slam->_frame_32();
  EXPECT_EQ(robot.get_facing_int(), -f);
  // Coming from tick 33, the state is put back to 32 and one of its two waiting ticks is used up,
  // which leaves 1.
  slam->current_tick = 33;
  slam->_tick();
  EXPECT_EQ(slam->current_tick, 32);
  EXPECT_EQ(slam->single_hit_wait_ticks, 1);
}

}  // namespace
}  // namespace characters::test
