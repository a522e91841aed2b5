// A ghost clone of a match taken in the middle of a move: the ghost's object continues where the live
// one stands.

#include <gtest/gtest.h>

#include <vector>

#include "sim/SimTestSupport.h"
#include "sim/object/StateMachine.h"

namespace sim {
namespace {

using test::SimWorld;
using test::StateRecipe;
using test::TestFighter;
using test::TestHitbox;

std::vector<StateRecipe> move_states() {
  std::vector<StateRecipe> states = test::basic_states();
  // Three ticks before the copy and six after it make nine, one more than this length, so the
  // comparison runs past the move's own length.
  states[1].anim_length = 8;
  states[1].apply_grav = true;
  states[1].hitbox_priorities = {1, 0};
  return states;
}

TEST(GhostCloneTest, AGhostMadeMidMoveContinuesLikeTheLiveObject) {
  SimWorld live(21);
  TestFighter& p1 = live.add_fighter(1, move_states());
  live.add_fighter(2, move_states());
  p1.change_state("Jab");
  p1.set_pos(-40, -30);
  p1.set_vel(Fixed::from_text("2.5"), Fixed::from_int(-3));
  live.tick(3);
  auto& hitbox = *static_cast<TestHitbox*>(p1.hitboxes[1]);
  hitbox.active = true;
  hitbox.hit_objects = {"P2"};
  p1.start_invulnerability();
  // An extra draw moves the generator on, so that equal generator states below mean the state was
  // copied with the object.
  p1.randi_();

  MatchContext& ghost = live.add_clone(true);
  auto& g1 = *dynamic_cast<TestFighter*>(ghost.find_object("P1"));

  EXPECT_EQ(g1.current_state()->get_name(), "Jab");
  EXPECT_EQ(static_cast<ObjectState*>(g1.current_state())->current_tick,
            static_cast<ObjectState*>(p1.current_state())->current_tick);
  EXPECT_EQ(g1.get_pos(), p1.get_pos());
  EXPECT_EQ(g1.get_vel(), p1.get_vel());
  EXPECT_TRUE(g1.invulnerable);
  EXPECT_TRUE(g1.is_ghost);
  EXPECT_FALSE(p1.is_ghost);
  auto& twin_box = *static_cast<TestHitbox*>(g1.hitboxes[1]);
  // The twin needs a box of its own. If both objects shared one, a hit recorded in the ghost would
  // change the live match.
  EXPECT_NE(&twin_box, &hitbox);
  EXPECT_TRUE(twin_box.active);
  EXPECT_EQ(twin_box.hit_objects, (std::vector<std::string>{"P2"}));
  EXPECT_EQ(g1.logic_rng.state(), p1.logic_rng.state());

  for (int t = 0; t < 6; ++t) {
    // Both sides must make the same draws in the same order before they tick, because a draw
    // changes the generator that the next one starts from. One draw missing on either side would
    // make the later values drift apart.
    EXPECT_EQ(g1.randi_range(0, 999), p1.randi_range(0, 999)) << t;
    EXPECT_EQ(g1.randi_static(), p1.randi_static()) << t;
    live.tick();
    ghost.tick_objects();
    EXPECT_EQ(g1.get_data(), p1.get_data()) << t;
    EXPECT_EQ(g1.current_state()->get_name(), p1.current_state()->get_name()) << t;
    EXPECT_EQ(g1.current_tick, p1.current_tick) << t;
  }
}

}  // namespace
}  // namespace sim
