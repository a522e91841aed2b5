// Registration of the burst, offensive burst and frozen states and their scene settings.

#include "sim/states/BurstStateClasses.h"

#include "engine/ClassRegistry.h"
#include "sim/state/ObjectState.h"
#include "sim/states/Burst.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/FrozenState.h"
#include "sim/states/OffensiveBurst.h"

namespace sim {

void register_burst_state_classes(engine::ClassRegistry& registry) {
  // Makes repeated calls harmless. "Burst" stands for all three classes, since they are added
  // together below.
  if (registry.find("Burst")) return;
  // CharacterState is the base named by the three entries, so its registration comes before them.
  register_character_state_classes(registry);

  auto burst = registry.add_class<Burst, CharacterState>("Burst");
  burst.property("defensive", &Burst::defensive).property("started_falling", &Burst::started_falling);
  // _frame_15 is not a virtual override; this entry is what ties it to frame 15. Changing the
  // frame means changing the number here, not just the method's name.
  add_frame_method(burst, 15, &Burst::_frame_15);

  auto offensive = registry.add_class<OffensiveBurst, CharacterState>("OffensiveBurst");
  offensive.property("started_falling", &OffensiveBurst::started_falling);
  add_frame_method(offensive, 15, &OffensiveBurst::_frame_15);

  auto frozen = registry.add_class<FrozenState, CharacterState>("FrozenState");
  frozen.property("duration", &FrozenState::duration)
      .property("freeze_forces", &FrozenState::freeze_forces)
      .property("can_act", &FrozenState::can_act)
      .property("did_snapshot", &FrozenState::did_snapshot);
  // Ties the method to frame 0, in the same way.
  add_frame_method(frozen, 0, &FrozenState::_frame_0);
}

}  // namespace sim
