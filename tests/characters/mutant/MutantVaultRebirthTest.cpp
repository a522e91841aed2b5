// The vault off objects and the rebirth, through the real fighter, its scene and real records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/mutant/GasBomb.h"
#include "characters/mutant/MutantMatch.h"
#include "characters/mutant/ProjectileGrab.h"
#include "characters/mutant/Rebirth.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

constexpr const char* BOMB = "res://characters/mutant/projectiles/GasBomb";
// A bubble stands still long enough to vault off; the bomb is invulnerable to every touch.
constexpr const char* BUBBLE = "res://characters/mutant/projectiles/GasBombBubble";
const Dictionary STRAIGHT_UP{{"x", std::int64_t{0}}, {"y", std::int64_t{-100}}};

// A still object of the mutant at (dx, dy) from it.
sim::BaseObj& own_object(MutantMatch& match, const char* scene, std::int64_t dx, std::int64_t dy) {
  mutant::Mutant& m = match.mutant();
  sim::BaseObj* bomb = m.spawn_object(scene, dx, dy);
  EXPECT_NE(bomb, nullptr);
  bomb->set_grounded(false);
  bomb->set_pos(m.get_pos().x + dx * m.get_facing_int(), m.get_pos().y + dy);
  return *bomb;
}

TEST(MutantVault, LaterVaultsOffItsOwnObjectsInOneAirtimeWeaken) {
  struct Case {
    const char* what;
    bool comboing;
    std::vector<Fixed> factors;
  };
  const Case cases[] = {
      {"in neutral", false, {Fixed::one(), Fixed::from_text("0.85"), Fixed::from_text("0.7225")}},
      {"in a combo", true, {Fixed::one(), Fixed::one(), Fixed::one()}},
  };
  for (const Case& c : cases) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    sim::BaseObj& bomb = own_object(match, BOMB, 10, -40);
    m.set_grounded(false);
    if (c.comboing) m.combo_count = 1;
    for (std::size_t i = 0; i < c.factors.size(); ++i) {
      m.change_state("ProjectileGrab", STRAIGHT_UP);
      auto* vault = dynamic_cast<mutant::ProjectileGrab*>(m.current_state());
      ASSERT_NE(vault, nullptr);
      vault->detect(bomb);
      vault->detect(bomb);  // once per use
      EXPECT_EQ(vault->last_vault_factor, c.factors[i]) << c.what << " vault " << i;
    }
    EXPECT_EQ(m.air_vaults, c.comboing ? 0 : 3) << c.what;
  }
}

TEST(MutantVault, TheDetectBoxFindsItsOwnBubbleInAMatch) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  own_object(match, BUBBLE, 20, -18);
  ASSERT_TRUE(match.submit("ProjectileGrab", STRAIGHT_UP));
  bool rose = false;
  for (int i = 0; i < 16 && !rose; ++i) {
    match.ticks(1);
    rose = m.current_state_name() == "ProjectileGrabJump";
  }
  EXPECT_TRUE(rose);
  EXPECT_LT(m.get_vel().y, Fixed::zero());
}

TEST(MutantRebirth, HealsPastTheMaximumAndTheMatchStillEndsByHealth) {
  MutantMatch match("Mutant", 1, 400);
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  m.hp = m.MAX_HEALTH - 10;
  m.juke_pips = 0;
  sim::Fighter& other = match.opponent();
  other.set_pos(m.get_pos().x + 30, m.get_pos().y);
  ASSERT_TRUE(match.submit("Rebirth"));
  for (int i = 0; i < 30 && m.hp <= m.MAX_HEALTH; ++i) {
    match.ticks(1);
  }
  EXPECT_EQ(m.hp, m.MAX_HEALTH + 15);
  // One for the hit, one for the rebirth.
  EXPECT_EQ(m.juke_pips, 2);
  // Fuller than full still draws as full and still wins on health at the time limit.
  EXPECT_GE(m.get_visual_hp(), static_cast<double>(m.MAX_HEALTH));
  other.hp = other.MAX_HEALTH;
  while (!match.game().game_finished) match.ticks(1);
  EXPECT_EQ(match.game().get_winner(), 1);
  EXPECT_EQ(match.game().replay_frames.get("end_reason").as_string(), "timeout");
}

}  // namespace
}  // namespace characters::test
