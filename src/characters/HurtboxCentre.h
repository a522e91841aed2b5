#pragma once
// Where the fighters' objects aim and measure from: the centre of an object's hurtbox, in fixed point.

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/object/BaseObj.h"

namespace characters {

inline sim::FixedVec2 centre_of(const sim::BaseObj& obj) {
  const engine::Vector2i c = obj.get_hurtbox_center();
  return {sim::Fixed::from_int(c.x), sim::Fixed::from_int(c.y)};
}

}  // namespace characters
