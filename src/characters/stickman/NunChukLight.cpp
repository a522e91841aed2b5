/*
 * Settles on entry whether the swing is charged and whether it should switch to the high version;
 * frame 4 then acts on the charge. The charge comes from the previous state, so it can pass along
 * a chain of light swings.
 */
#include "characters/stickman/NunChukLight.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult NunChukLight::_enter() {
  const std::string previous = _previous_state_name();
  const auto* before = dynamic_cast<const NunChukLight*>(_previous_state());
  const bool light_name = state_name == "NunChukLight" || state_name == "NunChukLightHigh";
  // Any previous name containing "NunChukHeavy" counts, "NunChukHeavyQS" included.
  charged = (light_name && previous.find("NunChukHeavy") != std::string::npos) ||
            ((previous == "NunChukLight" || previous == "NunChukLightHigh") && before && before->charged);
  if (data.is_dictionary()) {
    const engine::Variant y = data.as_dictionary().get("y");
    // The name test keeps the high swing from switching to itself again.
    if (y.is_int() && y.as_int() != 0 && state_name != "NunChukLightHigh")
      return std::string("NunChukLightHigh");
  } else if (data.is_bool() && data.as_bool() && state_name != "NunChukLightHigh") {
    return std::string("NunChukLightHigh");
  }
  return std::nullopt;
}

sim::StateResult NunChukLight::_frame_4() {
  if (charged && !projectile_scene.empty()) host->spawn_object(projectile_scene, 20, -18);
  return std::nullopt;
}

}  // namespace characters::stickman
