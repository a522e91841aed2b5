#pragma once
// Draws the mutant's gas-bomb trails in the match view: each trail's segments as one-pixel lines in
// the trail's colour, each at its own alpha. Added to the view's fighter drawers at start-up.

namespace app {

class GasBombTrailPainter {
 public:
  static constexpr const char* NAME = "mutant_gas_bomb_trails";
  static void register_in_view();
};

}  // namespace app
