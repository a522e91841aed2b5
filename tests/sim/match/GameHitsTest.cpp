#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/match/GameFixture.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/states/CharacterState.h"

namespace sim {
namespace {

// P1 at x = -30 facing right and P2 at x = 30 facing left, both in "Jab", with hurtboxes 10 wide on
// either side of their x. Boxes are placed by their reach: a box of reach r covers the fighter's x out
// to x + r toward the opponent, so reach 55 or more touches the opponent's body and 30 meets a box
// of the other side at x = 0 without touching a body.
class GameHitsTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t TOUCHES_BODY = 60;
  static constexpr std::int64_t MEETS_MIDDLE = 32;

  void SetUp() override {
    engine::Dictionary record = test::GameWorld::match_data();
    record.set("char_distance", 30);
    record.set("sadness_enabled", true);
    world.start_ok(record);
    for (Fighter* fighter : {&p1(), &p2()}) {
      fighter->change_state("Jab");
      fighter->update_data();
      fighter->got_hit.connect([this, fighter] { hits.push_back(fighter->obj_name); });
      fighter->clashed.connect([this] { ++clashes; });
    }
  }

  Fighter& p1() { return world.p1(); }
  Fighter& p2() { return world.p2(); }
  Game& game() { return *world.game; }

  // An active box of the fighter's current state that covers the fighter's x out to x + reach in
  // front of it, at body height.
  template <typename T = Hitbox>
  T& add_box(BaseObj& owner, std::int64_t reach, std::int64_t damage = 50, std::int64_t priority = 0) {
    engine::Node* state = owner.current_state();
    auto& box = state->create_child<T>("Box" + std::to_string(state->get_child_count()));
    box.x = reach / 2;
    box.y = -20;
    box.width = reach / 2;
    box.height = 10;
    box.damage = damage;
    box.priority = priority;
    box.facing = owner.get_facing_int();
    box.host = &owner;
    box.init();
    owner.hitboxes.push_back(&box);
    box.activate();
    return box;
  }

  // A projectile of the side at x with an active box of half width 10 around it.
  BaseProjectile& add_projectile(std::int64_t side, std::int64_t x) {
    test::StateRecipe flying;
    flying.name = "Fly";
    flying.endless = true;
    auto made = test::make_object<BaseProjectile>({flying}, "");
    made->obj_name.clear();
    Fighter& owner = side == 1 ? p1() : p2();
    auto& projectile =
        static_cast<BaseProjectile&>(*owner.spawn_object(std::move(made), x, -20, false, {}, false));
    projectile.init();
    projectile.change_state("Fly");
    projectile.update_data();
    Hitbox& box = add_box(projectile, 0);
    box.x = 0;
    box.y = 0;
    box.width = 10;
    return projectile;
  }

  std::vector<PresentationEvent> clash_effects() const {
    std::vector<PresentationEvent> out;
    for (const PresentationEvent& event : world.game->events()) {
      if (event.name == "res://fx/ClashEffect") out.push_back(event);
    }
    return out;
  }

  void resolve() { game().apply_hitboxes(p1(), p2()); }

