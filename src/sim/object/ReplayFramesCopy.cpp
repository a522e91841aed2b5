#include "sim/object/ReplayFramesCopy.h"

namespace sim {

using engine::Dictionary;
using engine::Variant;

Dictionary ReplayFramesCopy::copy(const Dictionary& frames) {
  Dictionary out = frames.duplicate(false);
  for (const auto& [key, value] : frames) {
    if (!value.is_dictionary() && !value.is_array()) continue;
    const bool side = key == Variant(1) || key == Variant(2);
    out.set(key, side && value.is_dictionary() ? Variant(value.as_dictionary().duplicate(false))
                                               : value.duplicate(true));
  }
  return out;
}

}  // namespace sim
