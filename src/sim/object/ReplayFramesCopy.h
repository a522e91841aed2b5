#pragma once
// How a copied match copies its recorded actions. A deep copy costs as much as the whole record, and
// the determinism check copies the match every tick, which made it quadratic in the match length. An
// action record is a value: it is added or removed whole and never changed in place (the fighters and
// the replay manager store a fresh dictionary, readers take duplicates). A copy owns the frames record
// and shares its two sides until one match writes to a side: every write goes through the mutable
// side_actions (ReplayFrames.h), which gives the writer a side of its own first. So the copy costs the
// same at any length of the match. Anything else it holds (emotes, keys from files) is copied deep, as
// it is small.

#include "engine/Variant.h"

namespace sim {

struct ReplayFramesCopy {
  static engine::Dictionary copy(const engine::Dictionary& frames);
};

// The side's map of tick to action to write to, null when the record has none: the one way to change
// a side. A side another handle holds too is replaced by a copy of its own first.
engine::Dictionary* unshared_side(engine::Dictionary& frames, int side);
// unshared_side, an empty side made first when the record has none (or holds something else there).
engine::Dictionary& own_side_actions(engine::Dictionary& frames, int side);

}  // namespace sim
