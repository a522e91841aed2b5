// The temporal round: the frozen round the temporal shot leaves, its time bullet, and the path round
// with its ricochets, through the real scenes in a real match.

#include <gtest/gtest.h>

#include <string>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/NewBullet.h"
#include "characters/swordandgun/TemporalPath.h"
#include "sim/hitbox/SweptHitbox.h"

namespace characters::test {
namespace {

using sim::Fixed;
using swordandgun::Bullet;
using swordandgun::Cowboy;
using swordandgun::NewBullet;
using swordandgun::TemporalPath;
using swordandgun::TemporalPathDefault;

// Drives the cowboy's temporal super in short scripted matches and checks it tick by tick. Two
// tests fire the frozen round through the ShootTemporal move and count ticks until its time bullet
// appears or the round is gone. The fixture tests spawn the path round directly, set its fields
// before the next tick, then read back its corner points, width and hitboxes. Order matters:
// fighters are placed once a turn is open, and objects are changed between ticks, so that the
// expected tick numbers hold exactly.
constexpr const char* PATH_SCENE = "res://characters/swordandgun/projectiles/TemporalPath";

// Puts the fighters on the floor around x = 0. The right half is gap - gap / 2 so that an odd gap
// survives integer division: 301 gives -150 and 151.
void stand_apart(CowboyMatch& match, std::int64_t gap) {
  match.cowboy().set_pos(-gap / 2, 0);
  match.opponent().set_pos(gap - gap / 2, 0);
  match.cowboy().set_facing(1);
  match.cowboy().update_data();
  match.opponent().update_data();
}

// Finds the first live time bullet among the active objects; the is_time_bullet flag tells it from
// an ordinary NewBullet. Null means that none is in flight at this tick.
NewBullet* time_bullet(CowboyMatch& match) {
  for (sim::BaseObj* obj : match.game().active_objects()) {
    auto* b = dynamic_cast<NewBullet*>(obj);
    if (b && !b->disabled && b->is_time_bullet) return b;
  }
  return nullptr;
}

TEST(CowboyTemporalRound, TheShotLeavesAFrozenRoundThatFiresATimeBulletOnItsOwn) {
  struct Case {
    bool fast;
    std::int64_t fires_at;  // the round's own tick of its time bullet
  };
  for (const Case c : {Case{false, 51}, Case{true, 18}}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 300);
    Cowboy& cowboy = match.cowboy();
    // The move costs one bar, so one is granted here; the count of 0 below shows that it was paid.
    cowboy.supers_available = 1;
    ASSERT_TRUE(match.submit("ShootTemporal", c.fast)) << c.fast;
    match.ticks(6);
    auto* round = dynamic_cast<Bullet*>(cowboy.live_object(cowboy.temporal_round));
    ASSERT_NE(round, nullptr) << c.fast;
    EXPECT_TRUE(round->frozen);
    EXPECT_EQ(cowboy.bullets_left, 6) << "the temporal shot spends no bullet";
    EXPECT_EQ(cowboy.supers_available, 0);
    while (round->current_tick < c.fires_at && !round->disabled) match.ticks(1);
    // The loop stops with the round at tick 51 (18 when fast) and no bullet yet. The bullet must
    // come in the very next tick, and the round itself is gone one tick after that.
    EXPECT_EQ(time_bullet(match), nullptr) << "not before its tick " << c.fires_at;
    match.ticks(1);
    NewBullet* shot = time_bullet(match);
    ASSERT_NE(shot, nullptr) << c.fast;
    EXPECT_EQ(cowboy.active_time_bullets, 1);
    EXPECT_GT(shot->dir_x, Fixed::zero()) << "without steering it fires at the opponent";
    match.ticks(1);
    EXPECT_TRUE(round->disabled);
  }
}

TEST(CowboyTemporalRound, AnOrderFiresTwelveTicksLaterAndAStrikeTwo) {
  for (const bool struck : {false, true}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 300);
    Cowboy& cowboy = match.cowboy();
    cowboy.supers_available = 1;
    ASSERT_TRUE(match.submit("ShootTemporal", false));
    match.ticks(6);
    auto* round = dynamic_cast<Bullet*>(cowboy.live_object(cowboy.temporal_round));
    ASSERT_NE(round, nullptr);
    std::int64_t life = 0;
    if (struck) {
      sim::HitboxData strike;
      strike.host = match.opponent().obj_name;
      strike.dir_x = Fixed::from_int(-1);
      strike.dir_y = Fixed::zero();
      round->hit_by(strike);
      EXPECT_EQ(round->last_hit_by, match.opponent().obj_name) << "the striker owns its time bullet";
      round->hit_by(strike);  // only the first strike counts
    } else {
      round->shoot();
      round->shoot();  // a second order does not put it off
    }
    // Counts ticks from the order or strike until the round is gone. The cap of 40 keeps the
    // round's own timer out of the result: at most 6 ticks old here, it would reach tick 46 at the
    // latest, short of firing by itself at 51.
    while (!round->disabled && life < 40) {
      match.ticks(1);
      ++life;
    }
    EXPECT_EQ(life, struck ? 2 : 12) << struck;
  }
}

