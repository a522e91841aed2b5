/*
 * Exercises how FGObject turns speeds, pending forces, pushback and direct moves into a whole
 * position plus a fractional remainder, with the floor at y 0 and negative y pointing up. The
 * fixture gives each test a body 100 above the floor and marked airborne; a test sets speeds or
 * limits, calls the step methods and compares exact values, so a change in rounding fails.
 * Remainders are read as decimal text from the object_data dictionary. The closing tests tie
 * get_data, copy_to, equality and the hash to the same state, which is what lets a copied body
 * continue exactly like its source.
 */
#include "sim/fixed/FGObject.h"

#include "engine/ValueHash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sim {
namespace {

// Dereferences the parse result without a check, so pass well-formed decimal literals only.
Fixed fx(const char* text) { return *Fixed::parse(text); }

// get_data nests the body's fields under "object_data"; this reads them anew on each call, so call
// it again after a step instead of keeping the result.
engine::Dictionary object_data(const FGObject& body) {
  return body.get_data().get("object_data").as_dictionary();
}

// An airborne body with no gravity or friction in the way, so each rule shows on its own.
class FGObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Placed first, then marked airborne: the flag is stored separately from the height, and it
    // selects the air limits and friction and keeps snapping out of the way.
    body.set_position(0, -100);
    body.set_grounded(false);
  }
  FGObject body;
};

TEST_F(FGObjectTest, SlowSpeedsAccumulateAndMirrorExactly) {
  struct Case {
    const char* vel;
    int steps;
    std::int64_t x;
  };
  // The whole part is cut toward zero, which makes left and right mirror each other: three steps
  // of 1.5 give 4.5 and land on 4, three of -1.5 land on -4, where rounding down would give -5.
  // Two steps of 0.4 leave 0.8 waiting and the third makes 1.2, so x becomes 1.
  const Case cases[] = {{"0.4", 1, 0}, {"0.4", 2, 0},   {"0.4", 3, 1},
                        {"0.4", 5, 2}, {"-0.4", 3, -1}, {"-0.4", 5, -2},
                        {"1.5", 3, 4}, {"-1.5", 3, -4}, {"0.000000001", 1000, 0}};
  for (const Case& c : cases) {
    // Works on a copy so each case starts at x 0 with no remainder from the case before.
    FGObject b = body;
    b.set_vel(fx(c.vel), Fixed::zero());
    for (int i = 0; i < c.steps; ++i) b.apply_forces_no_limit();
    EXPECT_EQ(b.get_x(), c.x) << c.vel << " x" << c.steps;
  }
  // Placing clears the remainder; the decimal form keeps it.
  body.set_vel(fx("0.5"), Fixed::zero());
  body.apply_forces_no_limit();
  // The first step left 0.5 behind. Had set_x kept it, the next 0.5 would complete a whole step
  // and x would read 11.
  body.set_x(10);
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_x(), 10);
  body.set_position_str(fx("-3.5"), fx("-20.25"));
  EXPECT_EQ(body.get_x(), -3);
  EXPECT_EQ(body.get_y(), -20);
  // The kept remainders finish here: -3.5 - 0.5 is -4 and -20.25 - 0.75 is -21.
  body.set_vel(fx("-0.5"), fx("-0.75"));
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_x(), -4);
  EXPECT_EQ(body.get_y(), -21);
}

