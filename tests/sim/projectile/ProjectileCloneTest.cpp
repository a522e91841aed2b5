// A clone of a match with projectiles in flight goes on exactly like the original, through hits,
// parries, bounces and fizzles, and its projectiles answer their own hitboxes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/DirProjectileDefault.h"
#include "sim/projectile/ProjectileFixture.h"

namespace sim {
namespace {

using test::ProjectileWorld;

std::vector<std::pair<std::string, std::uint32_t>> hashes(const MatchContext& match) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  out.emplace_back("#counter", static_cast<std::uint32_t>(match.spawn_counter));
  out.emplace_back("#tick", static_cast<std::uint32_t>(match.current_tick));
  for (const auto& entry : match.objs_map()) {
    const BaseObj* obj = match.find_object(entry.first);
    out.emplace_back(entry.first, obj ? obj->state_hash() : 0u);
  }
  return out;
}

engine::Dictionary dir_data(const char* x, const char* y) {
  return engine::Dictionary{{"dir", engine::Dictionary{{"x", x}, {"y", y}}}};
}

class ProjectileCloneTest : public ::testing::Test, public ProjectileWorld {
 protected:
  // A slow fireball that takes three hits, a bouncing shot, a homing one and a fireball that runs out.
  void launch() {
    spawn<DefaultFireball>(-80, -40, 1,
                           [](DefaultFireball& s) {
                             s.move_x_string = Fixed::from_text("1.25");
                             s.num_hits = 3;
                           },
                           {}, {.with_hitbox = true});
    spawn<DirProjectileDefault>(-60, -60, 1,
                                [](DirProjectileDefault& s) {
                                  s.apply_grav = true;
                                  s.apply_forces = true;
                                  s.fizzle_on_ground = false;
                                  s.bounce_on_ground = true;
                                  s.move_speed = Fixed::from_text("2.5");
                                },
                                dir_data("1", "0"), {.with_hitbox = true});
    spawn<DirProjectileDefault>(-90, -120, 1, [](DirProjectileDefault& s) { s.homing = true; }, {},
                                {.with_hitbox = true});
    spawn<DefaultFireball>(-100, -20, 1, [](DefaultFireball& s) { s.lifetime = 40; }, {});
  }

  static Hitbox* projectile_hitbox(MatchContext& match, const std::string& name) {
    auto* shot = dynamic_cast<BaseProjectile*>(match.find_object(name));
    return shot ? &hitbox(*shot) : nullptr;
  }

  // The same event in both matches: a hit of projectile "1" on P2, or a parry of the homing "3".
  static void hit_first(MatchContext& match) {
    Hitbox* box = projectile_hitbox(match, "1");
    box->hit_something.emit(match.find_object("P2"), box);
  }
  static void parry_homing(MatchContext& match) { projectile_hitbox(match, "3")->got_parried.emit(); }
};

TEST_F(ProjectileCloneTest, ACloneWithProjectilesInFlightStaysIdentical) {
  launch();
  world.tick(5);
  MatchContext& clone = world.add_clone();
  ASSERT_EQ(hashes(clone), hashes(*world.match));

  std::vector<std::uint32_t> seen;
  for (int t = 0; t < 200; ++t) {
    if (t == 10 || t == 20 || t == 30) {
      hit_first(*world.match);
      hit_first(clone);
    }
    if (t == 60) {
      parry_homing(*world.match);
      parry_homing(clone);
    }
    world.tick();
    clone.tick_objects();
    ASSERT_EQ(hashes(clone), hashes(*world.match)) << "tick " << t;
    seen.push_back(world.match->find_object("2")->state_hash());
  }
  // Every projectile has ended by now, each for its own reason.
  for (const char* name : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(world.match->find_object(name)->disabled);
    EXPECT_TRUE(clone.find_object(name)->disabled);
  }
  // The bouncing shot really moved while it was compared.
  EXPECT_NE(seen.front(), seen[20]);
}

TEST_F(ProjectileCloneTest, AClonesProjectileAnswersOnlyItsOwnHitboxes) {
  launch();
  world.tick(2);
  MatchContext& clone = world.add_clone();
  hit_first(clone);
  hit_first(clone);
  hit_first(clone);
  EXPECT_TRUE(clone.find_object("1")->disabled);
  EXPECT_FALSE(world.match->find_object("1")->disabled);
  EXPECT_NE(hashes(clone), hashes(*world.match));
}

}  // namespace
}  // namespace sim
