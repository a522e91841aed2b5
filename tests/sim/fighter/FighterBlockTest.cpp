/*
 * Lets P2 hit a guarding P1 and checks whether the hit becomes a perfect parry, a block or a clean
 * hit, and what each does to both fighters. A test starts a parry state with a guessed tick and
 * height, sets the frame counters by hand and passes a hitbox to hit_by. The outcome is then read
 * from the state and from the fighters' health, stun and advantage. Since one hit changes how the
 * next is judged, tables build a new pair for each row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/fighter/FighterDefenseFixture.h"
#include "sim/states/CharacterHurtState.h"

namespace sim::test {
namespace {

// Builds the choice a grounded parry reads: the guessed tick under "count", and the height in y,
// where 1 is low and 0 is high. block_data(5) is a high guard that expects the hit at tick 5.
engine::Dictionary block_data(std::int64_t timing, bool low = false) {
  return engine::Dictionary{{"Melee Parry Timing", engine::Dictionary{{"count", timing}}},
                            {"Block Height", engine::Dictionary{{"x", 1}, {"y", low ? 1 : 0}}}};
}

// P1 defends against P2.
class FighterBlock : public ::testing::Test {
 protected:
  FighterBlock() {
    blocker.parried_signal.connect([this] { ++parries; });
  }

  // Declared first because both references below are bound through it.
  DefensePair pair;
  Fighter& blocker = *pair.p1;
  Fighter& attacker = *pair.p2;
  int parries = 0;

  // Puts the blocker into a guard and returns the state, so a test can read its own flags. It
  // leaves turn_frames alone; whether the hit is on time is decided by the value a test sets
  // afterwards.
  GroundedParryState& guard(const std::string& state = "ParryHigh", std::int64_t timing = 5,
                            bool low = false) {
    return pair.start<GroundedParryState>(blocker, state, block_data(timing, low));
  }
};

TEST_F(FighterBlock, AGroundedParryIsPerfectOnlyAtTheChosenTick) {
  struct Case {
    const char* what;
    std::int64_t timing;
    std::int64_t turn_frames;
    std::int64_t attacker_hitlag;
    bool perfect;
  };
  // The hit is timed by turn_frames plus the attacker's hitlag: 3 + 2 meets a guess of 5. A guess
  // of 5 misses a hit at 6, yet a guess of 20 still catches one at 25, though not one at 19.
  const Case cases[] = {
      {"on the tick", 5, 5, 0, true},
      {"hitlag counts", 5, 3, 2, true},
      {"one early", 5, 4, 0, false},
      {"one late", 5, 6, 0, false},
      {"late guess, late hit", 20, 25, 0, true},
      {"late guess, early hit", 20, 19, 0, false},
  };
  for (const Case& c : cases) {
    // A hit leaves block and parry flags behind that affect later hits, so each row needs
    // untouched fighters.
    DefensePair fresh;
    fresh.start<GroundedParryState>(*fresh.p1, "ParryHigh", block_data(c.timing));
    fresh.p1->turn_frames = c.turn_frames;
    fresh.p2->hitlag_ticks = c.attacker_hitlag;
    fresh.p1->hit_by(DefensePair::melee());
    EXPECT_EQ(fresh.p1->parried, c.perfect) << c.what;
    EXPECT_EQ(fresh.p1->parry_combo, c.perfect) << c.what;
    EXPECT_EQ(fresh.p2->got_parried, c.perfect) << c.what;
    EXPECT_EQ(fresh.p2->got_blocked, !c.perfect) << c.what;
    // The hitbox is recorded and the guard state kept in both outcomes; only the flags above tell
    // a perfect parry from a block.
    EXPECT_EQ(fresh.p1->parried_hitboxes, std::vector<std::string>{"P2_HB_0"}) << c.what;
    EXPECT_EQ(fresh.p1->current_state()->get_name(), "ParryHigh") << c.what;
  }
}

TEST_F(FighterBlock, APerfectParryNeedsHeightInitiativeAndAParriableHit) {
  struct Case {
    const char* what;
    // Runs after the perfect setup is in place and before the hit, so a row changes only what it
    // is about, on the fighters or on the hitbox.
    std::function<void(DefensePair&, HitboxData&)> setup;
    bool perfect;
  };
  const Case cases[] = {
      {"all met", [](DefensePair&, HitboxData&) {}, true},
      {"wrong height", [](DefensePair&, HitboxData& r) { r.hit_height = HitHeight::Low; }, false},
      {"no initiative", [](DefensePair& p, HitboxData&) { p.p1->initiative = false; }, false},
      {"feinting attacker",
       [](DefensePair& p, HitboxData&) { p.p1->initiative = false, p.p2->feinting = true; }, true},
      {"not parriable", [](DefensePair&, HitboxData& r) { r.parriable = false; }, false},
      {"blocked before", [](DefensePair& p, HitboxData&) { p.p1->blocked_last_hit = true; }, false},
      {"continued after a feint",
       [](DefensePair& p, HitboxData& r) {
         // A continued feint lifts two demands at once: the hit is low against a high guard and
         // lands at 9 against a guess of 5, yet it is still perfect.
         p.p2->feint_parriable = true, r.hit_height = HitHeight::Low, p.p1->turn_frames = 9;
       },
       true},
      {"always perfect",
       [](DefensePair& p, HitboxData& r) {
         // This flag outranks even a hitbox that cannot be parried, and a hit four ticks after the
         // guess.
         p.p1->always_perfect_parry = true, r.parriable = false, p.p1->turn_frames = 9;
       },
       true},
  };
  for (const Case& c : cases) {
    DefensePair fresh;
    fresh.start<GroundedParryState>(*fresh.p1, "ParryHigh", block_data(5));
    // Matches the guess of 5, so timing is met unless the row moves it.
    fresh.p1->turn_frames = 5;
    HitboxData record = DefensePair::melee();
    c.setup(fresh, record);
    fresh.p1->hit_by(record);
    EXPECT_EQ(fresh.p1->parried, c.perfect) << c.what;
  }
}

TEST_F(FighterBlock, APerfectParryFreesTheParrierAndPunishesTheAttacker) {
  GroundedParryState& state = guard();
  blocker.turn_frames = 5;
  // Set beforehand so that the parry can be seen to cancel it.
  attacker.feinting = true;
  blocker.hit_by(DefensePair::melee());
  EXPECT_TRUE(blocker.parried_last_state);
  EXPECT_EQ(blocker.last_parry_tick, blocker.current_tick);
  EXPECT_EQ(blocker.hitlag_ticks, 0);
  EXPECT_EQ(blocker.hp, 1500);
  EXPECT_EQ(blocker.last_block_advantage, 0);
  EXPECT_TRUE(state.parried);
  EXPECT_TRUE(state.perfect);
  EXPECT_FALSE(attacker.feinting);
  EXPECT_EQ(parries, 1);
  EXPECT_GT(blocker.get_total_super_meter(), 0);

  // A second box of the same attack in the same tick is ignored.
  HitboxData second = DefensePair::melee();
  // Named apart from P2_HB_0, the box already recorded as parried, so it counts as a new box and
  // not as a repeat.
  second.name = "P2_HB_1";
  blocker.hit_by(second);
  EXPECT_EQ(blocker.hp, 1500);
  EXPECT_EQ(parries, 1);
}

TEST_F(FighterBlock, ABlockTakesChipGivesAdvantageAndCatchesTheRestOfTheString) {
  GroundedParryState& state = guard();
  // Three ticks before the guess of 5, so the hit is blocked and not parried.
  blocker.turn_frames = 2;
  HitboxData low = DefensePair::melee(90);
  low.hit_height = HitHeight::Low;
  blocker.hit_by(low);
  EXPECT_EQ(blocker.hp, 1500 - 45);  // R(30) + R(30 * 0.5): a wrong-height block
  EXPECT_FALSE(blocker.parried);
  EXPECT_TRUE(blocker.last_turn_block);
  EXPECT_TRUE(blocker.blocked_last_hit);
  EXPECT_TRUE(blocker.in_blockstring);
  EXPECT_TRUE(blocker.throw_invulnerable);
  // The two sides hold the same advantage with opposite signs: the blocker is 2 behind, the
  // attacker 2 ahead.
  EXPECT_EQ(blocker.last_block_advantage, -2);
  EXPECT_EQ(attacker.last_block_advantage, 2);
  EXPECT_EQ(blocker.blocked_hitbox_plus_frames, 2);
  EXPECT_EQ(blocker.blockstun_ticks, 9);
  EXPECT_EQ(attacker.blockstun_ticks, 9);
  // After one block the guard covers both heights, which is why the second hit below costs no
  // wrong-height extra.
  EXPECT_EQ(state.parry_type, ParryState::ParryHeight::Both);
  EXPECT_FALSE(state.perfect);
  // Pushed away from the attacker by knockback / 1.5, the divisor a grounded parry's tick sets.
  EXPECT_EQ(blocker.parry_knockback_divisor, Fixed::from_text("1.5"));
  blocker.chara.apply_forces_no_limit();
  // The pushback of 6 divided by 1.5 gives 4, negative because P1 is driven backward. Forces must
  // be applied first for the velocity to show it.
  EXPECT_EQ(blocker.chara.get_vel_x(), Fixed::from_int(-4));

  HitboxData later = DefensePair::melee(90);
  later.name = "P2_HB_1";
  blocker.hit_by(later);
  // Starts from the 1455 left by the first block and loses the plain chip of 30, without the added
  // 15.
  EXPECT_EQ(blocker.hp, 1455 - 30);  // right height now that the guard is Both
  EXPECT_EQ(blocker.current_state()->get_name(), "ParryHigh");
}

TEST_F(FighterBlock, APushBlockCutsChipPushesTheAttackerAndKeepsOneHealth) {
  guard("ParryPush");
  // Low enough that the chip of 10 would take it below zero, so the result shows the limit at 1.
  blocker.hp = 5;
  blocker.hit_by(DefensePair::melee(90));
  EXPECT_EQ(blocker.hp, 1);  // chip R(30 * 0.33) = 10 cannot knock out
  // The push (10 away) and the block pushback (6 / (1.5 * 2), backward).
  attacker.chara.apply_forces_no_limit();
  // 10 from the push plus 6 / 3 = 2 from the block.
  EXPECT_EQ(attacker.chara.get_vel_x(), Fixed::from_int(12));

  DefensePair far;
  far.start<GroundedParryState>(*far.p1, "ParryPush", block_data(5));
  // Placed out of the push's reach; a new pair is used so that no force from the first hit is left
  // over.
  far.p2->set_pos(121, 0);
  far.p2->update_data();
  HitboxData shot = far.projectile(80);
  far.p1->hit_by(shot);
  // 80 / 4 is 20, and 20 * 0.33 = 6.6 rounds to 7.
  EXPECT_EQ(far.p1->hp, 1500 - 7);  // R(R(80 / 4) * 0.33)
  far.p2->chara.apply_forces_no_limit();
  EXPECT_EQ(far.p2->chara.get_vel_x(), Fixed::zero());  // 221 away: no push
}

TEST_F(FighterBlock, ProjectilesArePerfectParriedInTheFirstThreeTicks) {
  for (std::int64_t tick : {0, 2, 3}) {
    DefensePair fresh;
    auto& state = fresh.start<GroundedParryState>(*fresh.p1, "ParryHigh", block_data(5));
    // Projectiles are judged by the state's own tick and not by the guessed one. Ticks 0 and 2 are
    // perfect; 3 is the first that is too late.
    state.current_tick = tick;
    fresh.p1->hit_by(fresh.projectile(80));
    const bool perfect = tick < 3;
    EXPECT_EQ(fresh.p1->parried, perfect) << tick;
    EXPECT_EQ(fresh.p1->parry_combo, false) << tick;  // only melee parries scale the next combo
    // A projectile chips a quarter, 80 / 4 = 20, where a melee hit of 90 chips a third.
    EXPECT_EQ(fresh.p1->hp, perfect ? 1500 : 1480) << tick;
    EXPECT_EQ(fresh.p1->blockstun_ticks, 0) << tick;  // a blocked projectile leaves no blockstun
  }
}

TEST_F(FighterBlock, AGuardBreakTurnsTheBlockIntoAProratedHit) {
  guard();
  blocker.turn_frames = 2;
  HitboxData breaker = DefensePair::melee(90);
  breaker.guard_break = true;
  breaker.guard_break_proration = 4;
  blocker.hit_by(breaker);
  EXPECT_EQ(blocker.current_state()->get_name(), "HurtGrounded");
  // The full 90 is lost instead of the chip of 30, because the guard no longer counts.
  EXPECT_EQ(blocker.hp, 1500 - 90);
  // The hitbox's guard-break proration is handed to the attacker's combo, so follow-up hits scale
  // down sooner.
  EXPECT_EQ(attacker.combo_proration, 4);
  EXPECT_FALSE(blocker.guard_break_in_progress);

  DefensePair blocked_before;
  blocked_before.start<GroundedParryState>(*blocked_before.p1, "ParryHigh", block_data(5));
  // Having blocked last turn makes the guard hold against the same breaker: the state stays and
  // only chip is lost.
  blocked_before.p1->last_turn_block = true;
  blocked_before.p1->hit_by(breaker);
  EXPECT_EQ(blocked_before.p1->current_state()->get_name(), "ParryHigh");
  EXPECT_EQ(blocked_before.p1->hp, 1500 - 30);
}

TEST_F(FighterBlock, AGuardBreakMarksTheHurtStateItLeadsTo) {
  guard();
  blocker.turn_frames = 2;
  HitboxData breaker = DefensePair::melee(90);
  breaker.guard_break = true;
  breaker.hitstun_ticks = 20;
  // Sends the fighter into a state of the class cast to below, whose guard_broken flag this test
  // reads.
  breaker.grounded_hit_state = "RealHurtGrounded";
  blocker.hit_by(breaker);
  const auto* hurt = dynamic_cast<const CharacterHurtState*>(blocker.current_state());
  // Stops the test before the null pointer is used, and prints the state that was reached instead.
  ASSERT_NE(hurt, nullptr) << blocker.current_state()->get_name();
  EXPECT_TRUE(hurt->guard_broken);
  EXPECT_TRUE(blocker.guard_broken_this_turn);
}

TEST_F(FighterBlock, APlainParryWindowClosesAtTickTen) {
  auto& air = pair.start<ParryState>(blocker, "ParryAir");
  // Ten ticks bring current_tick to 10, where the window is shut: the next hit lands cleanly and
  // leads to a hurt state.
  for (int i = 0; i < 10; ++i) blocker.state_tick();
  EXPECT_EQ(air.current_tick, 10);
  EXPECT_FALSE(air.parry_active);
  EXPECT_FALSE(blocker.can_parry_hitbox(DefensePair::melee()));
  blocker.hit_by(DefensePair::melee());
  EXPECT_EQ(blocker.current_state()->get_name(), "HurtGrounded");

  // A second pair on which no ticks are run, so its window is still open when the hit comes.
  DefensePair open;
  auto& state = open.start<ParryState>(*open.p1, "ParryAir");
  open.p1->initiative = false;
  open.p1->hit_by(DefensePair::melee());
  EXPECT_FALSE(state.perfect);  // blocked: without initiative a plain parry is not perfect
  HitboxData low = DefensePair::melee();
  low.name = "P2_HB_1";
  low.hit_height = HitHeight::Low;
  EXPECT_TRUE(open.p1->can_parry_hitbox(low));  // after a block everything is blocked
}

TEST_F(FighterBlock, BlockStunRecordsWhoOwesTheAdvantage) {
  // A negative first argument favours the blocker: it gets +3, the attacker -3, and the 3 plus
  // frames are charged to the attacker. A positive one, as in the second call, charges the
  // blocker.
  blocker.set_block_stun(-3, 5);
  EXPECT_EQ(blocker.last_block_advantage, 3);
  EXPECT_EQ(attacker.last_block_advantage, -3);
  EXPECT_EQ(attacker.blocked_hitbox_plus_frames, 3);
  EXPECT_EQ(blocker.blocked_hitbox_plus_frames, 0);
  EXPECT_EQ(blocker.blockstun_ticks, 5);
  blocker.set_block_stun(4);
  EXPECT_EQ(blocker.blocked_hitbox_plus_frames, 4);
  EXPECT_EQ(blocker.blockstun_ticks, 9);
  EXPECT_TRUE(blocker.has_block_advantage);
  EXPECT_TRUE(attacker.has_block_advantage);
}

TEST_F(FighterBlock, AGhostRecordsTheBlockItWouldMake) {
  pair.world.match->set_ghost(true);
  guard();
  // Off the guess of 5, so the hit is a block and there is something to record: the frame it came
  // at, and the height that the high guard got wrong.
  blocker.turn_frames = 7;
  HitboxData low = DefensePair::melee();
  low.hit_height = HitHeight::Low;
  blocker.hit_by(low);
  EXPECT_EQ(blocker.ghost_blocked_melee_attack, 7);
  EXPECT_EQ(blocker.ghost_wrong_block, "Low");
}

}  // namespace
}  // namespace sim::test