// Each test gets a new match with the fighters at -300 and 300, so a path fired from x = 0 begins
// in the open between them. SetUp uses up the open turn with Continue; a test that wants to order
// a move must first wait for the next turn.
class TemporalPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(match.until_turns());
    stand_apart(match, 600);
    match.submit("Continue");
  }
  // A path round of the cowboy's at (x, y) along (dx, dy), with steering (di_x, di_y) taken on its
  // first tick.
  TemporalPath* fire(std::int64_t x, std::int64_t y, const char* dx, const char* dy, std::int64_t di_x = 0,
                     std::int64_t di_y = 0, bool fast = false) {
    Cowboy& cowboy = match.cowboy();
    // Steering is stored on the cowboy, not on the path. It must still be in place when the path
    // takes its first tick, so a second fire before that tick would overwrite the steering of the
    // first.
    cowboy.current_di = {Fixed::from_int(di_x), Fixed::from_int(di_y)};
    auto* path = dynamic_cast<TemporalPath*>(cowboy.spawn_object(PATH_SCENE, x, y, false, {}, false));
    if (!path) return nullptr;
    path->dir_x = Fixed::from_text(dx);
    path->dir_y = Fixed::from_text(dy);
    path->fast = fast;
    return path;
  }
  CowboyMatch match{"res://characters/BaseChar"};
};

TEST_F(TemporalPathTest, StrikesAfterItsDelayThenFadesAndIsGone) {
  struct Case {
    bool fast;
    std::int64_t strike, last_strike, last_tick;
  };
  // Both speeds share one shape, shifted by 33 ticks: 30 striking ticks (51 to 80, or 18 to 47),
  // then 10 of fading (up to 90, or 57).
  for (const Case c : {Case{false, 51, 80, 90}, Case{true, 18, 47, 57}}) {
    TemporalPath* path = fire(0, -100, "1", "0", 0, 0, c.fast);
    ASSERT_NE(path, nullptr);
    std::int64_t first_live = -1, last_live = -1, last_tick = -1;
    for (int i = 0; i < 100 && !path->disabled; ++i) {
      match.ticks(1);
      if (path->disabled) break;
      const auto* state = dynamic_cast<const TemporalPathDefault*>(path->current_state());
      ASSERT_NE(state, nullptr);
      const std::int64_t t = state->current_tick;
      bool live = false;
      for (const sim::Hitbox* box : state->all_hitbox_nodes) live = live || box->active;
      if (live && first_live < 0) first_live = t;
      if (live) last_live = t;
      last_tick = t;
      // The flag turns on with the first strike and stays on through the fade, whereas a width of
      // 3 is required only while a hitbox is active.
      EXPECT_EQ(path->activated, t >= c.strike) << t;
      if (t < c.strike) {
        EXPECT_EQ(path->line_width, 1.0) << t;
      }
      if (live) {
        EXPECT_EQ(path->line_width, 3.0) << t;
      }
    }
    EXPECT_EQ(first_live, c.strike) << c.fast;
    EXPECT_EQ(last_live, c.last_strike) << c.fast;
    EXPECT_EQ(last_tick, c.last_tick) << c.fast;
    EXPECT_TRUE(path->disabled);
  }
}

