/*
 * Checks the burst states and the frozen state on two fighters that share one match. BurstPair
 * builds and links the fighters, and enter() puts one of them straight into a state. The tests
 * then step that fighter by hand, state_tick first and update_data where movement matters, instead
 * of ticking the world, so they can look at it after each single tick. The second fighter is the
 * opponent whose combo, protection or hold the states affect.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/fighter/FighterFixture.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/object/StateMachine.h"
#include "sim/states/Burst.h"
#include "sim/states/BurstStateClasses.h"
#include "sim/states/FrozenState.h"
#include "sim/states/OffensiveBurst.h"

namespace sim::test {
namespace {

// Two initialised fighters whose machines also hold "Burst", "DefensiveBurst", "OffensiveBurst" (each
// 30 ticks long) and "Frozen".
class BurstPair {
 public:
  // The order matters: classes are registered before the fighters are made from them, and both
  // fighters have joined and been linked before either is initialised.
  explicit BurstPair(const engine::Dictionary& settings = {}) {
    register_fighter_classes(engine::ClassRegistry::global());
    register_burst_state_classes(engine::ClassRegistry::global());
    p1 = &add(1, settings);
    p2 = &add(2, settings);
    p1->set_opponent(p2);
    p1->init();
    p2->init();
    // Puts both fighters past the first tick, on which the meter gain expected in the defensive
    // burst test depends.
    p1->current_tick = 1;
    p2->current_tick = 1;
  }

  // Owns both fighters; p1 and p2 are plain pointers that are good only while it lives.
  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;
  TestHitbox hitbox;

  template <typename T>
  T& enter(Fighter& f, const std::string& state, const engine::Variant& data = {}) {
    // T must be the class of the state named, and the change must have taken effect by the time it
    // returns, since the result of the cast is dereferenced directly.
    f.change_state(state, data);
    return *dynamic_cast<T*>(f.current_state());
  }

 private:
  Fighter& add(std::int64_t side, const engine::Dictionary& settings) {
    auto fighter = make_object<Fighter>(basic_states(), side == 1 ? "P1" : "P2");
    auto* machine = dynamic_cast<StateMachine*>(fighter->find_child("StateMachine"));
    // The extra states are added before the fighter joins and is initialised, so that they are set
    // up along with the basic ones.
    machine->create_child<Burst>("Burst").anim_length = 30;
    auto& defensive = machine->create_child<Burst>("DefensiveBurst");
    defensive.anim_length = 30;
    // The same class serves both forms; this flag is what sets the defensive one apart.
    defensive.defensive = true;
    machine->create_child<OffensiveBurst>("OffensiveBurst").anim_length = 30;
    machine->create_child<FrozenState>("Frozen");
    // Plain states that give the held opponent something to be in and something to be released
    // into.
    machine->create_child<CharacterState>("Grabbed");
    machine->create_child<CharacterState>("Fall");
    // A fatal ASSERT cannot stand in a function that returns a value, so a failure here is
    // recorded and the fighter is still returned.
    EXPECT_TRUE(apply_match_settings(*fighter, settings, engine::ClassRegistry::global()).ok());
    return world.join(std::move(fighter), side);
  }
};

class BurstStates : public ::testing::Test {
 protected:
  // Must come before the two references, which are bound through its pointers when the fixture is
  // built.
  BurstPair pair;
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;
};

TEST_F(BurstStates, UsableOnlyWithAStockAndForTheOffensiveFormOnlyWhilePressing) {
  struct Case {
    const char* what;
    bool enabled;
    std::int64_t stock;
    std::int64_t combo_count;
    std::string last_hit;
    bool burst;
    bool offensive;
  };
  const Case cases[] = {
      {"stock in neutral", true, 1, 0, "", true, false},
      {"stock while comboing", true, 1, 2, "", true, true},
      {"stock after hitting the opponent", true, 1, 0, "P2", true, true},
      {"stock after hitting ourselves", true, 1, 0, "P1", true, true},
      {"no stock", true, 0, 2, "P2", false, false},
      {"bursts off", false, 1, 2, "P2", false, false},
  };
  // The states are asked without being entered, so no case spends the stock that it sets.
  auto& burst = *dynamic_cast<Burst*>(f.find_child("StateMachine")->find_child("Burst"));
  auto& offensive =
      *dynamic_cast<OffensiveBurst*>(f.find_child("StateMachine")->find_child("OffensiveBurst"));
  for (const Case& c : cases) {
    f.burst_enabled = c.enabled;
    f.bursts_available = c.stock;
    f.combo_count = c.combo_count;
    f.last_object_hit = c.last_hit;
    EXPECT_EQ(burst.is_usable(), c.burst) << c.what;
    EXPECT_EQ(offensive.is_usable(), c.offensive) << c.what;
  }
}

TEST_F(BurstStates, BurstEndsTheCombosAndIsUntouchableThroughTick15ThenFalls) {
  other.combo_count = 5;
  f.set_pos(-100, -80);
  f.set_grounded(false);
  f.update_data();
  // Emptied first, so that the refill caused by spending the stock can be seen.
  f.air_movements_left = 0;
  auto& burst = pair.enter<Burst>(f, "Burst");
  EXPECT_EQ(other.combo_count, 0);
  EXPECT_EQ(f.bursts_available, 0);
  EXPECT_EQ(f.style_aura_burst_tick, 1);
  EXPECT_EQ(f.air_movements_left, 1);  // refreshed by the spent stock
  EXPECT_TRUE(f.invulnerable);
  EXPECT_TRUE(f.projectile_invulnerable);
  EXPECT_FALSE(burst.interruptible_on_opponent_turn);

  // The first state_tick after entry runs tick 0, so the loop variable matches current_tick. Tick
  // 15 belongs to both phases: the fighter is still invulnerable and has already begun to fall.
  for (std::int64_t tick = 0; tick <= 16; ++tick) {
    // Taken before the tick so that each step is compared with the last: the fall speed is
    // unchanged through tick 14 and grows from tick 15, as positive y points down.
    const Fixed fall_before = f.get_vel().y;
    f.state_tick();
    f.update_data();
    ASSERT_EQ(burst.current_tick, tick);
    EXPECT_EQ(f.invulnerable, tick <= 15) << "tick " << tick;
    EXPECT_EQ(burst.started_falling, tick >= 15) << "tick " << tick;
    if (tick < 15) {
      EXPECT_EQ(f.get_vel().y, fall_before) << "tick " << tick;
    } else {
      EXPECT_GT(f.get_vel().y, fall_before) << "tick " << tick;
    }
  }
  f.change_state("Wait");
  // The protection against projectiles ends with the state.
  EXPECT_FALSE(f.projectile_invulnerable);
}

// The meter needs both the defensive form and the initiative: 208 * 0.85 = 176.8, which arrives as
// 177. The opponent's protection needs only the defensive form.
TEST_F(BurstStates, DefensiveBurstHitRewardsInitiativeAndProtectsTheOpponent) {
  EXPECT_EQ(Burst::DEFENSIVE_HIT_METER, 208);
  struct Case {
    const char* state;
    bool initiative;
    std::int64_t meter;
    bool opponent_invulnerable;
  };
  // 208 goes through the ordinary gain: 0.85 of it after the first tick.
  const Case cases[] = {
      {"DefensiveBurst", true, 177, true}, {"DefensiveBurst", false, 0, true}, {"Burst", true, 0, false}};
  for (const Case& c : cases) {
    // Entering a burst spends a stock, so each case is given a new one, and the meter is emptied
    // to show this hit's gain alone.
    f.bursts_available = 1;
    f.super_meter = 0;
    f.supers_available = 0;
    f.initiative = c.initiative;
    other.change_state("Wait");
    auto& burst = pair.enter<Burst>(f, c.state);
    // The hit is reported directly, so no boxes have to overlap.
    burst._on_hit_something(other, pair.hitbox);
    EXPECT_EQ(f.get_total_super_meter(), c.meter) << c.state << " " << c.initiative;
    EXPECT_EQ(other.invulnerable, c.opponent_invulnerable) << c.state;
    other.change_state("Wait");  // the protection lasts as long as the state it was given in
    EXPECT_FALSE(other.invulnerable);
  }
}

TEST_F(BurstStates, OffensiveBurstHitSlowsBurstGainForTheRestOfTheCombo) {
  f.combo_count = 2;
  auto& burst = pair.enter<OffensiveBurst>(f, "OffensiveBurst");
  EXPECT_EQ(f.bursts_available, 0);
  EXPECT_TRUE(f.invulnerable);
  EXPECT_TRUE(f.projectile_invulnerable);

  // A second world holds the object, which keeps it out of the fighters' own match.
  SimWorld elsewhere;
  auto object = make_object<BaseObj>(basic_states(), "1");
  BaseObj& projectile = elsewhere.add_object(std::move(object));
  burst._on_hit_something(projectile, pair.hitbox);
  EXPECT_FALSE(f.burst_cancel_combo) << "only a fighter hit counts";
  burst._on_hit_something(other, pair.hitbox);
  EXPECT_TRUE(f.burst_cancel_combo);

  f.burst_meter = 0;
  f.gain_burst_meter();
  // While burst_cancel_combo is set, one gain on an emptied meter adds just 1.
  EXPECT_EQ(f.burst_meter, 1);
  f.change_state("Wait");
  EXPECT_FALSE(f.invulnerable);
  EXPECT_FALSE(f.projectile_invulnerable);
}

// ---- Frozen ----

engine::Dictionary frozen_hit(std::int64_t hitstun, const std::string& misc) {
  HitboxData record;
  record.hitstun_ticks = hitstun;
  record.misc_data = misc;
  return engine::Dictionary{{"hitbox", record.to_dictionary()}};
}

TEST_F(BurstStates, FrozenByAFreezingHitHoldsStillForItsHitstunThenFallsBack) {
  f.set_pos(-100, -60);
  f.set_grounded(false);
  f.set_vel(4, -3);
  f.update_data();
  // The flag is recognised beside another word in the same text.
  auto& frozen = pair.enter<FrozenState>(f, "Frozen", frozen_hit(45, "Ice FreezeForces"));
  EXPECT_TRUE(frozen.is_hurt_state);
  EXPECT_EQ(frozen.duration, 45);
  EXPECT_TRUE(frozen.freeze_forces);
  // Covers ticks 0 to 44, which are 45 ticks in all. The velocity of (4, -3) set above would move
  // the fighter here if the forces were not frozen.
  for (std::int64_t tick = 0; tick < 45; ++tick) {
    f.state_tick();
    f.update_data();
    EXPECT_EQ(f.get_pos(), (engine::Vector2i{-100, -60})) << "tick " << tick;
    EXPECT_FALSE(frozen.can_act) << "tick " << tick;
  }
  f.state_tick();
  ASSERT_EQ(frozen.current_tick, 45);
  EXPECT_TRUE(frozen.can_act);
  // Being able to act does not end the state at once; two more ticks pass before the fighter is
  // back in Wait.
  EXPECT_EQ(f.current_state(), &frozen);
  f.state_tick();
  f.state_tick();
  EXPECT_EQ(f.current_state()->get_name(), "Wait");
}

TEST_F(BurstStates, FrozenLetsGoOfAHeldOpponentOnItsFirstTick) {
  other.change_state("Grabbed");
  pair.enter<FrozenState>(f, "Frozen", frozen_hit(20, ""));
  // Entering alone does not release the opponent; only the first tick does.
  EXPECT_EQ(other.current_state()->get_name(), "Grabbed");
  f.state_tick();
  EXPECT_EQ(other.current_state()->get_name(), "Fall");
}

TEST_F(BurstStates, FrozenWithoutARecordLasts60TicksAndSlowsToHalfSpeed) {
  f.set_pos(-100, -60);
  f.set_grounded(false);
  f.set_vel(4, -2);
  f.update_data();
  auto& frozen = pair.enter<FrozenState>(f, "Frozen");
  EXPECT_EQ(frozen.duration, 60);
  EXPECT_FALSE(frozen.freeze_forces);
  // Entry has halved the velocity from (4, -2) to (2, -1); without the freezing word it is not
  // stopped.
  f.update_data();
  EXPECT_EQ(f.get_vel(), (FixedVec2{Fixed::from_int(2), Fixed::from_int(-1)}));
  // Runs ticks 0 to 59, so the fighter can first act on the 61st call, which is tick 60.
  for (int i = 0; i < 60; ++i) f.state_tick();
  EXPECT_FALSE(frozen.can_act);
  f.state_tick();
  EXPECT_TRUE(frozen.can_act);
}

TEST_F(BurstStates, FrozenTintsTheSpriteAndGivesTheStyleBack) {
  SpriteMaterial& material = f.view.material;
  material.color = {1.0, 0.0, 0.0, 1.0};
  material.use_outline = true;
  material.outline_color = {0.0, 0.0, 1.0, 1.0};
  material.use_extra_color_1 = true;
  material.use_extra_color_2 = true;
  // A copy by value, taken before the freeze, so that the whole material can be compared once the
  // state is left.
  const SpriteMaterial styled = material;

  pair.enter<FrozenState>(f, "Frozen", frozen_hit(10, ""));
  EXPECT_EQ(material.color, FrozenState::FROZEN_INNER_COLOR);
  EXPECT_TRUE(material.use_outline);
  EXPECT_EQ(material.outline_color, FrozenState::FROZEN_OUTLINE_COLOR);
  EXPECT_FALSE(material.use_extra_color_1);
  EXPECT_FALSE(material.use_extra_color_2);
  f.state_tick();
  f.change_state("Wait");  // a further hit ends it just the same
  EXPECT_EQ(material, styled);
  // Each comparison adds 0 or 1, which counts the matching events recorded in the match.
  std::size_t crashes = 0;
  for (const PresentationEvent& event : pair.world.match->events())
    crashes += event.name == FrozenState::ICE_CRASH_EFFECT;
  EXPECT_EQ(crashes, 2u);  // on the first tick and on leaving
}

TEST_F(BurstStates, AFrozenGhostReturnsToThePlayerColour) {
  MatchContext& ghost_match = pair.world.add_clone(true);
  auto* ghost = dynamic_cast<Fighter*>(ghost_match.find_object("P1"));
  ASSERT_NE(ghost, nullptr);
  // Differs from the player colour, so the check below can tell a return to P1_COLOR from a return
  // to the colour held before the freeze.
  ghost->view.material.color = {0.0, 1.0, 0.0, 1.0};  // a ready colour
  ghost->change_state("Frozen");
  auto* frozen = dynamic_cast<FrozenState*>(ghost->current_state());
  ASSERT_NE(frozen, nullptr);
  // With no snapshot taken there is no earlier style to give back, and leaving the state falls
  // back on the player colour.
  EXPECT_FALSE(frozen->did_snapshot);
  ghost->change_state("Wait");
  EXPECT_EQ(ghost->view.material.color, Fighter::P1_COLOR);
  // The ghost's match records no events, whereas the same state in the real match leaves two crash
  // effects.
  EXPECT_TRUE(ghost_match.events().empty());
}

}  // namespace
}  // namespace sim::test
