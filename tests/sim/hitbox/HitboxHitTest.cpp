// The hit operation: which victims a hit reaches, and the attacker's side of a hit that lands.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/hitbox/HitboxFixture.h"

namespace sim::test {
namespace {

// Puts one active box under P1's "Jab" and counts what it reports. P1 stands at x = -100, so the
// offset 190 centres the box at 90, and the half extent 20 makes it span 70..110, over P2 at 100.
// Tests call hit directly, so no step of the match is needed to make the boxes meet.
class HitTest : public HitboxTest {
 protected:
  void SetUp() override {
    // The box is added in the prepare callback because the fighter's init, which names its boxes,
    // runs later in start.
    start([&](HitFighter& f) { box = &add_hitbox(f, "Jab", 190, -20, 20, 20); });
    set_up(*p1, {box});
    box->hit_something.connect([this](BaseObj* obj, Hitbox* by) {
      EXPECT_EQ(by, box);
      hits.push_back(obj->obj_name);
    });
    box->got_parried.connect([this] { ++parries; });
    end_frame();  // the box's sound players exist from here on
    // Activation plays the whiff sound, so each test begins with one PlaySound event already
    // recorded. Tests that count or list sounds have to allow for it or drain it first.
    box->activate();
  }
  Fixed pushback(const BaseObj& obj) const { return obj.chara.get_pushback(); }