TEST_F(TemporalPathTest, BouncesOffTheFloorAwayFromItWithOrWithoutSteering) {
  TemporalPath* plain = fire(0, -100, "0.6", "0.8");
  ASSERT_NE(plain, nullptr);
  // Lets the first path take its zero steering before the next fire replaces it.
  match.ticks(1);
  TemporalPath* into_floor = fire(0, -100, "0.6", "0.8", 0, 100);
  ASSERT_NE(into_floor, nullptr);
  match.ticks(2);
  for (TemporalPath* path : {plain, into_floor}) {
    // The points are segment ends, so three of them mean two legs. Falling 100 at 0.8 takes a
    // length of 125, which at 0.6 covers 75 across. The steered path has the same first leg:
    // steering acts from the bounce on.
    ASSERT_GE(path->path_x.size(), 3u);
    EXPECT_EQ(path->path_x[0], 0);
    EXPECT_EQ(path->path_y[0], -100);
    EXPECT_EQ(path->path_x[1], 75) << "the floor at 100 down along (0.6, 0.8)";
    EXPECT_EQ(path->path_y[1], 0);
    EXPECT_LT(path->path_y[2], 0) << "it leaves the floor";
  }
  // Mirrored without steering; steering back into the floor is flipped straight up out of it.
  const std::int64_t dx_plain = plain->path_x[2] - plain->path_x[1];
  EXPECT_GT(dx_plain, 0);
  EXPECT_EQ(into_floor->path_x[2], into_floor->path_x[1]);
}

TEST_F(TemporalPathTest, AStraightUpShotWithoutACeilingIsOneCappedSegment) {
  TemporalPath* path = fire(0, -100, "0", "-1");
  ASSERT_NE(path, nullptr);
  path->has_ceiling = false;
  match.ticks(2);
  ASSERT_EQ(path->path_y.size(), 2u);
  EXPECT_EQ(path->path_y[1], -100 - path->segment_cap);
}

TEST_F(TemporalPathTest, NeverMoreSegmentsThanSweptHitboxes) {
  TemporalPath* path = fire(0, -100, "0.6", "0.8");
  ASSERT_NE(path, nullptr);
  match.ticks(1);
  auto* state = dynamic_cast<TemporalPathDefault*>(path->current_state());
  ASSERT_NE(state, nullptr);
  // Three ricochets would allow four segments, so after the cut to two hitboxes the list is the
  // tighter limit and decides the result.
  ASSERT_EQ(path->ricochet_count, 3);
  state->all_hitbox_nodes.resize(2);
  match.ticks(1);
  EXPECT_EQ(path->path_x.size(), 3u) << "two segments";
}

TEST_F(TemporalPathTest, WithSteeringTheAfterImageTurnsThePathAlongIt) {
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(
      match.submit("Foresight", engine::Dictionary{{"x", std::int64_t{100}}, {"y", std::int64_t{0}}}));
  match.ticks(20);
  sim::BaseObj* image = cowboy.after_image();
  ASSERT_NE(image, nullptr);
  // The path starts 100 left of and 100 above this centre and runs at 45 degrees, so without a
  // turn it would pass right through it.
  const engine::Vector2i c = image->get_hurtbox_center();
  // From up and to the left, down at the image; steering straight up.
  TemporalPath* path = fire(c.x - 100, c.y - 100, "0.707107", "0.707107", 0, -100);
  ASSERT_NE(path, nullptr);
  match.ticks(2);
  ASSERT_GE(path->path_x.size(), 3u);
  EXPECT_LT(path->path_x[1], c.x) << "it meets the image's box before its centre";
  EXPECT_EQ(path->path_x[2], path->path_x[1]) << "and leaves straight up";
  EXPECT_LT(path->path_y[2], path->path_y[1]);
}

}  // namespace
}  // namespace characters::test
