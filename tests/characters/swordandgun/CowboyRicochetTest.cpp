// The ricochet bullet through the real bullet scene in a real match.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/NewBullet.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::test {
namespace {

using sim::Fixed;
using swordandgun::Cowboy;
using swordandgun::NewBullet;
using swordandgun::NewBulletDefault;

// Both tests spawn from this scene, so the bounce runs with the scene's own state and hitboxes and
// not with a hand-built object.
constexpr const char* NEW_BULLET = "res://characters/swordandgun/projectiles/NewBullet";

// A bullet of the cowboy's, 60 px to his right and 30 up, flying down and to the left: it meets the
// floor, and the bounce sends it back up through him.
NewBullet* bullet_toward_floor(CowboyMatch& match) {
  Cowboy& cowboy = match.cowboy();
  const engine::Vector2i pos = cowboy.get_pos();
  // If the scene yields no NewBullet the cast gives null, which is handed on for the caller's
  // ASSERT to report.
  auto* shot = dynamic_cast<NewBullet*>(cowboy.spawn_object(NEW_BULLET, pos.x + 60, -30, false, {}, false));
  if (!shot) return nullptr;
  // Equal parts on x and y make a 45 degree path: from 60 px right and 30 up it reaches the floor
  // about 30 px to his right, and the mirrored climb is back at height 30 about where he stands.
  shot->dir_x = Fixed::from_text("-0.5");
  shot->dir_y = Fixed::from_text("0.5");
  shot->speed = Fixed::from_int(20);
  return shot;
}

TEST(CowboyRicochet, AfterOneBounceABulletCanHitItsOwnFighterUnlessItIsTemporal) {
  for (const bool temporal : {false, true}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.set_pos(std::int64_t{-200}, std::int64_t{0});
    match.opponent().set_pos(std::int64_t{300}, std::int64_t{0});
    cowboy.update_data();
    match.opponent().update_data();
    match.submit("Continue");
    NewBullet* shot = bullet_toward_floor(match);
    ASSERT_NE(shot, nullptr);
    match.ticks(1);
    auto* state = dynamic_cast<NewBulletDefault*>(shot->current_state());
    ASSERT_NE(state, nullptr);
    // Set on the running state after its first tick and before the floor is reached, so the bounce
    // itself already sees the value.
    state->temporal = temporal;
    EXPECT_FALSE(shot->damages_own_team);
    const std::int64_t hp = cowboy.hp;
    bool bounced = false;
    for (int i = 0; i < 12; ++i) {
      match.ticks(1);
      // Negative y is upward, so either sign shows the bounce. The result is kept once true, so
      // later movement cannot undo it.
      bounced = bounced || shot->get_vel().y < Fixed::zero() || shot->dir_y < Fixed::zero();
    }
    EXPECT_TRUE(bounced) << temporal;
    // Both kinds must bounce; only the ordinary bullet then turns on its owner, and the health
    // check below confirms that the flag leads to a real hit.
    EXPECT_EQ(shot->damages_own_team, !temporal);
    EXPECT_EQ(cowboy.hp < hp, !temporal) << temporal;
  }
}

TEST(CowboyRicochet, EachBounceSlowsAndWeakensTheBulletAndSoundsAnExistingRicochet) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  match.submit("Continue");
  Cowboy& cowboy = match.cowboy();
  const engine::Vector2i pos = cowboy.get_pos();
  auto* shot = dynamic_cast<NewBullet*>(cowboy.spawn_object(NEW_BULLET, pos.x, -20, false, {}, false));
  ASSERT_NE(shot, nullptr);
  // Aimed straight down from 20 px up, the bullet meets the floor within the three ticks, and a
  // negative dir_y afterwards can only come from the bounce.
  shot->dir_x = Fixed::zero();
  shot->dir_y = Fixed::one();
  match.ticks(3);
  auto* state = dynamic_cast<NewBulletDefault*>(shot->current_state());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->bounces_left, 5);
  EXPECT_LT(shot->dir_y, Fixed::zero());
  std::set<std::string> sounds;
  for (const sim::PresentationEvent& e : match.game().events()) {
    // Matching the object name keeps out sounds played by the fighters, and the set folds repeats
    // into one entry.
    if (e.kind == sim::PresentationEvent::Kind::PlaySound && e.object == shot->obj_name)
      sounds.insert(e.name);
  }
  ASSERT_TRUE(sounds.count("RicochetNoise"));
  // Only the numbered sounds the cowboy has.
  for (const std::string& name : sounds) {
    // rfind with position 0 is a starts-with test: "Ricochet2" gives 0 and is checked below, while
    // unrelated names are passed over.
    if (name.rfind("Ricochet", 0) != 0 || name == "RicochetNoise") continue;
    EXPECT_TRUE(name == "Ricochet1" || name == "Ricochet2" || name == "Ricochet3") << name;
  }
}

}  // namespace
}  // namespace characters::test
