/*
 * Hands one registry in turn to the simulation library and to each character's registration
 * function; a new character needs its call added here.
 */
#include "characters/CharacterClasses.h"

#include "characters/mutant/MutantClasses.h"
#include "characters/robo/RoboClasses.h"
#include "characters/stickman/StickmanClasses.h"
#include "characters/swordandgun/SwordandgunClasses.h"
#include "characters/wizard/WizardClasses.h"
#include "engine/ClassRegistry.h"
#include "sim/SimLibrary.h"

namespace characters {

void register_character_classes(engine::ClassRegistry& registry) {
  // Character classes build on these, as AcidBubble does on sim::BaseProjectile.
  sim::register_all_sim_classes(registry);
  stickman::register_stickman_classes(registry);
  mutant::register_mutant_classes(registry);
  wizard::register_wizard_classes(registry);
  robo::register_robo_classes(registry);
  swordandgun::register_swordandgun_classes(registry);
}

}  // namespace characters
