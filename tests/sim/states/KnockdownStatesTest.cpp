/*
 * Puts fighters straight into the knockdown, getup, wall slam and held states and checks what each
 * does on entry, while it runs and when it is left. Most tests advance one fighter with
 * GrabFighters::step(), which runs its state and refreshes its snapshot; a few tick the fighter or
 * the whole world where more than the state must advance. Tests that run a state several times go
 * through "Wait" in between, so that each pass enters it anew. The wall slam count outlives those
 * changes, so tests set it by hand or let it grow on purpose.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Variant.h"
#include "sim/object/MatchContext.h"
#include "sim/object/PresentationEvent.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/GrabFighters.h"

namespace sim::test {
namespace {

// The wall slam state takes its wall as an integer in the state data, hence the cast from the
// enum.
const engine::Variant LEFT_WALL{static_cast<std::int64_t>(CharacterHurtState::BOUNCE::LEFT_WALL)};
const engine::Variant RIGHT_WALL{static_cast<std::int64_t>(CharacterHurtState::BOUNCE::RIGHT_WALL)};

class KnockdownStates : public ::testing::Test {
 protected:
  GrabFighters m;
  Fighter& p1 = *m.p1;
  Fighter& p2 = *m.p2;

  // The match's list can still hold bumps from earlier rows of a test, so each match overwrites
  // the one before and the newest is returned. The result is empty if that object never bumped the
  // camera.
  std::optional<PresentationEvent> last_bump(const std::string& object) const {
    std::optional<PresentationEvent> found;
    for (const PresentationEvent& e : m.world.match->events()) {
      if (e.kind == PresentationEvent::Kind::CameraBump && e.object == object) found = e;
    }
    return found;
  }
  // The state counter on which the wall slam asks to end, and the state it asks for; the fighter is
  // held on the ground or in the air throughout.
  std::pair<std::int64_t, std::string> run_wall_slam(bool airborne) {
    auto& slam = GrabFighters::state<WallSlam>(p1, "WallSlam");
    for (int i = 0; i < 40; ++i) {
      // Putting the fighter back at the same height before every step means that its time, and not
      // a landing or a take-off, ends the slam. The velocity is left alone and keeps building up.
      GrabFighters::place(p1, p1.get_pos().x, airborne ? -100 : 0);
      GrabFighters::step(p1);
      // The request is read right after the step that made it, before a further step can enter the
      // next state, so the counter still belongs to the slam. The 40 steps leave room beyond the
      // latest end of 31.
      if (p1.state_machine->has_pending_change())
        return {slam.current_tick, p1.state_machine->queued_states.front()};
    }
    return {-1, {}};
  }
};

// ---- Knockdown ----

TEST_F(KnockdownStates, AKnockdownLaysTheFighterOnTheFloorOutOfReachOfOrdinaryHits) {
  struct Case {
    const char* state;
    std::int64_t shake;
    const char* time;
  };
  const Case cases[] = {{"Knockdown", 6, "0.25"}, {"HardKnockdown", 7, "0.35"}};
  for (const Case& c : cases) {
    p1.change_state("Wait");
    // The fighter starts 20 pixels up and moving down, so the first step has to put it on the
    // floor and stop the fall while keeping the slide.
    GrabFighters::place(p1, -100, -20);
    p1.set_vel(Fixed::from_int(3), Fixed::from_int(4));
    p1.change_state(c.state);
    EXPECT_TRUE(p1.is_otg()) << c.state;
    GrabFighters::step(p1);
    EXPECT_EQ(p1.get_pos().y, 0) << c.state;
    EXPECT_TRUE(p1.is_grounded());
    EXPECT_EQ(p1.get_vel().y, Fixed::zero());
    EXPECT_GT(p1.get_vel().x, Fixed::zero());  // the slide goes on, slowed by friction
    EXPECT_TRUE(p1.on_the_ground);
    EXPECT_FALSE(p1.colliding_with_opponent);
    const auto bump = last_bump("P1");
    ASSERT_TRUE(bump) << c.state;
    EXPECT_EQ(bump->amount, Fixed::from_int(c.shake));
    EXPECT_EQ(bump->time, Fixed::from_text(c.time));
    EXPECT_EQ(bump->direction, (FixedVec2{Fixed::zero(), -Fixed::one()}));
  }
}

TEST_F(KnockdownStates, OnlyHitsThatReachALyingFighterTouchAKnockedDownOne) {
  // No throw is carried out here; the throw state serves only as the source of a hit record whose
  // hits_otg flag can be switched.
  auto& release = GrabFighters::state<ThrowState>(p2, "ForwardThrow");
  for (bool hits_otg : {false, true}) {
    p1.change_state("Wait");
    p1.change_state("Knockdown");
    GrabFighters::step(p1);
    const std::int64_t hp = p1.hp;
    release.hits_otg = hits_otg;
    p1.hit_by(release.release_record());
    EXPECT_EQ(GrabFighters::current(p1), hits_otg ? "HurtGrounded" : "Knockdown");
    EXPECT_EQ(p1.hp < hp, hits_otg);
  }
}

TEST_F(KnockdownStates, TheSlideLosesAnEighthOfAPixelPerTick) {
  p1.change_state("Knockdown");
  p1.set_vel(Fixed::from_int(2), Fixed::zero());
  GrabFighters::step(p1);
  // The loss is measured between the first and second step, so anything the entry step does to the
  // velocity stays out of the result.
  const Fixed first = p1.get_vel().x;
  GrabFighters::step(p1);
  EXPECT_EQ(first - p1.get_vel().x, Getup::GROUND_FRIC);
}

TEST_F(KnockdownStates, AKnockdownEndsIntoTheGetupAndLeavingItStandsTheFighterUp) {
  p1.change_state("Knockdown");
  // Twelve steps cover the 10 ticks of the knockdown and the change of state, but are too few for
  // the 5 ticks of "Getup" to run out as well.
  for (int i = 0; i < 12; ++i) GrabFighters::step(p1);
  EXPECT_EQ(GrabFighters::current(p1), "Getup");
  EXPECT_FALSE(p1.on_the_ground);
  EXPECT_TRUE(p1.colliding_with_opponent);
  EXPECT_FALSE(p1.is_otg());
}

TEST_F(KnockdownStates, AKnockedOutFighterStaysDownUntilItHasHealthAgain) {
  p1.hp = 0;
  p1.change_state("Knockdown");
  // Sixty steps are six times the length of the state, so only the missing health can be holding
  // the fighter down.
  for (int i = 0; i < 60; ++i) GrabFighters::step(p1);
  EXPECT_EQ(GrabFighters::current(p1), "Knockdown");
  // Health given back (a new round of the same fighters): the next knockdown ends by its length again.
  p1.hp = 100;
  // The same state object is entered a second time, so nothing from the knockdown at 0 hp may
  // linger in it.
  p1.change_state("Wait");
  p1.change_state("Knockdown");
  for (int i = 0; i < 12; ++i) GrabFighters::step(p1);
  EXPECT_EQ(GrabFighters::current(p1), "Getup");
}

// ---- Getup ----

TEST_F(KnockdownStates, GettingUpIsUntouchableAndThrowsCannotTakeTheFighterForThreeTicksAfter) {
  p2.change_state("Grab", engine::Dictionary{{"x", -1}, {"y", 0}});
  GrabFighters::step(p2);
  ThrowBox& box = GrabFighters::throw_box(p2);
  ASSERT_TRUE(box.active);
  // This is the baseline: an idle fighter can be taken by this box, so the immunity seen later
  // must come from the getup.
  EXPECT_FALSE(p1.is_invulnerable_to(box, &p2));

  p1.change_state("Getup");
  GrabFighters::step(p1);
  EXPECT_TRUE(p1.invulnerable);
  EXPECT_TRUE(p1.colliding_with_opponent);
  p1.change_state("Wait");
  EXPECT_FALSE(p1.invulnerable);
  EXPECT_EQ(p1.wakeup_throw_immunity_ticks, Fighter::WAKEUP_THROW_IMMUNITY_TICKS);
  std::vector<bool> immune;
  // Immunity is sampled before each tick counts it down, so three ticks of it give three true
  // samples, and the fourth is already false.
  for (int i = 0; i < 5; ++i) {
    immune.push_back(p1.is_invulnerable_to(box, &p2));
    p1.tick();
  }
  EXPECT_EQ(immune, (std::vector<bool>{true, true, true, false, false}));
}

// ---- Wall slam ----

TEST_F(KnockdownStates, EachSlamOfAComboEndsSoonerAndFallsFaster) {
  struct Case {
    std::int64_t slams_before;
    bool airborne;
    std::int64_t ends_at;
    const char* next;
    const char* gravity;
    const char* fall_limit;
  };
  // Each slam already taken ends the next one 8 ticks sooner (21, 13, 5), and being in the air
  // adds 5 (26, 18, 10). Gravity grows by 0.2 and the fall limit by 0.5 per slam.
  const Case cases[] = {
      {0, false, 21, "Knockdown", "0.25", "5.0"}, {1, false, 13, "Knockdown", "0.45", "5.5"},
      {2, false, 5, "Knockdown", "0.65", "6.0"},  {0, true, 26, "Fall", "0.25", "5.0"},
      {1, true, 18, "Fall", "0.45", "5.5"},       {2, true, 10, "Fall", "0.65", "6.0"},
  };
  for (const Case& c : cases) {
    p1.change_state("Wait");
    p1.wall_slams = c.slams_before;
    // Starting from rest makes the y velocity after the first step exactly one tick of gravity.
    p1.set_vel(Fixed::zero(), Fixed::zero());
    GrabFighters::place(p1, -280, -50);
    p1.change_state("WallSlam", LEFT_WALL);
    EXPECT_TRUE(p1.clipping_wall);
    GrabFighters::step(p1);
    EXPECT_EQ(p1.wall_slams, c.slams_before + 1);
    if (c.airborne) {
      EXPECT_EQ(p1.get_vel().y, Fixed::from_text(c.gravity)) << c.slams_before;
    }
    const auto [tick, next] = run_wall_slam(c.airborne);
    EXPECT_EQ(tick, c.ends_at) << c.slams_before << (c.airborne ? " in the air" : " on the ground");
    EXPECT_EQ(next, c.next);
    if (c.airborne) {
      // Every airborne row lasts long enough to reach its limit: 26 ticks at 0.25 would give 6.5,
      // which is cut to 5.0.
      EXPECT_EQ(p1.get_vel().y, Fixed::from_text(c.fall_limit)) << c.slams_before;
    }
  }
}

TEST_F(KnockdownStates, OnlyTheFirstSlamOfAComboRaisesItsProration) {
  p1.combo_proration = 2;
  // The proration rises from 2 to 3 with the first slam and then stays, because the slam count is
  // not reset by passing through "Wait".
  for (std::int64_t expected : {3, 3, 3}) {
    p1.change_state("Wait");
    p1.change_state("WallSlam", LEFT_WALL);
    GrabFighters::step(p1);
    EXPECT_EQ(p1.combo_proration, expected);
  }
  EXPECT_EQ(p1.wall_slams, 3);
}

TEST_F(KnockdownStates, TheSlamPinsTheFighterToTheWallEdgeAtLeast30PixelsUp) {
  struct Case {
    const char* what;
    engine::Variant wall;
    std::int64_t start_y;
    std::int64_t di_y;
    std::int64_t x;
    std::int64_t y;
    std::int64_t facing;
  };
  // The height is first raised to at least 30 pixels and then steered by up to 10, so -10 becomes
  // -30 and full steering down gives -20. The x position snaps to the stage edge at 300, and the
  // fighter faces away from the wall. Without a wall in the data the right one is used.
  const Case cases[] = {
      {"left wall, low", LEFT_WALL, -10, 0, -300, -30, 1},
      {"left wall, steered down", LEFT_WALL, -10, 100, -300, -20, 1},
      {"right wall, high", RIGHT_WALL, -80, 0, 300, -80, -1},
      {"right wall, steered up", RIGHT_WALL, -10, -100, 300, -40, -1},
      {"no wall given", engine::Variant(), -10, 0, 300, -30, -1},
  };
  for (const Case& c : cases) {
    p1.change_state("Wait");
    p1.wall_slams = 0;
    p1.current_di = FixedVec2{Fixed::zero(), Fixed::from_int(c.di_y)};
    p1.set_vel(Fixed::zero(), Fixed::zero());
    GrabFighters::place(p1, c.x > 0 ? 290 : -290, c.start_y);
    p1.change_state("WallSlam", c.wall);
    p1.state_tick();
    // The position is read from chara because state_tick() alone does not refresh the snapshot as
    // step() would.
    EXPECT_EQ(p1.chara.get_x(), c.x) << c.what;
    EXPECT_EQ(p1.chara.get_y(), c.y) << c.what;
    EXPECT_EQ(p1.get_facing_int(), c.facing) << c.what;
    const auto bump = last_bump("P1");
    ASSERT_TRUE(bump);
    EXPECT_EQ(bump->direction, (FixedVec2{Fixed::from_int(c.facing), Fixed::zero()})) << c.what;
    EXPECT_EQ(bump->amount, Fixed::from_int(WallSlam::BUMP_AMOUNT));
  }
}

TEST_F(KnockdownStates, ASlamWhoseComboWasResetEndsAtTick31AtTheLatest) {
  p1.change_state("WallSlam", LEFT_WALL);
  GrabFighters::step(p1);
  // The count is read while the slam runs, not just on entry. Continuing the steps of 8 from the
  // airborne rows above, a count of 0 would mean 26 + 8 = 34, so an end at 31 shows the upper
  // limit at work.
  p1.wall_slams = 0;  // the attacker's combo ended while the slam went on
  const auto [tick, next] = run_wall_slam(true);
  EXPECT_EQ(tick, 31);
  EXPECT_EQ(next, "Fall");
}

TEST_F(KnockdownStates, TheSlamAndTheHoldAreHurtStatesTheKnockdownIsNot) {
  EXPECT_TRUE(GrabFighters::state(p1, "WallSlam").is_hurt_state);
  EXPECT_TRUE(GrabFighters::state(p1, "Grabbed").is_hurt_state);
  EXPECT_FALSE(GrabFighters::state(p1, "Knockdown").is_hurt_state);
  EXPECT_FALSE(GrabFighters::state(p1, "Getup").is_hurt_state);
}

// ---- Grabbed ----

TEST_F(KnockdownStates, AHeldFighterFloatsUntouchableAndStopsCollidingUntilLetGo) {
  // Entering the held state changes both fighters, since the holder stops colliding as well.
  // Letting go is called on the holder, and it must undo the floating and the invulnerability of
  // the held one.
  p2.change_state("Grabbed");
  EXPECT_FALSE(p2.get_snap_to_ground());
  EXPECT_FALSE(p2.colliding_with_opponent);
  EXPECT_FALSE(p1.colliding_with_opponent);
  EXPECT_TRUE(p2.invulnerable);
  p1.release_opponent();
  EXPECT_EQ(GrabFighters::current(p2), "Fall");
  EXPECT_TRUE(p2.get_snap_to_ground());
  EXPECT_FALSE(p2.invulnerable);
}

TEST_F(KnockdownStates, TwoFightersGrabbingEachOtherBothReturnToWait) {
  p1.change_state("Grabbed");
  p2.change_state("Grabbed");
  // The whole world is ticked because both fighters have to advance; one tick must free both, into
  // "Wait" and not into the "Fall" of a normal release.
  m.world.tick();
  EXPECT_EQ(GrabFighters::current(p1), "Wait");
  EXPECT_EQ(GrabFighters::current(p2), "Wait");
}

}  // namespace
}  // namespace sim::test
