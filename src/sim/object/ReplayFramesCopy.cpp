#include "sim/object/ReplayFramesCopy.h"

namespace sim {

using engine::Dictionary;
using engine::Variant;

Dictionary ReplayFramesCopy::copy(const Dictionary& frames) {
  Dictionary out = frames.duplicate(false);
  for (const auto& [key, value] : frames) {
    if (!value.is_dictionary() && !value.is_array()) continue;
    const bool side = key == Variant(1) || key == Variant(2);
    // A side is shared: its writers unshare it first (side_actions).
    if (!(side && value.is_dictionary())) out.set(key, value.duplicate(true));
  }
  return out;
}

Dictionary* unshared_side(Dictionary& frames, int side) {
  Variant* actions = frames.find(side);
  if (actions == nullptr || !actions->is_dictionary()) return nullptr;
  Dictionary& own = actions->as_dictionary();
  // The records are values: a shallow copy leaves them shared, and no write reaches the other holder.
  if (own.storage_shared()) own = own.duplicate(false);
  return &own;
}

Dictionary& own_side_actions(Dictionary& frames, int side) {
  if (Dictionary* actions = unshared_side(frames, side)) return *actions;
  frames.set(side, Dictionary());
  return *unshared_side(frames, side);
}

}  // namespace sim
