// Registration of the super, instant-cancel, taunt and forfeit states and their scene settings.

#include "sim/states/SuperStateClasses.h"

#include "engine/ClassRegistry.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/Forfeit.h"
#include "sim/states/ForfeitExplosion.h"
#include "sim/states/InstantCancel.h"
#include "sim/states/SuperMove.h"
#include "sim/states/Taunt.h"
#include "sim/states/WhiffInstantCancel.h"

namespace sim {

void register_super_state_classes(engine::ClassRegistry& registry) {
  // SuperMove stands for the whole group: once it is registered, a repeated call returns without
  // adding anything twice.
  if (registry.find("SuperMove")) return;
  // Bases go in before the classes derived from them: CharacterState, then SuperMove,
  // InstantCancel and WhiffInstantCancel.
  register_character_state_classes(registry);

  auto super_move = registry.add_class<SuperMove, CharacterState>("SuperMove");
  // These are SuperMove's own fields. force_super_effect, which super_cost also reads, is
  // inherited and so not listed here.
  super_move.property("super_level", &SuperMove::super_level)
      .property("supers_used", &SuperMove::supers_used)
      .property("super_freeze_ticks", &SuperMove::super_freeze_ticks)
      .property("super_effect", &SuperMove::super_effect)
      .property("scale_combo_meter", &SuperMove::scale_combo_meter);

  registry.add_class<InstantCancel, SuperMove>("InstantCancel");
  registry.add_class<WhiffInstantCancel, InstantCancel>("WhiffInstantCancel");

  auto taunt = registry.add_class<Taunt, CharacterState>("Taunt");
  // The frame comes from the constant, not from the method's name, so REWARD_FRAME and _frame_44
  // have to be changed together.
  add_frame_method(taunt, Taunt::REWARD_FRAME, &Taunt::_frame_44);

  registry.add_class<Forfeit, CharacterState>("Forfeit");
  auto explosion = registry.add_class<ForfeitExplosion, CharacterState>("ForfeitExplosion");
  add_frame_method(explosion, 0, &ForfeitExplosion::_frame_0);
}

}  // namespace sim
