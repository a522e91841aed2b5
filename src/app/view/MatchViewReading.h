#pragma once
// What the match view's files read off the match, in the view's terms: fixed-point values as
// doubles, an object's state's name and tick, a side's colour.

#include <algorithm>
#include <cstdint>
#include <string>

#include <QColor>

#include "app/view/QtColor.h"
#include "sim/fighter/Fighter.h"
#include "sim/state/ObjectState.h"

namespace app::match_reading {

inline double real(sim::Fixed f) {
  return static_cast<double>(f.raw()) / static_cast<double>(sim::Fixed::UNITS_PER_ONE);
}
inline engine::Vector2 vec(sim::FixedVec2 v) { return {real(v.x), real(v.y)}; }
inline engine::Vector2 vec(engine::Vector2i v) {
  return {static_cast<double>(v.x), static_cast<double>(v.y)};
}

inline std::int64_t state_tick(const sim::BaseObj& obj) {
  const auto* state = dynamic_cast<const sim::ObjectState*>(obj.current_state());
  return state ? std::max<std::int64_t>(0, state->current_tick) : 0;
}

inline const std::string& state_name(const sim::BaseObj& obj) {
  static const std::string none;
  const sim::StateInterface* state = obj.current_state();
  if (!state) return none;
  return state->state_name.empty() ? state->get_name() : state->state_name;
}

inline QColor side_color(std::int64_t side) {
  return to_qcolor(side == 2 ? sim::Fighter::P2_COLOR : sim::Fighter::P1_COLOR);
}

}  // namespace app::match_reading
