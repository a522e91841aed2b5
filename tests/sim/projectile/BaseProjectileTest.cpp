// The projectile base: owners through the creator, the end of a projectile, parries, the ceiling and
// the handling of being hit.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/fighter/FighterFixture.h"
#include "sim/object/HitboxData.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/ProjectileFixture.h"

namespace sim {
namespace {

using test::ProjectileWorld;

// Joins the test framework's fixture with the projectile world, so every test gets a new match
// with P1 and P2. Most tests tick once after spawning, because a projectile is initialised only
// then, and call its handlers directly afterwards.
class ProjectileBaseTest : public ::testing::Test, public ProjectileWorld {
 protected:
  // A fireball that stays where it is, above the ground.
  BaseProjectile& still_shot(ProjectileWorld::Options options = {}) {
    // Up is negative y, so -50 is above the ground. With move_x at 0 the shot keeps its place, and
    // a test sees only the effects it causes itself.
    return spawn<DefaultFireball>(
        0, -50, 1, [](DefaultFireball& s) { s.move_x = 0; }, {}, options);
  }

  // Returns copies of the events of one kind, in the order the match holds them.
  std::vector<PresentationEvent> events(PresentationEvent::Kind kind) const {
    std::vector<PresentationEvent> out;
    for (const PresentationEvent& e : world.match->events()) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }
};

TEST_F(ProjectileBaseTest, OwnersComeFromTheCreatorWhileItExists) {
  BaseProjectile& shot = still_shot();
  EXPECT_EQ(shot.get_fighter(), p1);
  EXPECT_EQ(shot.get_opponent(), p2);
}

TEST_F(ProjectileBaseTest, AFreedCreatorLeavesTheFightersBySide) {
  for (std::int64_t side : {1, 2}) {
    SCOPED_TRACE("side " + std::to_string(side));
    BaseProjectile& parent = still_shot();
    // The creator is another projectile and not a fighter, so it can be freed while both fighters
    // stay in the match.
    BaseProjectile& child = spawn<DefaultFireball>(
        0, -50, 1, [](DefaultFireball& s) { s.move_x = 0; }, {}, {}, &parent);
    ASSERT_EQ(child.creator(), &parent);
    // Once the creator is gone the side number alone decides: 1 gives P1 with P2 as opponent, 2
    // the reverse. It is overwritten here to try both, as the shot descends from P1.
    child.id = side;
    parent.queue_free();
    // The parent is destroyed only here; until then creator() could still find it.
    world.tree.end_frame();
    ASSERT_EQ(child.creator(), nullptr);
    EXPECT_EQ(child.get_fighter(), side == 1 ? p1 : p2);
    EXPECT_EQ(child.get_opponent(), side == 1 ? p2 : p1);
  }
}

TEST_F(ProjectileBaseTest, DisablingEndsTheProjectileOnce) {
  world.match->mods_active = true;
  BaseProjectile& shot = still_shot({.with_hitbox = true, .with_hooks = true});
  world.tick();
  Hitbox& box = hitbox(shot);
  // Activated by hand so that disabling has an open hitbox to close.
  flight<DefaultFireball>(shot).activate_hitbox(box);
  ASSERT_TRUE(box.active);

  shot.disable();
  // The second call must do nothing, as the single hook call and the single StopParticles event
  // below show.
  shot.disable();
  EXPECT_TRUE(shot.disabled);
  EXPECT_FALSE(box.active);
  EXPECT_EQ(hooks(shot).disables, 1);
  EXPECT_EQ(events(PresentationEvent::Kind::StopParticles).size(), 1u);
  // Out of the simulation: the match no longer ticks it, the map treats it as absent.
  const std::int64_t tick = shot.current_tick;
  world.tick();
  EXPECT_EQ(shot.current_tick, tick);
  EXPECT_EQ(p1->obj_from_name(shot.obj_name), nullptr);
}

TEST_F(ProjectileBaseTest, AParryEmitsTheSignalAndTheHookWithoutExtraHitlag) {
  world.match->mods_active = true;
  BaseProjectile& shot = still_shot({.with_hooks = true});
  world.tick();
  // A value other than zero, so the zero hitlag below shows that a parry does not apply it.
  flight<DefaultFireball>(shot).extra_parry_hitlag = 5;
  int signalled = 0;
  shot.got_parried_signal.connect([&] { ++signalled; });
  shot.on_got_parried();
  EXPECT_EQ(signalled, 1);
  EXPECT_EQ(hooks(shot).parries, 1);
  EXPECT_EQ(shot.hitlag_ticks, 0);
}

TEST_F(ProjectileBaseTest, TheCeilingDisablesOnlyWithFizzleOnCeiling) {
  world.match->has_ceiling = true;
  world.match->ceiling_height = 100;
  for (bool fizzle : {false, true}) {
    SCOPED_TRACE(fizzle ? "fizzle on ceiling" : "no fizzle");
    BaseProjectile& shot = spawn<DefaultFireball>(0, -99, 1, [](DefaultFireball& s) {
      s.move_x = 0;
      s.move_y = -5;
    });
    shot.fizzle_on_ceiling = fizzle;
    world.tick();
    // The step would end at -99 - 5 = -104, past the ceiling at -100. The position is held there
    // in both passes; fizzle_on_ceiling decides only whether the shot ends as well.
    EXPECT_EQ(shot.chara.get_y(), -100);
    EXPECT_EQ(shot.disabled, fizzle);
  }
}

TEST_F(ProjectileBaseTest, AHitboxThatDoesNotHitProjectilesNeverHitsOne) {
  BaseProjectile& shot = still_shot();
  world.tick();
  // The probe box hangs under a state of P2 and gets its host by hand, as the attack of an
  // opponent would have it.
  auto& box = p2->get_node("StateMachine/Wait")->create_child<Hitbox>("Probe");
  box.host = p2;
  box.hits_projectiles = false;
  EXPECT_TRUE(shot.is_invulnerable_to(box, p2));
  box.hits_projectiles = true;
  EXPECT_FALSE(shot.is_invulnerable_to(box, p2));
  // The object's rule still holds: an aerial projectile is safe from a box that misses aerials.
  box.hits_vs_aerial = false;
  // The shot hovers at y = -50 and so counts as aerial; the two rules are checked separately, and
  // either one is enough to block the hit.
  EXPECT_TRUE(shot.is_invulnerable_to(box, p2));
}

TEST_F(ProjectileBaseTest, AThrowRecordOnlyReachesTheHook) {
  world.match->mods_active = true;
  BaseProjectile& shot = still_shot({.with_hooks = true});
  world.tick();
  int got_hit = 0;
  shot.got_hit.connect([&] { ++got_hit; });
  HitboxData record;
  // The hitlag and rumble values are all set, so the zeros and the empty event list below prove
  // that a throw skips them.
  record.throw_ = true;
  record.host = "P2";
  record.victim_hitlag = 6;
  record.hitlag_ticks = 4;
  record.rumble = true;
  shot.hit_by(record);
  EXPECT_EQ(hooks(shot).hits, 1);
  EXPECT_EQ(got_hit, 0);
  EXPECT_EQ(shot.hitlag_ticks, 0);
  EXPECT_EQ(p2->hitlag_ticks, 0);
  EXPECT_TRUE(events(PresentationEvent::Kind::Rumble).empty());
}

TEST_F(ProjectileBaseTest, AHitScalesTheHitlagOfTheProjectileAndRaisesTheAttackers) {
  struct Case {
    const char* name;
    bool apply_to_attacker;
    std::int64_t attacker_before;
    std::int64_t attacker_after;
  };
  // The modifier 0.5 turns the record's 4 ticks into 2 for the attacker, who keeps the larger of
  // that and the current hitlag: 0 becomes 2, 3 stays 3.
  const Case cases[] = {
      {"raised to the scaled hitlag", true, 0, 2},
      {"a longer hitlag stays", true, 3, 3},
      {"off: the attacker keeps its own", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.match->mods_active = true;
    BaseProjectile& shot = still_shot({.with_hooks = true});
    world.tick();
    shot.hitlag_modifier = Fixed::from_text("0.5");
    shot.apply_hitlag_when_hit_by_melee = c.apply_to_attacker;
    // Set after the tick, with no further tick before the hit, so the attacker enters hit_by with
    // exactly this hitlag.
    p2->hitlag_ticks = c.attacker_before;
    int got_hit = 0;
    shot.got_hit.connect([&] { ++got_hit; });
    HitboxData record;
    record.host = "P2";
    record.victim_hitlag = 6;
    record.hitlag_ticks = 4;
    shot.hit_by(record);
    // The projectile's own share is the victim hitlag of 6 times 0.5, and it does not depend on
    // apply_hitlag_when_hit_by_melee.
    EXPECT_EQ(shot.hitlag_ticks, 3);
    EXPECT_EQ(p2->hitlag_ticks, c.attacker_after);
    EXPECT_EQ(got_hit, 1);
    EXPECT_EQ(hooks(shot).hits, 1);
  }
}

TEST_F(ProjectileBaseTest, ARumblingHitShakesForTheVictimHitlagUnlessFramesAreGiven) {
  BaseProjectile& shot = still_shot();
  world.tick();
  HitboxData record;
  record.host = "P2";
  record.victim_hitlag = 6;
  record.rumble = true;
  record.screenshake_amount = 3;
  // A negative count means that no frames are given, so the shake takes the victim hitlag of 6.
  // The 0 of the second hit is a given value and stays 0.
  record.screenshake_frames = -1;
  shot.hit_by(record);
  record.screenshake_frames = 0;
  shot.hit_by(record);
  const std::vector<PresentationEvent> shakes = events(PresentationEvent::Kind::Rumble);
  ASSERT_EQ(shakes.size(), 2u);
  EXPECT_EQ(shakes[0].ticks, 6);
  EXPECT_EQ(shakes[1].ticks, 0);
  EXPECT_EQ(shakes[0].amount, Fixed::from_int(3));
  // The event names the projectile that was hit, not the attacker.
  EXPECT_EQ(shakes[0].object, shot.obj_name);
}

TEST(ProjectileFreeCancelTest, AFighterThatHitsAFreeCancelProjectileGetsItsFreeCancel) {
  for (bool free_cancel : {false, true}) {
    SCOPED_TRACE(free_cancel ? "free cancel on hit" : "no free cancel");
    // Each pass builds its own pair, so feinting set in one pass can't leak into the other.
    test::FighterPair pair;
    test::register_projectile_test_classes();
    BaseObj* spawned = pair.p2->spawn_object(std::make_unique<BaseProjectile>(std::string()), 0, -50);
    // The cast is valid because the object spawned is the BaseProjectile made in the line above.
    auto& shot = static_cast<BaseProjectile&>(*spawned);
    shot.free_cancel_on_hit = free_cancel;
    HitboxData record;
    record.host = "P1";
    shot.hit_by(record);
    EXPECT_EQ(pair.p1->feinting, free_cancel);
  }
}

}  // namespace
}  // namespace sim
