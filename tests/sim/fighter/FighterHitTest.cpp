/*
 * Sends hit records, and in the last test real hitboxes, at P1 and checks what they leave behind.
 * A record from DefensePair::melee or projectile goes into hit_by, and the tests then read the
 * victim's state, health and hitlag, the attacker's combo count and the signals that fired. Other
 * tests call the helpers around a hit directly: throw invulnerability, the parried list, clashes
 * and signal routing. A pair keeps its health, state and combo from one hit to the next, so cases
 * that need untouched fighters build a DefensePair of their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/fighter/FighterDefenseFixture.h"
#include "sim/hitbox/Hitbox.h"

namespace sim::test {
namespace {

// P2 hits P1.
class FighterHit : public ::testing::Test {
 protected:
  // Counts signals of the fixture's own victim. Pairs built inside a test are not connected, so
  // their hits never show in these counters.
  FighterHit() {
    victim.got_hit.connect([this] { ++got_hit; });
    victim.got_hit_by_fighter.connect([this] { ++by_fighter; });
    victim.got_hit_by_projectile.connect([this] { ++by_projectile; });
    victim.predicted.connect([this](std::int64_t ticks) { predicted = ticks; });
  }

  // Declared before the two references: members are initialised in declaration order, and victim
  // and attacker bind to the fighters this pair creates.
  DefensePair pair;
  Fighter& victim = *pair.p1;
  Fighter& attacker = *pair.p2;
  int got_hit = 0;
  int by_fighter = 0;
  int by_projectile = 0;
  // Stays -1 until the signal fires, so a missing signal cannot pass for a reported tick count.
  std::int64_t predicted = -1;

  std::string state() const { return victim.current_state()->get_name(); }
};

TEST_F(FighterHit, AMeleeLaunchPutsTheVictimInItsHurtStateAndCountsTheCombo) {
  HitboxData record = DefensePair::melee(90);
  record.counter_hit = true;
  // This and the empty feints are the opposite of what the launch must leave, so the checks below
  // fail if hit_by does not write them.
  victim.was_my_turn = true;
  victim.feints = 0;
  victim.hit_by(record);
  EXPECT_EQ(state(), "HurtGrounded");
  // The hurt state receives the record as a dictionary under "hitbox". Turning it back must give
  // an equal record, counter_hit included, so a field lost on the way in either direction shows
  // here.
  const engine::Variant saved = victim.current_state()->data.as_dictionary().get("hitbox");
  EXPECT_EQ(HitboxData::from_dictionary(saved.as_dictionary()).value(), record);
  EXPECT_EQ(victim.hp, 1500 - 99);  // R(90 * 1.1), the opener unstaled
  EXPECT_EQ(victim.hitlag_ticks, 8);
  EXPECT_EQ(attacker.hitlag_ticks, 8);
  EXPECT_EQ(attacker.combo_count, 1);
  EXPECT_TRUE(victim.ghost_got_hit);
  EXPECT_TRUE(victim.busy_interrupt);
  EXPECT_TRUE(victim.can_nudge);
  EXPECT_FALSE(victim.was_my_turn);
  EXPECT_EQ(victim.feints, victim.num_feints);
  EXPECT_EQ(victim.style_aura_got_hit_tick, victim.current_tick);
  EXPECT_EQ(got_hit, 1);
  EXPECT_EQ(by_fighter, 1);
  EXPECT_EQ(by_projectile, 0);
}

TEST_F(FighterHit, HitstopModifierAndTheGraceRefundApplyOnLaunch) {
  victim.global_hitstop_modifier = Fixed::from_text("1.5");
  victim.super_meter_used_recently = 125;
  victim.super_meter_grace_ticks = 2;
  HitboxData shot = pair.projectile(10);
  victim.hit_by(shot);
  // 8 ticks * 1.5 = 12. The same scaled value stops the projectile, which the record names as its
  // host.
  EXPECT_EQ(victim.hitlag_ticks, 12);
  EXPECT_EQ(victim.hitlag_applied, 12);
  EXPECT_EQ(pair.projectile_obj->hitlag_ticks, 12);
  EXPECT_EQ(victim.super_meter_used_recently, 0);
  EXPECT_GE(victim.get_total_super_meter(), 62);  // 125 / 2 back, plus the damage-taken gain
  EXPECT_EQ(by_projectile, 1);
  EXPECT_EQ(victim.feints, victim.num_feints);
}

TEST_F(FighterHit, IgnoredHitsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Fighter&, HitboxData&)> setup;
  };
  const Case cases[] = {
      {"already parried this tick", [](Fighter& f, HitboxData&) { f.parried = true; }},
      {"hitbox already parried", [](Fighter& f, HitboxData&) { f.parried_hitboxes = {"P2_HB_0"}; }},
      {"lying down", [](Fighter& f, HitboxData&) { f.change_state("Knockdown"); }},
      {"dizzy", [](Fighter& f, HitboxData& r) { f.change_state("HurtDizzy"), r.hits_vs_dizzy = false; }},
  };
  for (const Case& c : cases) {
    DefensePair fresh;
    HitboxData record = DefensePair::melee();
    // Runs after the record is built, because the dizzy case edits the record as well as the
    // fighter.
    c.setup(*fresh.p1, record);
    // Read after the setup, since two of the cases change the state themselves. The hit has to
    // leave that state alone, not the one the fighter started in.
    const std::string before = fresh.p1->current_state()->get_name();
    fresh.p1->hit_by(record);
    EXPECT_EQ(fresh.p1->hp, 1500) << c.what;
    EXPECT_EQ(fresh.p1->hitlag_ticks, 0) << c.what;
    EXPECT_EQ(fresh.p2->combo_count, 0) << c.what;
    EXPECT_EQ(fresh.p1->current_state()->get_name(), before) << c.what;
  }
}

TEST_F(FighterHit, OffTheGroundHitsAndThrowsOnALyingFighterLand) {
  victim.change_state("Knockdown");
  HitboxData record = DefensePair::melee();
  // Needed to reach "Knockdown" at all: the ignored-hits test shows a plain record doing nothing
  // there.
  record.hits_otg = true;
  record.throw_ = true;  // a throw cannot take a lying fighter: it lands as its type
  victim.hit_by(record);
  EXPECT_EQ(state(), "HurtGrounded");

  DefensePair standing;
  // The same record on a fighter in "Wait". Here throw_ decides, so hit_by itself neither changes
  // the state nor takes health.
  standing.p1->hit_by(record);
  EXPECT_EQ(standing.p1->current_state()->get_name(), "Wait");  // handed to the throw rules
  EXPECT_EQ(standing.p1->hp, 1500);
}

TEST_F(FighterHit, TheSeventhGroundedLaunchBecomesAerialUnlessForced) {
  for (int i = 1; i <= 7; ++i) {
    // One point of damage a hit keeps the victim far from zero health, so only the count of
    // grounded launches matters.
    victim.hit_by(DefensePair::melee(1));
    EXPECT_EQ(state(), i < 7 ? "HurtGrounded" : "HurtAerial") << i;
  }
  // The aerial launch starts the count again: six grounded hits bring it to 6, and the seventh
  // sets it to 0 instead of 7.
  EXPECT_EQ(victim.grounded_hits_taken, 0);
  HitboxData forced = DefensePair::melee(1);
  forced.force_grounded = true;
  // Puts the count back where the next plain launch would turn aerial. The three forced hits stay
  // grounded and still count: 7, 8, 9.
  victim.grounded_hits_taken = 6;
  for (int i = 0; i < 3; ++i) victim.hit_by(forced);
  EXPECT_EQ(state(), "HurtGrounded");
  EXPECT_EQ(victim.grounded_hits_taken, 9);
}

TEST_F(FighterHit, ArmorAbsorbsTheHitButNotItsDamage) {
  victim.has_hyper_armor = true;
  victim.hp = 10;
  victim.hit_by(DefensePair::melee(90));
  EXPECT_EQ(state(), "Wait");
  // 10 - 90 would go below zero, but hyper armor leaves the victim one point.
  EXPECT_EQ(victim.hp, 1);
  EXPECT_TRUE(victim.hit_during_armor);
  EXPECT_EQ(victim.hitlag_ticks, 8);
  // An absorbed hit starts no combo, yet the hitlag and the by-fighter signal still happen.
  EXPECT_EQ(attacker.combo_count, 0);
  EXPECT_EQ(by_fighter, 1);

  DefensePair pa;
  pa.p1->has_projectile_armor_flag = true;
  // Same health and damage as under hyper armor, so the differing results, 0 against 1, come from
  // the kind of armor alone.
  pa.p1->hp = 10;
  pa.p1->hit_by(pa.projectile(90));
  EXPECT_EQ(pa.p1->current_state()->get_name(), "Wait");
  EXPECT_EQ(pa.p1->hp, 0);  // projectile armor gives no floor
  // Refilled so that the melee check does not run on a fighter at zero health.
  pa.p1->hp = 1500;
  pa.p1->hit_by(DefensePair::melee());
  EXPECT_EQ(pa.p1->current_state()->get_name(), "HurtGrounded");  // melee goes through

  DefensePair ignored;
  ignored.p1->has_hyper_armor = true;
  HitboxData piercing = DefensePair::melee();
  piercing.ignore_armor = true;
  ignored.p1->hit_by(piercing);
  EXPECT_EQ(ignored.p1->current_state()->get_name(), "HurtGrounded");
}

TEST_F(FighterHit, AMatchingBraceShortensHitlagAndStrengthensSteering) {
  pair.enter(victim, "BraceHigh");
  EXPECT_TRUE(victim.is_bracing());
  victim.hit_by(DefensePair::melee());  // a Mid hit
  EXPECT_TRUE(victim.braced_attack);
  EXPECT_EQ(predicted, 7);
  // 8 * 0.35 = 2.8, rounded to 3, where cutting off the fraction would give 2.
  EXPECT_EQ(victim.hitlag_ticks, 3);  // R(8 * 0.35)
  EXPECT_EQ(state(), "HurtGrounded");
  // Compared with a tolerance because 1/3 has no exact fixed-point value, so the product can miss
  // 2.0 by a few units.
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(), "2.0"));  // (1 + 1/3) * 1.5

  DefensePair low;
  low.enter(*low.p1, "BraceLow");
  // The same Mid record against a low brace does not match. The victim keeps the full 8 ticks of
  // hitlag and loses its steering altogether.
  low.p1->hit_by(DefensePair::melee());
  EXPECT_FALSE(low.p1->braced_attack);
  EXPECT_TRUE(low.p1->hit_out_of_brace);
  EXPECT_EQ(low.p1->get_di_scaling(), Fixed::zero());
  EXPECT_EQ(low.p1->hitlag_ticks, 8);

  DefensePair grab;
  grab.enter(*grab.p1, "BraceGrab");
  HitboxData throw_record = DefensePair::melee();
  throw_record.throw_ = true;
  // Asks the matching rule alone, without landing a hit: a grab brace answers throws and refuses
  // the same record without throw_.
  EXPECT_TRUE(grab.p1->can_counter_hitbox(throw_record));
  EXPECT_FALSE(grab.p1->can_counter_hitbox(DefensePair::melee()));
}

TEST_F(FighterHit, LandingTypesOtherThanLaunches) {
  HitboxData no_hitstun = DefensePair::melee(40);
  no_hitstun.hitbox_type = HitboxType::NoHitstun;
  // Differs from the plain damage so that the health shows which one was used: 1500 - 40 = 1460
  // outside a combo, then 1460 - 10 = 1450 once the attacker's count is 1.
  no_hitstun.damage_in_combo = 10;
  victim.hit_by(no_hitstun);
  EXPECT_EQ(victim.hp, 1460);
  EXPECT_EQ(state(), "Wait");
  EXPECT_EQ(victim.hitlag_ticks, 0);
  EXPECT_EQ(attacker.combo_count, 0);
  EXPECT_EQ(got_hit, 0);
  attacker.combo_count = 1;
  victim.hit_by(no_hitstun);
  EXPECT_EQ(victim.hp, 1450);  // the in-combo damage

  DefensePair flip;
  // Gives the flip something to mirror: facing goes from 1 to -1 and the horizontal speed from 5
  // to -5.
  flip.p1->set_vel(5, 0);
  HitboxData flip_record = DefensePair::melee(30);
  flip_record.hitbox_type = HitboxType::Flip;
  flip.p1->hit_by(flip_record);
  EXPECT_EQ(flip.p1->get_facing_int(), -1);
  EXPECT_EQ(flip.p1->chara.get_vel_x(), Fixed::from_int(-5));
  EXPECT_EQ(flip.p2->combo_count, 1);
  EXPECT_EQ(flip.p1->hp, 1470);

  DefensePair thrown;
  HitboxData throw_hit = DefensePair::melee(50);
  throw_hit.hitbox_type = HitboxType::ThrowHit;
  thrown.p1->hit_by(throw_hit);
  EXPECT_EQ(thrown.p1->hitlag_ticks, 8);
  EXPECT_EQ(thrown.p2->hitlag_ticks, 8);
  EXPECT_EQ(thrown.p2->combo_count, 1);
  EXPECT_EQ(thrown.p1->hp, 1450);
  // A throw hit costs health, stops both sides and counts for the combo, but does not choose a
  // hurt state.
  EXPECT_EQ(thrown.p1->current_state()->get_name(), "Wait");
}

TEST_F(FighterHit, ThrowsMissFightersInBlockstunForTheRestOfTheirActivity) {
  TestHitbox throw_box;
  throw_box.throw_box = true;
  victim.blockstun_ticks = 3;
  EXPECT_TRUE(victim.is_invulnerable_to(throw_box, &attacker));
  // The refusal enters the victim in the box's hit list, so this throw cannot connect later in its
  // activity, even after blockstun has run out.
  EXPECT_EQ(throw_box.hit_objects, std::vector<std::string>{"P1"});
  victim.blockstun_ticks = 0;
  victim.wakeup_throw_immunity_ticks = 2;
  EXPECT_TRUE(victim.is_invulnerable_to(throw_box, &attacker));
  victim.wakeup_throw_immunity_ticks = 0;
  // Drops the name left by the refusals, so the last check depends on the two counters being 0.
  throw_box.hit_objects.clear();
  EXPECT_FALSE(victim.is_invulnerable_to(throw_box, &attacker));
}

TEST_F(FighterHit, ParriedHitboxesLeaveTheListOnlyWhenSeenSwitchedOff) {
  // Called for its side effect: it registers object "1" with a single hitbox. The returned record
  // is not needed.
  pair.projectile();
  auto* box = dynamic_cast<TestHitbox*>(pair.projectile_obj->hitboxes.at(0));
  ASSERT_NE(box, nullptr);
  // A name is the object's name, "_HB_" and an index. An index past the end, a missing index and a
  // name without the separator all give null.
  EXPECT_EQ(victim.hitbox_from_name("1_HB_0"), box);
  EXPECT_EQ(victim.hitbox_from_name("1_HB_1"), nullptr);
  EXPECT_EQ(victim.hitbox_from_name("1_HB_"), nullptr);
  EXPECT_EQ(victim.hitbox_from_name("nothing"), nullptr);

  victim.parried_hitboxes = {"1_HB_0", "Gone_HB_0", "1_HB_7"};
  box->active = true;
  victim.clean_parried_hitboxes();
  EXPECT_EQ(victim.parried_hitboxes.size(), 3u);
  box->active = false;
  victim.clean_parried_hitboxes();
  // A name is dropped when it leads to a box and that box is inactive. Names that lead to no box
  // stay, here an unknown object and index 7 of a projectile with one hitbox.
  EXPECT_EQ(victim.parried_hitboxes, (std::vector<std::string>{"Gone_HB_0", "1_HB_7"}));
}

TEST_F(FighterHit, AClashStopsBothAndGivesBackAFeint) {
  int clashes = 0;
  victim.clashed.connect([&] { ++clashes; });
  victim.set_vel(4, -2);
  victim.feints = 0;
  victim.projectile_hit_cancelling = true;
  victim.clash();
  EXPECT_TRUE(victim.clashing);
  EXPECT_EQ(victim.chara.get_vel_x(), Fixed::zero());
  EXPECT_EQ(victim.chara.get_vel_y(), Fixed::from_int(-2));
  // P1 faces right, so the negative value pushes it back from the opponent. The clash clears
  // horizontal speed and keeps the vertical.
  EXPECT_EQ(victim.chara.get_pushback(), Fixed::from_int(-3));
  EXPECT_EQ(victim.feints, 1);
  EXPECT_FALSE(victim.projectile_hit_cancelling);
  EXPECT_EQ(clashes, 1);
}

TEST_F(FighterHit, ARecordWithoutAKnownHostEmitsOnlyGotHit) {
  HitboxData record = DefensePair::melee();
  record.host = "Nobody";
  victim.emit_hit_by_signal(record);
  EXPECT_EQ(got_hit, 1);
  EXPECT_EQ(by_fighter + by_projectile, 0);
  EXPECT_FALSE(victim._is_self_hit(record));
}

TEST_F(FighterHit, ARealHitboxAgainstABraceAndAParry) {
  auto& box = attacker.get_node("StateMachine/Jab")->create_child<Hitbox>("Hitbox");
  attacker.hitboxes.push_back(&box);
  box.host = &attacker;
  box.init();
  // Runs once the box is in the hitboxes list. The parry check further down finds its box by name.
  attacker.name_hitboxes();
  attacker.change_state("Jab");
  box.damage = 50;
  box.hitlag_ticks = 4;
  box.victim_hitlag = 4;

  pair.enter(victim, "BraceHigh");
  ASSERT_TRUE(victim.fighter_state_is_brace());
  EXPECT_TRUE(victim.fighter_can_counter_hitbox(box));
  box.hit(victim);
  EXPECT_TRUE(victim.braced_attack);
  EXPECT_EQ(state(), "HurtGrounded");
  // 1500 - 50: the brace shortens hitlag but takes nothing off the damage.
  EXPECT_EQ(victim.hp, 1450);
  EXPECT_FALSE(victim.fighter_can_counter_hitbox(box));  // already hurt

  DefensePair parrying;
  Fighter& p2 = *parrying.p2;
  auto& jab = p2.get_node("StateMachine/Jab")->create_child<Hitbox>("Hitbox");
  p2.hitboxes.push_back(&jab);
  jab.host = &p2;
  jab.init();
  p2.name_hitboxes();
  p2.change_state("Jab");
  jab.damage = 90;
  // start, unlike enter, also runs the state's first tick, so the parry stands at frame 0 when the
  // hit arrives.
  parrying.start<GroundedParryState>(*parrying.p1, "ParryHigh");
  parrying.p1->turn_frames = 3;  // not the chosen tick 0: a block
  EXPECT_TRUE(parrying.p1->fighter_can_parry_hitbox(jab));
  jab.hit(*parrying.p1);
  EXPECT_TRUE(parrying.p1->fighter_has_parried_hitbox(jab.get_name()));
  // Of the 90 damage, 30 gets through.
  EXPECT_EQ(parrying.p1->hp, 1470);  // blocked: chip only
}

}  // namespace
}  // namespace sim::test
