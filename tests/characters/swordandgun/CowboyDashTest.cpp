// The cowboy's hop dash, the install's dash and his own objects striking him in the air, through the
// real fighter and real action records.

#include <gtest/gtest.h>

#include <string>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/CowboyDash.h"
#include "characters/swordandgun/CowboyHurtAerial.h"
#include "characters/swordandgun/NewBullet.h"
#include "sim/states/Landing.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using swordandgun::Cowboy;
using swordandgun::CowboyDash;
using swordandgun::CowboyHurtAerial;
using swordandgun::NewBullet;

// Steps a live match tick by tick and reads the cowboy's state, flags and counters after a move or
// a hit. The hop checks place the fighters with face_off, submit the dash and read its record back
// through hop_dash. The own-object checks put him in the air, let bullet_at send a shot at him and
// follow the hurt state it causes. Positions are written straight into the fighters, so
// update_data follows before play goes on.
constexpr const char* NEW_BULLET = "res://characters/swordandgun/projectiles/NewBullet";

// Both stand on the floor around x = 0: a gap of 600 gives -300 and 300. Halving drops an odd
// pixel, so 601 gives the same places.
void face_off(CowboyMatch& match, std::int64_t gap) {
  Cowboy& cowboy = match.cowboy();
  cowboy.set_pos(-gap / 2, 0);
  cowboy.set_facing(1);
  match.opponent().set_pos(gap / 2, 0);
  cowboy.update_data();
  match.opponent().update_data();
}

// Null when the record under that name is of another class. A flag set through this pointer before
// the submission acts on the move.
CowboyDash* hop_dash(Cowboy& cowboy) { return dynamic_cast<CowboyDash*>(cowboy.get_state("HopDash")); }

TEST(CowboyHopDash, RecoveryByComboAndVariantAndAShortHopThatLands) {
  struct Case {
    bool comboing, super;
    std::int64_t iasa;
  };
  // A combo shortens the recovery from 9 to 7, but the super variant overrides it: 14 with or
  // without a combo.
  const Case cases[] = {{false, false, 9}, {true, false, 7}, {false, true, 14}, {true, true, 14}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    face_off(match, 600);
    Cowboy& cowboy = match.cowboy();
    ASSERT_NE(hop_dash(cowboy), nullptr);
    hop_dash(cowboy)->super = c.super;
    // Writing the count puts him in a combo without a hit. It has to be there before the dash
    // starts, as the recovery is read after the first tick.
    if (c.comboing) cowboy.combo_count = 2;
    const std::int64_t x0 = cowboy.get_pos().x;
    ASSERT_TRUE(match.submit("HopDash"));
    match.ticks(1);
    ASSERT_EQ(cowboy.current_state_name(), "HopDash");
    EXPECT_EQ(hop_dash(cowboy)->iasa_at, c.iasa) << c.comboing << c.super;
    EXPECT_EQ(hop_dash(cowboy)->starting_iasa_at, c.iasa);
    EXPECT_FALSE(cowboy.is_grounded());
    EXPECT_TRUE(cowboy.projectile_invulnerable) << "the hop starts projectile-invulnerable";
    match.ticks(4);
    EXPECT_FALSE(cowboy.projectile_invulnerable);
    // A turn may open mid-hop (continuing falls); either way it comes down into a landing.
    for (int i = 0; i < 30 && cowboy.current_state_name() != "Landing"; ++i) match.ticks(1);
    EXPECT_EQ(cowboy.current_state_name(), "Landing") << c.comboing << c.super;
    EXPECT_GT(cowboy.get_pos().x, x0 + 30) << "it hops forward";
  }
}

TEST(CowboyHopDash, AnEarlyTouchdownAsksForMoreLandingLag) {
  struct Case {
    std::int64_t touch_tick;
    bool comboing;
    std::int64_t lag;
  };
  // Outside a combo the rows follow 9 minus the touch tick, with a floor of 4: tick 3 gives 6,
  // tick 8 stays at 4. In a combo even tick 1 asks for just 4.
  const Case cases[] = {{1, false, 8}, {3, false, 6}, {5, false, 4}, {8, false, 4}, {1, true, 4}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    face_off(match, 600);
    Cowboy& cowboy = match.cowboy();
    if (c.comboing) cowboy.combo_count = 2;
    ASSERT_TRUE(match.submit("HopDash"));
    while (hop_dash(cowboy)->current_tick < c.touch_tick - 1) match.ticks(1);
    // Put him back on the floor: the next tick of the dash sees the touchdown.
    cowboy.set_pos(cowboy.get_pos().x, 0);
    // The sideways speed is kept; the vertical one becomes 1 downward, so what is left of the
    // hop's rise cannot carry him off the floor again.
    cowboy.set_vel(cowboy.get_vel().x, Fixed::from_int(1));
    cowboy.update_data();
    // For touch tick 3 the loop stops at 2 and this tick makes it 3, where the dash meets the
    // floor. The landing is the current state one tick later.
    match.ticks(1);
    ASSERT_EQ(hop_dash(cowboy)->current_tick, c.touch_tick);
    match.ticks(1);
    const auto* landing = dynamic_cast<const sim::Landing*>(cowboy.current_state());
    ASSERT_NE(landing, nullptr) << c.touch_tick << " " << cowboy.current_state_name();
    // The lag asked for; the landing state then adds its own rules.
    ASSERT_TRUE(landing->data.is_int());
    EXPECT_EQ(landing->data.as_int(), c.lag) << c.touch_tick << " comboing " << c.comboing;
  }
}