// A move along one axis leaves the other axis's place and remainder as they were, so motions that take
// turns between the axes still add up exactly.
TEST_F(FGObjectTest, AnAxisThatDoesNotMoveKeepsItsRemainder) {
  struct Step {
    const char* dx;
    const char* dy;
    std::int64_t x;
    std::int64_t y;
    const char* sub_x;
    const char* sub_y;
  };
  // Each row continues from the one before, so order matters. In the third, 0.6 + 0.6 = 1.2 moves
  // x to 1 and leaves 0.2. In the fifth, 0.2 - 0.3 = -0.1 moves nothing: x stays 1 with a negative
  // remainder, so a remainder may have the opposite sign to its position.
  const Step steps[] = {
      {"0.6", "-0.6", 0, -100, "0.6", "-0.6"}, {"0", "-1", 0, -101, "0.6", "-0.6"},
      {"0.6", "0", 1, -101, "0.2", "-0.6"},    {"0", "-0.6", 1, -102, "0.2", "-0.2"},
      {"-0.3", "0", 1, -102, "-0.1", "-0.2"},  {"0", "0", 1, -102, "-0.1", "-0.2"},
  };
  for (const Step& step : steps) {
    body.move_directly_str(fx(step.dx), fx(step.dy));
    SCOPED_TRACE(std::string(step.dx) + ", " + step.dy);
    EXPECT_EQ(body.get_x(), step.x);
    EXPECT_EQ(body.get_y(), step.y);
    EXPECT_EQ(object_data(body).get("sub_x"), engine::Variant(step.sub_x));
    EXPECT_EQ(object_data(body).get("sub_y"), engine::Variant(step.sub_y));
  }
}

TEST_F(FGObjectTest, FloorStopsTheBodyAndLandingDropsDownwardSpeed) {
  // The first step goes from -100 to -40; the second would reach 20 and is held at 0. Landing
  // clears the vertical speed and leaves the horizontal speed alone.
  body.set_vel(fx("3"), fx("60"));
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_y(), -40);
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_y(), 0);
  EXPECT_EQ(body.get_vel_y(), Fixed::zero());
  EXPECT_EQ(body.get_vel_x(), fx("3"));
  EXPECT_FALSE(body.is_grounded());  // only update_grounded decides that
  body.update_grounded();
  EXPECT_TRUE(body.is_grounded());

  // Every way of placing or moving stays above the floor.
  body.set_position(5, 30);
  EXPECT_EQ(body.get_y(), 0);
  body.move_directly(0, 7);
  EXPECT_EQ(body.get_y(), 0);
  body.set_y(1);
  EXPECT_EQ(body.get_y(), 0);
  // On the floor a downward fraction is dropped as well. If 0.5 were stored, it would be taken off
  // the next upward move.
  body.move_directly_str(Fixed::zero(), fx("0.5"));
  EXPECT_EQ(object_data(body).get("sub_y"), engine::Variant("0"));
  // Upward speed survives a placement on the floor.
  body.set_vel(Fixed::zero(), fx("-4"));
  body.set_position(0, 0);
  EXPECT_EQ(body.get_vel_y(), fx("-4"));
}

TEST_F(FGObjectTest, SnappingKeepsAGroundedBodyOnTheFloor) {
  struct Case {
    bool snap;
    const char* vel_y;
    std::int64_t y;
  };
  // The body is marked grounded while 5 above the floor. With snapping on, a resting or downward
  // speed puts it back at 0, but an upward one lets it leave: -5 - 3 = -8. With snapping off the
  // speed is simply added: -5 + 2 = -3.
  const Case cases[] = {{true, "0", 0}, {true, "2", 0}, {true, "-3", -8}, {false, "0", -5}, {false, "2", -3}};
  for (const Case& c : cases) {
    FGObject b;
    b.set_snap_to_ground(c.snap);
    b.set_grounded(true);
    b.move_directly(0, -5);
    b.set_vel(fx("1"), fx(c.vel_y));
    b.apply_forces();
    EXPECT_EQ(b.get_y(), c.y) << c.snap << " " << c.vel_y;
    EXPECT_EQ(b.get_x(), 1);
  }
  FGObject b;
  EXPECT_TRUE(b.get_snap_to_ground());
  b.set_snap_to_ground(false);
  EXPECT_FALSE(b.get_snap_to_ground());
}