  test::GameWorld world;
  std::vector<std::string> hits;
  int clashes = 0;
};

TEST_F(GameHitsTest, WithoutClashingBothBodiesAreHitFirstFighterFirst) {
  add_box(p1(), TOUCHES_BODY, 50);
  add_box(p2(), TOUCHES_BODY, 50);
  // In stepping order: here P2 steps first and so is hit first.
  game().apply_hitboxes(p2(), p1());
  EXPECT_EQ(hits, (std::vector<std::string>{"P2", "P1"}));
  EXPECT_EQ(clashes, 0);
  EXPECT_TRUE(clash_effects().empty());
}

struct ClashCase {
  const char* name;
  bool asymmetrical;
  std::int64_t first_reach, first_damage;
  std::int64_t second_reach, second_damage;
  bool clash;
  std::vector<std::string> hit;
  std::size_t effects;
};

class GameHitsClashTest : public GameHitsTest, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(GameHitsClashTest, SettlesTheMeetingBoxesByDamage) {
  const ClashCase& c = GetParam();
  game().clashing_enabled = true;
  game().asymmetrical_clashing = c.asymmetrical;
  add_box(p1(), c.first_reach, c.first_damage);
  add_box(p2(), c.second_reach, c.second_damage);
  resolve();
  EXPECT_EQ(clashes, c.clash ? 2 : 0);
  EXPECT_EQ(hits, c.hit);
  EXPECT_EQ(clash_effects().size(), c.effects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameHitsClashTest,
    ::testing::Values(ClashCase{"NeitherBodyCloseDamages", false, 32, 40, 32, 60, true, {}, 1},
                      ClashCase{"BothBodiesStrongerBoxWins", false, 60, 100, 60, 50, false, {"P2"}, 1},
                      ClashCase{"DifferenceOfExactly25IsNoClash", false, 60, 75, 60, 50, false, {"P2"}, 1},
                      ClashCase{"SecondStrongerWins", false, 60, 50, 60, 100, false, {"P1"}, 1},
                      ClashCase{"AsymmetricOnlyFirstHitSmallMargin", true, 32, 30, 60, 10, true, {}, 1},
                      ClashCase{"AsymmetricOnlyFirstHitLargeMargin", true, 32, 40, 60, 10, false, {"P1"}, 0},
                      ClashCase{"AsymmetricOnlyFirstHitWeakerBox", true, 32, 10, 60, 100, true, {}, 1},
                      ClashCase{"SymmetricOnlyOneHitNeverClashes", false, 32, 30, 60, 10, false, {"P1"}, 0}),
    [](const ::testing::TestParamInfo<ClashCase>& info) { return info.param.name; });

TEST_F(GameHitsTest, AClashMakesBothActRewardsBothAndShowsAtTheOverlap) {
  game().clashing_enabled = true;
  p1().penalty = 50;
  p2().penalty = 50;
  p1().state_interruptable = false;
  p2().state_interruptable = false;
  add_box(p1(), MEETS_MIDDLE, 40);
  add_box(p2(), MEETS_MIDDLE, 60);
  resolve();
  EXPECT_EQ(p1().penalty, 25);
  EXPECT_EQ(p2().penalty, 25);
  EXPECT_TRUE(p1().state_interruptable);
  EXPECT_TRUE(p2().state_interruptable);
  const std::vector<PresentationEvent> effects = clash_effects();
  ASSERT_EQ(effects.size(), 1u);
  // The boxes overlap on -2..2 around the middle.
  EXPECT_EQ(effects[0].position.x, Fixed::zero());
  EXPECT_EQ(effects[0].position.y, Fixed::from_int(-20));
}

TEST_F(GameHitsTest, AThrowOnlyGivesWayToHitsThatBeatGrabs) {
  ThrowBox& grab = add_box<ThrowBox>(p1(), TOUCHES_BODY);
  grab.throw_state = "Walk";
  Hitbox& poke = add_box(p2(), TOUCHES_BODY);
  poke.beats_grab = false;
  resolve();
  EXPECT_EQ(p1().hp, p1().MAX_HEALTH);
  EXPECT_TRUE(grab.already_hit_object(p2()));
  EXPECT_EQ(p1().state_machine->queued_states, (std::vector<std::string>{"Walk"}));

  // With beats_grab the poke lands and the throw waits.
  Hitbox& strike = add_box(p2(), TOUCHES_BODY, 50, 1);
  strike.beats_grab = true;
  p1().state_machine->queued_states.clear();
  grab.reset_hit_objects();
  resolve();
  EXPECT_LT(p1().hp, p1().MAX_HEALTH);
  EXPECT_FALSE(grab.already_hit_object(p2()));
  EXPECT_TRUE(p1().state_machine->queued_states.empty());
}

TEST_F(GameHitsTest, ThrowsMeetingEachOtherTechOnlyWhenBothStatesAllowIt) {
  for (const bool techable : {true, false}) {
    SCOPED_TRACE(techable);
    for (Fighter* fighter : {&p1(), &p2()}) {
      dynamic_cast<CharacterState*>(fighter->current_state())->throw_techable = techable;
      fighter->state_machine->queued_states.clear();
    }
    ThrowBox& first = add_box<ThrowBox>(p1(), TOUCHES_BODY);
    ThrowBox& second = add_box<ThrowBox>(p2(), TOUCHES_BODY);
    // A projectile of P2 right on P1 must not touch it while the throws settle the tick.
    BaseProjectile& shot = add_projectile(2, -30);
    game().clean_objects();
    resolve();
    const std::vector<std::string> queued =
        techable ? std::vector<std::string>{"ThrowTech"} : std::vector<std::string>{};
    EXPECT_EQ(p1().state_machine->queued_states, queued);
    EXPECT_EQ(p2().state_machine->queued_states, queued);
    EXPECT_FALSE(first.already_hit_object(p2()));
    EXPECT_FALSE(second.already_hit_object(p1()));
    EXPECT_TRUE(hits.empty());
    shot.disable();
    first.deactivate();
    second.deactivate();
  }
}

TEST_F(GameHitsTest, AThrowWithoutAerialReachMissesAnAirborneOpponentWhoStaysHittable) {
  ThrowBox& grab = add_box<ThrowBox>(p1(), TOUCHES_BODY);
  grab.hits_vs_aerial = false;
  p2().set_grounded(false);
  p2().update_data();
  add_projectile(1, 30);
  game().clean_objects();
  resolve();
  EXPECT_FALSE(grab.already_hit_object(p2()));
  EXPECT_EQ(hits, (std::vector<std::string>{"P2"}));
}

TEST_F(GameHitsTest, AnInvulnerableFighterIsNeitherHitNorThrown) {
  p2().invulnerable = true;
  ThrowBox& grab = add_box<ThrowBox>(p1(), TOUCHES_BODY);
  add_box(p1(), TOUCHES_BODY);
  resolve();
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(grab.already_hit_object(p2()));
}

TEST_F(GameHitsTest, TheHighestPriorityBoxThatReachesWinsAndTiesGoToTheLastListed) {
  Hitbox& low = add_box(p1(), TOUCHES_BODY, 10, 0);
  Hitbox& tie_a = add_box(p1(), TOUCHES_BODY, 20, 3);
  Hitbox& tie_b = add_box(p1(), TOUCHES_BODY, 30, 3);
  add_box(p1(), MEETS_MIDDLE, 40, 9);  // highest, but out of reach
  const std::vector<ObjectHitbox*> boxes = p1().get_active_hitboxes();
  EXPECT_EQ(Game::get_colliding_hitbox(boxes, *p2().hurtbox), &tie_b);
  EXPECT_EQ(Game::get_colliding_hitbox({&low, &tie_b, &tie_a}, *p2().hurtbox), &tie_a);
  EXPECT_EQ(Game::get_colliding_hitbox({}, *p2().hurtbox), nullptr);
}

TEST_F(GameHitsTest, AThrowBoxMeetingABoxOfAFighterInBlockstunIsSpentOnIt) {
  ThrowBox& grab = add_box<ThrowBox>(p1(), MEETS_MIDDLE);
  Hitbox& guard = add_box(p2(), MEETS_MIDDLE);
  p2().blockstun_ticks = 3;
  EXPECT_EQ(Game::get_colliding_hitbox({&grab}, guard), nullptr);
  EXPECT_TRUE(grab.already_hit_object(p2()));
}

TEST_F(GameHitsTest, AProjectileNeverTouchesItsOwnSideWithoutDamagingOwnTeam) {
  BaseProjectile& shot = add_projectile(1, -30);
  add_box(p1(), 20);  // P1's own box over its projectile
  game().clean_objects();
  resolve();
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(shot.disabled);

  shot.damages_own_team = true;
  resolve();
  EXPECT_EQ(hits, (std::vector<std::string>{"P1"}));
}

TEST_F(GameHitsTest, OpposingProjectilesThatMeetAreBothHitBeforeAnyHitOnAFighter) {
  // Mine also reaches P2's body; theirs meets mine there.
  BaseProjectile& mine = add_projectile(1, 25);
  BaseProjectile& theirs = add_projectile(2, 30);
  for (BaseProjectile* shot : {&mine, &theirs}) {
    shot->got_hit.connect([this, shot] { hits.push_back(shot->obj_name); });
  }
  game().clean_objects();
  resolve();
  EXPECT_EQ(hits, (std::vector<std::string>{mine.obj_name, theirs.obj_name, "P2"}));
}

TEST_F(GameHitsTest, AProjectileImmuneObjectIsHitOnlyByMeleeThatMayHitIt) {
  BaseProjectile& wall = add_projectile(2, 0);
  wall.projectile_immune = true;
  add_projectile(1, 5);
  add_box(p1(), TOUCHES_BODY);
  int wall_hits = 0;
  wall.got_hit.connect([&wall_hits] { ++wall_hits; });
  game().clean_objects();
  resolve();
  EXPECT_EQ(wall_hits, 0);

  wall.can_be_hit_by_melee = true;
  resolve();
  EXPECT_EQ(wall_hits, 1);
}

// The boxes that reach a projectile: the other side's objects', its own side's only with
// hit_by_self_projectiles, and never those of an object with no box out.
TEST_F(GameHitsTest, AnObjectIsReachedByTheOtherSidesBoxesAndByItsOwnSidesOnlyWhenItAsks) {
  struct Case {
    const char* name;
    bool hit_by_self;
    bool their_box_out;
    bool own_reaches;
    bool theirs_reaches;
  };
  const Case cases[] = {
      {"the other side's box", false, true, false, true},
      {"its own side's box too when it asks", true, true, true, true},
      {"no box out, no hit", false, false, false, false},
      {"its own side's alone", true, false, true, false},
  };
  std::int64_t x = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Far from the fighters and from the cases before; every box covers the other two objects.
    BaseProjectile& target = add_projectile(1, x);
    BaseProjectile& own = add_projectile(1, x + 4);
    BaseProjectile& theirs = add_projectile(2, x + 8);
    x += 100;
    target.hit_by_self_projectiles = c.hit_by_self;
    auto box_of = [](BaseProjectile& projectile) -> Hitbox& {
      return static_cast<Hitbox&>(projectile.hitboxes.back()->hitbox_node());
    };
    if (!c.their_box_out) box_of(theirs).deactivate();
    game().clean_objects();
    resolve();
    EXPECT_EQ(box_of(own).already_hit_object(target), c.own_reaches);
    EXPECT_EQ(box_of(theirs).already_hit_object(target), c.theirs_reaches);
    // Whatever the case, the other side's projectile is reached by both of side 1.
    EXPECT_TRUE(box_of(target).already_hit_object(theirs));
    EXPECT_TRUE(box_of(own).already_hit_object(theirs));
    for (BaseProjectile* shot : {&target, &own, &theirs}) shot->disable();
  }
}

}  // namespace
}  // namespace sim