TEST(CowboyInstallDash, OnlyDuringTheInstallAndContinuingRestartsIt) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  const auto* dash = dynamic_cast<const sim::CharacterState*>(cowboy.get_state("DashForward1k"));
  ASSERT_NE(dash, nullptr);
  EXPECT_FALSE(dash->is_usable());
  cowboy.supers_available = 2;
  ASSERT_TRUE(match.submit("1000Cuts"));
  // Runs on to the next open turn, giving up after 60 ticks so that a stalled match fails a check
  // below instead of hanging.
  for (int i = 0; i < 60 && !match.game().is_waiting_on_player(); ++i) match.ticks(1);
  ASSERT_TRUE(cowboy.has_1k_cuts());
  EXPECT_TRUE(dash->is_usable());
  ASSERT_TRUE(match.submit("DashForward1k", Dictionary{{"x", std::int64_t{100}}}));
  match.ticks(1);
  EXPECT_EQ(cowboy.current_state_name(), "DashForward1k");
  match.ticks(4);
  EXPECT_GT(cowboy.get_vel().x, Fixed::zero());
}

// An airborne cowboy with a bullet just beside him, flying at him.
NewBullet* bullet_at(CowboyMatch& match, sim::Fighter& owner) {
  Cowboy& cowboy = match.cowboy();
  const engine::Vector2i pos = cowboy.get_pos();
  // The owner spawns the shot and so decides whose it is. It starts 30 px to the right of the
  // cowboy and 16 px above his position; direction (-1, 0) brings it back to him.
  auto* shot =
      dynamic_cast<NewBullet*>(owner.spawn_object(NEW_BULLET, pos.x + 30, pos.y - 16, false, {}, false));
  if (!shot) return nullptr;
  shot->dir_x = Fixed::from_int(-1);
  shot->dir_y = Fixed::zero();
  shot->speed = Fixed::from_int(20);
  // What one bounce gives a bullet of his own: it may strike its fighter.
  shot->damages_own_team = true;
  return shot;
}

TEST(CowboyHurtByHisOwnObject, PutsItOutAndTheOpponentGetsNoCombo) {
  // The opponent's shot is the counterpart: the same hurt state, but hit_self stays false, the
  // bullet is not disabled and the opponent's combo counts.
  for (const bool own : {true, false}) {
    CowboyMatch match;
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.set_pos(-100, -120);
    cowboy.set_grounded(false);
    match.opponent().set_pos(200, 0);
    cowboy.update_data();
    match.opponent().update_data();
    match.submit("Continue");
    NewBullet* shot = bullet_at(match, own ? static_cast<sim::Fighter&>(cowboy) : match.opponent());
    ASSERT_NE(shot, nullptr);
    const std::int64_t hp = cowboy.hp;
    for (int i = 0; i < 6 && cowboy.current_state_name() != "HurtAerial"; ++i) match.ticks(1);
    ASSERT_EQ(cowboy.current_state_name(), "HurtAerial") << own;
    match.ticks(1);
    const auto* hurt = dynamic_cast<const CowboyHurtAerial*>(cowboy.current_state());
    ASSERT_NE(hurt, nullptr);
    EXPECT_LT(cowboy.hp, hp);
    EXPECT_EQ(hurt->hit_self, own);
    EXPECT_EQ(shot->disabled, own) << own;
    match.ticks(3);
    if (own)
      EXPECT_EQ(match.opponent().combo_count, 0);
    else
      EXPECT_GT(match.opponent().combo_count, 0);
  }
}

TEST(CowboyHurtByHisOwnObject, TheStatesHitboxStrikesTheOpponentButNeverTheObject) {
  CowboyMatch match;
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  // The opponent at his back, away from the bullet's path.
  cowboy.set_pos(10, -30);
  cowboy.set_grounded(false);
  cowboy.set_facing(1);
  // He is 18 px behind the cowboy, who faces right, while the bullet starts at x = 40 on the other
  // side and flies left.
  match.opponent().set_pos(-8, -30);
  match.opponent().set_grounded(false);
  cowboy.update_data();
  match.opponent().update_data();
  match.submit("Continue");
  NewBullet* shot = bullet_at(match, cowboy);
  ASSERT_NE(shot, nullptr);
  const std::int64_t their_hp = match.opponent().hp;
  for (int i = 0; i < 8; ++i) match.ticks(1);
  EXPECT_LT(match.opponent().hp, their_hp) << "the self hitbox struck him";
  EXPECT_EQ(match.opponent().combo_count, 0);
}

}  // namespace
}  // namespace characters::test