TEST_F(FGObjectTest, ForcesAreCappedByGroundOrAirSpeed) {
  body.set_max_ground_speed(fx("15"));
  body.set_max_air_speed(fx("10"));
  // The force of 25 is added to the speed first and the cap applied after, so the body moves by
  // the capped 10 in this same step.
  body.apply_force(25, 0);
  body.apply_forces();
  EXPECT_EQ(body.get_vel_x(), fx("10"));
  EXPECT_EQ(body.get_x(), 10);
  body.set_grounded(true);
  body.set_snap_to_ground(false);
  // 10 - 40.5 = -30.5 is cut to the ground limit of -15, which shows that the cap holds in both
  // directions and that the grounded flag picks the limit.
  body.apply_force_str(fx("-40.5"), fx("-1"));
  body.apply_forces();
  EXPECT_EQ(body.get_vel_x(), fx("-15"));
  EXPECT_EQ(body.get_vel_y(), fx("-1"));
  // The pending force is used once.
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_vel_x(), fx("-15"));
  // apply_forces_no_limit skips the caps, so -15 - 20 stays at -35.
  body.apply_force(-20, 0);
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_vel_x(), fx("-35"));
}

TEST_F(FGObjectTest, GravityStopsAtTheFallCapButKeepsAFasterFall) {
  body.set_gravity(fx("0.8"));
  body.set_max_fall_speed(fx("2"));
  // The modifier scales gravity: 0.8 * 1.5 = 1.2 per call. The second call would reach 2.4 and
  // stops at the cap of 2.
  body.set_gravity_modifier(fx("1.5"));
  body.apply_grav();
  EXPECT_EQ(body.get_vel_y(), fx("1.2"));
  body.apply_grav();
  EXPECT_EQ(body.get_vel_y(), fx("2"));
  // The cap limits what gravity may add; it does not slow a body that already falls faster.
  body.set_vel(Fixed::zero(), fx("9"));
  body.apply_grav();
  EXPECT_EQ(body.get_vel_y(), fx("9"));
  body.set_vel(Fixed::zero(), fx("-1"));
  // The modifier applies to custom gravity too: -1 + 0.2 * 1.5 = -0.7.
  body.apply_grav_custom(fx("0.2"), fx("10"));
  EXPECT_EQ(body.get_vel_y(), fx("-0.7"));
}

TEST_F(FGObjectTest, FrictionSlowsTowardZeroWithoutPassingIt) {
  body.set_ground_friction(fx("2.5"));
  body.set_air_friction(fx("0.2"));
  body.set_vel(fx("1"), fx("-0.3"));
  // Airborne, so the air value is used: 1 - 0.2 = 0.8. Once grounded, 2.5 exceeds the remaining
  // 0.8 and the speed stops at 0 instead of turning to -1.7.
  body.apply_fric();
  EXPECT_EQ(body.get_vel_x(), fx("0.8"));
  body.set_grounded(true);
  body.apply_fric();
  EXPECT_EQ(body.get_vel_x(), Fixed::zero());
  body.set_vel(fx("-3"), fx("-0.3"));
  body.apply_fric();
  EXPECT_EQ(body.get_vel_x(), fx("-0.5"));
  body.apply_y_fric(fx("0.5"));
  EXPECT_EQ(body.get_vel_y(), Fixed::zero());
  // A negative friction has no effect; subtracting it as it stands would speed the body up.
  body.apply_x_fric(fx("-1"));
  EXPECT_EQ(body.get_vel_x(), fx("-0.5"));
  body.reset_momentum();
  EXPECT_EQ(body.get_vel_x(), Fixed::zero());
  EXPECT_EQ(body.get_vel_y(), Fixed::zero());
}

