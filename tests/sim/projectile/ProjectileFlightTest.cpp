// The generic flight states: steps and directions, the lifetime, the walls and the ground, counted hits,
// bounces, homing and its parry, following the creator.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "sim/fixed/FixedMath.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/DirProjectileDefault.h"
#include "sim/projectile/ProjectileFixture.h"

namespace sim {
namespace {

using test::ProjectileWorld;

// The two flight classes share most settings but end at different ticks, so many tests loop over
// both and pick the expected tick from this value.
enum class Flight { Fireball, Dir };

const char* flight_name(Flight f) {
  return f == Flight::Fireball ? "DefaultFireball" : "DirProjectileDefault";
}

// Builds the nested data dictionary that the directional flight reads. The components are decimal
// text, so tests can compare with Fixed::from_text of the same string.
engine::Dictionary dir_data(const char* x, const char* y) {
  return engine::Dictionary{{"dir", engine::Dictionary{{"x", x}, {"y", y}}}};
}

// ProjectileWorld supplies the match, both fighters and the spawn helpers; gtest makes a new
// fixture per test, so changes to the match stay within one test. Cases inside one test do share
// the world, which is why loops disable their shots before the next case.
class ProjectileFlightTest : public ::testing::Test, public ProjectileWorld {
 protected:
  // A flight of either class moving right by 4 a tick (the fireball's step, or a data direction of
  // (1, 0) at speed 4), with the shared settings given.
  BaseProjectile& fly(Flight f, std::int64_t x, std::int64_t y,
                      const std::function<void(ProjectileFlightState&)>& configure = {},
                      Options options = {}) {
    if (f == Flight::Fireball) {
      return spawn<DefaultFireball>(
          x, y, 1,
          [&](DefaultFireball& s) {
            // configure may be left out, and calling an empty std::function throws, so it is
            // checked first.
            if (configure) configure(s);
          },
          {}, options);
    }
    return spawn<DirProjectileDefault>(
        x, y, 1,
        [&](DirProjectileDefault& s) {
          // The speed is set before configure runs, so a test may still override it.
          s.move_speed = Fixed::from_int(4);
          if (configure) configure(s);
        },
        dir_data("1", "0"), options);
  }

