// Registration of the parry, grounded parry and brace states and their scene settings.

#include <cstdint>

#include "sim/states/DefenseStateClasses.h"

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/state/ObjectState.h"
#include "sim/states/CharacterStateClasses.h"
#include "sim/states/CounterAttack.h"
#include "sim/states/GroundedParryState.h"
#include "sim/states/ParryState.h"

namespace sim {

namespace {

// Scenes give the enumerations as whole numbers in their declared order.
template <typename T, typename E>
void enum_property(engine::ClassBuilder<T>& builder, const char* name, E T::*field, std::int64_t last) {
  // The accessors capture field, last and name by value, so they stay usable after this call
  // returns. The name pointer itself is kept, so it must outlive the class; the literals passed
  // below do.
  builder.template property<std::int64_t>(
      name, [field](const T& self) { return static_cast<std::int64_t>(self.*field); },
      [field, last, name](T& self, std::int64_t value) {
        // Both ends are allowed: with last at 2, the values 0, 1 and 2 are stored, while 3 or -1
        // is logged and leaves the field as it was.
        if (value < 0 || value > last) {
          engine::log_error("DefenseStates", std::string(name) + " out of range: " + std::to_string(value));
          return;
        }
        self.*field = static_cast<E>(value);
      });
}

}  // namespace

void register_defense_state_classes(engine::ClassRegistry& registry) {
  register_character_state_classes(registry);
  // ParryState stands for all three classes, which are added together below, so a repeated call
  // adds nothing twice.
  if (registry.find("ParryState")) return;
  auto parry = registry.add_class<ParryState, CharacterState>("ParryState");
  parry.property("particle_location", &ParryState::particle_location)
      .property("can_parry", &ParryState::can_parry);
  enum_property(parry, "parry_type", &ParryState::parry_type, 2);
  // A pointer to a virtual method calls the override of the object's own class, so on a
  // GroundedParryState these reach its own _frame_0 and its empty _frame_10.
  add_frame_method(parry, 0, &ParryState::_frame_0);
  add_frame_method(parry, 10, &ParryState::_frame_10);

  registry.add_class<GroundedParryState, ParryState>("GroundedParryState")
      .property("push", &GroundedParryState::push)
      .property("use_guard_sprites", &GroundedParryState::use_guard_sprites)
      .property("autoguard", &GroundedParryState::autoguard)
      .property("disable_aerial_movement", &GroundedParryState::disable_aerial_movement)
      .property("reblock", &GroundedParryState::reblock);

  auto brace = registry.add_class<CounterAttack, CharacterState>("CounterAttack");
  enum_property(brace, "counter_type", &CounterAttack::counter_type, 2);
}

}  // namespace sim
