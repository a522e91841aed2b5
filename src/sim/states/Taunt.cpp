/*
 * Pays out the taunt's reward, super meter and an achievement, at frame 44.
 */
#include "sim/states/Taunt.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult Taunt::_frame_44() {
  if (Fighter* f = fighter()) {
    f->gain_super_meter_raw(Fighter::MAX_SUPER_METER);
    f->unlock_achievement(ACHIEVEMENT, true);
  }
  return std::nullopt;
}

}  // namespace sim
