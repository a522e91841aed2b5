// Projectile scenes built from data: every setting by name, the flight states' first tick found through
// the registry, and bad values refused with a clear error.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/projectile/DirProjectileDefault.h"
#include "sim/projectile/ProjectileFixture.h"

namespace sim {
namespace {

using test::ProjectileWorld;

// Decimal settings are written as text, counts and switches as plain JSON values. hit_something
// starts as true, against its normal start, so that the reset in the first tick can be seen.
constexpr const char* BOLT = R"({"type": "BaseProjectile", "name": "Bolt",
  "props": {"hitlag_modifier": "0.5", "deletes_other_projectiles": false, "fizzle_on_ceiling": true},
  "children": [{"type": "CollisionBox", "name": "CollisionBox", "props": {"width": 4, "height": 4}},
               {"type": "CollisionBox", "name": "Hurtbox", "props": {"width": 3, "height": 3}},
               {"type": "StateMachine", "name": "StateMachine", "children": [
                 {"type": "DirProjectileDefault", "name": "Fly",
                  "props": {"endless": true, "hit_something": true, "_c_Projectile_Dir": 0, "_c_Homing_Options": 0,
                            "move_speed": "5", "lifetime": 20, "num_bounces": 1, "max_homing_speed": "7.5"}}]}]})";

// Differs in the one point under test: move_x_string is a JSON real and not a text.
constexpr const char* BAD_BOLT = R"({"type": "BaseProjectile", "name": "Bolt",
  "children": [{"type": "StateMachine", "name": "StateMachine", "children": [
                 {"type": "DefaultFireball", "name": "Fly", "props": {"move_x_string": 1.5}}]}]})";

class ProjectileClassesTest : public ::testing::Test, public ProjectileWorld {
 protected:
  // The members below are already built when this body runs, so the loader can be handed to the
  // match. Both scenes only have to be mounted before the first spawn.
  ProjectileClassesTest() {
    mount->add("projectiles/Bolt.json", BOLT);
    mount->add("projectiles/BadBolt.json", BAD_BOLT);
    resources.mount(mount);
    world.match->scene_loader = &loader;
  }

  std::shared_ptr<engine::MemoryMount> mount = std::make_shared<engine::MemoryMount>();
  engine::ResourceTree resources;
  // Declared after resources because it is built from it; swapping the two would hand over an
  // object not yet constructed.
  engine::SceneLoader loader{resources};
};

TEST_F(ProjectileClassesTest, AProjectileSceneTakesItsSettingsAndFlies) {
  // The cast gives null both for a failed spawn and for an object of another class, so one
  // assertion covers both. The direction (0, -1) points straight up.
  auto* bolt = dynamic_cast<BaseProjectile*>(
      p1->spawn_object("res://projectiles/Bolt", 0, -50, true,
                       engine::Dictionary{{"dir", engine::Dictionary{{"x", "0"}, {"y", "-1"}}}}));
  ASSERT_TRUE(bolt);
  EXPECT_EQ(bolt->hitlag_modifier.to_string(), "0.5");
  EXPECT_FALSE(bolt->deletes_other_projectiles);
  // Read before the first tick, so these are the values the scene set and not the results of a
  // running state.
  auto& fly = flight<DirProjectileDefault>(*bolt);
  EXPECT_EQ(fly.move_speed, Fixed::from_int(5));
  EXPECT_EQ(fly.lifetime, 20);
  EXPECT_EQ(fly.max_homing_speed.to_string(), "7.5");
  world.tick(2);
  // Two ticks at speed 5 straight up: -50 - 2 * 5 = -60.
  EXPECT_EQ(bolt->chara.get_y(), -60);
  // The first tick's resets (the scene set hit_something) ran through the registry's frame operation.
  EXPECT_FALSE(fly.hit_something);
  EXPECT_EQ(bolt->class_name(), "BaseProjectile");
}

TEST_F(ProjectileClassesTest, ADecimalSettingGivenAsARealIsRefused) {
  engine::LogCapture log;
  // One bad setting on a nested state refuses the whole projectile instead of spawning it with a
  // default.
  EXPECT_EQ(p1->spawn_object("res://projectiles/BadBolt", 0, 0), nullptr);
  // The log names the setting, so the author of a scene can find the bad value.
  EXPECT_TRUE(log.contains("move_x_string"));
}

}  // namespace
}  // namespace sim
