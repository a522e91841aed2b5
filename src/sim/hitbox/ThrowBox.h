#pragma once
// The hitbox of grabs. Active, it outranks every other hitbox of its state, shows no spark and marks
// itself as a throw; the match handles a connecting throw box apart from hits (it never clashes and
// puts the thrower into throw_state), and fighters that cannot be thrown are invulnerable to it.

#include <string>

#include "sim/hitbox/Hitbox.h"

namespace sim {

class ThrowBox : public Hitbox {
  STILLFRAME_NODE(ThrowBox)
  STILLFRAME_NODE_KIND(Hitbox, NodeKind::ThrowBox)

  static constexpr std::int64_t THROW_PRIORITY = 9999;

  ThrowBox() = default;
  explicit ThrowBox(std::string name) : Hitbox(std::move(name)) {}

  // The state the thrower enters when the throw connects; empty for none.
  std::string throw_state;

  void activate() override;
  bool is_throw_box() const override { return true; }
};

}  // namespace sim
