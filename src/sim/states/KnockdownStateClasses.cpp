// Registration of the knockdown, getup, wall slam and grabbed states and their scene settings.

#include "sim/states/KnockdownStateClasses.h"

#include "engine/ClassRegistry.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/Getup.h"
#include "sim/states/GetupState.h"
#include "sim/states/Grabbed.h"
#include "sim/states/WallSlam.h"

namespace sim {

// Each class goes in with CharacterState as its parent, which is why the character classes are
// registered first.
void register_knockdown_state_classes(engine::ClassRegistry& registry) {
  // Getup is added first and stands for the group, so a second call leaves the registry unchanged.
  if (registry.find("Getup")) return;
  register_character_state_classes(registry);

  auto knockdown = registry.add_class<Getup, CharacterState>("Getup");
  knockdown.property("hard", &Getup::hard);
  // Three of the classes have a frame 0 method tied in this way; Grabbed gets the class alone.
  add_frame_method(knockdown, 0, &Getup::_frame_0);

  auto getup = registry.add_class<GetupState, CharacterState>("GetupState");
  add_frame_method(getup, 0, &GetupState::_frame_0);

  auto slam = registry.add_class<WallSlam, CharacterState>("WallSlam");
  slam.property("dir", &WallSlam::dir);
  add_frame_method(slam, 0, &WallSlam::_frame_0);

  registry.add_class<Grabbed, CharacterState>("Grabbed");
}

}  // namespace sim