  // Views the shot through the shared base state, so the same checks work for either class.
  static ProjectileFlightState& state_of(BaseProjectile& shot) { return flight<ProjectileFlightState>(shot); }
};

TEST_F(ProjectileFlightTest, AFireballStepsRelativeToItsFacing) {
  struct Case {
    const char* name;
    std::int64_t facing;
    std::int64_t move_x;
    std::int64_t move_y;
    const char* move_x_string;
    std::optional<std::int64_t> speed_modifier;
    std::int64_t dx;  // after two ticks
    std::int64_t dy;
  };
  // Offsets cover two ticks. With the modifier, (4 + 3) * 2 = 14 along x while the zero y step
  // stays 0. In the decimal case the text step replaces move_x: facing left, -1.5 * 2 = -3, where
  // adding both would give -11.
  const Case cases[] = {
      {"forward", 1, 4, 0, "0", std::nullopt, 8, 0},
      {"facing left", -1, 4, 0, "0", std::nullopt, -8, 0},
      {"a modifier adds to the non-zero steps", 1, 4, 0, "0", 3, 14, 0},
      {"a zero step stays zero", 1, 0, 2, "0", 3, 0, 10},
      {"decimal steps", -1, 4, 0, "1.5", std::nullopt, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Variant data;
    // Without a modifier the data stays a default Variant, so those cases also cover a fireball
    // spawned with no data dictionary.
    if (c.speed_modifier) data = engine::Dictionary{{"speed_modifier", *c.speed_modifier}};
    // The start at y -100 is well above the ground at y 0. Even the largest downward move here,
    // 10, leaves the shot in the air, so the ground cannot end it.
    BaseProjectile& shot = spawn<DefaultFireball>(
        0, -100, c.facing,
        [&](DefaultFireball& s) {
          s.move_x = c.move_x;
          s.move_y = c.move_y;
          s.move_x_string = Fixed::from_text(c.move_x_string);
        },
        data);
    world.tick(2);
    EXPECT_EQ(shot.chara.get_x(), c.dx);
    EXPECT_EQ(shot.chara.get_y(), -100 + c.dy);
    shot.disable();
  }
}

TEST_F(ProjectileFlightTest, ADirectionalFlightStepsAlongItsDataAndFacesItsWay) {
  struct Case {
    const char* name;
    std::int64_t facing;
    bool relative;
    const char* x;
    std::int64_t dx;  // per tick, at speed 10
    std::int64_t facing_after;
  };
  // The direction (3, 4) has length 5, so speed 10 gives a step of (6, 8) per tick. The relative
  // case mirrors only x, so a left facing turns the same data into (-6, 8).
  const Case cases[] = {
      {"absolute", 1, false, "3", 6, 1},
      {"absolute, turning to the step", 1, false, "-3", -6, -1},
      {"relative to a left facing", -1, true, "3", -6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseProjectile& shot = spawn<DirProjectileDefault>(
        0, -100, c.facing,
        [&](DirProjectileDefault& s) {
          s.move_speed = Fixed::from_int(10);
          s.relative_data_dir = c.relative;
        },
        dir_data(c.x, "4"));
    world.tick(2);
    EXPECT_EQ(shot.chara.get_x(), 2 * c.dx);
    EXPECT_EQ(shot.chara.get_y(), -100 + 2 * 8);
    EXPECT_EQ(shot.get_facing_int(), c.facing_after);
    // The angle is expected from the data direction as given, not from the mirrored step: the
    // relative case flies left but still uses the angle of (3, 4).
    EXPECT_EQ(shot.sprite_rotation, FixedMath::vec_to_angle(Fixed::from_text(c.x), Fixed::from_int(4)));
    shot.disable();
  }
}

TEST_F(ProjectileFlightTest, AMissingDirectionIsReportedOnceAndTheProjectileStandsStill) {
  // The capture starts before the spawn, so a report made while spawning is counted as well as one
  // made during the ticks.
  engine::LogCapture log;
  BaseProjectile& shot = spawn<DirProjectileDefault>(0, -100, 1);
  world.tick(3);
  EXPECT_EQ(shot.chara.get_x(), 0);
  EXPECT_EQ(shot.chara.get_y(), -100);
  // Three ticks must leave one line in total; a report repeated on each tick would fail here.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("\"dir\""));
}

TEST_F(ProjectileFlightTest, TheLifetimeEndsTheFlight) {
  // The fireball ends in its tick 10, the directional flight in its tick 11 (the first tick is 0).
  for (Flight f : {Flight::Fireball, Flight::Dir}) {
    SCOPED_TRACE(flight_name(f));
    BaseProjectile& shot = fly(f, 0, -100, [](ProjectileFlightState& s) { s.lifetime = 10; });
    const std::int64_t end_tick = f == Flight::Fireball ? 10 : 11;
    // tick_until_disabled gives the number of ticks run, while hit_something_tick counts from 0. A
    // fireball that ends in tick 10 has therefore run 11 ticks.
    EXPECT_EQ(tick_until_disabled(shot), end_tick + 1);
    EXPECT_EQ(state_of(shot).hit_something_tick, end_tick);
    // Running out of lifetime sets the same flag as a contact, although nothing was touched, so
    // hit_something alone does not tell the two apart.
    EXPECT_TRUE(state_of(shot).hit_something);
  }
}

TEST_F(ProjectileFlightTest, TheWallsEndAFireballOnlyWithFizzleOnWalls) {
  struct Case {
    Flight flight;
    bool fizzle_on_walls;  // the fireball's setting; the directional flight has none
    bool fizzles;
  };
  for (const Case c : {Case{Flight::Fireball, true, true}, Case{Flight::Fireball, false, false},
                       Case{Flight::Dir, false, true}}) {
    SCOPED_TRACE(std::string(flight_name(c.flight)) + (c.fizzle_on_walls ? " on" : " off"));
    // Starting 2 short of the wall with a step of 4, the shot would end tick 0 at 2 beyond it.
    // Holding it at STAGE_WIDTH is what lets the next tick detect the wall.
    BaseProjectile& shot = fly(c.flight, STAGE_WIDTH - 2, -100, [&](ProjectileFlightState& s) {
      // configure receives the shared base state, and fizzle_on_walls exists only on the fireball,
      // so the cast gives null for a directional flight and the setting is skipped.
      if (auto* fireball = dynamic_cast<DefaultFireball*>(&s)) fireball->fizzle_on_walls = c.fizzle_on_walls;
    });
    // Tick 0 flies past the wall and the match holds it there; tick 1 finds it at the wall.
    world.tick(2);
    EXPECT_EQ(shot.chara.get_x(), STAGE_WIDTH);
    EXPECT_EQ(shot.disabled, c.fizzles);
    if (c.fizzles) {
      EXPECT_EQ(state_of(shot).hit_something_tick, 1);
      // A fizzled shot also has its hurtbox shrunk to nothing, so both dimensions are checked.
      EXPECT_EQ(shot.hurtbox->width, 0);
      EXPECT_EQ(shot.hurtbox->height, 0);
    }
    shot.disable();
  }
}

TEST_F(ProjectileFlightTest, AStageWithoutWallsEndsNothing) {
  world.match->stage_width = 0;
  for (Flight f : {Flight::Fireball, Flight::Dir}) {
    SCOPED_TRACE(flight_name(f));
    BaseProjectile& shot = fly(f, 0, -100);
    // The shot holds a stage width of its own beside the match's, so both are set to 0. Zero means
    // no walls here: read as a position, it would put a shot moving right from x 0 past the wall
    // at once.
    shot.stage_width = 0;
    world.tick(5);
    EXPECT_FALSE(shot.disabled);
    shot.disable();
  }
}

TEST_F(ProjectileFlightTest, TheGroundEndsAFireballAtOnceAndADirectionalFlightAfterItsTickOne) {
  for (Flight f : {Flight::Fireball, Flight::Dir}) {
    SCOPED_TRACE(flight_name(f));
    // The flight is horizontal at y 0, so it is on the ground from its first tick. The fireball
    // ends in tick 0, after 1 tick run; the directional flight ends in tick 2, after 3.
    BaseProjectile& shot = fly(f, 0, 0);
    const std::int64_t end_tick = f == Flight::Fireball ? 0 : 2;
    EXPECT_EQ(tick_until_disabled(shot), end_tick + 1);
    EXPECT_EQ(state_of(shot).hit_something_tick, end_tick);
  }
}

TEST_F(ProjectileFlightTest, AWallAndTheLifetimeInOneTickEndTheProjectileOnce) {
  world.match->mods_active = true;
  for (Flight f : {Flight::Fireball, Flight::Dir}) {
    SCOPED_TRACE(flight_name(f));
    // Both reach the wall in their tick 1; that is also the last tick of their lifetime.
    BaseProjectile& shot = fly(f, STAGE_WIDTH - 2, -100,
                               [&](ProjectileFlightState& s) { s.lifetime = f == Flight::Fireball ? 1 : 0; },
                               {.with_hooks = true});
    EXPECT_EQ(tick_until_disabled(shot), 2);
    // Both causes arise in tick 1, so a second disable for the same shot would raise this count to
    // 2.
    EXPECT_EQ(hooks(shot).disables, 1);
    EXPECT_EQ(state_of(shot).hit_something_tick, 1);
  }
}

TEST_F(ProjectileFlightTest, CountedHitsEndTheFlight) {
  enum class Target { Fighter, Projectile, ProjectileThatKeepsOthers };
  struct Case {
    const char* name;
    Flight flight;
    bool clash;
    bool fizzle_on_hit_opponent;
    std::int64_t num_hits;
    // hits and disabled_after are read with the same index, so a case must give them equal
    // lengths.
    std::vector<Target> hits;
    std::vector<bool> disabled_after;
  };
  // In the first case the fighter is hit 1 of 2, the projectile that keeps others is not counted,
  // and the second fighter hit reaches 2 and ends the flight.
  const std::vector<Case> cases = {
      {"second counted hit",
       Flight::Fireball,
       true,
       false,
       2,
       {Target::Fighter, Target::ProjectileThatKeepsOthers, Target::Fighter},
       {false, false, true}},
      {"a projectile counts with clash", Flight::Dir, true, false, 1, {Target::Projectile}, {true}},
      {"without clash only fighters count",
       Flight::Fireball,
       false,
       true,
       1,
       {Target::Projectile, Target::Fighter},
       {false, true}},
      {"without clash nothing counts", Flight::Fireball, false, false, 1, {Target::Fighter}, {false}},
      {"a directional flight without clash", Flight::Dir, false, false, 1, {Target::Fighter}, {false}},
      {"0 hits never end it",
       Flight::Fireball,
       true,
       false,
       0,
       {Target::Fighter, Target::Fighter},
       {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseProjectile& shot = fly(c.flight, 0, -100,
                               [&](ProjectileFlightState& s) {
                                 s.clash = c.clash;
                                 s.num_hits = c.num_hits;
                                 // Only the fireball has this setting, so the directional cases
                                 // ignore their value for it.
                                 if (auto* fireball = dynamic_cast<DefaultFireball*>(&s))
                                   fireball->fizzle_on_hit_opponent = c.fizzle_on_hit_opponent;
                               },
                               {.with_hitbox = true});
    // Both targets have a zero step and so stay in place, and they differ only in
    // deletes_other_projectiles. That flag on the target decides whether hitting it counts.
    BaseProjectile& other = spawn<DefaultFireball>(50, -100, -1, [](DefaultFireball& s) { s.move_x = 0; });
    BaseProjectile& keeper = spawn<DefaultFireball>(60, -100, -1, [](DefaultFireball& s) { s.move_x = 0; });
    keeper.deletes_other_projectiles = false;
    world.tick();
    Hitbox& box = hitbox(shot);
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
      // The cast gives the conditional a common type, since fighter and projectile pointers do not
      // convert to each other.
      BaseObj* target = c.hits[i] == Target::Fighter      ? static_cast<BaseObj*>(p2)
                        : c.hits[i] == Target::Projectile ? &other
                                                          : &keeper;
      // The signal is emitted by hand, so which target is hit, and in what order, does not depend
      // on boxes overlapping.
      box.hit_something.emit(target, &box);
      EXPECT_EQ(shot.disabled, c.disabled_after[i]) << "after hit " << i;
    }
    for (BaseProjectile* p : {&shot, &other, &keeper}) p->disable();
  }
}

TEST_F(ProjectileFlightTest, ABouncingFlightBouncesTwiceThenEndsOnTheThirdContact) {
  // A direction of (0, 0) gives no push of its own, so the shot drops from y -30 under gravity
  // alone.
  BaseProjectile& shot = spawn<DirProjectileDefault>(
      0, -30, 1,
      [](DirProjectileDefault& s) {
        s.apply_grav = true;
        s.apply_forces = true;
        s.fizzle_on_ground = false;
        s.bounce_on_ground = true;
      },
      dir_data("0", "0"));
  auto& state = flight<DirProjectileDefault>(shot);
  int bounces = 0;
  // The limit of 500 ticks makes a flight that keeps bouncing fail the check below instead of
  // looping without end.
  for (int i = 0; i < 500 && !shot.disabled; ++i) {
    const std::int64_t before = state.num_bounces;
    world.tick();
    // Skips ticks without a contact and the tick that ends the flight, as neither leaves a rebound
    // speed to check.
    if (state.num_bounces == before || shot.disabled) continue;
    ++bounces;
    EXPECT_GT(state.last_y_vel, Fixed::zero()) << "it was falling";
    // Positive y points down, so the stored speed from before the contact must be positive. The
    // rebound is -0.75 times it: falling at 4 would give -3.
    EXPECT_EQ(shot.chara.get_vel_y(), -(Fixed::from_text("0.75") * state.last_y_vel));
  }
  EXPECT_TRUE(shot.disabled);
  EXPECT_EQ(bounces, 2);
  // The counter runs down rather than up, and the third contact leaves it below zero.
  EXPECT_EQ(state.num_bounces, -1);
}

TEST_F(ProjectileFlightTest, AParryEndsOnlyAHomingFlight) {
  for (bool homing : {false, true}) {
    SCOPED_TRACE(homing ? "homing" : "straight");
    // Both cases get the same direction and a hitbox, so homing is the only difference when the
    // parry is emitted.
    BaseProjectile& shot =
        spawn<DirProjectileDefault>(0, -100, 1, [&](DirProjectileDefault& s) { s.homing = homing; },
                                    dir_data("1", "0"), {.with_hitbox = true});
    world.tick();
    hitbox(shot).got_parried.emit();
    EXPECT_EQ(shot.disabled, homing);
    shot.disable();
  }
}

TEST_F(ProjectileFlightTest, AHomingFlightSteersTowardTheOpponentUnderItsCap) {
  // No direction is given: the movement here comes from steering toward the opponent.
  BaseProjectile& shot =
      spawn<DirProjectileDefault>(-50, -100, 1, [](DirProjectileDefault& s) { s.homing = true; });
  world.tick(12);
  const FixedVec2 vel = shot.get_vel();
  EXPECT_LE(FixedMath::vec_len(vel.x, vel.y), Fixed::from_int(10));
  // P2 stands below and to the right.
  EXPECT_GT(vel.x, Fixed::zero());
  EXPECT_GT(vel.y, Fixed::zero());
  EXPECT_GT(shot.chara.get_x(), -50);
  // While homing, the sprite turns with the current velocity and not with a data direction.
  EXPECT_EQ(shot.sprite_rotation, FixedMath::vec_to_angle(vel.x, vel.y));

  // Without an opponent nothing steers it.
  p2->disable();
  // One tick passes before the velocity is sampled, so the value held already belongs to a tick
  // without an opponent. The next three must then match it exactly.
  world.tick();
  const FixedVec2 held = shot.get_vel();
  world.tick(3);
  EXPECT_EQ(shot.get_vel(), held);
}

TEST_F(ProjectileFlightTest, AFollowingFireballStandsOnItsCreatorEveryTickItsLastIncluded) {
  // The creator stands on the ground, which would end the fireball in tick 0, so fizzle_on_ground
  // is off. The spawn point differs from the creator's position, so matching it shows that the
  // shot really follows.
  BaseProjectile& shot = spawn<DefaultFireball>(0, -100, 1, [](DefaultFireball& s) {
    s.follow_creator = true;
    s.fizzle_on_ground = false;
    s.lifetime = 3;
  });
  // A lifetime of 3 ends the fireball in tick 3, so ticks 0 to 3 are four steps. In the last one
  // the creator is at -100 + 21 = -79, and the shot must still move there as it ends.
  for (std::int64_t t = 0; t <= 3; ++t) {
    p1->set_pos(-100 + 7 * t, 0);
    p1->update_data();
    world.tick();
    EXPECT_EQ(shot.chara.get_x(), -100 + 7 * t) << "tick " << t;
    EXPECT_EQ(shot.chara.get_y(), 0) << "tick " << t;
  }
  EXPECT_TRUE(shot.disabled);
}

}  // namespace
}  // namespace sim
