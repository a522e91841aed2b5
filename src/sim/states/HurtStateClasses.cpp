// Registration of the hurt states and their scene settings.

#include "sim/states/HurtStateClasses.h"

#include "engine/ClassRegistry.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/HurtAerial.h"
#include "sim/states/HurtGrounded.h"

namespace sim {

// Parents go in before their children, because each add_class call names its base: CharacterState,
// then CharacterHurtState, then the two concrete states.
void register_hurt_state_classes(engine::ClassRegistry& registry) {
  // CharacterHurtState serves as the marker for the whole group, so a repeated call returns
  // without adding anything twice.
  if (registry.find("CharacterHurtState")) return;
  register_character_state_classes(registry);

  auto base = registry.add_class<CharacterHurtState, CharacterState>("CharacterHurtState");
  base.property("counter", &CharacterHurtState::counter)
      .property("guard_broken", &CharacterHurtState::guard_broken);

  auto aerial = registry.add_class<HurtAerial, CharacterHurtState>("HurtAerial");
  // Renaming a field does not rename its property text.
  aerial.property("hitstun", &HurtAerial::hitstun)
      .property("knockdown", &HurtAerial::knockdown)
      .property("hard_knockdown", &HurtAerial::hard_knockdown)
      .property("wall_slam", &HurtAerial::wall_slam)
      .property("can_act", &HurtAerial::can_act)
      .property("bounce_frames", &HurtAerial::bounce_frames)
      .property("ground_bounced", &HurtAerial::ground_bounced);
  // _frame_1 is not declared as an override, so this entry, with its number 1, is what ties the
  // method to a frame.
  add_frame_method(aerial, 1, &HurtAerial::_frame_1);

  auto grounded = registry.add_class<HurtGrounded, CharacterHurtState>("HurtGrounded");
  grounded.property("dizzy", &HurtGrounded::dizzy)
      .property("hitstun", &HurtGrounded::hitstun)
      .property("can_act", &HurtGrounded::can_act)
      .property("wall_slam", &HurtGrounded::wall_slam);
}

}  // namespace sim
