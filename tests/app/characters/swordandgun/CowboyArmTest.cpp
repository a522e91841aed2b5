// The cowboy's shooting arm in the match view, through a real match: hidden until the quick shot
// fires, straight out with its flare at the shot, recoiled from the sixth tick, gone with the state;
// its muzzle at the barrel point where the muzzle flash goes off, and its pixels on the aim's side, mirrored
// with the facing.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/swordandgun/CowboyArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/NewBullet.h"
#include "characters/swordandgun/NewShoot.h"
#include "sim/object/PresentationEvent.h"

namespace app {
namespace {

using characters::swordandgun::Cowboy;
using characters::swordandgun::NewBullet;
using characters::swordandgun::NewShoot;

// A match with the cowboy on `side`, the base fighter on the other.
class ShootingArmMatch {
 public:
  explicit ShootingArmMatch(std::int64_t side)
      : side_(side),
        world_(side == 1 ? test::fighter_match_record("Cowboy")
                         : test::fighter_match_record("res://characters/BaseChar", "Cowboy")) {
    CowboyArt::register_in(CharacterArtRegistry::instance());
    cowboy_ = dynamic_cast<Cowboy*>(world_.game().get_player(side));
    world_.run_to_turn();
  }

  Cowboy* cowboy() const { return cowboy_; }
  sim::Game& game() { return world_.game(); }

  void shoot(const std::string& move, std::int64_t x, std::int64_t y) {
    world_.submit(side_, move, engine::Dictionary{{"x", x}, {"y", y}});
    world_.submit(3 - side_, "Continue");
    // The turn closes on the records before anything else may continue.
    for (int i = 0; i < 50 && world_.game().p1_turn && world_.game().p2_turn; ++i) world_.frame();
  }

  // The quick shot the cowboy is in, or null.
  const NewShoot* shot() const { return dynamic_cast<const NewShoot*>(cowboy_->current_state()); }

  // One simulated tick, both sides continuing at any turn on the way.
  void step() {
    const std::int64_t tick = world_.game().current_tick;
    for (int i = 0; i < 50 && world_.game().current_tick == tick; ++i) {
      if (world_.game().p1_turn && world_.game().p2_turn) {
        world_.submit(1, "Continue");
        world_.submit(2, "Continue");
      }
      world_.frame();
    }
  }

  // Ticks until the quick shot reaches `tick` (false when it never does).
  bool run_to_shot_tick(std::int64_t tick) {
    for (int i = 0; i < 60; ++i) {
      if (shot() && shot()->current_tick == tick) return true;
      step();
    }
    return false;
  }

  QImage render() { return test::render_match(view_, world_.game()); }

  // Pixels of the gun (its metal or the flare) in the world rectangle (x1, y1)-(x2, y2) as shown.
  int gun_pixels(const QImage& image, double x1, double y1, double x2, double y2) const {
    return test::count_pixels(image, view_, {x1, y1}, {x2, y2}, [](QColor c) {
      return test::near_color(c, CowboyArt::GUN_METAL, 8) || test::near_color(c, CowboyArt::MUZZLE_FLARE, 8);
    });
  }

  // The cowboy's shoulder, where the arm turns, in the world.
  engine::Vector2 shoulder() const {
    const engine::Vector2i feet = cowboy_->get_pos();
    return {static_cast<double>(feet.x), static_cast<double>(feet.y) - 24.0};
  }

  // The ricochet bullet in flight, once it has moved within a tick and shows its trail; else null.
  const NewBullet* flying_bullet() {
    for (sim::BaseObj* obj : world_.game().active_objects()) {
      const auto* bullet = dynamic_cast<const NewBullet*>(obj);
      if (bullet && !bullet->disabled && bullet->no_draw_ticks == 0 && bullet->last_pos_visual != bullet->get_pos())
        return bullet;
    }
    return nullptr;
  }

  // Bullet trails share the muzzle flare's colour: recoloured, they stay out of the gun's pixel counts.
  void recolour_trails(const std::string& colour) {
    for (sim::BaseObj* obj : world_.game().active_objects())
      if (auto* bullet = dynamic_cast<NewBullet*>(obj)) bullet->color = colour;
  }

  // Pixels of `colour` within `reach` of the world point, as shown.
  int pixels_near(const QImage& image, engine::Vector2 at, double reach, const QColor& colour) const {
    return test::count_pixels(image, view_, {at.x - reach, at.y - reach}, {at.x + reach, at.y + reach},
                              [&](QColor c) { return test::near_color(c, colour, 8); });
  }

  int gun_pixels_near(const QImage& image, double reach) const {
    const engine::Vector2 c = shoulder();
    return gun_pixels(image, c.x - reach, c.y - reach, c.x + reach, c.y + reach);
  }

