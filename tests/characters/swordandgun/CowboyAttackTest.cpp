// The cowboy's thrust and lasso through the real fighter and real action records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/Impale.h"
#include "characters/swordandgun/LassoState.h"
#include "sim/fighter/OfferedMoves.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using swordandgun::Cowboy;
using swordandgun::Impale;

Dictionary aim(std::int64_t x, std::int64_t y) { return Dictionary{{"x", x}, {"y", y}}; }

void stand_apart(CowboyMatch& match, std::int64_t gap) {
  match.cowboy().set_pos(-gap / 2, 0);
  match.opponent().set_pos(gap - gap / 2, 0);
  match.cowboy().update_data();
  match.opponent().update_data();
  match.cowboy().set_facing(1);
  match.opponent().set_facing(-1);
}

TEST(CowboyImpale, TheTeleportingThrustLagsByDistance) {
  struct Case {
    std::int64_t distance;
    std::int64_t lag;
  };
  const Case cases[] = {{150, 0}, {200, 0}, {300, 5}, {340, 7}, {360, 8}, {500, 8}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, c.distance);
    match.cowboy().supers_available = 1;
    ASSERT_TRUE(match.submit("ImpaleTeleport"));
    // Through the move's tick 7: aligned, facing him, the lag not yet spent.
    match.ticks(8);
    auto* impale = dynamic_cast<Impale*>(match.cowboy().current_state());
    ASSERT_NE(impale, nullptr) << c.distance;
    EXPECT_EQ(impale->lag_frames, c.lag) << c.distance;
    // Past the opponent, facing him.
    match.cowboy().update_data();
    EXPECT_EQ(match.cowboy().get_pos().x - match.opponent().get_pos().x, 32) << c.distance;
    EXPECT_EQ(match.cowboy().get_facing_int(), -1) << c.distance;
    EXPECT_EQ(match.cowboy().view.z_index, -2) << "drawn behind through the thrust";
  }
}

TEST(CowboyImpale, TheTeleportingThrustNeedsAndSpendsOneBar) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match, 300);
  match.cowboy().supers_available = 0;
  EXPECT_FALSE(match.submit("ImpaleTeleport"));
  match.cowboy().supers_available = 2;
  ASSERT_TRUE(match.submit("ImpaleTeleport"));
  match.ticks(2);
  EXPECT_EQ(match.cowboy().current_state_name(), "ImpaleTeleport");
  EXPECT_EQ(match.cowboy().supers_available, 1);
}

TEST(CowboyImpale, TheLagHoldsTheThrustAtTick8) {
  for (const std::int64_t distance : {200, 300}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, distance);
    match.cowboy().supers_available = 1;
    ASSERT_TRUE(match.submit("ImpaleTeleport"));
    int at_eight = 0;
    for (int i = 0; i < 20; ++i) {
      match.ticks(1);
      if (auto* impale = dynamic_cast<Impale*>(match.cowboy().current_state());
          impale && impale->current_tick == 8 && match.cowboy().hitlag_ticks == 0)
        ++at_eight;
    }
    // Lag L holds the move L - 1 extra ticks at tick 8.
    EXPECT_EQ(at_eight, distance == 300 ? 5 : 1) << distance;
  }
}

