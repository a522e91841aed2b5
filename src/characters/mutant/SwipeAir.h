#pragma once
// The air swipe that shreds on landing: a land cancel early outside a combo takes the plain landing,
// any other lands into "ShredLandCancel", a landing with a hitbox of its own. The grounded variant
// (a hop off the floor) lands plainly for longer and is projectile-invulnerable from frame 4.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class SwipeAir : public BeastState, public SwipeAirConstants {
  STILLFRAME_NODE(SwipeAir)

  static constexpr const char* SHRED_LANDING = "ShredLandCancel";

  SwipeAir() = default;
  explicit SwipeAir(std::string name) : BeastState(std::move(name)) {}

  bool grounded = false;

  // The landing a land cancel at this tick goes to.
  std::string landing_for(std::int64_t tick) const;

  sim::StateResult _frame_4();
  sim::StateResult _tick_shared() override;
};

}  // namespace characters::mutant
