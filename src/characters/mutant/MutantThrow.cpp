/*
 * Chooses the throw's length and grounded frames on frame 1, once the neutral juke can be checked.
 */
#include "characters/mutant/MutantThrow.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

sim::StateResult MutantThrow::_enter() {
  // Captured once, while still -1; otherwise a 21-tick juke throw would become the normal length.
  if (own_length < 0) own_length = anim_length;
  anim_length = own_length;
  return ThrowState::_enter();
}

sim::StateResult MutantThrow::_frame_1() {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  if (m && m->is_neutral_juke()) {
    anim_length = JUKE_THROW_LENGTH;
    minimum_grounded_frames = JUKE_THROW_GROUNDED_FRAMES;
  } else {
    anim_length = own_length;
    minimum_grounded_frames = -1;
  }
  return std::nullopt;
}

}  // namespace characters::mutant
