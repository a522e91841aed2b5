#include "sim/hurtbox/HurtboxClasses.h"

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/object/CollisionBox.h"

namespace sim {

void register_hurtbox_classes(engine::ClassRegistry& registry) {
  if (registry.find("HurtboxState")) return;
  if (!registry.find("CollisionBox")) {
    engine::log_error("Hurtbox", "the object classes must be registered before the hurtbox classes");
    return;
  }
  registry.add_class<HurtboxState, CollisionBox>("HurtboxState")
      .property("start_tick", &HurtboxState::start_tick)
      .property("active_ticks", &HurtboxState::active_ticks)
      .property("endless", &HurtboxState::endless);
  registry
      .add_class<LimbHurtbox, CollisionBox>("LimbHurtbox")
      // The editor's group heading: holds 0 and does nothing.
      .property<std::int64_t>(
          "_c_Frame_Data", [](const LimbHurtbox&) { return std::int64_t{0}; },
          [](LimbHurtbox&, std::int64_t) {})
      .property("start_tick", &LimbHurtbox::start_tick)
      .property("active_ticks", &LimbHurtbox::active_ticks)
      .property("endless", &LimbHurtbox::endless);
}

}  // namespace sim