TEST_F(FGObjectTest, PushbackMovesAwayAndDecaysToZero) {
  // Pushbacks add up, so these two make -4. Each apply_pushback moves by the current value times
  // the side given, then keeps 0.8 of it.
  body.add_pushback(fx("-3"));
  body.add_pushback(fx("-1"));
  // Opponent to the right: -4, -3.2, -2.56, ... away to the left.
  body.apply_pushback(1);
  EXPECT_EQ(body.get_x(), -4);
  EXPECT_EQ(body.get_pushback(), fx("-3.2"));
  int steps = 1;
  // The bound of 100 turns a pushback that never reaches zero into a failed count rather than an
  // endless loop. After 17 steps the value would be about 0.09, which is treated as zero; the
  // moves sum to about 19.55, hence x at -19.
  while (!body.get_pushback().is_zero() && steps < 100) {
    body.apply_pushback(1);
    ++steps;
  }
  EXPECT_EQ(steps, 17);
  EXPECT_EQ(body.get_x(), -19);  // about 4 / (1 - 0.8)
  EXPECT_EQ(body.get_vel_x(), Fixed::zero());

  FGObject left;
  left.add_pushback(fx("-4"));
  left.apply_pushback(-1);
  EXPECT_EQ(left.get_x(), 4);
  // No side: no displacement, but it still decays.
  left.apply_pushback(0);
  EXPECT_EQ(left.get_x(), 4);
  EXPECT_EQ(left.get_pushback(), fx("-2.56"));
  left.reset_pushback();
  EXPECT_EQ(left.get_pushback(), Fixed::zero());
}

TEST_F(FGObjectTest, FacingMirrorsRelativeMotion) {
  EXPECT_EQ(body.get_facing().keys().front(), engine::Variant("Right"));
  body.set_facing(-1);
  EXPECT_EQ(body.get_facing().keys().front(), engine::Variant("Left"));
  EXPECT_EQ(body.get_facing_int(), -1);
  // Facing left negates x and leaves y alone, so -100 - 2 gives -102.
  body.move_directly_relative(3, -2);
  EXPECT_EQ(body.get_x(), -3);
  EXPECT_EQ(body.get_y(), -102);
  body.move_directly_relative_str(fx("1.5"), Fixed::zero());
  body.apply_force_relative(2, 0);
  body.apply_force_relative_str(fx("0.5"), fx("1"));
  // The pending forces sum to -(2 + 0.5) = -2.5. The relative move of 1.5 had left x at -4 with
  // -0.5 over, so this step lands exactly on -7; without that remainder it would stop at -6.
  body.apply_forces_no_limit();
  EXPECT_EQ(body.get_vel_x(), fx("-2.5"));
  EXPECT_EQ(body.get_x(), -7);
  // Only -1 is accepted as left here; 0, 2 and -2 all turn the body right.
  for (std::int64_t other : {0, 2, -2}) {
    body.set_facing(other);
    EXPECT_EQ(body.get_facing_int(), 1) << other;
  }
}

TEST_F(FGObjectTest, HorizontalSpeedAsWholeNumberRoundsHalfAway) {
  const std::pair<const char*, std::int64_t> cases[] = {{"2.5", 3}, {"-2.5", -3}, {"2.4", 2}, {"-0.4", 0}};
  for (const auto& [vel, expected] : cases) {
    body.set_vel(fx(vel), Fixed::zero());
    EXPECT_EQ(body.get_x_vel_int(), expected) << vel;
  }
}

TEST_F(FGObjectTest, DataShowsEveryCallAtOnceInAFreshDictionary) {
  body.set_vel(fx("1.50"), fx("-0.8"));
  engine::Dictionary data = object_data(body);
  EXPECT_EQ(data.get("position_x"), engine::Variant(0));
  EXPECT_EQ(data.get("position_y"), engine::Variant(-100));
  EXPECT_EQ(data.get("vel_x"), engine::Variant("1.5"));
  EXPECT_EQ(data.get("vel_y"), engine::Variant("-0.8"));
  // Writes to the returned dictionaries, inner and outer, must not reach the body or show up in a
  // later get_data.
  data.set("vel_x", "changed");
  engine::Dictionary outer = body.get_data();
  outer.set("state_data", engine::Dictionary{});
  EXPECT_EQ(object_data(body).get("vel_x"), engine::Variant("1.5"));
  EXPECT_FALSE(body.get_data().has("state_data"));
}

