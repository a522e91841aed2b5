// The shot super and the teleports through the real fighter and real action records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Shoot.h"
#include "characters/swordandgun/Teleport.h"
#include "sim/fixed/FixedMath.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using sim::FixedMath;
using swordandgun::Bullet;
using swordandgun::Cowboy;
using swordandgun::Shoot;
using swordandgun::Teleport;

Dictionary aim(std::int64_t x, std::int64_t y) { return Dictionary{{"x", x}, {"y", y}}; }

Dictionary one_shot(std::int64_t x, std::int64_t y) {
  return Dictionary{{"Shots", Dictionary{{"count", std::int64_t{1}}}}, {"Direction", aim(x, y)}};
}

std::size_t live_bullets(sim::Game& game) {
  std::size_t n = 0;
  for (sim::BaseObj* obj : game.objects()) {
    if (dynamic_cast<Bullet*>(obj)) ++n;
  }
  return n;
}

void stand_apart(CowboyMatch& match, std::int64_t gap) {
  match.cowboy().set_pos(-gap / 2, 0);
  match.opponent().set_pos(gap - gap / 2, 0);
  match.cowboy().update_data();
  match.opponent().update_data();
  match.cowboy().set_facing(1);
  match.opponent().set_facing(-1);
}

TEST(CowboyShot, AccuracyIsTheWrappedAngleToTheTarget) {
  struct Case {
    const char* target;  // angle of the true direction, radians
    const char* shot;
    bool hits;
  };
  const Case cases[] = {{"0", "0.19", true},   {"0", "0.2", false},     {"0", "-0.19", true},
                        {"0.5", "0.31", true}, {"0.5", "0.3", false},   {"3.1", "-3.1", true},
                        {"-3.1", "3.1", true}, {"3.05", "-3.05", true}, {"3.0", "-3.05", false}};
  for (const Case& c : cases) {
    const sim::FixedVec2 to_target = FixedMath::angle_to_vec(Fixed::from_text(c.target));
    EXPECT_EQ(Shoot::is_accurate(to_target, Fixed::from_text(c.shot), 1), c.hits)
        << c.target << " / " << c.shot;
  }
}

TEST(CowboyShot, AnAccurateShotHitsAndAWideOneSpendsTheBulletForNothing) {
  struct Case {
    std::int64_t x, y;
    bool hits;
  };
  for (const Case& c : {Case{100, 0, true}, Case{100, -100, false}, Case{-100, 0, false}}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    stand_apart(match, 120);
    cowboy.supers_available = 1;
    const std::int64_t hp = match.opponent().hp;
    ASSERT_TRUE(match.submit("Shoot", one_shot(c.x, c.y)));
    match.ticks(12);
    EXPECT_EQ(cowboy.bullets_left, 5) << c.x << "," << c.y;
    EXPECT_EQ(match.opponent().hp < hp, c.hits) << c.x << "," << c.y;
  }
}

TEST(CowboyShot, TwoCowboysFiringAccuratelyOnOneTickClashWithOneParryEffect) {
  struct Case {
    std::int64_t rival_x;  // the rival's aim, toward the cowboy or away from him
    std::size_t bullets;
  };
  for (const Case& c : {Case{-100, 0}, Case{100, 1}}) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 120);
    match.cowboy().supers_available = 1;
    match.rival()->supers_available = 1;
    ASSERT_TRUE(match.cowboy().on_action_selected("Shoot", one_shot(100, 0)));
    ASSERT_TRUE(match.opponent().on_action_selected("Shoot", one_shot(c.rival_x, 0)));
    std::size_t parries = 0;
    std::size_t most_bullets = 0;
    // The super's freeze comes first.
    for (int i = 0; i < 40; ++i) {
      match.frame();
      most_bullets = std::max(most_bullets, live_bullets(match.game()));
    }
    for (const sim::PresentationEvent& e : match.game().events()) {
      if (e.kind == sim::PresentationEvent::Kind::Effect && e.name == "res://fx/ParryEffect") ++parries;
    }
    EXPECT_EQ(most_bullets, c.bullets) << c.rival_x;
    EXPECT_EQ(parries, c.bullets == 0 ? 1u : 0u) << c.rival_x;
    EXPECT_EQ(match.cowboy().bullets_left, 5);
    EXPECT_EQ(match.rival()->bullets_left, 5);
  }
}

// How many ticks the teleport's jump came later than the plain jump at tick 5, and its IASA tick.
struct Jump {
  std::int64_t held = -1;
  std::int64_t iasa = -1;
};

Jump teleport(CowboyMatch& match, std::int64_t x, std::int64_t y) {
  Cowboy& cowboy = match.cowboy();
  const engine::Vector2i start = cowboy.get_pos();
  Jump jump;
  if (!match.submit("Teleport", aim(x, y))) return jump;
  for (std::int64_t t = 1; t <= 30 && jump.held < 0; ++t) {
    match.ticks(1);
    if (auto* state = dynamic_cast<Teleport*>(cowboy.current_state())) jump.iasa = state->iasa_at;
    // The first tick of the turn is the move's tick 0, so the plain jump shows on the sixth.
    if (cowboy.get_pos() != start) jump.held = t - 6;
  }
  return jump;
}

TEST(CowboyTeleport, BackwardAndUpwardTeleportsInNeutralStall) {
  struct Case {
    std::int64_t x, y;
    std::int64_t held, iasa;
  };
  // Facing right, against an opponent who is not in hitstun: 10 stall frames hold the move 9
  // ticks, 15 hold it 14, 5 hold it 4; only backward teleports lengthen by distance.
  const Case cases[] = {{100, 0, 0, 9}, {-100, 0, 9, 14}, {-70, -70, 14, 13}, {0, -100, 4, 9}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 300);
    const Jump jump = teleport(match, c.x, c.y);
    EXPECT_EQ(jump.held, c.held) << c.x << "," << c.y;
    EXPECT_EQ(jump.iasa, c.iasa) << c.x << "," << c.y;
  }
}

TEST(CowboyTeleport, ATeleportThroughTheOpponentIsPulledBackTo32PastHim) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  // 200 px forward from 100 px short of him ends 100 px past him.
  stand_apart(match, 100);
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("Teleport", aim(100, 0)));
  match.ticks(8);
  cowboy.update_data();
  match.opponent().update_data();
  // Put at 32 px past him with a quarter of its speed, which still carries it a few pixels on.
  const std::int64_t past = cowboy.get_pos().x - match.opponent().get_pos().x;
  EXPECT_GE(past, 32);
  EXPECT_LE(past, 36);
  EXPECT_LE(FixedMath::abs(cowboy.get_vel().x), Fixed::from_int(4));
  EXPECT_EQ(cowboy.get_facing_int(), -1);
  auto* state = dynamic_cast<Teleport*>(cowboy.current_state());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->iasa_at, 9 + 2);
}

}  // namespace
}  // namespace characters::test
