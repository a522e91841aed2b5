/*
 * Adds the two hurtbox node classes and their timing properties to the registry, at most once and
 * only after their shared base class is present.
 */
#include "sim/hurtbox/HurtboxClasses.h"
#include "sim/RegistryHelpers.h"

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/object/CollisionBox.h"

namespace sim {

void register_hurtbox_classes(engine::ClassRegistry& registry) {
  // HurtboxState is added first below, so finding it means an earlier call already got past the
  // base check.
  if (registry.find("HurtboxState")) return;
  if (!registry.find("CollisionBox")) {
    engine::log_error("Hurtbox", "the object classes must be registered before the hurtbox classes");
    // Nothing has been added yet, so a later call can still succeed once CollisionBox is
    // registered.
    return;
  }
  registry.add_class<HurtboxState, CollisionBox>("HurtboxState")
      .property("start_tick", &HurtboxState::start_tick)
      .property("active_ticks", &HurtboxState::active_ticks)
      .property("endless", &HurtboxState::endless);
  auto limb = registry.add_class<LimbHurtbox, CollisionBox>("LimbHurtbox");
  add_group_markers(limb, {"_c_Frame_Data"});
  limb.property("start_tick", &LimbHurtbox::start_tick)
      .property("active_ticks", &LimbHurtbox::active_ticks)
      .property("endless", &LimbHurtbox::endless);
}

}  // namespace sim
