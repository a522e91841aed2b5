/*
 * Hides, shakes and knocks out the fighter in one frame.
 */
#include "sim/states/ForfeitExplosion.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult ForfeitExplosion::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->view.sprite_visible = false;
  // 10 ticks over 60 make the shake last a sixth of a second.
  f->screen_bump({}, Fixed::from_int(SHAKE_AMOUNT), Fixed::from_int(SHAKE_TICKS) / Fixed::from_int(60));
  f->hp = 0;
  f->play_sound("HitBass");
  return std::nullopt;
}

}  // namespace sim
