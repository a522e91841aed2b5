/*
 * Switches to HSlashUp on entry when the data holds a nonzero integer y; otherwise the slash
 * continues.
 */
#include "characters/swordandgun/HSlash.h"

namespace characters::swordandgun {

sim::StateResult HSlash::_enter() {
  if (!data.is_dictionary()) return std::nullopt;
  const engine::Variant y = data.as_dictionary().get("y");
  if (y.is_int() && y.as_int() != 0) return std::string("HSlashUp");
  return std::nullopt;
}

}  // namespace characters::swordandgun