TEST(CowboyLasso, ACaughtOpponentIsReeledIn15PxATickAndThrownWithinReach) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  stand_apart(match, 100);
  ASSERT_TRUE(match.submit("Lasso", aim(100, 0)));
  bool caught = false;
  for (int i = 0; i < 30 && !caught; ++i) {
    match.ticks(1);
    caught = cowboy.current_state_name() == "LassoHit";
  }
  ASSERT_TRUE(caught);
  EXPECT_EQ(match.opponent().current_state_name(), "Grabbed");
  // The rope runs from 16 px above the cowboy to 8 px short of the lasso.
  {
    const std::optional<Cowboy::RopeLine> rope = cowboy.rope();
    ASSERT_TRUE(rope.has_value());
    const engine::Vector2i lasso = cowboy.obj_from_name(cowboy.lasso_projectile)->get_pos();
    EXPECT_DOUBLE_EQ(rope->from.x, static_cast<double>(cowboy.get_pos().x));
    EXPECT_DOUBLE_EQ(rope->from.y, static_cast<double>(cowboy.get_pos().y) - 16.0);
    EXPECT_NEAR(std::hypot(lasso.x - rope->to.x, lasso.y - rope->to.y), 8.0, 1e-6);
  }
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("LassoReel"));
  std::int64_t last = std::abs(match.opponent().get_pos().x - cowboy.get_pos().x);
  bool thrown = false;
  int pulls = 0;
  for (int i = 0; i < 20 && !thrown; ++i) {
    match.ticks(1);
    thrown = cowboy.current_state_name() == "IzunaDrop";
    const std::int64_t gap = std::abs(match.opponent().get_pos().x - cowboy.get_pos().x);
    if (cowboy.current_state_name() == "LassoReel" && gap < last) {
      EXPECT_EQ(last - gap, 15);
      ++pulls;
    }
    last = gap;
  }
  EXPECT_TRUE(thrown);
  EXPECT_GT(pulls, 3);
  EXPECT_TRUE(cowboy.lasso_projectile.empty());
  EXPECT_FALSE(cowboy.rope().has_value());
  // The finisher rises, comes down with the opponent and slams him on landing for meter.
  const std::int64_t meter = cowboy.get_total_super_meter();
  const std::int64_t hp = match.opponent().hp;
  bool rose = false;
  bool fell_upside_down = false;
  bool falling = false;  // as the tick saw it: the speed at its start
  for (int i = 0; i < 80 && cowboy.current_state_name() == "IzunaDrop"; ++i) {
    match.ticks(1);
    rose = rose || cowboy.get_pos().y < -40;
    if (cowboy.current_state_name() != "IzunaDrop") break;
    // Drawn over the opponent; both upside down exactly while he falls.
    EXPECT_EQ(cowboy.view.z_index, 1);
    EXPECT_EQ(cowboy.view.flipped_v, falling) << i;
    EXPECT_EQ(match.opponent().view.flipped_v, falling) << i;
    fell_upside_down = fell_upside_down || falling;
    falling = cowboy.get_vel().y > Fixed::zero();
  }
  EXPECT_TRUE(rose);
  EXPECT_TRUE(fell_upside_down);
  EXPECT_EQ(cowboy.current_state_name(), "Landing");
  EXPECT_EQ(cowboy.view.z_index, 0);
  EXPECT_FALSE(cowboy.view.flipped_v);
  EXPECT_FALSE(match.opponent().view.flipped_v);
  EXPECT_LT(match.opponent().hp, hp);
  EXPECT_GT(cowboy.get_total_super_meter(), meter);
}

// Catches the opponent with the lasso from 100 px; false when no catch came.
bool catch_with_lasso(CowboyMatch& match) {
  stand_apart(match, 100);
  if (!match.submit("Lasso", aim(100, 0))) return false;
  for (int i = 0; i < 30; ++i) {
    match.ticks(1);
    if (match.cowboy().current_state_name() == "LassoHit") return true;
  }
  return false;
}

TEST(CowboyLasso, TheCatchOffersOnlyTheLassoFollowUps) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(catch_with_lasso(match));
  ASSERT_TRUE(match.until_turns());
  ASSERT_EQ(match.cowboy().current_state_name(), "LassoHit");
  for (const std::string& move : sim::offered_moves(match.cowboy()))
    EXPECT_TRUE(move == "LassoPull" || move == "LassoReel") << move;
  EXPECT_FALSE(match.submit("3Combo"));
}

