#pragma once
// Two test fighters ("P1" at x = -100 facing right, "P2" at x = 100 facing left, both in the group
// "Fighter") on a stage 300 wide, and projectiles that P1 spawns: a BaseProjectile with a collision box,
// a hurtbox, a sprite and one endless flight state "Fly" of the class under test, optionally with a
// hitbox under it and a hook node that counts the projectile's hook calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/ClassRegistry.h"
#include "sim/SimTestSupport.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/ProjectileClasses.h"
#include "sim/projectile/ProjectileHooks.h"

namespace sim::test {

// Counts the calls that matter to projectiles.
class CountingProjectileHooks : public ProjectileHooks {
  STILLFRAME_NODE(CountingProjectileHooks)
  CountingProjectileHooks() : ProjectileHooks("Hooks") {}
  int disables = 0;
  int hits = 0;
  int parries = 0;
  void on_disable() override { ++disables; }
  void hit_by(const HitboxData&) override { ++hits; }
  void on_got_parried() override { ++parries; }
};

inline void register_projectile_test_classes() {
  engine::ClassRegistry& registry = sim_registry();
  register_hitbox_classes(registry);
  register_projectile_classes(registry);
}

// What a spawned test projectile carries beyond its flight state.
struct ProjectileSpawnOptions {
  bool with_hitbox = false;
  bool with_hooks = false;
};

class ProjectileWorld {
 public:
  static constexpr std::int64_t STAGE_WIDTH = 300;

  ProjectileWorld() {
    register_projectile_test_classes();
    world.match->stage_width = STAGE_WIDTH;
    p1 = &world.add_fighter(1);
    p2 = &world.add_fighter(2);
    p1->add_to_group("Fighter");
    p2->add_to_group("Fighter");
  }

  using Options = ProjectileSpawnOptions;

  // A projectile of P1 at (x, y) on the stage, facing facing, with the spawn data; its flight state S
  // set up by configure. Not initialised until the next tick.
  template <typename S>
  BaseProjectile& spawn(std::int64_t x, std::int64_t y, std::int64_t facing,
                        const std::function<void(S&)>& configure = {}, const engine::Variant& data = {},
                        Options options = {}, BaseObj* creator = nullptr) {
    auto shot = std::make_unique<BaseProjectile>(std::string());
    auto& collision = shot->create_child<CollisionBox>("CollisionBox");
    collision.width = 4;
    collision.height = 4;
    auto& hurtbox = shot->create_child<CollisionBox>("Hurtbox");
    hurtbox.width = 5;
    hurtbox.height = 5;
    shot->create_child<FrameSprite>("Sprite");
    auto& machine = shot->create_child<StateMachine>("StateMachine");
    auto& state = machine.template create_child<S>("Fly");
    state.endless = true;
    if (configure) configure(state);
    if (options.with_hitbox) {
      auto& box = state.template create_child<Hitbox>("Hitbox");
      box.width = 6;
      box.height = 6;
    }
    if (options.with_hooks) shot->create_child<CountingProjectileHooks>();
    BaseObj& maker = creator ? *creator : static_cast<BaseObj&>(*p1);
    BaseObj* spawned = maker.spawn_object(std::move(shot), x, y, true, data, false);
    EXPECT_TRUE(spawned);
    spawned->set_facing(facing);
    spawned->update_data();
    return static_cast<BaseProjectile&>(*spawned);
  }

  template <typename S>
  static S& flight(BaseProjectile& shot) {
    return static_cast<S&>(*shot.get_node("StateMachine/Fly"));
  }
  // The object renames its hitboxes when it is initialised: found through the state's list.
  static Hitbox& hitbox(BaseProjectile& shot) {
    auto& state = static_cast<ObjectState&>(*shot.get_node("StateMachine/Fly"));
    EXPECT_EQ(state.all_hitbox_nodes.size(), 1u);
    return *state.all_hitbox_nodes.at(0);
  }
  static CountingProjectileHooks& hooks(BaseProjectile& shot) {
    return static_cast<CountingProjectileHooks&>(*shot.get_node("Hooks"));
  }

  // Ticks until the projectile is disabled (at most limit ticks); the number of ticks taken.
  int tick_until_disabled(const BaseProjectile& shot, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      world.tick();
      if (shot.disabled) return i;
    }
    return -1;
  }

  SimWorld world;
  TestFighter* p1 = nullptr;
  TestFighter* p2 = nullptr;
};

}  // namespace sim::test
