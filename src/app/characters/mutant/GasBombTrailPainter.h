#pragma once
// Draws the mutant's gas-bomb trails behind everything in the match: each trail's segments as lines
// one screen pixel wide in the trail's colour, each at its own alpha.

#include "app/view/CharacterArt.h"

namespace app {

class GasBombTrailPainter : public CharacterArt {
 public:
  static void register_in(CharacterArtRegistry& registry);
  void draw_behind(QPainter& painter, const sim::Fighter& fighter) const override;
};

}  // namespace app
