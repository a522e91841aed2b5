/*
 * Exercises the blocking states of a pair of fighters: grounded parries, the push block, the air
 * parry and the brace. Most tests enter states through the pair and then read the state object,
 * because much of the behaviour depends on what came before: the previous state, whether it caught
 * a hit, and whether a combo was running. Entry data made by block_data carries the chosen timing
 * and guard height. The last test clones the match in the middle of a block and feeds the same hit
 * to both copies to compare them.
 */
#include <gtest/gtest.h>

#include "sim/fighter/FighterDefenseFixture.h"
#include "sim/object/MatchContext.h"

namespace sim::test {
namespace {

using Height = ParryState::ParryHeight;

// The timing sits one level down, under "count". A y of 1 asks for the low guard, as block_data(7,
// 1) does further on.
engine::Dictionary block_data(std::int64_t timing, std::int64_t y = 0) {
  return engine::Dictionary{{"Melee Parry Timing", engine::Dictionary{{"count", timing}}},
                            {"Block Height", engine::Dictionary{{"x", 1}, {"y", y}}}};
}

class ParryStates : public ::testing::Test {
 protected:
  DefensePair pair;
  Fighter& f = *pair.p1;

  // Fetches a state without entering it. The cast result is dereferenced at once, so the name must
  // exist and its state must really be a T.
  template <typename T>
  T& state(const std::string& name) {
    return *dynamic_cast<T*>(f.get_state(name));
  }
};

TEST_F(ParryStates, GuardsCoverTheirHeights) {
  struct Case {
    Height guard;
    HitHeight hit;
    bool covered;
  };
  // A high guard also takes mid hits but lets low ones through; a low guard takes low hits and
  // fails against mid.
  const Case cases[] = {
      {Height::High, HitHeight::High, true}, {Height::High, HitHeight::Mid, true},
      {Height::High, HitHeight::Low, false}, {Height::Low, HitHeight::Low, true},
      {Height::Low, HitHeight::Mid, false},  {Height::Both, HitHeight::Mid, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParryState::height_covers(c.guard, c.hit), c.covered)
        << static_cast<int>(c.guard) << " vs " << static_cast<int>(c.hit);
  }
  auto& push = state<GroundedParryState>("ParryPush");
  HitboxData low = DefensePair::melee();
  low.hit_height = HitHeight::Low;
  // The same pair, a high guard against a low hit, is refused by height_covers in the table above.
  // The push block's own check accepts it.
  EXPECT_TRUE(push.matches_hitbox_height(low, Height::High));  // a push block covers everything
}

TEST_F(ParryStates, AGroundedParryTakesItsGuardFromTheData) {
  auto& high = pair.start<GroundedParryState>(f, "ParryHigh");
  EXPECT_EQ(high.chosen_timing(), 0);  // entered without data: the defaults
  EXPECT_EQ(high.parry_type, Height::High);
  EXPECT_EQ(high.anim_length, 20);
  EXPECT_EQ(high.sprite_animation, "ParryHigh");
  EXPECT_EQ(high.get_last_action_text(), "0f");

  // The animation follows the guard height and not the state's name: "ParryPush" entered with y =
  // 1 shows "ParryLow".
  auto& low = pair.start<GroundedParryState>(f, "ParryPush", block_data(7, 1));
  EXPECT_EQ(low.parry_type, Height::Low);
  EXPECT_EQ(low.sprite_animation, "ParryLow");
  EXPECT_EQ(low.get_last_action_text(), "");  // push blocks show no timing
}

TEST_F(ParryStates, TheReblockIsOfferedOnlyAfterAWhiffedBlock) {
  struct Case {
    const char* what;
    const char* current;
    std::int64_t combo_count;
    bool plain, reblock, push;
  };
  // The plain block and the reblock take turns: after a whiffed "ParryHigh" the reblock replaces
  // it, but one hit of combo brings the plain block back. The push block is usable in all three
  // rows.
  const Case cases[] = {
      {"from neutral", "Wait", 0, true, false, true},
      {"after a whiffed block", "ParryHigh", 0, false, true, true},
      {"in a combo", "ParryHigh", 1, true, false, true},
  };
  for (const Case& c : cases) {
    // A new pair for each row, so the previous state seen by is_usable is the one this row enters.
    DefensePair fresh;
    Fighter& fighter = *fresh.p1;
    fighter.change_state(c.current, block_data(3));
    fighter.combo_count = c.combo_count;
    auto usable = [&](const char* name) {
      return dynamic_cast<GroundedParryState*>(fighter.get_state(name))->is_usable();
    };
    EXPECT_EQ(usable("ParryHigh"), c.plain) << c.what;
    EXPECT_EQ(usable("ParryAfterWhiff"), c.reblock) << c.what;
    EXPECT_EQ(usable("ParryPush"), c.push) << c.what;
  }
  // From this state even the push block is refused, though it was usable in every row of the
  // table, and the air parry with it.
  f.change_state("WhiffInstantCancel");
  EXPECT_FALSE(state<GroundedParryState>("ParryPush").is_usable());
  EXPECT_FALSE(state<ParryState>("ParryAir").is_usable());
}

TEST_F(ParryStates, AWhiffedBlockIsRecognisedFromThePreviousState) {
  pair.start<GroundedParryState>(f, "ParryHigh");
  auto& again = pair.start<GroundedParryState>(f, "ParryAfterWhiff");
  EXPECT_TRUE(again.get_whiffed_block());
  EXPECT_EQ(again.get_hold_restart(), "ParryAfterWhiff");

  // A second pair keeps the whiffed blocks of the first out of the history that the next entries
  // look at.
  DefensePair blocked;
  auto& first = blocked.start<GroundedParryState>(*blocked.p1, "ParryHigh");
  // Stands in for a real hit. With the flag set, the following block does not count as one after a
  // whiff, so holding restarts "ParryHigh" and not "ParryAfterWhiff".
  first.parried = true;  // it caught something
  auto& next = blocked.start<GroundedParryState>(*blocked.p1, "ParryHigh");
  EXPECT_FALSE(next.get_whiffed_block());
  EXPECT_EQ(next.get_hold_restart(), "ParryHigh");
}

TEST_F(ParryStates, AGroundedParryRefusesHitsWhenPunishableOrAfterItsComboEnded) {
  // Set before entering, so the parry begins inside a combo. It accepts the hit at 2 and refuses
  // the same hit once the count has dropped to 0, without the state having changed.
  f.combo_count = 2;
  auto& guard = pair.start<GroundedParryState>(f, "ParryHigh");
  const HitboxData hit = DefensePair::melee();
  EXPECT_TRUE(guard.can_parry_hitbox(&hit));
  EXPECT_FALSE(guard.can_parry_hitbox(nullptr));
  f.combo_count = 0;
  EXPECT_FALSE(guard.can_parry_hitbox(&hit));

  // Entered with combo_count already at 0, so no combo can end under this guard; on_continue is
  // what makes it refuse the hit.
  auto& held = pair.start<GroundedParryState>(f, "ParryPush");
  held.on_continue();
  EXPECT_FALSE(held.can_parry_hitbox(&hit));
  // Holding a block (the same state again) keeps it punishable; tick 0 after a push block clears it.
  auto& block = pair.start<GroundedParryState>(f, "ParryHigh");
  block.on_continue();
  pair.start<GroundedParryState>(f, "ParryHigh");
  EXPECT_TRUE(block.punishable);
  pair.start<GroundedParryState>(f, "ParryPush");
  pair.start<GroundedParryState>(f, "ParryHigh");
  EXPECT_FALSE(block.punishable);
}

TEST_F(ParryStates, APushBlockFreezesIncomingProjectilesOnly) {
  auto& push = pair.start<GroundedParryState>(f, "ParryPush");
  pair.projectile();
  // Called directly, without moving the projectile into range. The first call gives it 9 ticks of
  // hitlag; a second must not add to them and make 18.
  push.detect(*pair.projectile_obj);
  EXPECT_EQ(pair.projectile_obj->hitlag_ticks, 9);
  push.detect(*pair.projectile_obj);  // already frozen
  EXPECT_EQ(pair.projectile_obj->hitlag_ticks, 9);
  push.detect(*pair.p2);
  EXPECT_EQ(pair.p2->hitlag_ticks, 0);
}

TEST_F(ParryStates, TwoBlockingFightersBothActOnTickFour) {
  int opened = 0;
  auto& mine = pair.start<GroundedParryState>(f, "ParryHigh");
  pair.start<GroundedParryState>(*pair.p2, "ParryHigh");
  // Connected after both fighters have entered their blocks, so it counts signals sent during the
  // ticks below. Counting, instead of setting a flag, would also reveal a second signal on the
  // same tick.
  mine.state_interruptable.connect([&] { ++opened; });
  for (int tick = 1; tick <= 4; ++tick) {
    // Checked after each tick: the count must still be 0 after ticks 1 to 3 and exactly 1 after
    // tick 4.
    f.state_tick();
    EXPECT_EQ(opened, tick == 4 ? 1 : 0) << tick;
  }
}

TEST_F(ParryStates, ABraceCostsAnEighthOfTheBurstMeter) {
  auto& brace = state<CounterAttack>("BraceHigh");
  // A burst is worth 1500 meter, as the end of this test shows; an eighth is 187.5, taken up to
  // 188.
  EXPECT_EQ(CounterAttack::brace_cost(), 188);
  EXPECT_TRUE(brace.is_brace);
  EXPECT_FALSE(brace.is_usable());  // braces are off by default
  f.brace_enabled = true;
  f.bursts_available = 1;
  EXPECT_TRUE(brace.is_usable());
  // With no stored burst the meter alone has to pay, which puts the limit between 187 and 188.
  f.bursts_available = 0;
  f.burst_meter = 187;
  EXPECT_FALSE(brace.is_usable());
  f.burst_meter = 188;
  EXPECT_TRUE(brace.is_usable());

  // With an empty meter the cost is taken out of the stored burst: it is broken open, 188 is spent
  // and 1312 stays behind as meter. Payment and the bracing flag both come with entering the
  // state, before any tick.
  f.bursts_available = 1;
  f.burst_meter = 0;
  pair.enter(f, "BraceHigh");
  EXPECT_TRUE(dynamic_cast<CounterAttack&>(*f.current_state()).bracing);
  EXPECT_EQ(f.bursts_available, 0);
  EXPECT_EQ(f.burst_meter, 1500 - 188);
}

TEST_F(ParryStates, NoBraceOutOfACounterHit) {
  f.brace_enabled = true;
  f.bursts_available = 1;
  auto& brace = state<CounterAttack>("BraceHigh");
  for (const bool counter_hit : {false, true}) {
    HitboxData record = DefensePair::melee();
    // Names the hurt state the hit leads to. The assertion further down checks that it was
    // reached, since is_usable is to be judged from inside it.
    record.grounded_hit_state = "RealHurtGrounded";
    record.hitstun_ticks = 30;
    record.counter_hit = counter_hit;
    // Takes the fighter out of the hurt state of the first pass, so the counter hit also lands on
    // a standing fighter.
    f.change_state("Wait");
    f.hit_by(record);
    ASSERT_EQ(f.current_state()->get_name(), "RealHurtGrounded");
    EXPECT_EQ(brace.is_usable(), !counter_hit) << (counter_hit ? "counter hit" : "plain hit");
  }
}

TEST_F(ParryStates, AClonedBlockCarriesOnLikeTheOriginal) {
  f.initiative = false;
  pair.start<GroundedParryState>(f, "ParryHigh", block_data(4));
  f.hit_by(DefensePair::melee());  // blocked: the guard is now Both
  // Cloned after the first hit, because by then the block differs from a newly entered one: the
  // guard has widened, perfect is off and the timing is 4. A copy that rebuilt the state from its
  // defaults would fail the checks below.
  MatchContext& copy = pair.world.add_clone();
  auto* twin = dynamic_cast<Fighter*>(copy.find_object("P1"));
  ASSERT_NE(twin, nullptr);
  auto& twin_state = dynamic_cast<GroundedParryState&>(*twin->current_state());
  EXPECT_EQ(twin_state.parry_type, Height::Both);
  EXPECT_FALSE(twin_state.perfect);
  EXPECT_EQ(twin_state.chosen_timing(), 4);

  HitboxData low = DefensePair::melee();
  low.name = "P2_HB_1";
  // A high guard does not cover a low hit, so a twin that had lost the widened guard would come
  // out of this with other values than the original.
  low.hit_height = HitHeight::Low;
  f.hit_by(low);
  // Both copies get the identical record; health, blockstun and the parried hitboxes must then
  // agree.
  twin->hit_by(low);
  EXPECT_EQ(twin->hp, f.hp);
  EXPECT_EQ(twin->blockstun_ticks, f.blockstun_ticks);
  EXPECT_EQ(twin->parried_hitboxes, f.parried_hitboxes);
  EXPECT_EQ(twin->current_state()->get_name(), "ParryHigh");
}

}  // namespace
}  // namespace sim::test
