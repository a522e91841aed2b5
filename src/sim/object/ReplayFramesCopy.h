#pragma once
// How a copied match copies its recorded actions. A deep copy costs as much as the whole record, and
// the determinism check copies the match every tick, which made it quadratic in the match length. An
// action record is a value: it is added or removed whole and never changed in place (the fighters and
// the replay manager store a fresh dictionary, readers take duplicates), so a copy shares the records
// and owns only the containers above them: the frames record and its two sides. Anything else it holds
// (emotes, keys from files) is copied deep, as it is small.

#include "engine/Variant.h"

namespace sim {

struct ReplayFramesCopy {
  static engine::Dictionary copy(const engine::Dictionary& frames);
};

}  // namespace sim
