#pragma once
// The cowboy's own drawing: the lasso rope, behind everything, while a lasso is out or holds someone;
// the temporal path round's line; nothing of a frozen round once it has fired.

#include "app/view/CharacterArt.h"

namespace app {

class CowboyArt : public CharacterArt {
 public:
  static void register_in(CharacterArtRegistry& registry);
  void draw_behind(QPainter& painter, const sim::Fighter& fighter) const override;
  bool draw_object(QPainter& painter, const sim::BaseObj& object) const override;
};

}  // namespace app
