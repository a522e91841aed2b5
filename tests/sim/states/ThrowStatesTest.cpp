/*
 * Follows throws from the grab to the release, with one fighter at x = -100 facing right and the
 * other at x = 100 facing left. Entering a grab turns its direction data into the name of a throw
 * state and stores it in the throw box. When the box hits, the victim goes into "Grabbed", and the
 * throw state then holds it at the thrower's throw position until the release hands it a hit.
 * grab_connects() performs the first half of this by hand, so later tests can begin with a victim
 * already caught. Single fighters are advanced with GrabFighters::step, the whole match with the
 * world's tick, which is needed where both sides must move together.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Variant.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"
#include "sim/states/GrabFighters.h"

namespace sim::test {
namespace {

// x is a direction on the screen, not relative to facing: forward is 1 for the first fighter and
// -1 for the second. Positive y points down. The same shape also serves as a position in the throw
// tables.
engine::Dictionary eight_way(std::int64_t x, std::int64_t y) {
  return engine::Dictionary{{"x", x}, {"y", y}};
}

class ThrowStates : public ::testing::Test {
 protected:
  GrabFighters m;
  Fighter& p1 = *m.p1;
  Fighter& p2 = *m.p2;

  // P1's grab catches P2 and the match queues the throw state the box names, as the throw
  // resolution does when a throw box connects.
  void grab_connects(const engine::Dictionary& direction = eight_way(1, 0)) {
    // The default direction, (1, 0), is forward for this fighter and so leads to "ForwardThrow".
    // One tick must pass before the box is active and can be made to hit.
    p1.change_state("Grab", direction);
    GrabFighters::step(p1);
    ThrowBox& box = GrabFighters::throw_box(p1);
    // A failed ASSERT leaves just this helper, which is why it returns void; the calling test
    // carries on.
    ASSERT_TRUE(box.active);
    box.hit(p2);
    ASSERT_EQ(GrabFighters::current(p2), "Grabbed");
    // The change is queued, not made: the thrower is still in its grab on return and enters the
    // throw when the match ticks. Tests use that gap to adjust the throw state before it starts.
    p1.state_machine->queue_state(box.throw_state);
  }
  ThrowState& throw_state(const std::string& name = "ForwardThrow") {
    return GrabFighters::state<ThrowState>(p1, name);
  }
  // The record the victim's hurt state was handed.
  HitboxData received_record() {
    const engine::Variant& data = p2.current_state()->data;
    EXPECT_TRUE(data.is_dictionary());
    auto record = HitboxData::from_dictionary(data.as_dictionary().get("hitbox").as_dictionary());
    EXPECT_TRUE(record) << record.error();
    return record ? *record : HitboxData{};
  }
};

// ---- The grab ----

TEST_F(ThrowStates, TheGrabsDirectionChoosesTheThrowStateByFacing) {
  struct Case {
    const char* what;
    bool p2_grabs;  // P2 faces left
    engine::Dictionary data;
    std::string expected;
  };
  // Straight directions choose a throw; a diagonal, up or values that are not whole numbers choose
  // none. The direction may also be nested under "Direction", which gives the same result as the
  // flat form.
  const std::vector<Case> cases = {
      {"forward, facing right", false, eight_way(1, 0), "ForwardThrow"},
      {"back, facing right", false, eight_way(-1, 0), "BackThrow"},
      {"down", false, eight_way(0, 1), "AirDownThrow"},
      {"diagonal keeps the box's throw", false, eight_way(1, 1), "Previous"},
      {"up keeps the box's throw", false, eight_way(0, -1), "Previous"},
      {"forward, facing left", true, eight_way(-1, 0), "ForwardThrow"},
      {"back, facing left", true, eight_way(1, 0), "BackThrow"},
      {"inside Direction", false, engine::Dictionary{{"Direction", eight_way(-1, 0)}}, "BackThrow"},
      {"not whole numbers", false, engine::Dictionary{{"x", "1"}, {"y", 0}}, "Previous"},
  };
  for (const Case& c : cases) {
    Fighter& f = c.p2_grabs ? p2 : p1;
    f.change_state("Wait");
    // A marker that no direction produces: if it is still there after entering the grab, the grab
    // has not written to the box.
    GrabFighters::throw_box(f).throw_state = "Previous";
    f.change_state("Grab", c.data);
    EXPECT_EQ(GrabFighters::throw_box(f).throw_state, c.expected) << c.what;
  }
}

// The match techs two throws that meet only while both states are throw_techable.
TEST_F(ThrowStates, AGrabIsTechableOnCounters0Through8) {
  p1.change_state("Grab", eight_way(1, 0));
  auto& grab = GrabFighters::state<Grab>(p1, "Grab");
  // The first step after entering leaves the counter at 0, so step and counter agree in each pass.
  // The range goes past 8 to show that the grab stays untechable afterwards.
  for (std::int64_t tick = 0; tick <= 12; ++tick) {
    GrabFighters::step(p1);
    ASSERT_EQ(grab.current_tick, tick);
    EXPECT_EQ(grab.throw_techable, tick <= 8) << "counter " << tick;
  }
}

TEST_F(ThrowStates, ADashGrabSlidesWithItsCounterHeldAt0ThenDropsItsBoxAt4) {
  p1.change_state("Grab", engine::Dictionary{{"x", 1}, {"y", 0}, {"Dash", true}});
  auto& grab = GrabFighters::state<Grab>(p1, "Grab");
  ThrowBox& box = GrabFighters::throw_box(p1);
  std::vector<std::int64_t> counters;
  for (int i = 0; i < 9; ++i) {
    GrabFighters::step(p1);
    counters.push_back(grab.current_tick);
    // Covers the slide as well: the box must be live while the counter is held at 0, and up to
    // counter 3.
    if (grab.current_tick < 4) {
      EXPECT_TRUE(box.active) << "counter " << grab.current_tick;
    }
  }
  // Nine steps: the counter stands at 0 for three extra ticks, then runs from 1 to 5. The box,
  // which a plain grab would still have at 5, is gone.
  EXPECT_EQ(counters, (std::vector<std::int64_t>{0, 0, 0, 0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(box.active);
  EXPECT_TRUE(grab.dash_momentum_applied);
  // The slide's force of 14 is taken once, then worn down by friction.
  EXPECT_GT(p1.get_pos().x, -100 + 14);
}

TEST_F(ThrowStates, ADashGrabTakesItsSlideForceOnceAlongItsFacing) {
  // Uses the fighter that faces left, so a slide along its facing shows as a negative velocity.
  p2.change_state("Grab", engine::Dictionary{{"x", -1}, {"y", 0}, {"Dash", true}});
  GrabFighters::step(p2);  // the force is queued on the first tick
  GrabFighters::step(p2);  // and applied on the next
  const Fixed after_force = p2.get_vel().x;
  EXPECT_LT(after_force, Fixed::zero());
  // The force is 14, and friction may have taken up to 1 of it before the velocity is read.
  EXPECT_GE(-after_force, Fixed::from_int(13));
  for (int i = 0; i < 4; ++i) GrabFighters::step(p2);
  // Greater means closer to zero here, since the velocity is negative. A second push would have
  // made it smaller.
  EXPECT_GT(p2.get_vel().x, after_force);  // never pushed again, only slowed
}

TEST_F(ThrowStates, ASlideCutShortLeavesNoLagForTheNextGrab) {
  p1.change_state("Grab", engine::Dictionary{{"x", 1}, {"y", 0}, {"Dash", true}});
  GrabFighters::step(p1);
  // Leaves the grab after one tick, while its counter is still being held. The state object is
  // used again by the next grab, so any lag left in it would show there as repeated zeros.
  p1.change_state("HurtGrounded");  // hit during the slide
  p1.change_state("Wait");
  p1.change_state("Grab", eight_way(1, 0));
  auto& grab = GrabFighters::state<Grab>(p1, "Grab");
  std::vector<std::int64_t> counters;
  for (int i = 0; i < 3; ++i) {
    GrabFighters::step(p1);
    counters.push_back(grab.current_tick);
  }
  EXPECT_EQ(counters, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST_F(ThrowStates, APlainGrabKeepsItsBoxPastCounter4) {
  p1.change_state("Grab", eight_way(1, 0));
  // Six steps bring the counter to 5, by which point a dash grab has already dropped its box.
  for (int i = 0; i < 6; ++i) GrabFighters::step(p1);
  EXPECT_TRUE(GrabFighters::throw_box(p1).active);
  EXPECT_EQ(GrabFighters::state<Grab>(p1, "Grab").dash_lag, 0);
}

TEST_F(ThrowStates, AGroundedGrabWithAJumpBecomesTheJumpGrabWithTheSameData) {
  // The marker goes into the jump grab's own box, so the check below proves that this box was
  // written and not the one of the grounded grab.
  GrabFighters::throw_box(p1, "JumpGrab").throw_state = "Previous";
  // The switch to "JumpGrab" happens inside this one call, before any tick. The direction (0, 1)
  // must survive it, since the new state picks "AirDownThrow" from it.
  p1.change_state("Grab", engine::Dictionary{{"x", 0}, {"y", 1}, {"Jump", true}});
  ASSERT_EQ(GrabFighters::current(p1), "JumpGrab");
  EXPECT_EQ(GrabFighters::throw_box(p1, "JumpGrab").throw_state, "AirDownThrow");
  EXPECT_TRUE(GrabFighters::state(p1, "JumpGrab").data.as_dictionary().get("Jump").as_bool());
  // The jump grab leaps along the facing by (14, -10); without gravity the rise shows as it is.
  p1.chara.set_gravity(Fixed::zero());
  GrabFighters::step(p1);
  EXPECT_EQ(p1.get_vel().y, Grab::JUMP_HEIGHT);
  EXPECT_GT(p1.get_vel().x, Fixed::zero());
}

// ---- Throw techs ----

TEST_F(ThrowStates, AThrowTechTurnsToTheOpponentHopsBackAndIsUntouchableUntilItEnds) {
  // Turned away from the opponent on purpose, with reverse_state set, so the first tick has both
  // to put right.
  p1.set_facing(-1);
  p1.reverse_state = true;
  p1.change_state("ThrowTech");
  GrabFighters::step(p1);
  EXPECT_EQ(p1.get_facing_int(), 1);
  EXPECT_FALSE(p1.reverse_state);
  EXPECT_TRUE(p1.invulnerable);
  GrabFighters::step(p1);  // frame 1: 10 back at once, then the force of -8
  // The hop alone would give exactly -110; being strictly beyond it shows that the force moved the
  // fighter as well.
  EXPECT_LT(p1.get_pos().x, -100 - 10);
  EXPECT_LT(p1.get_vel().x, Fixed::zero());
  while (GrabFighters::current(p1) == "ThrowTech") GrabFighters::step(p1);
  EXPECT_FALSE(p1.invulnerable);
}

// ---- The throw ----

TEST_F(ThrowStates, AConnectingGrabHoldsTheVictimAndTheThrowReleasesAtItsFrameOnce) {
  grab_connects();
  ThrowState& t = throw_state();
  t.start_throw_pos_x = 16;
  t.start_throw_pos_y = -5;
  t.damage = 40;
  const std::int64_t hp = p2.hp;
  // Stays at -1 until the release is first seen, so a throw that never lets go fails the check for
  // 11.
  std::int64_t released_at = -1;
  for (int i = 0; i < 20; ++i) {
    m.world.tick();
    if (GrabFighters::current(p1) != "ForwardThrow") break;
    if (t.released && released_at < 0) released_at = t.current_tick;
    // While the throw holds on, the victim has to sit exactly 16 in front of the thrower after
    // each tick. Invulnerability is excused at counter 0 and required from then on.
    if (!t.released) {
      EXPECT_EQ(GrabFighters::current(p2), "Grabbed") << "counter " << t.current_tick;
      EXPECT_EQ(p2.chara.get_x(), p1.chara.get_x() + 16);
      EXPECT_TRUE(p1.invulnerable || t.current_tick == 0);
      EXPECT_FALSE(p1.colliding_with_opponent);
    }
  }
  EXPECT_EQ(released_at, 11);
  EXPECT_EQ(GrabFighters::current(p2), "HurtGrounded");
  EXPECT_LT(p2.hp, hp);
  // The loop has run until the thrower left the throw, so this also shows that the flag does not
  // outlast the state.
  EXPECT_FALSE(t.throw_);
}

TEST_F(ThrowStates, AThrowWithReleaseOffNeverLetsGoByItself) {
  grab_connects();
  // Set after the grab has connected but before the queued throw starts. The 25 ticks go far
  // beyond the usual release at counter 11, and the throw must neither let go nor end.
  throw_state().release = false;
  for (int i = 0; i < 25; ++i) m.world.tick();
  EXPECT_EQ(GrabFighters::current(p1), "ForwardThrow");
  EXPECT_EQ(GrabFighters::current(p2), "Grabbed");
  EXPECT_FALSE(throw_state().released);
}

TEST_F(ThrowStates, TheReleaseHitCarriesTheThrowsSettings) {
  struct Case {
    std::int64_t combo_count;
    std::int64_t damage_in_combo;
    std::int64_t expected_damage;
  };
  // A damage_in_combo of -1 means none is set, and the normal 10 applies even in a combo. With 4
  // set, it replaces the 10 just while combo_count is above 0.
  const Case cases[] = {{0, -1, 10}, {3, -1, 10}, {3, 4, 4}, {0, 4, 10}};
  for (const Case& c : cases) {
    GrabFighters fresh;
    Fighter& thrower = *fresh.p1;
    Fighter& victim = *fresh.p2;
    auto& t = GrabFighters::state<ThrowState>(thrower, "BackThrow");
    t.damage_in_combo = c.damage_in_combo;
    t.knockback = Fixed::from_text("6.5");
    t.dir_x = Fixed::from_text("-1.0");
    t.dir_y = Fixed::from_text("-0.5");
    t.hitstun_ticks = 22;
    t.hard_knockdown = true;
    t.wall_slam = true;
    t.misc_data = "spin";
    t.release_throw_pos_x = -20;
    t.release_throw_pos_y = 0;
    // Set before the throw is entered and released, so the count is in place when the damage is
    // chosen.
    thrower.combo_count = c.combo_count;
    thrower.change_state("BackThrow");
    GrabFighters::step(thrower);
    // Called directly after one tick instead of waiting for the release frame. The victim was
    // never caught here, and the hit must still reach it.
    t._release();
    ASSERT_EQ(GrabFighters::current(victim), "HurtGrounded");
    auto record = HitboxData::from_dictionary(
        victim.current_state()->data.as_dictionary().get("hitbox").as_dictionary());
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->get_damage(), c.expected_damage) << c.combo_count << " " << c.damage_in_combo;
    EXPECT_EQ(record->name, "BackThrow");
    // The release is an ordinary hit: if it were still marked as a throw, the victim would be
    // handed another throw and not a hurt state.
    EXPECT_FALSE(record->throw_);
    EXPECT_EQ(record->host, "P1");
    EXPECT_EQ(record->facing_int, 1);
    EXPECT_EQ(record->knockback, Fixed::from_text("6.5"));
    EXPECT_EQ(record->dir_x, Fixed::from_text("-1.0"));
    EXPECT_EQ(record->hitstun_ticks, 22);
    EXPECT_TRUE(record->hard_knockdown);
    EXPECT_TRUE(record->wall_slam);
    EXPECT_TRUE(record->increment_combo);
    EXPECT_TRUE(record->parriable);
    EXPECT_FALSE(record->reversible);
    EXPECT_EQ(record->misc_data, "spin");
    // Placed at the release position behind the thrower and turned toward it.
    EXPECT_EQ(victim.chara.get_x(), thrower.get_pos().x - 20);
    // The release offset of -20 puts the victim at x = -120, to the left of the thrower, so facing
    // it means facing right.
    EXPECT_EQ(victim.get_facing_int(), 1);
  }
}

TEST_F(ThrowStates, AReverseThrowTurnsTheThrowerAroundOnItsSecondTick) {
  grab_connects();
  // The first tick starts the queued throw with the old facing; the turn comes on the second.
  throw_state().reverse = true;
  m.world.tick();
  EXPECT_EQ(p1.get_facing_int(), 1);
  m.world.tick();
  EXPECT_EQ(p1.get_facing_int(), -1);
}

// ---- Throw positions ----

TEST_F(ThrowStates, AThrowerFacingLeftHoldsItsVictimToItsLeft) {
  // The offset is mirrored by facing, so 16 leads to x = 84 for the fighter facing left. The other
  // fighter's position is not set here: its expected -84 rests on the values it starts with.
  p2.throw_pos_x = 16;
  p2.throw_pos_y = -5;
  EXPECT_EQ(p2.get_global_throw_pos(), (engine::Vector2i{100 - 16, -5}));
  EXPECT_EQ(p1.get_global_throw_pos(), (engine::Vector2i{-100 + 16, -5}));
}

TEST_F(ThrowStates, SpriteFrameTablesSetTheThrowPositionStateTableFirst) {
  ThrowState& t = throw_state();
  p1.change_state("ForwardThrow");
  p1.sprite->animation = "ForwardThrow";
  p1.sprite->frame = 3;
  // Keys join the animation and the frame with a colon. Frame 3 is in both tables with different
  // values, which shows which one is read first; frame 4 is just in this one.
  p1.throw_positions =
      engine::Dictionary{{"ForwardThrow:3", eight_way(30, -40)}, {"ForwardThrow:4", eight_way(7, 8)}};
  t.throw_positions = engine::Dictionary{{"ForwardThrow:3", eight_way(21, -12)},
                                         {"ForwardThrow:5", engine::Dictionary{{"x", 1.5}, {"y", 0}}}};
  struct Case {
    std::int64_t frame;
    engine::Vector2i expected;
  };
  // 5 is malformed in the state's table: it is refused and the position stays.
  const Case cases[] = {{3, {21, -12}}, {4, {7, 8}}, {6, {7, 8}}, {5, {7, 8}}};
  // The order of the rows matters, since the position carries over. Frame 4 sets (7, 8); frame 6,
  // found in neither table, and frame 5, refused for its x of 1.5, must then leave it alone.
  for (const Case& c : cases) {
    p1.sprite->frame = c.frame;
    t.update_throw_position();
    EXPECT_EQ((engine::Vector2i{p1.throw_pos_x, p1.throw_pos_y}), c.expected) << "frame " << c.frame;
  }
}

TEST_F(ThrowStates, TheVictimFollowsItsHolderAsTheHolderMoves) {
  grab_connects();
  m.world.tick();
  // Together with the tick above this makes four, well before the release at counter 11, so the
  // victim is still held throughout.
  for (std::int64_t x : {-60, -20, 40}) {
    p1.set_pos(x, 0);
    p1.update_data();
    m.world.tick();
    EXPECT_EQ(p2.chara.get_x(), p1.chara.get_x() + throw_state().start_throw_pos_x);
    EXPECT_EQ(GrabFighters::current(p2), "Grabbed");
  }
}

// ---- The fighter's side ----

TEST_F(ThrowStates, ReleasingLetsOnlyAHeldOpponentFall) {
  struct Case {
    const char* opponent_state;
    const char* after;
  };
  // A fighter that is not being held must keep its state, even when it is hurt, or a late release
  // would interrupt something else.
  const Case cases[] = {{"Grabbed", "Fall"}, {"Wait", "Wait"}, {"HurtGrounded", "HurtGrounded"}};
  for (const Case& c : cases) {
    p2.change_state(c.opponent_state);
    p1.release_opponent();
    EXPECT_EQ(GrabFighters::current(p2), c.after) << c.opponent_state;
  }
  // Scene data reaches it by name, as the move states' release settings do.
  p2.change_state("Grabbed");
  EXPECT_TRUE(p1.call("release_opponent", {}));
  EXPECT_EQ(GrabFighters::current(p2), "Fall");
}

TEST_F(ThrowStates, AFighterInBlockstunOrThrowInvulnerableCannotBeThrown) {
  EXPECT_TRUE(p2.can_be_thrown());
  p2.blockstun_ticks = 1;
  EXPECT_FALSE(p2.can_be_thrown());
  // Cleared first, so the last refusal can come from the throw invulnerability alone.
  p2.blockstun_ticks = 0;
  p2.start_throw_invulnerability();
  EXPECT_FALSE(p2.can_be_thrown());
}

TEST_F(ThrowStates, SetThrowPositionIsAHostCommand) {
  EXPECT_TRUE(
      p1.call("set_throw_position", {engine::Variant(std::int64_t{4}), engine::Variant(std::int64_t{-9})}));
  EXPECT_EQ(p1.throw_pos_x, 4);
  EXPECT_EQ(p1.throw_pos_y, -9);
}

TEST_F(ThrowStates, ACaughtFighterIsHitTakenIntoGrabbedAndHeardAsHit) {
  int got_hit = 0;
  p2.got_hit.connect([&got_hit] { ++got_hit; });
  // An arbitrary value that shows up again below, proving that the tick of the catch was recorded.
  p2.current_tick = 42;
  // Being caught has to announce exactly one hit, even though no damage record has been handed
  // over yet.
  grab_connects();
  EXPECT_EQ(got_hit, 1);
  EXPECT_EQ(p2.style_aura_got_hit_tick, 42);
  EXPECT_TRUE(p2.invulnerable);
  EXPECT_FALSE(p2.get_snap_to_ground());
}

TEST_F(ThrowStates, AThrowWithoutAnOpponentDoesNothingHarmful) {
  GrabFighters fresh;
  Fighter& lone = *fresh.p1;
  // Without a name there is no opponent to look up, so holding and releasing both have to cope
  // with finding nobody.
  lone.opponent_name.clear();
  lone.change_state("ForwardThrow");
  // Enough ticks to pass the release frame. The throw still marks itself as released, and the
  // direct call after it just has to return.
  for (int i = 0; i < 15; ++i) GrabFighters::step(lone);
  EXPECT_TRUE(GrabFighters::state<ThrowState>(lone, "ForwardThrow").released);
  lone.release_opponent();
}

// ---- Copies ----

TEST_F(ThrowStates, AClonedMatchMidThrowPlaysOnExactlyLikeTheOriginal) {
  grab_connects();
  // Stops in the middle of the hold, before counter 11, so the copy takes over a throw in
  // progress.
  for (int i = 0; i < 5; ++i) m.world.tick();
  MatchContext& clone = m.world.add_clone();
  auto* p1_copy = dynamic_cast<Fighter*>(clone.find_object("P1"));
  auto* p2_copy = dynamic_cast<Fighter*>(clone.find_object("P2"));
  ASSERT_NE(p1_copy, nullptr);
  ASSERT_NE(p2_copy, nullptr);
  // Twelve further ticks lead past the release, so the hold, the hit and the victim's reaction are
  // all compared. The thrower is compared through its state hash, which is stricter than looking
  // at single fields.
  for (int i = 0; i < 12; ++i) {
    // Original and copy are advanced by hand, one step each, before the shared tree ends the
    // frame, so they stay in step.
    m.world.match->tick_objects();
    clone.tick_objects();
    m.world.tree.end_frame();
    EXPECT_EQ(GrabFighters::current(*p2_copy), GrabFighters::current(p2)) << i;
    EXPECT_EQ(p2_copy->chara.get_x(), p2.chara.get_x()) << i;
    EXPECT_EQ(p2_copy->hp, p2.hp) << i;
    EXPECT_EQ(p1_copy->state_hash(), p1.state_hash()) << i;
  }
}

}  // namespace
}  // namespace sim::test
