#pragma once
// Registers the projectile classes (BaseProjectile, ProjectileHooks and the flight states
// ProjectileFlightState, DefaultFireball, DirProjectileDefault) with every exported setting, so that
// projectile scenes can be built from data. Registers the object classes first when they are not yet;
// registering twice does nothing.

namespace engine {
class ClassRegistry;
}

namespace sim {

void register_projectile_classes(engine::ClassRegistry& registry);

}  // namespace sim