// Whatever the cowboy does after a catch, the opponent is held no longer than the catch itself lasts
// (plus a yank or a reel when one is chosen); left alone or hit, the cowboy lets go.
TEST(CowboyLasso, NoChoiceKeepsTheOpponentHeld) {
  struct Case {
    const char* name;
    const char* follow_up;  // at the catch's turn; "" continues
    std::int64_t longest;
  };
  const Case cases[] = {
      {"left alone", "", 40 + 2},
      {"reeled", "LassoReel", 40 + 40 + 2},
      {"yanked", "LassoPull", 40 + 24 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    ASSERT_TRUE(catch_with_lasso(match));
    std::int64_t held = 0;
    std::int64_t longest = 0;
    bool followed = false;
    bool submitted = false;
    std::int64_t tick = match.game().current_tick;
    for (int frame = 0; frame < 4000 && !match.game().game_finished; ++frame) {
      if (match.game().p1_turn && match.game().p2_turn && !submitted) {
        std::string pick = "Continue";
        if (!followed && *c.follow_up) {
          pick = c.follow_up;
          followed = true;
        } else {
          // Any move on offer that is not a lasso follow-up: the ways the rope used to stay on.
          for (const std::string& move : sim::offered_moves(match.cowboy()))
            if (move != "Wait" && move.rfind("Lasso", 0) != 0) pick = move;
        }
        match.submit(pick);
        submitted = true;
      }
      match.frame();
      if (match.game().current_tick == tick) continue;
      tick = match.game().current_tick;
      submitted = false;
      held = match.opponent().current_state_name() == "Grabbed" ? held + 1 : 0;
      longest = std::max(longest, held);
    }
    EXPECT_GT(longest, 0);
    EXPECT_LE(longest, c.longest);
    EXPECT_TRUE(match.cowboy().lasso_projectile.empty());
  }
}

// A parried lasso rolls the cowboy toward the opponent without the roll's invulnerability, and the
// rope is drawn to the opponent meanwhile.
TEST(CowboyLasso, AParriedLassoRollsTheCowboyInWithoutInvulnerability) {
  for (const std::int64_t side : {1, -1}) {
    SCOPED_TRACE(side);
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    // The opponent on the given side of the cowboy, the cowboy facing away from him when behind.
    cowboy.set_pos(0, 0);
    match.opponent().set_pos(150 * side, 0);
    cowboy.update_data();
    match.opponent().update_data();
    ASSERT_TRUE(match.submit("Lasso", aim(100, 0)));
    sim::BaseObj* lasso = nullptr;
    for (int i = 0; i < 12 && !lasso; ++i) {
      match.ticks(1);
      lasso = cowboy.live_object(cowboy.lasso_projectile);
    }
    ASSERT_NE(lasso, nullptr);
    lasso->on_got_parried();
    EXPECT_EQ(cowboy.current_state_name(), "Roll");
    EXPECT_TRUE(cowboy.lasso_parried);
    ASSERT_TRUE(cowboy.rope().has_value());
    const std::int64_t x = cowboy.get_pos().x;
    bool invulnerable = false;
    for (int i = 0; i < 30 && cowboy.current_state_name() == "Roll"; ++i) {
      match.ticks(1);
      invulnerable = invulnerable || cowboy.invulnerable;
    }
    match.ticks(10);
    EXPECT_FALSE(invulnerable);
    EXPECT_EQ(cowboy.get_pos().x > x, side > 0) << "rolls toward the opponent";
    EXPECT_NE(cowboy.get_pos().x, x);
  }
}

TEST(CowboyLasso, IsNotUsableWhileTheThrownGunIsOut) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("GunThrow", aim(0, 0)));
  match.ticks(10);
  ASSERT_FALSE(cowboy.gun_projectile.empty());
  EXPECT_FALSE(cowboy.has_gun);
  const auto* lasso = dynamic_cast<const sim::CharacterState*>(cowboy.get_state("Lasso"));
  ASSERT_NE(lasso, nullptr);
  EXPECT_FALSE(lasso->is_usable());
}

}  // namespace
}  // namespace characters::test
