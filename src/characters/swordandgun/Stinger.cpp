#include "characters/swordandgun/Stinger.h"

namespace characters::swordandgun {

sim::StateResult Stinger::_enter() {
  // The idle entry step runs, but its redirect is not taken: an airborne stinger falls on its first
  // tick instead.
  Idle::_enter();
  return std::nullopt;
}

}  // namespace characters::swordandgun