  Hitbox* box = nullptr;
  std::vector<std::string> hits;
  int parries = 0;
};

// One row of the table: a change to victim or box, and the three outcomes expected. The outcomes
// are separate because a hit can reach the victim without landing: a parry gives true, false,
// true, and a brace gives true, false, false.
struct VictimCase {
  const char* label;
  std::function<void(HitFighter& victim, Hitbox& box)> setup;
  bool reaches_victim;  // hit_by ran
  bool lands;           // the attacker's side ran (hit_something, spark, pushback)
  bool parried;
};

class VictimTest : public HitTest, public ::testing::WithParamInterface<VictimCase> {};

TEST_P(VictimTest, WhatTheHitReaches) {
  const VictimCase& c = GetParam();
  // The setup runs after activation, on fighters already in the match, so a case that moves the
  // victim has to refresh its snapshot itself.
  c.setup(*p2, *box);
  box->hit(*p2);
  EXPECT_EQ(p2->records.size(), c.reaches_victim ? 1u : 0u) << c.label;
  EXPECT_EQ(hits.size(), c.lands ? 1u : 0u) << c.label;
  EXPECT_EQ(events(PresentationEvent::Kind::HitSpark).size(), c.lands ? 1u : 0u) << c.label;
  // P1 has no pushback before the hit, so any value other than zero shows that the attacker's side
  // ran.
  EXPECT_EQ(pushback(*p1).is_zero(), !c.lands) << c.label;
  EXPECT_EQ(parries, c.parried ? 1 : 0) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VictimTest,
    ::testing::Values(
        VictimCase{"plain hit", [](HitFighter&, Hitbox&) {}, true, true, false},
        VictimCase{"invulnerable", [](HitFighter& v, Hitbox&) { v.invulnerable = true; }, false, false,
                   false},
        VictimCase{"a throw hit reaches the invulnerable",
                   [](HitFighter& v, Hitbox& b) {
                     v.invulnerable = true;
                     // The same invulnerable victim as in the case before; only the box type
                     // differs, and that alone lets the hit through.
                     b.hitbox_type = HitboxType::ThrowHit;
                   },
                   true, true, false},
        VictimCase{"already in its own list", [](HitFighter&, Hitbox& b) { b.hit_objects = {"P2"}; }, false,
                   false, false},
        VictimCase{"airborne victim of a grounded-only box",
                   [](HitFighter& v, Hitbox& b) {
                     // Negative y is up, so -50 lifts the victim off the ground. The position and
                     // the grounded flag are changed first and update_data then refreshes the
                     // snapshot from both.
                     b.hits_vs_aerial = false;
                     v.set_pos(100, -50);
                     v.set_grounded(false);
                     v.update_data();
                   },
                   false, false, false},
        VictimCase{"parried", [](HitFighter& v, Hitbox&) { v.can_parry = true; }, true, false, true},
        VictimCase{"blocked earlier", [](HitFighter& v, Hitbox&) { v.parried_hitboxes = {"P1_HB_0"}; }, true,
                   false, true},
        VictimCase{"braced", [](HitFighter& v, Hitbox&) { v.can_counter = true; }, true, false, false},
        VictimCase{"dizzy victim of a box that spares dizzy ones",
                   [](HitFighter& v, Hitbox& b) {
                     // The victim still receives the record here, unlike with hits_vs_aerial; only
                     // the attacker's side is left out.
                     b.hits_vs_dizzy = false;
                     v.change_state("HurtDizzy");
                   },
                   true, false, false}));

TEST_F(HitTest, ThrowBoxesMissTheThrowInvulnerable) {
  p2->throw_invulnerable = true;
  box->hit(*p2);  // a plain box does not care
  EXPECT_EQ(p2->records.size(), 1u);
  // Added straight to the state node, not through add_hitbox, so it is not in P1's hitbox list.
  // The set_up call below provides the host and init.
  auto& grab = static_cast<ThrowBox&>(
      *p1->get_node("StateMachine/Jab")->add_child(std::make_unique<ThrowBox>("Grab")));
  set_up(*p1, {&grab});
  grab.activate();
  grab.hit(*p2);
  EXPECT_EQ(p2->records.size(), 1u);
  p2->throw_invulnerable = false;
  // The same grab reaches P2 now, so the refused attempt must not have used up its hit on P2.
  grab.hit(*p2);
  EXPECT_EQ(p2->records.size(), 2u);
}

TEST_F(HitTest, DetectTouchesWithoutHitting) {
  box->hitbox_type = HitboxType::Detect;
  // Drained so that the check for no events at the end sees only what the hit itself would add.
  world.match->take_events();  // the activation's whiff sound
  box->hit(*p2);
  EXPECT_TRUE(p2->records.empty());
  EXPECT_TRUE(hits.empty());
  // A detecting box still remembers whom it touched, although no record, signal or pushback comes
  // of it.
  EXPECT_TRUE(box->already_hit_object(*p2));
  EXPECT_TRUE(pushback(*p2).is_zero());
  EXPECT_TRUE(world.match->events().empty());
}

TEST_F(HitTest, PushbackGrowsWithTheAttackersComboAndReachesAllThree) {
  p1->hitstun_decay_combo_count = 2;
  box->pushback_x = Fixed::from_text("1.5");
  box->hit(*p2);
  // -(1.5 + 0.4 * 2) / 2
  EXPECT_EQ(pushback(*p1).to_string(), "-1.15");
  // The victim gets the same signed value as the attacker although the two face opposite ways.
  EXPECT_EQ(pushback(*p2).to_string(), "-1.15");
  EXPECT_EQ(hits, std::vector<std::string>{"P2"});
}

TEST_F(HitTest, AProjectilesHitPushesItsFighterToo) {
  Hitbox* shot = nullptr;
  HitProjectile& bullet =
      add_projectile(50, -20, [&](HitProjectile& p) { shot = &add_hitbox(p, "Jab", 0, 0, 5, 5); });
  set_up(bullet, {shot});
  p1->hitstun_decay_combo_count = 3;  // no combo term for a projectile
  shot->activate();
  shot->hit(*p2);
  // The default pushback of 1 is halved to -0.5 for the bullet, the victim and the fighter behind
  // the bullet. Had the combo count of 3 been applied, the result would be -(1 + 0.4 * 3) / 2 =
  // -1.1.
  for (const BaseObj* obj : std::vector<const BaseObj*>{&bullet, p2, p1}) {
    EXPECT_EQ(pushback(*obj).to_string(), "-0.5") << obj->obj_name;
  }
}

TEST_F(HitTest, ShakeAndSoundsOfAHit) {
  box->victim_hitlag = 6;
  box->screenshake_amount = 3;
  box->camera_bump_dir = {Fixed::one(), Fixed::zero()};
  // Set on the victim, not the attacker: the shake lasts as long as the victim's hitstop, scaled
  // by the victim's own modifier.
  p2->global_hitstop_modifier = Fixed::from_text("1.5");
  box->hit(*p2);
  const std::vector<PresentationEvent> bumps = events(PresentationEvent::Kind::CameraBump);
  ASSERT_EQ(bumps.size(), 1u);
  EXPECT_EQ(bumps[0].amount, Fixed::from_int(3));
  EXPECT_EQ(bumps[0].time.to_string(), "0.15");  // 6 ticks / 60 * 1.5
  std::vector<std::string> sounds;
  // Events keep the order in which they were recorded, so the whiff from the activation in SetUp
  // comes before the two sounds of the hit.
  for (const PresentationEvent& e : events(PresentationEvent::Kind::PlaySound)) sounds.push_back(e.name);
  EXPECT_EQ(sounds, (std::vector<std::string>{"sound/common/whiff1.wav", "sound/common/hit1.wav",
                                              "sound/common/hit_bass.wav"}));
}

TEST_F(HitTest, AGroupWhiffsOnceAndNoSoundBeforeThePlayersExist) {
  Hitbox* late = &add_hitbox(*p1, "Jab", 0, 0, 5, 5);
  Hitbox* partner = &add_hitbox(*p1, "Jab", 0, 0, 5, 5);
  // Only these two boxes are passed, so the fixture's box, which has already whiffed, stays out of
  // their group and cannot silence them.
  set_up(*p1, {late, partner});
  late->activate();  // in the frame of its init: no players yet
  EXPECT_FALSE(late->played_whiff_sound);
  late->deactivate();
  end_frame();
  // The first activation left played_whiff_sound false, so this one may still play the sound. The
  // partner, activated next, stays silent because a box of its group has already whiffed.
  late->activate();
  partner->activate();
  EXPECT_TRUE(late->played_whiff_sound);
  EXPECT_FALSE(partner->played_whiff_sound);
  // The fixture's own box whiffed once at its activation, the group of two once.
  EXPECT_EQ(events(PresentationEvent::Kind::PlaySound).size(), 2u);
}

TEST_F(HitTest, SparksShowWhereTheBoxMeetsTheHurtboxMirroredByFacing) {
  // P1 turned to the left, with P2 moved behind it: the box's offset is mirrored.
  p1->set_facing(-1);
  // The box has a facing of its own, so it is turned together with the fighter. With x = 30
  // mirrored, its centre lies at -100 - 30 = -130.
  box->facing = -1;
  box->x = 30;
  box->hit_particle = "res://fx/Extra";
  p2->set_pos(-140, 0);
  p2->update_data();
  box->update_position(-100, 0);
  box->hit(*p2);
  // The box spans x -150..-110, y -40..0; P2's hurtbox x -148..-132, y -32..0.
  const std::vector<PresentationEvent> extra = events(PresentationEvent::Kind::Effect);
  const std::vector<PresentationEvent> spark = events(PresentationEvent::Kind::HitSpark);
  ASSERT_EQ(extra.size(), 1u);
  ASSERT_EQ(spark.size(), 1u);
  EXPECT_EQ(extra[0].name, "res://fx/Extra");
  EXPECT_EQ(spark[0].name, Hitbox::DEFAULT_HIT_PARTICLE);
  for (const PresentationEvent& e : {extra[0], spark[0]}) {
    // This is the centre of the overlap, not of either box: x from -148 to -132 gives -140, and y
    // from -32 to 0 gives -16.
    EXPECT_EQ(e.position, (FixedVec2{Fixed::from_int(-140), Fixed::from_int(-16)}));
    // Knockback (1, -1) mirrored; grounded victim with the grounded hurt state: a level spark.
    EXPECT_EQ(e.direction, (FixedVec2{-Fixed::one(), Fixed::zero()}));
  }
}

TEST_F(HitTest, StyleSparkAndReplacement) {
  // This call changes the regular spark, while hit_particle names the extra one. With
  // replace_hit_particle on, only the extra one is shown.
  box->hitbox_set_hit_particle("res://fx/StyleSpark");
  box->hit_particle = "res://fx/Extra";
  box->replace_hit_particle = true;
  box->hit(*p2);
  EXPECT_TRUE(events(PresentationEvent::Kind::HitSpark).empty());
  ASSERT_EQ(events(PresentationEvent::Kind::Effect).size(), 1u);
  box->replace_hit_particle = false;
  // P2 is in the box's list after the first hit, so without this reset the second hit would not
  // reach it.
  box->reset_hit_objects();
  box->hit(*p2);
  const std::vector<PresentationEvent> spark = events(PresentationEvent::Kind::HitSpark);
  // Events pile up over both hits, so a count of one also confirms that the first hit gave no
  // regular spark.
  ASSERT_EQ(spark.size(), 1u);
  EXPECT_EQ(spark[0].name, "res://fx/StyleSpark");
}

// One row of the counter-hit table: the state of both fighters and the box, and the answer
// expected.
struct CounterCase {
  const char* label;
  std::function<void(HitFighter& attacker, HitFighter& victim, Hitbox& box)> setup;
  bool counter_hit;
};

class CounterHitTest : public HitTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterHitTest, Rule) {
  const CounterCase& c = GetParam();
  // No hit is made. The answer depends on the fighters' state at the moment of asking, and the
  // data record must carry the same answer as the direct question.
  c.setup(*p1, *p2, *box);
  EXPECT_EQ(box->is_counter_hit(), c.counter_hit) << c.label;
  EXPECT_EQ(box->to_data().counter_hit, c.counter_hit) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CounterHitTest,
    ::testing::Values(CounterCase{"nothing", [](HitFighter&, HitFighter&, Hitbox&) {}, false},
                      CounterCase{"already this turn",
                                  [](HitFighter& a, HitFighter&, Hitbox&) { a.counterhit_this_turn = true; },
                                  true},
                      CounterCase{"initiative into an attack",
                                  [](HitFighter& a, HitFighter& v, Hitbox&) {
                                    // Initiative counts only together with a victim whose state
                                    // has hitboxes and can be counter-hit. The next two cases each
                                    // take away one condition and expect false.
                                    a.initiative = true;
                                    v.state_has_hitboxes = true;
                                    v.state_can_be_counterhit = true;
                                  },
                                  true},
                      CounterCase{"the box may not counter-hit",
                                  [](HitFighter& a, HitFighter& v, Hitbox& b) {
                                    a.initiative = true;
                                    v.state_has_hitboxes = true;
                                    v.state_can_be_counterhit = true;
                                    b.can_counter_hit = false;
                                  },
                                  false},
                      CounterCase{"attack that cannot be counter-hit",
                                  [](HitFighter& a, HitFighter& v, Hitbox&) {
                                    a.initiative = true;
                                    v.state_has_hitboxes = true;
                                  },
                                  false},
                      CounterCase{"a brace that does not counter it",
                                  [](HitFighter&, HitFighter& v, Hitbox& b) {
                                    // A brace that fails to counter the box gives a counter hit
                                    // even though the box itself may not counter-hit and P1 has no
                                    // initiative.
                                    v.state_is_brace = true;
                                    b.can_counter_hit = false;
                                  },
                                  true},
                      CounterCase{"a brace that counters it",
                                  [](HitFighter&, HitFighter& v, Hitbox&) {
                                    v.state_is_brace = true;
                                    v.can_counter = true;
                                  },
                                  false}));

TEST_F(HitTest, AProjectileNeverCounterHits) {
  // This flag alone is enough for a fighter's own box, as the table above shows, so the false
  // answer below comes from the box belonging to a projectile.
  p1->counterhit_this_turn = true;
  Hitbox* shot = nullptr;
  HitProjectile& bullet =
      add_projectile(50, -20, [&](HitProjectile& p) { shot = &add_hitbox(p, "Jab", 0, 0, 5, 5); });
  set_up(bullet, {shot});
  EXPECT_FALSE(shot->is_counter_hit());
  EXPECT_TRUE(shot->is_projectile());
  EXPECT_FALSE(box->is_projectile());
}

TEST_F(HitTest, AGhostHitsAsUsualButShowsNothing) {
  MatchContext& ghost = world.add_clone(true);
  // The clone has its own objects, so they are looked up by name; p1, p2 and box still point into
  // the original match.
  auto* twin_p2 = dynamic_cast<HitFighter*>(ghost.find_object("P2"));
  // The path uses the name given at the fighter's init, not the "Hitbox" it was created with.
  auto* twin_box = dynamic_cast<Hitbox*>(ghost.find_object("P1")->get_node("StateMachine/Jab/P1_HB_0"));
  ASSERT_TRUE(twin_p2 && twin_box);
  // The box was already active when the match was cloned. Switching it off and on gives the ghost
  // a chance to whiff, which it must not take.
  twin_box->deactivate();
  twin_box->activate();
  twin_box->hit(*twin_p2);
  EXPECT_EQ(twin_p2->records.size(), 1u);
  EXPECT_FALSE(twin_box->played_whiff_sound);
  EXPECT_EQ(twin_p2->chara.get_pushback().to_string(), "-0.5");
  EXPECT_TRUE(ghost.events().empty());
}

}  // namespace
}  // namespace sim::test
