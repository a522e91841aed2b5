#pragma once
// The body's position and velocity as they are now. BaseObj::get_pos and get_vel read the snapshot
// taken at the end of the last tick; the robot's rules read and change the body within a tick, so
// they read it live.

#include "engine/Array2D.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/BaseObj.h"

namespace characters::robo {

inline sim::FixedVec2 body_vel(const sim::BaseObj& obj) {
  return {obj.chara.get_vel_x(), obj.chara.get_vel_y()};
}

inline engine::Vector2i body_pos(const sim::BaseObj& obj) { return {obj.chara.get_x(), obj.chara.get_y()}; }

}  // namespace characters::robo
