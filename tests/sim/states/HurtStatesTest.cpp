/*
 * Launches one fighter with a hit record and checks what the hurt states make of it, from entry
 * through hitstun to the fallback, landing, knockdown or wall state that follows. HurtPair builds
 * the two fighters; table-driven tests build a fresh pair per row, so that velocity, slam counts
 * and events do not carry over. A typical test edits the record from hit(), places the victim,
 * calls launch() and then ticks the victim alone. Steering, modifiers and position must be set
 * before launch(), because the launch velocity is already fixed when it returns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "sim/fighter/FighterFixture.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateMachine.h"
#include "sim/states/HurtAerial.h"
#include "sim/states/HurtGrounded.h"
#include "sim/states/HurtStateClasses.h"

namespace sim::test {
namespace {

// Two initialised fighters on a stage 200 wide whose machines hold the hurt states ("HurtGrounded",
// "HurtAerial", "HurtDizzy") and plain endless "Landing", "Knockdown", "HardKnockdown" and "WallSlam".
// Steering is scaled by exactly 1, so a full input is a force of DI_STRENGTH.
class HurtPair {
 public:
  // Both fighters have joined the match before set_opponent() links them, and init() runs only
  // after that link. The pointers stay valid as long as world does, since the match inside it
  // takes ownership of the fighters.
  HurtPair() {
    register_fighter_classes(engine::ClassRegistry::global());
    register_hurt_state_classes(engine::ClassRegistry::global());
    p1 = &add(1);
    p2 = &add(2);
    p1->set_opponent(p2);
    for (Fighter* f : {p1, p2}) {
      f->init();
      f->current_tick = 1;
      f->stage_width = 200;
      // Both ends of the scaling range get the same value, so that the factor cannot vary between
      // them and the velocity tables can use exact numbers.
      f->min_di_scaling = Fixed::one();
      f->max_di_scaling = Fixed::one();
      // "Block" and "GroundBounce" are the names that count_events() later looks for in the bounce
      // tests.
      for (const char* sound : {"Block", "HitBass", "GroundBounce"}) f->sounds.push_back(sound);
    }
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

  // A hit of P2 (facing left) on P1: knockback 6 straight away from P2, hitstun 20, no hitlag.
  static HitboxData hit() {
    // The direction is relative to the attacker's facing: dir_x is +1, but facing_int is -1, so a
    // knockback of 6 sends the victim at 6 * 1 * -1 = -6, to the left. Tests that want a launch to
    // the right set dir_x to a negative value.
    HitboxData record;
    record.host = "P2";
    record.name = "P2_HB_0";
    record.hitstun_ticks = 20;
    record.knockback = Fixed::from_int(6);
    record.dir_x = Fixed::one();
    record.grounded_hit_state = "HurtGrounded";
    record.aerial_hit_state = "HurtAerial";
    record.facing = "Left";
    record.facing_int = -1;
    record.pos_x = 100;
    return record;
  }

  // The floor is y = 0 and up is negative. The grounded flag is recomputed right after the move
  // because it decides whether launch() uses the record's grounded or its aerial hit state; the
  // snapshot comes last so that it includes both.
  static void place(Fighter& f, std::int64_t x, std::int64_t y) {
    f.set_pos(x, y);
    f.update_grounded();
    f.update_data();
  }
  // The hit and the match's refresh of the snapshot that follows it.
  static void launch(Fighter& f, const HitboxData& record) {
    f.launched_by(record);
    f.update_data();
  }
  // Ticks the fighter directly and not through the match, so the opponent is not advanced with it.
  static void ticks(Fighter& f, int n) {
    for (int i = 0; i < n; ++i) f.tick();
  }
  static std::string state(const Fighter& f) { return f.current_state()->get_name(); }
  // The fighter must be in a state of type T when this is called. CharacterHurtState fits both the
  // grounded and the aerial state, for tests that read only what the two share.
  template <typename T>
  static T& hurt(const Fighter& f) {
    auto* s = dynamic_cast<T*>(f.current_state());
    EXPECT_NE(s, nullptr) << state(f);
    return *s;
  }
  // Compares the name alone, so it does not tell which of the two fighters raised the event.
  std::int64_t count_events(const std::string& name) const {
    std::int64_t n = 0;
    for (const PresentationEvent& e : world.match->events()) n += e.name == name ? 1 : 0;
    return n;
  }

 private:
  // The plain states come from recipes, while the hurt states need their own classes and are added
  // as typed children before the fighter is moved into the match. After that move the local
  // pointer is empty, so the returned reference comes from what add_fighter() hands back.
  Fighter& add(std::int64_t side) {
    std::vector<StateRecipe> states = basic_states();
    for (const char* name : {"Landing", "Knockdown", "HardKnockdown", "WallSlam"}) {
      states.push_back(endless_state(name));
    }
    auto fighter = make_object<Fighter>(states, side == 1 ? "P1" : "P2");
    auto* machine = fighter->get_node_as<StateMachine>("StateMachine");
    machine->create_child<HurtGrounded>("HurtGrounded");
    machine->create_child<HurtAerial>("HurtAerial");
    // The dizzy state is the grounded hurt state with one flag set, not a class of its own, so it
    // shares the grounded timing.
    machine->create_child<HurtGrounded>("HurtDizzy").dizzy = true;
    auto* added = static_cast<Fighter*>(world.match->add_fighter(std::move(fighter), side));
    place(*added, side == 1 ? -100 : 100, 0);
    added->set_facing(side == 1 ? 1 : -1);
    return *added;
  }
};

// The pair is declared before the two references because members are initialised in declaration
// order and the references are bound through the pair's pointers.
class HurtStates : public ::testing::Test {
 protected:
  HurtPair pair;
  Fighter& victim = *pair.p1;
  Fighter& attacker = *pair.p2;

  // Ticks the victim until its turn opens or it leaves the hurt state; the state tick it opened at,
  // or -1.
  std::int64_t tick_until_turn_opens(const std::string& hurt_state, int limit = 200) {
    // The flag is tested before each tick, so a turn that is already open is reported without
    // advancing the fighter. A result of -1 covers both ways to fail: the state was left first, or
    // the limit ran out.
    for (int i = 0; i < limit && HurtPair::state(victim) == hurt_state; ++i) {
      if (victim.state_interruptable) return HurtPair::hurt<CharacterHurtState>(victim).current_tick;
      victim.tick();
    }
    return -1;
  }
};

TEST_F(HurtStates, KeepTheHitRecordUnderHitboxAndMarkThemselvesHurt) {
  for (const char* entered : {"HurtGrounded", "HurtAerial", "HurtDizzy"}) {
    HurtPair fresh;
    HitboxData record = HurtPair::hit();
    // The victim stands on the ground, so this one field picks the state entered, even when it
    // names the aerial one.
    record.grounded_hit_state = entered;
    record.damage = 30;
    HurtPair::launch(*fresh.p1, record);
    ASSERT_EQ(HurtPair::state(*fresh.p1), entered);
    auto& s = HurtPair::hurt<CharacterHurtState>(*fresh.p1);
    EXPECT_TRUE(s.is_hurt_state) << entered;
    EXPECT_TRUE(fresh.p1->is_in_hurt_state(false)) << entered;
    EXPECT_TRUE(fresh.p1->is_in_hurt_state(false)) << entered;
    EXPECT_EQ(s.hitbox, record) << entered;
    // The record is kept twice, as a typed member and as a dictionary in the state's data.
    // Converting the dictionary back must give an equal record, so a field dropped by either
    // conversion would show here.
    const engine::Variant saved = s.data.as_dictionary().get("hitbox");
    ASSERT_TRUE(saved.is_dictionary()) << entered;
    EXPECT_EQ(HitboxData::from_dictionary(saved.as_dictionary()).value(), record) << entered;
  }
}

TEST_F(HurtStates, SharedEntryClearsTheFightersBookkeeping) {
  // Each value is set to something other than what is expected after the hit, so that a pass
  // proves that the entry wrote it. With air_movements_left at 0, for example, any refill is
  // visible.
  victim.blocked_hitbox_plus_frames = 4;
  victim.feinting = true;
  victim.busy_interrupt = false;
  victim.buffered_input = engine::Dictionary{{"action", "Jab"}};
  victim.brace_effect_applied_yet = false;
  victim.air_movements_left = 0;
  HitboxData record = HurtPair::hit();
  record.disable_collision = true;
  HurtPair::launch(victim, record);
  EXPECT_EQ(victim.blocked_hitbox_plus_frames, 0);
  EXPECT_FALSE(victim.feinting);
  EXPECT_TRUE(victim.busy_interrupt);
  EXPECT_TRUE(victim.buffered_input.empty());
  EXPECT_TRUE(victim.brace_effect_applied_yet);
  EXPECT_FALSE(victim.colliding_with_opponent);
  EXPECT_GT(victim.air_movements_left, 0);
}

TEST_F(HurtStates, TurnOpensAtHitstunOnTheGroundAndOneTickLaterInTheAirThenFallsBack) {
  struct Case {
    const char* what;
    bool airborne;
    const char* global_modifier;
    bool braced;
    std::int64_t opens_at;
  };
  // All rows start from the record's hitstun of 20. The modifier is applied first and the extra
  // air tick is added after it: 20 * 1.5 = 30 on the ground, and 20 * 0.5 = 10, plus 1, gives 11
  // in the air. After a brace 20 * 0.35 = 7, or 8 in the air.
  const Case cases[] = {
      {"grounded", false, "1.0", false, 20},
      {"aerial", true, "1.0", false, 21},
      {"grounded, hitstun modifier 1.5", false, "1.5", false, 30},
      {"aerial, hitstun modifier 0.5", true, "0.5", false, 11},
      {"grounded after a brace: R(20 * 0.35)", false, "1.0", true, 7},
      {"aerial after a brace", true, "1.0", true, 8},
  };
  for (const Case& c : cases) {
    HurtPair fresh;
    Fighter& f = *fresh.p1;
    f.global_hitstun_modifier = Fixed::from_text(c.global_modifier);
    f.braced_attack = c.braced;
    HitboxData record = HurtPair::hit();
    if (c.airborne) {
      // Starting 300 pixels up with a slow upward launch keeps the victim in the air past the
      // longest aerial hitstun, so a landing cannot end the state before the turn opens.
      HurtPair::place(f, -100, -300);
      record.knockback = Fixed::one();
      record.dir_y = -Fixed::one();
    }
    HurtPair::launch(f, record);
    const std::string hurt_state = c.airborne ? "HurtAerial" : "HurtGrounded";
    ASSERT_EQ(HurtPair::state(f), hurt_state) << c.what;
    std::int64_t opened = -1;
    for (int i = 0; i < 100 && HurtPair::state(f) == hurt_state; ++i) {
      if (f.state_interruptable) {
        // This is the counter of the hurt state, which starts with the state, and not the
        // fighter's own current_tick, which the constructor set to 1.
        opened = HurtPair::hurt<CharacterHurtState>(f).current_tick;
        break;
      }
      f.tick();
    }
    EXPECT_EQ(opened, c.opens_at) << c.what;
    EXPECT_TRUE(f.was_my_turn) << c.what;
    // The next tick chooses the fallback state, which the tick after enters.
    HurtPair::ticks(f, 2);
    EXPECT_EQ(HurtPair::state(f), "Wait") << c.what;
    // Leaving the hurt state starts the sadness immunity and ends the brace flags.
    EXPECT_GT(f.sadness_immunity_ticks, 0) << c.what;
    EXPECT_FALSE(f.hit_out_of_brace) << c.what;
    EXPECT_FALSE(f.state_interruptable) << c.what;
  }
}

// The expected values add up from knockback, steering and gravity. On the ground, steering against
// the hit gives -6 + 3.5 = -2.5; in the air, steering up gives 0 - 2.0 + 0.25 = -1.75 for y. A
// taken modifier of 2 turns -6 into -12, but a burst skips both steering and modifier and stays at
// -6. Gravity still applies to an aerial burst.
TEST_F(HurtStates, KnockbackAndSteeringSetTheLaunchVelocity) {
  struct Case {
    const char* what;
    bool airborne;
    std::int64_t di_x;
    std::int64_t di_y;
    HitboxType type;
    const char* knockback_taken;
    const char* vx;
    const char* vy;
  };
  // Knockback 6 to the left; full steering is 3.5 on the ground (x only) and 2.0 in the air; the air
  // adds one tick of gravity (0.25).
  const Case cases[] = {
      {"grounded, no steering", false, 0, 0, HitboxType::Normal, "1", "-6", "0"},
      {"grounded, steering against the knockback", false, 100, 0, HitboxType::Normal, "1", "-2.5", "0"},
      {"grounded steering ignores y", false, 0, -100, HitboxType::Normal, "1", "-6", "0"},
      {"aerial, steering up", true, 0, -100, HitboxType::Normal, "1", "-6", "-1.75"},
      {"aerial, steering with the knockback", true, -100, 0, HitboxType::Normal, "1", "-8", "0.25"},
      {"knockback taken doubled", false, 0, 0, HitboxType::Normal, "2", "-12", "0"},
      {"burst: no steering, no modifier", false, 100, 0, HitboxType::Burst, "2", "-6", "0"},
      {"aerial burst", true, 0, -100, HitboxType::Burst, "2", "-6", "0.25"},
  };
  for (const Case& c : cases) {
    HurtPair fresh;
    Fighter& f = *fresh.p1;
    if (c.airborne) HurtPair::place(f, -100, -150);
    // Steering input runs from -100 to 100 on each axis, and it must be in place before the launch
    // reads it.
    f.current_di = {Fixed::from_int(c.di_x), Fixed::from_int(c.di_y)};
    f.knockback_taken_modifier = Fixed::from_text(c.knockback_taken);
    HitboxData record = HurtPair::hit();
    record.hitbox_type = c.type;
    HurtPair::launch(f, record);
    EXPECT_TRUE(fixed_near(f.get_vel().x, c.vx)) << c.what;
    EXPECT_TRUE(fixed_near(f.get_vel().y, c.vy)) << c.what;
    EXPECT_EQ(f.get_facing_int(), 1) << c.what;  // against the knockback
  }
}

// The victim is at y = -150 and the hit 40 pixels above it, so the pull points straight up. With
// knockback 4 and one tick of gravity the vacuum gives -4 + 0.25 = -3.75, and pushing away gives 4
// + 0.25 = 4.25. The x velocity of 0 shows that the record's own dir_x of 1 is not used.
TEST_F(HurtStates, VacuumPullsTowardTheHitAndSendAwayPushesFromIt) {
  HitboxData record = HurtPair::hit();
  record.pos_x = -100;
  record.pos_y = -190;  // straight above the victim
  record.knockback = Fixed::from_int(4);
  struct Case {
    const char* what;
    bool vacuum;
    bool send_away;
    const char* vy;
  };
  const Case cases[] = {{"vacuum", true, false, "-3.75"}, {"send away", false, true, "4.25"}};
  for (const Case& c : cases) {
    HurtPair fresh;
    HurtPair::place(*fresh.p1, -100, -150);
    // One record serves both rows, so both flags are written each time; otherwise the vacuum of
    // the first row would still be set in the second.
    record.vacuum = c.vacuum;
    record.send_away_from_center = c.send_away;
    HurtPair::launch(*fresh.p1, record);
    EXPECT_TRUE(fixed_near(fresh.p1->get_vel().x, "0")) << c.what;
    EXPECT_TRUE(fixed_near(fresh.p1->get_vel().y, c.vy)) << c.what;
  }
}

// The hit lies 100 pixels to the victim's right, so there would be a direction to pull in. With no
// object for the host, the direction is the zero vector and the knockback of 6 comes to nothing.
TEST_F(HurtStates, VacuumFromAnAttackerThatIsGoneHasNoKnockback) {
  HitboxData record = HurtPair::hit();
  record.host = "7";  // a projectile that no longer exists
  record.vacuum = true;
  record.pos_x = 0;
  HurtPair::launch(victim, record);
  EXPECT_EQ(victim.get_vel().x, Fixed::zero());
  EXPECT_EQ(HurtPair::hurt<CharacterHurtState>(victim).get_vacuum_dir(record), FixedVec2{});
}

TEST_F(HurtStates, AVerticalLaunchTurnsTheVictimToFaceRight) {
  // The victim starts facing left, so facing right proves a turn. The row with -0.4 tells the
  // most: it sends the victim to the right, where facing against the knockback would mean left, so
  // a steep launch must follow a rule of its own.
  for (const char* dir_x : {"0", "0.4", "-0.4"}) {
    HurtPair fresh;
    fresh.p1->set_facing(-1);
    HitboxData record = HurtPair::hit();
    record.dir_x = Fixed::from_text(dir_x);
    record.dir_y = -Fixed::one();
    HurtPair::launch(*fresh.p1, record);
    EXPECT_EQ(fresh.p1->get_facing_int(), 1) << dir_x;
  }
}

TEST_F(HurtStates, ACounterHitMarksTheAttackersTurn) {
  HitboxData record = HurtPair::hit();
  record.counter_hit = true;
  HurtPair::launch(victim, record);
  EXPECT_TRUE(HurtPair::hurt<CharacterHurtState>(victim).counter);
  EXPECT_TRUE(attacker.counterhit_this_turn);
}

// On entry a downward hit on a standing victim is turned into an upward one: dir_y goes from 1 to
// -1 and the knockback becomes 8 * 0.5 = 4. The victim is then held at the floor in the
// "Knockdown" pose before it flies.
TEST_F(HurtStates, ADownwardGroundBounceHoldsFourTicksThenLaunchesAndActsInTheAir) {
  HitboxData record = HurtPair::hit();
  record.grounded_hit_state = "HurtAerial";
  record.dir_x = Fixed::zero();
  record.dir_y = Fixed::one();
  record.knockback = Fixed::from_int(8);
  record.ground_bounce = true;
  record.ground_bounce_knockback_modifier = Fixed::from_text("0.5");
  record.knockdown = true;
  record.hitstun_ticks = 10;
  HurtPair::launch(victim, record);
  auto& s = HurtPair::hurt<HurtAerial>(victim);
  EXPECT_TRUE(s.ground_bounced);
  EXPECT_EQ(s.hitbox.dir_y, -Fixed::one());
  EXPECT_EQ(s.hitbox.knockback, Fixed::from_int(4));
  // The dictionary in the state's data must carry the turned direction too, and not the one that
  // was handed in.
  const auto stored = HitboxData::from_dictionary(s.data.as_dictionary().get("hitbox").as_dictionary());
  EXPECT_EQ(stored->dir_y, -Fixed::one());
  EXPECT_EQ(pair.count_events("GroundBounce"), 1);

  // State ticks 0 to 2 keep the victim at y = 0, and by tick 3 it has been lifted by one pixel.
  // The real flight and the aerial pose begin after the fourth tick.
  for (std::int64_t tick = 0; tick <= 3; ++tick) {
    victim.update_data();
    EXPECT_EQ(s.current_tick, tick);
    EXPECT_EQ(victim.get_pos().y, tick < 3 ? 0 : -1) << tick;
    EXPECT_EQ(s.anim_name, "Knockdown") << tick;
    victim.tick();
  }
  EXPECT_LT(victim.get_pos().y, -1);
  EXPECT_EQ(s.anim_name, "HurtAerial");
  // The held ticks count toward the hitstun: 10 plus the extra air tick gives 11, with nothing
  // added for the bounce.
  EXPECT_EQ(tick_until_turn_opens("HurtAerial"), 11);
  EXPECT_FALSE(victim.is_grounded());
}

TEST_F(HurtStates, ALandingWithAirGroundBounceReflectsTheFall) {
  HurtPair::place(victim, -100, -10);
  HitboxData record = HurtPair::hit();
  record.dir_x = Fixed::zero();
  record.dir_y = Fixed::one();
  record.knockback = Fixed::from_int(5);
  record.air_ground_bounce = true;
  record.hitstun_ticks = 100;
  HurtPair::launch(victim, record);
  auto& s = HurtPair::hurt<HurtAerial>(victim);
  Fixed fall_speed;
  // The speed is saved before each tick, so after the loop it holds what the victim carried into
  // the tick that bounced. The bounce must return exactly that speed upward, with no gravity added
  // or loss taken in the same tick.
  for (int i = 0; i < 5 && !s.ground_bounced; ++i) {
    fall_speed = victim.get_vel().y;
    victim.tick();
  }
  ASSERT_TRUE(s.ground_bounced);
  EXPECT_EQ(s.bounce_frames, HurtAerial::BOUNCE_FRAMES);
  EXPECT_GT(fall_speed, Fixed::zero());
  EXPECT_EQ(victim.get_vel().y, -fall_speed);
  for (int i = 0; i < 8; ++i) victim.tick();
  EXPECT_EQ(HurtPair::state(victim), "HurtAerial");  // bounced once, still flying
  EXPECT_FALSE(victim.is_grounded());
}

TEST_F(HurtStates, AWallWithoutASlamBouncesTheVictimBack) {
  struct Case {
    std::int64_t speed;
    bool dust;
  };
  // The victim is sent left and comes back to the right: 8 * 0.85 = 6.8 and 4 * 0.85 = 3.4. The
  // dust column also stands for the smoke, because 8 lies above the smoke threshold of 6.5 and 4
  // below it.
  for (const Case& c : {Case{8, true}, Case{4, false}}) {
    HurtPair fresh;
    Fighter& f = *fresh.p1;
    HurtPair::place(f, -190, -150);  // the collision box touches the left wall
    HitboxData record = HurtPair::hit();
    record.knockback = Fixed::from_int(c.speed);
    record.hitstun_ticks = 100;
    HurtPair::launch(f, record);
    // The hit itself brings no hitlag, so the hitlag found after the next tick can come only from
    // the wall.
    EXPECT_EQ(f.hitlag_ticks, 0) << c.speed;
    f.tick();
    EXPECT_EQ(HurtPair::state(f), "HurtAerial") << c.speed;
    EXPECT_EQ(f.hitlag_ticks, HurtAerial::WALL_BOUNCE_HITLAG) << c.speed;
    // The speed it hit the wall with, reversed and cut to 0.85.
    EXPECT_EQ(f.get_vel().x, Fixed::from_int(c.speed) * Fixed::from_text("0.85")) << c.speed;
    EXPECT_EQ(fresh.count_events("Block"), 1) << c.speed;
    EXPECT_EQ(fresh.count_events(HurtAerial::BOUNCE_PARTICLE), c.dust ? 1 : 0) << c.speed;
    // Knockback faster than 6.5 trails smoke.
    EXPECT_EQ(fresh.count_events(CharacterHurtState::KNOCKBACK_SMOKE_EFFECT) > 0, c.dust) << c.speed;
    // Frozen by the hitlag for three ticks.
    const std::int64_t tick = HurtPair::hurt<HurtAerial>(f).current_tick;
    HurtPair::ticks(f, 3);
    EXPECT_EQ(HurtPair::hurt<HurtAerial>(f).current_tick, tick) << c.speed;
  }
}

// Two slams used still allow a third, while three used refuse the next and leave the victim in its
// hurt state. For the right wall dir_x is -1, which sends the victim right because the attacker
// faces left. A wall of -1 in the table means that no slam, and so no wall number, is expected.
TEST_F(HurtStates, WallSlamHandsOverWithTheWallUntilThreeSlamsAreUsed) {
  struct Case {
    const char* what;
    bool airborne;
    std::int64_t x;
    const char* dir_x;
    std::int64_t slams_used;
    const char* expected;
    std::int64_t wall;
  };
  const Case cases[] = {
      {"aerial, left wall", true, -190, "1", 0, "WallSlam", 0},
      {"aerial, right wall", true, 190, "-1", 2, "WallSlam", 1},
      {"aerial, fourth slam", true, -190, "1", 3, "HurtAerial", -1},
      {"grounded, left wall", false, -190, "1", 0, "WallSlam", 0},
      {"grounded, fourth slam", false, -190, "1", 3, "HurtGrounded", -1},
  };
  for (const Case& c : cases) {
    HurtPair fresh;
    Fighter& f = *fresh.p1;
    HurtPair::place(f, c.x, c.airborne ? -150 : 0);
    f.wall_slams = c.slams_used;
    HitboxData record = HurtPair::hit();
    record.dir_x = Fixed::from_text(c.dir_x);
    record.wall_slam = true;
    record.hitstun_ticks = 100;
    HurtPair::launch(f, record);
    HurtPair::ticks(f, 2);
    EXPECT_EQ(HurtPair::state(f), c.expected) << c.what;
    if (c.wall >= 0) {
      // The hurt state hands the wall over as a plain integer in the new state's data: 0 for the
      // left wall and 1 for the right.
      const engine::Variant data = f.current_state()->data;
      ASSERT_TRUE(data.is_int()) << c.what;
      EXPECT_EQ(data.as_int(), c.wall) << c.what;
    }
  }
}

TEST_F(HurtStates, PressedAgainstTheWallWithoutASlamTheGroundedKnockbackStops) {
  HurtPair::place(victim, -190, 0);
  // The flag is set by hand before the launch. The knockback points left, into the wall, and the
  // record asks for no slam, so the state drops the x velocity instead of changing state.
  victim.touching_wall = true;
  HurtPair::launch(victim, HurtPair::hit());
  EXPECT_EQ(victim.get_vel().x, Fixed::zero());
  EXPECT_EQ(HurtPair::state(victim), "HurtGrounded");
}

TEST_F(HurtStates, LandingHandsOverByKnockdownAndHealth) {
  struct Case {
    const char* what;
    bool knockdown;
    bool hard_knockdown;
    bool extends;
    std::int64_t hp;
    std::int64_t hitstun;
    const char* lands_into;
    bool acts_in_the_air;
  };
  // The last column tells whether the turn opened before the landing. With hitstun 5 it would open
  // long before the victim comes down, and in the first two rows the knockdown extension holds it
  // back. The last row has no knockdown, so the turn opens in the air, yet at 0 hp the landing
  // still leads to "Knockdown".
  const Case cases[] = {
      {"knockdown extends hitstun", true, false, true, 1500, 5, "Knockdown", false},
      {"hard knockdown", true, true, true, 1500, 5, "HardKnockdown", false},
      {"knockdown without extension acts first", true, false, false, 1500, 100, "Knockdown", false},
      {"no knockdown", false, false, true, 1500, 100, "Landing", false},
      {"no knockdown at 0 hp", false, false, true, 0, 5, "Knockdown", true},
  };
  for (const Case& c : cases) {
    HurtPair fresh;
    Fighter& f = *fresh.p1;
    HurtPair::place(f, -100, -60);
    HitboxData record = HurtPair::hit();
    record.dir_y = -Fixed::one();
    record.knockback = Fixed::from_int(2);
    record.knockdown = c.knockdown;
    record.hard_knockdown = c.hard_knockdown;
    record.knockdown_extends_hitstun = c.extends;
    record.hitstun_ticks = c.hitstun;
    HurtPair::launch(f, record);
    // Health is set after the launch so that the hit cannot change the value under test.
    f.hp = c.hp;
    bool acted = false;
    for (int i = 0; i < 200 && HurtPair::state(f) == "HurtAerial"; ++i) {
      acted = acted || f.state_interruptable;
      f.tick();
    }
    EXPECT_EQ(HurtPair::state(f), c.lands_into) << c.what;
    EXPECT_EQ(acted, c.acts_in_the_air) << c.what;
  }
}

// A flat hit sends a standing victim into the aerial state while it is still on the floor. For the
// 3 minimum frames the floor does not count as a landing, and the pose is the grounded one for a
// low hit; two ticks later the state hands over to "Landing".
TEST_F(HurtStates, LandingBeforeTheMinimumGroundedFramesShowsTheGroundedPose) {
  HitboxData record = HurtPair::hit();
  record.grounded_hit_state = "HurtAerial";
  record.hit_height = HitHeight::Low;
  record.dir_y = Fixed::zero();
  record.knockback = Fixed::one();
  record.minimum_grounded_frames = 3;
  record.hitstun_ticks = 100;
  HurtPair::launch(victim, record);
  auto& s = HurtPair::hurt<HurtAerial>(victim);
  for (int i = 0; i < 3; ++i) victim.tick();
  EXPECT_EQ(HurtPair::state(victim), "HurtAerial");
  EXPECT_EQ(s.anim_name, "HurtGroundedLow");
  HurtPair::ticks(victim, 2);
  EXPECT_EQ(HurtPair::state(victim), "Landing");
}

// The turn opens at exactly the hitstun of 3, without the extra tick of the aerial state. Throws
// must stay impossible while the state lasts and become possible again once it is left.
TEST_F(HurtStates, TheDizzyVariantIsThrowInvulnerableUntilItEnds) {
  HitboxData record = HurtPair::hit();
  record.grounded_hit_state = "HurtDizzy";
  record.hitstun_ticks = 3;
  HurtPair::launch(victim, record);
  EXPECT_FALSE(victim.can_be_thrown());
  EXPECT_EQ(tick_until_turn_opens("HurtDizzy"), 3);
  HurtPair::ticks(victim, 2);
  EXPECT_EQ(HurtPair::state(victim), "Wait");
  EXPECT_TRUE(victim.can_be_thrown());
}

TEST_F(HurtStates, EnteredWithoutARecordTheStateOpensTheTurnAtOnce) {
  // The three inputs fail at different depths: no data at all, a "hitbox" that is not a
  // dictionary, and a dictionary with text where a number belongs. Each must be logged and
  // replaced by a default record, whose hitstun lets the turn open on the first state tick.
  for (const engine::Variant& data :
       {engine::Variant(), engine::Variant(engine::Dictionary{{"hitbox", "not a record"}}),
        engine::Variant(engine::Dictionary{{"hitbox", engine::Dictionary{{"hitstun_ticks", "ten"}}}})}) {
    HurtPair fresh;
    // The capture starts before the state change so that it also catches a message logged on
    // entry.
    engine::LogCapture log;
    fresh.p1->change_state("HurtGrounded", data);
    fresh.p1->state_tick();
    EXPECT_TRUE(log.contains("hit record"));
    auto& s = HurtPair::hurt<HurtGrounded>(*fresh.p1);
    EXPECT_EQ(s.hitbox, HitboxData{});
    EXPECT_TRUE(fresh.p1->state_interruptable);
    // What it was handed stays as it was.
    EXPECT_EQ(s.data, data);
  }
}

// The clone is taken three ticks into the hurt state, with both kinds of bounce enabled. Original
// and twin are then ticked side by side, so state that the copy missed or still shared with the
// original would show as a different position or state name. The asserts stop at the first tick
// that differs.
TEST_F(HurtStates, AClonedMatchContinuesTheHurtStateExactly) {
  HurtPair::place(victim, -100, -100);
  HitboxData record = HurtPair::hit();
  record.dir_y = Fixed::one();
  record.ground_bounce = true;
  record.air_ground_bounce = true;
  HurtPair::launch(victim, record);
  HurtPair::ticks(victim, 3);
  MatchContext& clone = pair.world.add_clone();
  auto* twin = dynamic_cast<Fighter*>(clone.find_object("P1"));
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(HurtPair::hurt<HurtAerial>(*twin).hitbox, HurtPair::hurt<HurtAerial>(victim).hitbox);
  for (int i = 0; i < 40; ++i) {
    victim.tick();
    twin->tick();
    ASSERT_EQ(twin->get_pos(), victim.get_pos()) << i;
    ASSERT_EQ(HurtPair::state(*twin), HurtPair::state(victim)) << i;
  }
}

}  // namespace
}  // namespace sim::test
