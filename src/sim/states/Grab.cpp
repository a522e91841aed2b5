/*
 * Turns the entry data into a kind of grab and a throw direction, then runs its timeline. _enter
 * may hand over to the jump grab; otherwise it writes the chosen throw state into the throw box
 * child. _tick moves the fighter, holds a dash grab at tick 0 and ends its box early. The frame
 * methods open and close the span in which the throw can be teched.
 */
#include "sim/states/Grab.h"

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/ThrowBox.h"

namespace sim {

namespace {

constexpr const char* LOG = "Grab";

// Null when the previous state is no Grab or is this very object, so a grab never copies its own
// data.
const StateInterface* previous_grab(const Grab& grab) {
  const auto* previous = dynamic_cast<const Grab*>(grab._previous_state());
  return previous && previous != &grab ? previous : nullptr;
}

// The eight-way direction of the action data: the data itself when it holds "x", else its "Direction".
const engine::Dictionary* direction_of(const engine::Dictionary& data) {
  if (data.has("x")) return &data;
  if (const engine::Variant* direction = data.find("Direction"); direction && direction->is_dictionary())
    return &direction->as_dictionary();
  return nullptr;
}

}  // namespace

ThrowBox* Grab::throw_box() const {
  // The object renames its hitboxes when it is set up, so the box is known by its class.
  for (engine::Node* child : get_children()) {
    if (auto* box = node_cast<ThrowBox>(child)) return box;
  }
  return nullptr;
}

std::string Grab::throw_state_for(std::int64_t x, std::int64_t y) const {
  // Directions are absolute while throws are relative to facing: at facing -1, x = -1 is the
  // forward throw and x = 1 the back throw. Without a host, facing counts as 1.
  const std::int64_t facing = host ? host->get_facing_int() : 1;
  if (x == 0 && y == 1) return down_throw_state;
  if (y == 0 && x == facing) return forward_throw_state;
  if (y == 0 && x == -facing) return back_throw_state;
  return {};
}

bool Grab::data_flag(const char* key) const {
  if (!data.is_dictionary()) return false;
  const engine::Variant value = data.as_dictionary().get(key, false);
  return value.is_bool() && value.as_bool();
}

StateResult Grab::_enter() {
  dash_momentum_applied = false;
  // A slide cut short by a hit must not hold the timeline of the next, plain grab.
  dash_lag = 0;
  // A grab entered without data, as after the switch to the jump grab below, takes a deep copy of
  // the previous grab's data, so the two states share no nested values.
  if (data.is_nil()) {
    if (const StateInterface* previous = previous_grab(*this)) data = previous->data.duplicate(true);
  }
  if (!data.is_dictionary()) return std::nullopt;
  const engine::Dictionary& dict = data.as_dictionary();
  if (is_dash() && !is_jump()) dash_lag = DASH_LAG;
  if (is_jump() && air_type == AirType::Grounded) return std::string(JUMP_GRAB_STATE);
  if (const engine::Dictionary* direction = direction_of(dict)) {
    const engine::Variant x = direction->get("x", engine::Variant());
    const engine::Variant y = direction->get("y", engine::Variant());
    if (x.is_int() && y.is_int()) {
      const std::string chosen = throw_state_for(x.as_int(), y.as_int());
      ThrowBox* box = throw_box();
      if (!box) engine::log_error(LOG, get_name() + ": no throw box child");
      // For an unlisted direction, such as a diagonal, the box keeps the throw state it already
      // had.
      if (box && !chosen.empty()) box->throw_state = chosen;
    } else {
      engine::log_warning(LOG, get_name() + ": the direction needs whole numbers x and y");
    }
  }
  if (jump_grab && host) host->apply_force_relative(DASH_SPEED, JUMP_HEIGHT);
  return std::nullopt;
}

StateResult Grab::_frame_0() {
  throw_techable = true;
  return std::nullopt;
}

StateResult Grab::_frame_9() {
  throw_techable = false;
  return std::nullopt;
}

StateResult Grab::_tick() {
  if (!host) return std::nullopt;
  host->apply_fric();
  host->apply_grav();
  host->apply_forces();
  // With a lag of 4, four ticks run at counter 0 before the timeline moves on.
  if (dash_lag > 0) {
    // The timeline waits while the fighter slides.
    current_tick = 0;
    --dash_lag;
    update_sprite_frame();
  }
  const bool dash = is_dash();
  // The counter stays at 0 throughout the slide, so without the flag the push of 14 would be added
  // on each of those ticks.
  if (current_tick == 0 && dash && !is_jump() && !dash_momentum_applied) {
    host->apply_force_relative(DASH_SPEED, Fixed::zero());
    dash_momentum_applied = true;
  }
  if (current_tick == DASH_THROW_BOX_END_TICK && dash) {
    if (ThrowBox* box = throw_box()) box->deactivate();
  }
  return std::nullopt;
}

}  // namespace sim