// Every piece of state that a later step depends on shows in get_data and is taken by copy_to, so two
// bodies with equal data behave alike.
TEST_F(FGObjectTest, CopyAndDataCoverTheWholeState) {
  // Each entry changes one piece of state to a value that differs from the fixture's, or the
  // comparison with base fails. A new field that affects later steps needs an entry here, along
  // with support in get_data, copy_to, equality and object_data_hash.
  const std::function<void(FGObject&)> changes[] = {
      [](FGObject& b) { b.move_directly(1, 0); },
      [](FGObject& b) { b.move_directly(0, -1); },
      [](FGObject& b) { b.move_directly_str(fx("0.5"), Fixed::zero()); },
      [](FGObject& b) { b.move_directly_str(Fixed::zero(), fx("-0.5")); },
      [](FGObject& b) { b.set_vel(fx("0.1"), Fixed::zero()); },
      [](FGObject& b) { b.set_vel(Fixed::zero(), fx("0.1")); },
      [](FGObject& b) { b.apply_force_str(fx("0.1"), Fixed::zero()); },
      [](FGObject& b) { b.apply_force_str(Fixed::zero(), fx("0.1")); },
      [](FGObject& b) { b.add_pushback(fx("-1")); },
      [](FGObject& b) { b.set_facing(-1); },
      [](FGObject& b) { b.set_grounded(true); },
      [](FGObject& b) { b.set_snap_to_ground(false); },
      [](FGObject& b) { b.id = 2; },
      [](FGObject& b) { b.set_gravity(fx("1")); },
      [](FGObject& b) { b.set_gravity_modifier(fx("0.5")); },
      [](FGObject& b) { b.set_ground_friction(fx("1")); },
      [](FGObject& b) { b.set_air_friction(fx("1")); },
      [](FGObject& b) { b.set_max_ground_speed(fx("1")); },
      [](FGObject& b) { b.set_max_air_speed(fx("1")); },
      [](FGObject& b) { b.set_max_fall_speed(fx("1")); },
  };
  const engine::Dictionary base = object_data(body);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    FGObject changed = body;
    changes[i](changed);
    EXPECT_NE(object_data(changed), base) << "change " << i;
    // The turn line hashes the fields without building them: the same value as hashing the data.
    EXPECT_EQ(changed.object_data_hash(), engine::value_hash(object_data(changed))) << "change " << i;

    // A default body sits on the floor rather than at -100, so a position that copy_to forgot
    // would show.
    FGObject copy;
    changed.copy_to(copy);
    EXPECT_EQ(copy, changed) << "change " << i;
    EXPECT_EQ(copy.get_data(), changed.get_data()) << "change " << i;
  }
}

TEST_F(FGObjectTest, CopiesStayEqualUnderTheSameCalls) {
  body.set_vel(fx("2.3"), fx("-7.1"));
  body.add_pushback(fx("-2.5"));
  body.move_directly_str(fx("0.7"), fx("0.3"));
  FGObject copy;
  body.copy_to(copy);
  ASSERT_EQ(copy.get_data(), body.get_data());
  // One body runs its 40 ticks before the other starts, so state shared between them would make
  // the results differ. The run begins with remainders and pushback pending, and ends grounded, so
  // the comparison covers falling and landing as well.
  for (FGObject* b : {&body, &copy}) {
    for (int tick = 0; tick < 40; ++tick) {
      b->apply_grav();
      b->apply_fric();
      b->apply_force_relative_str(fx("0.35"), Fixed::zero());
      b->apply_forces();
      b->apply_pushback(1);
      b->update_grounded();
    }
  }
  EXPECT_EQ(copy.get_data(), body.get_data());
  EXPECT_TRUE(body.is_grounded());
  // The copy is independent of its source.
  copy.move_directly(5, 0);
  EXPECT_NE(copy.get_data(), body.get_data());
}

}  // namespace
}  // namespace sim
