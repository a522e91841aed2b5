// Hurtbox states and limb hurtboxes under a state: which rectangle the host's hurtbox has on each
// tick, the windows of limb hurtboxes, and what the state's exit gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/hurtbox/StateBoxesFixture.h"

namespace sim::test {
namespace {

struct HurtboxRecipe {
  std::int64_t start;
  std::int64_t active;
  std::int64_t width;
  bool endless = false;
};

struct HurtboxCase {
  std::string what;
  std::vector<HurtboxRecipe> states;  // in child order
  std::vector<std::int64_t> widths;   // the host hurtbox's width after each state tick from 0
};

TEST(HurtboxStateSchedule, TheHostHurtboxFollowsTheHurtboxStatesByTick) {
  const std::vector<HurtboxCase> cases = {
      {"start 1, one active tick: ticks 1 and 2", {{1, 1, 20}}, {8, 20, 20, 8, 8}},
      {"a later child with the same start tick wins", {{1, 1, 20}, {1, 1, 30}}, {8, 30, 30, 8}},
      // The successor saves the host's own rectangle, since the running one ends first.
      {"a successor ends the running one first", {{1, 5, 20}, {3, 1, 30}}, {8, 20, 20, 30, 30, 8, 8}},
      {"endless holds while the state runs", {{1, 1, 20, true}}, {8, 20, 20, 20, 20, 20}},
      {"start 0 takes over on the first tick", {{0, 0, 20}}, {20, 8, 8}},
  };
  for (const HurtboxCase& c : cases) {
    SCOPED_TRACE(c.what);
    StateBoxesMatch m([&](ObjectState& jab) {
      for (const HurtboxRecipe& s : c.states)
        StateBoxesMatch::add_hurtbox_state(jab, "Box", s.start, s.active, s.width, s.endless);
    });
    m.enter_jab();
    std::vector<std::int64_t> widths;
    for (std::size_t t = 0; t < c.widths.size(); ++t) {
      m.tick();
      widths.push_back(m.p1->hurtbox->width);
    }
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(HurtboxStateSchedule, LeavingTheStateRestoresTheSavedRectangleThenTheDefault) {
  HurtboxState* duck = nullptr;
  LimbHurtbox* arm = nullptr;
  StateBoxesMatch m([&](ObjectState& jab) {
    duck = &StateBoxesMatch::add_hurtbox_state(jab, "Duck", 1, 1, 20, true);
    arm = &StateBoxesMatch::add_limb(jab, "Arm", 0, 0, true);
  });
  m.enter_jab();
  m.p1->hurtbox->height = 40;
  m.tick(3);
  ASSERT_TRUE(duck->started);
  EXPECT_FALSE(m.p1->hurtbox->can_draw);
  EXPECT_TRUE(arm->active);
  m.p1->change_state("Wait");
  EXPECT_FALSE(duck->started);
  EXPECT_EQ(duck->prev_state, std::nullopt);
  const CollisionBox& h = *m.p1->hurtbox;
  EXPECT_EQ((std::vector<std::int64_t>{h.x, h.y, h.width, h.height}),
            (std::vector<std::int64_t>{0, -16, 8, 16}));
  EXPECT_TRUE(h.can_draw);
  EXPECT_FALSE(arm->active);
  // The last one started stays current; ticking it again changes nothing on the host.
  EXPECT_EQ(m.jab().current_hurtbox, duck);
}

TEST(HurtboxStateSchedule, EndingABoxThatNeverStartedChangesNothing) {
  StateBoxesMatch m;
  HurtboxState box;
  box.width = 99;
  box.end(*m.p1);
  box.tick(*m.p1);
  box.tick(*m.p1);
  EXPECT_EQ(box.current_tick, 2);
  EXPECT_EQ(m.p1->hurtbox->width, 8);
  EXPECT_FALSE(box.started);
}

struct LimbCase {
  std::string what;
  std::int64_t start;
  std::int64_t active;
  bool endless;
  std::string window;  // per state tick from 0: 'X' while active
};

TEST(LimbHurtboxSchedule, ALimbHurtboxIsActiveInItsWindowInclusive) {
  const std::vector<LimbCase> cases = {
      {"start 3 for 2 ticks: 3, 4 and 5", 3, 2, false, "...XXX.."},
      {"start 0 from the first tick", 0, 1, false, "XX......"},
      {"a window of one tick", 1, 0, false, ".X......"},
      {"endless from its start", 2, 0, true, "..XXXXXX"},
  };
  for (const LimbCase& c : cases) {
    SCOPED_TRACE(c.what);
    LimbHurtbox* arm = nullptr;
    LimbHurtbox* leg = nullptr;
    StateBoxesMatch m([&](ObjectState& jab) {
      arm = &StateBoxesMatch::add_limb(jab, "Arm", c.start, c.active, c.endless);
      leg = &StateBoxesMatch::add_limb(jab, "Leg", 0, 0, true);
    });
    m.enter_jab();
    std::string window;
    for (std::size_t t = 0; t < c.window.size(); ++t) {
      m.tick();
      const std::vector<LimbHurtbox*>& listed = m.jab().get_active_hurtboxes();
      const bool active = arm->active;
      const std::vector<LimbHurtbox*> expected =
          active ? std::vector<LimbHurtbox*>{arm, leg} : std::vector<LimbHurtbox*>{leg};
      EXPECT_EQ(listed, expected) << t;
      window += active ? 'X' : '.';
    }
    EXPECT_EQ(window, c.window);
    // It moves and turns with the host.
    EXPECT_EQ(arm->get_center(), (engine::Vector2i{-80, 0}));
  }
}

TEST(LimbHurtboxSchedule, TheActiveListIsComputedOncePerTickCounter) {
  LimbHurtbox* arm = nullptr;
  StateBoxesMatch m([&](ObjectState& jab) { arm = &StateBoxesMatch::add_limb(jab, "Arm", 1, 5); });
  m.enter_jab();
  m.tick(2);
  ObjectState& jab = m.jab();
  ASSERT_EQ(jab.get_active_hurtboxes().size(), 1u);
  arm->start_tick = 9;
  EXPECT_EQ(jab.get_active_hurtboxes().size(), 1u);
  // Keying anew (a state that moved a window at run time) drops the list.
  jab.setup_hurtboxes();
  EXPECT_TRUE(jab.get_active_hurtboxes().empty());
}

TEST(HurtboxDrawing, LimbsDrawInTheirWindowAndHurtboxStatesOnlyInTheEditor) {
  LimbHurtbox limb;
  limb.can_draw = true;
  EXPECT_FALSE(limb.can_draw_box(true));
  EXPECT_TRUE(limb.can_draw_box(false));
  limb.active = true;
  limb.can_draw = false;
  EXPECT_TRUE(limb.can_draw_box(true));
  EXPECT_FALSE(limb.can_draw_box(false));
  HurtboxState state;
  EXPECT_FALSE(state.can_draw_box());
  state.editor_selected = true;
  EXPECT_TRUE(state.can_draw_box());
}

}  // namespace
}  // namespace sim::test
