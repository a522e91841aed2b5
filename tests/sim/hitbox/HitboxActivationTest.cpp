// Activation, ticking, loops, group hit lists and names of hitboxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/hitbox/HitboxFixture.h"

namespace sim::test {
namespace {

// One row of box settings with the expected timeline. The length of live also sets how many passes
// are run.
struct ScheduleCase {
  const char* label;
  std::int64_t start_tick;
  std::int64_t active_ticks;
  bool always_on;
  bool looping;
  std::int64_t loop_active;
  std::int64_t loop_inactive;
  // One character per state pass: X where the box can hit in the match's test after that pass.
  const char* live;
};

class HitboxScheduleTest : public HitboxTest, public ::testing::WithParamInterface<ScheduleCase> {};

// The state's pass: activate on the tick before start_tick, then tick every active box; the match's
// hit test follows.
TEST_P(HitboxScheduleTest, LiveOnTheGivenPasses) {
  const ScheduleCase& c = GetParam();
  Hitbox* box = nullptr;
  // The box is created in the callback, while the fighter is being built; its timing is filled in
  // afterwards but before set_up.
  start([&](HitFighter& f) { box = &add_hitbox(f, "Jab", 20, -20, 10, 10); });
  box->start_tick = c.start_tick;
  box->active_ticks = c.active_ticks;
  box->always_on = c.always_on;
  box->looping = c.looping;
  box->loop_active_ticks = c.loop_active;
  box->loop_inactive_ticks = c.loop_inactive;
  set_up(*p1, {box});
  std::string live;
  for (std::int64_t t = 0; t < static_cast<std::int64_t>(std::string(c.live).size()); ++t) {
    // Passes count from 0, so start_tick 4 activates on pass 3 and the same pass already ticks the
    // box, giving "...X". With start_tick 0 no pass would match, and the box stays off.
    if (c.start_tick > 0 && t + 1 == c.start_tick) box->activate();
    box->tick();
    // Both flags count: a looping box stays active through its off window and only enabled drops.
    live += box->active && box->enabled ? 'X' : '.';
  }
  EXPECT_EQ(live, c.live) << c.label;
}

// The active ticks include the off windows of a loop. With 9 active ticks and windows of 2 and 2,
// ticks 0-1, 4-5 and 8 are live and the box then ends, giving "XX..XX..X.".
INSTANTIATE_TEST_SUITE_P(
    Table, HitboxScheduleTest,
    ::testing::Values(ScheduleCase{"first frame", 1, 3, false, false, 2, 2, "XXX......."},
                      ScheduleCase{"later start", 4, 2, false, false, 2, 2, "...XX....."},
                      ScheduleCase{"start 0 is never scheduled", 0, 5, false, false, 2, 2, ".........."},
                      ScheduleCase{"no active ticks ends at once", 1, 0, false, false, 2, 2, ".........."},
                      ScheduleCase{"always on outlasts its ticks", 2, 0, true, false, 2, 2, ".XXXXXXXXX"},
                      ScheduleCase{"loop 2 on 2 off", 1, 9, false, true, 2, 2, "XX..XX..X."},
                      ScheduleCase{"loop bounded by active ticks", 1, 5, false, true, 2, 2, "XX..X....."},
                      ScheduleCase{"loop 1 on 2 off from tick 2", 2, 8, false, true, 1, 2, ".X..X..X.."},
                      ScheduleCase{"empty loop windows stay on", 1, 4, false, true, 0, 0, "XXXX......"}));

TEST_F(HitboxTest, ActivationResolvesHitlagsAndIgnoresASecondCall) {
  Hitbox* box = nullptr;
  start([&](HitFighter& f) {
    box = &add_hitbox(f, "Jab", 20, -20, 10, 10);
    box->hitlag_ticks = 7;
    box->hitstun_ticks = 25;
  });
  set_up(*p1, {box});
  // Already resolved from hitstun_ticks before activation, unlike the victim hitlags below, which
  // are read after activate().
  EXPECT_EQ(box->combo_hitstun_ticks, 25);
  box->activate();
  EXPECT_EQ(box->victim_hitlag, 7);
  EXPECT_EQ(box->combo_victim_hitlag, 7);
  box->tick();
  box->tick();
  box->activate();  // already active: the count goes on
  // Two ticks were counted before the second call; a restart would have put this back to 0.
  EXPECT_EQ(box->current_tick, 2);
  EXPECT_EQ(box->pos_x, -100);
}

TEST_F(HitboxTest, InitMakesExtentsPositiveAndDetectUnclashable) {
  Hitbox* box = nullptr;
  start([&](HitFighter& f) {
    // Negative extents are given on purpose: -6 by -4 must come out as 6 by 4.
    box = &add_hitbox(f, "Jab", 0, 0, -6, -4);
    box->hitbox_type = HitboxType::Detect;
  });
  set_up(*p1, {box});
  EXPECT_EQ(box->width, 6);
  EXPECT_EQ(box->height, 4);
  EXPECT_FALSE(box->can_clash);
}

TEST_F(HitboxTest, TurboMakesAttacksButNotThrowsCancellable) {
  Hitbox* box = nullptr;
  ThrowBox* grab = nullptr;
  start([&](HitFighter& f) {
    box = &add_hitbox(f, "Jab", 20, -20, 10, 10);
    grab = &add_hitbox<ThrowBox>(f, "Jab", 20, -20, 10, 10);
  });
  // Set before the boxes are activated. Both start as not cancellable, so a true value afterwards
  // can only come from turbo mode.
  p1->turbo_mode = true;
  box->cancellable = false;
  grab->cancellable = false;
  set_up(*p1, {box, grab});
  box->activate();
  grab->activate();
  EXPECT_TRUE(box->cancellable);
  EXPECT_FALSE(grab->cancellable);
}

TEST_F(HitboxTest, ThrowBoxOutranksItsStateAndShowsNoSpark) {
  Hitbox* box = nullptr;
  ThrowBox* grab = nullptr;
  start([&](HitFighter& f) {
    box = &add_hitbox(f, "Jab", 20, -20, 10, 10);
    grab = &add_hitbox<ThrowBox>(f, "Jab", 20, -20, 10, 10);
    box->group = 1;
  });
  // A priority of its own for the plain box, so that the order of the active list below is decided
  // by priority.
  box->priority = 50;
  set_up(*p1, {box, grab});
  box->activate();
  grab->activate();
  EXPECT_EQ(grab->priority, ThrowBox::THROW_PRIORITY);
  EXPECT_TRUE(grab->throw_);
  EXPECT_FALSE(grab->spawn_particle_effect);
  const std::vector<ObjectHitbox*> active = p1->get_active_hitboxes();
  // back() on an empty list would be undefined, so the size is asserted first.
  ASSERT_EQ(active.size(), 2u);
  // The throw box sorts to the end, behind the box of priority 50.
  EXPECT_EQ(active.back(), grab);
  grab->hit(*p2);
  ASSERT_EQ(p2->records.size(), 1u);
  EXPECT_TRUE(p2->records[0].throw_);
  EXPECT_TRUE(events(PresentationEvent::Kind::HitSpark).empty());
}

// Hitboxes are named by their owner's object name, "HB" and their index in the owner's list.
TEST_F(HitboxTest, NamesFollowTheOwnersList) {
  std::vector<Hitbox*> boxes;
  start([&](HitFighter& f) {
    boxes.push_back(&add_hitbox(f, "Jab", 0, 0, 1, 1));
    boxes.push_back(&add_hitbox<ThrowBox>(f, "Jab", 0, 0, 1, 1));
    // Placed under another state, yet its index goes on from the previous two: numbering runs
    // across the owner's states and does not restart in each.
    boxes.push_back(&add_hitbox<SweptHitbox>(f, "Wait", 0, 0, 1, 1));
  });
  EXPECT_EQ(boxes[0]->get_name(), "P1_HB_0");
  EXPECT_EQ(boxes[1]->get_name(), "P1_HB_1");
  EXPECT_EQ(boxes[2]->get_name(), "P1_HB_2");
  Hitbox* shot = nullptr;
  HitProjectile& projectile =
      add_projectile(0, 0, [&](HitProjectile& p) { shot = &add_hitbox(p, "Jab", 0, 0, 1, 1); });
  // The projectile is named by a number, and its box takes that as prefix. The record then carries
  // both names as text.
  EXPECT_EQ(projectile.obj_name, "1");
  EXPECT_EQ(shot->get_name(), "1_HB_0");
  set_up(projectile, {shot});
  shot->activate();
  shot->hit(*p2);
  ASSERT_EQ(p2->records.size(), 1u);
  EXPECT_EQ(p2->records[0].name, "1_HB_0");
  EXPECT_EQ(p2->records[0].host, "1");
}

// Three like boxes of P1, all active before each test: a and b share the default group, c is alone
// in group 1. The tests call hit directly, so they decide the order of hits themselves.
class GroupTest : public HitboxTest {
 protected:
  void SetUp() override {
    start([&](HitFighter& f) {
      a = &add_hitbox(f, "Jab", 190, -20, 20, 20);
      b = &add_hitbox(f, "Jab", 190, -20, 20, 20);
      c = &add_hitbox(f, "Jab", 190, -20, 20, 20);
      c->group = 1;
    });
    set_up(*p1, {a, b, c});
    for (Hitbox* box : {a, b, c}) box->activate();
  }
  Hitbox* a = nullptr;
  Hitbox* b = nullptr;
  Hitbox* c = nullptr;
};

TEST_F(GroupTest, OneGroupHitsAnObjectOnce) {
  a->hit(*p2);
  b->hit(*p2);  // the group has hit P2: the victim is invulnerable to b
  EXPECT_EQ(p2->records.size(), 1u);
  // b has landed nothing itself; it knows of the victim because a's hit was entered for the whole
  // group.
  EXPECT_TRUE(b->already_hit_object(*p2));
  EXPECT_FALSE(c->already_hit_object(*p2));
  c->hit(*p2);  // another group is another attack
  EXPECT_EQ(p2->records.size(), 2u);
}

TEST_F(GroupTest, ListsOfTheGroup) {
  a->save_hit_object(*p2);
  a->save_hit_object(*p2);
  EXPECT_EQ(b->hit_objects, (std::vector<std::string>{"P2", "P2"}));  // saving repeats
  // Unlike saving, adding skips a name that is already listed, so "P2" stays at two entries and
  // only "7" is new.
  b->add_hit_object("P2");
  b->add_hit_object("7");
  EXPECT_EQ(a->hit_objects, (std::vector<std::string>{"P2", "P2", "7"}));
  EXPECT_TRUE(c->hit_objects.empty());
  a->deactivate();  // its own list only
  EXPECT_TRUE(a->hit_objects.empty());
  EXPECT_TRUE(b->already_hit_object(*p2));
}

TEST_F(GroupTest, ResettingEmptiesTheGroupAndRestartsTheBox) {
  // The count must be above 0 before the reset, or the check for a restart would prove nothing.
  a->tick();
  a->tick();
  a->hit(*p2);
  a->reset_hit_objects();
  EXPECT_EQ(a->current_tick, 0);
  EXPECT_TRUE(a->active);
  // The reset was called on a, but b's list is emptied with it, so b can hit the same victim next.
  EXPECT_FALSE(b->already_hit_object(*p2));
  b->hit(*p2);
  EXPECT_EQ(p2->records.size(), 2u);
}

TEST_F(GroupTest, ALoopsDisabledWindowLetsTheGroupHitAgain) {
  a->looping = true;
  // Long enough that the box is still active when its off window begins at tick 2.
  a->active_ticks = 20;
  a->hit(*p2);
  a->tick();  // 0: on
  a->tick();  // 1: on
  // Still inside the on window, so the group's earlier hit blocks this one.
  b->hit(*p2);
  EXPECT_EQ(p2->records.size(), 1u);
  a->tick();  // 2: off, every list of the group empties
  EXPECT_FALSE(a->enabled);
  EXPECT_FALSE(b->already_hit_object(*p2));
  b->hit(*p2);
  EXPECT_EQ(p2->records.size(), 2u);
}

}  // namespace
}  // namespace sim::test
