#pragma once
// The ninja's own drawing: the hook's rope, behind everything, from the ninja's centre to the hook's
// while a hook is out.

#include "app/view/CharacterArt.h"

namespace app {

class NinjaArt : public CharacterArt {
 public:
  static void register_in(CharacterArtRegistry& registry);
  void draw_behind(QPainter& painter, const sim::Fighter& fighter) const override;
};

}  // namespace app
