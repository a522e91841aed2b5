/*
 * Adds the mutant's bc_charge as a condition on the shared burst; any other fighter is refused.
 */
#include "characters/mutant/MutantOffensiveBurst.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

bool MutantOffensiveBurst::is_usable() const {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  return m && m->bc_charge && OffensiveBurst::is_usable();
}

}  // namespace characters::mutant
