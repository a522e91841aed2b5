#pragma once
// The match settings that reach a fighter from the match data. Only the keys of a fixed whitelist
// are applied, each with its type and range; a key the match data lacks, or holds as null, leaves the
// field as it is, and other keys of the match data (the match's own settings) are not ours. The list:
// the object settings stage_width (held to 100..50000, as the match holds its stage), gravity_enabled,
// has_ceiling and ceiling_height, and the fighter's rule settings (steering, modes, modifiers).
//
// Call it before the fighter's init: init raises max_di_scaling to min_di_scaling and turns
// one_hit_ko into the fighter's health.

#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Expected.h"
#include "engine/Variant.h"

namespace sim {

class Fighter;

// Fails when any key was refused, with the first refused line as its error; the other keys are still
// applied.
struct MatchSettingsResult : engine::Expected<void> {
  using Expected::Expected;
  // Keys set, in whitelist order.
  std::vector<std::string> applied;
  // One line per refused key: "<key>: <reason>"; that field kept its value.
  std::vector<std::string> refused;
};

// Decimal settings are texts ("0.85") or whole numbers, as the decimal kind of the registry the
// fighter was made with reads them.
MatchSettingsResult apply_match_settings(Fighter& fighter, const engine::Dictionary& match_data,
                                         const engine::ClassRegistry& registry);

}  // namespace sim