 private:
  std::int64_t side_;
  test::MatchWorld world_;
  MatchView view_;
  Cowboy* cowboy_ = nullptr;
};

double real(sim::Fixed f) {
  return static_cast<double>(f.raw()) / static_cast<double>(sim::Fixed::UNITS_PER_ONE);
}

TEST(CowboyArmTest, TheArmShowsAtTheShotRecoilsFromTheSixthTickAndGoesWithTheState) {
  ShootingArmMatch match(1);
  ASSERT_NE(match.cowboy(), nullptr);
  std::optional<sim::FixedVec2> flash;
  match.cowboy()->particle_effect_spawned.connect([&flash](const sim::PresentationEvent& effect) {
    if (effect.name.find("MuzzleFlash") != std::string::npos) flash = effect.position;
  });
  match.shoot("Shoot2", 100, -40);
  ASSERT_TRUE(match.run_to_shot_tick(0)) << "the quick shot never started";

  struct Seen {
    std::int64_t tick;
    std::optional<CowboyArt::ShootingArm> arm;
    int pixels;
  };
  std::vector<Seen> seen;
  while (match.shot() && seen.size() < 40) {
    const QImage image = match.render();
    seen.push_back({match.shot()->current_tick, CowboyArt::shooting_arm(*match.cowboy()),
                    match.gun_pixels_near(image, 45.0)});
    if (match.shot()->current_tick == 3) {
      // The arm ends at the barrel point, where the muzzle flash goes off.
      ASSERT_TRUE(flash.has_value()) << "no muzzle flash at the shot";
      const engine::Vector2i feet = match.cowboy()->get_pos();
      const CowboyArt::ShootingArm& arm = *seen.back().arm;
      EXPECT_NEAR(static_cast<double>(feet.x) + arm.muzzle.x, real(flash->x), 0.5);
      EXPECT_NEAR(static_cast<double>(feet.y) + arm.muzzle.y, real(flash->y), 0.5);
    }
    match.step();
  }
  ASSERT_FALSE(match.shot()) << "the quick shot never ended";
  const QImage after = match.render();
  EXPECT_FALSE(CowboyArt::shooting_arm(*match.cowboy()).has_value());
  EXPECT_EQ(match.gun_pixels_near(after, 45.0), 0) << "the arm outlived the state";

  const Seen* fired = nullptr;
  const Seen* recoiled = nullptr;
  for (const Seen& s : seen) {
    SCOPED_TRACE("tick " + std::to_string(s.tick));
    const int expected = s.tick < 3 ? -1 : s.tick < 6 ? 0 : 2;
    EXPECT_EQ(CowboyArt::shooting_arm_frame(s.tick), expected);
    ASSERT_EQ(s.arm.has_value(), expected >= 0);
    if (!s.arm) {
      EXPECT_EQ(s.pixels, 0);
      continue;
    }
    EXPECT_EQ(s.arm->frame, expected);
    EXPECT_GT(s.pixels, 10);
    if (s.tick == 3) fired = &s;
    if (s.tick == 6) recoiled = &s;
  }
  ASSERT_NE(fired, nullptr);
  ASSERT_NE(recoiled, nullptr);
  EXPECT_GT(fired->arm->flare, 0.0) << "no flare at the shot";
  EXPECT_EQ(recoiled->arm->flare, 0.0);
  // Recoiled: the muzzle kicks up and in toward the shoulder.
  const auto reach = [](const CowboyArt::ShootingArm& a) {
    return std::hypot(a.muzzle.x - a.shoulder.x, a.muzzle.y - a.shoulder.y);
  };
  EXPECT_LT(recoiled->arm->muzzle.y, fired->arm->muzzle.y - 2.0);
  EXPECT_LT(reach(*recoiled->arm), reach(*fired->arm));
}

TEST(CowboyArmTest, TheArmIsDrawnOnTheAimsSideMirroredWithTheFacing) {
  struct Case {
    const char* name;
    std::int64_t side;
    const char* move;
    std::int64_t x, y;
    // The quadrant about the shoulder, in the world, the gun lands in.
    double sx, sy;
  };
  const Case cases[] = {
      {"right, up forward", 1, "Shoot2", 100, -70, 1, -1},
      {"right, down backward", 1, "Shoot2", -100, 70, -1, 1},
      {"left, up forward", 2, "Shoot2", -100, -70, -1, -1},
      {"left, down backward", 2, "Shoot2", 100, 70, 1, 1},
      {"right, point blank up backward", 1, "PointBlank", -100, -70, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShootingArmMatch match(c.side);
    ASSERT_NE(match.cowboy(), nullptr);
    ASSERT_EQ(match.cowboy()->get_facing_int(), c.side == 1 ? 1 : -1);
    match.shoot(c.move, c.x, c.y);
    ASSERT_TRUE(match.run_to_shot_tick(3)) << "the shot never fired";
    match.recolour_trails("000000");
    const QImage image = match.render();
    const engine::Vector2 o = match.shoulder();
    const auto quadrant = [&](double sx, double sy) {
      // Clear of the shoulder's own few pixels, out to past the muzzle.
      return match.gun_pixels(image, o.x + sx * 3.0, o.y + sy * 3.0, o.x + sx * 45.0, o.y + sy * 45.0);
    };
    EXPECT_GT(quadrant(c.sx, c.sy), 10);
    EXPECT_EQ(quadrant(-c.sx, -c.sy), 0);
    EXPECT_EQ(quadrant(-c.sx, c.sy), 0);
  }
}

// The ricochet bullet draws its trail in its own colour, from where each tick began to where it is.
TEST(CowboyArmTest, TheRicochetBulletDrawsItsTrailInItsColour) {
  ShootingArmMatch match(1);
  ASSERT_NE(match.cowboy(), nullptr);
  match.shoot("Shoot2", 100, -40);
  const NewBullet* bullet = nullptr;
  for (int i = 0; i < 60 && !(bullet = match.flying_bullet()); ++i) match.step();
  ASSERT_NE(bullet, nullptr) << "no bullet in flight";
  EXPECT_EQ(bullet->color, "f2ff31");
  const engine::Vector2i from = bullet->last_pos_visual, to = bullet->get_pos();
  const engine::Vector2 middle{(from.x + to.x) / 2.0, (from.y + to.y) / 2.0};
  const QColor trail(QStringLiteral("#f2ff31"));
  EXPECT_GT(match.pixels_near(match.render(), middle, 3.0, trail), 0) << "no trail halfway along the tick";
}

}  // namespace
}  // namespace app
