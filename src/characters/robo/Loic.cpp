/*
 * Holds three moves that are gated by flags on the robot. Calling a strike clears can_loic on
 * entry and sets orbital_strike_out once the projectile exists; the disabling move is offered only
 * while that flag is set. The flamethrower has a flag of its own, cleared when its projectile
 * appears.
 */
#include "characters/robo/Loic.h"

#include <algorithm>
#include "characters/robo/RoboBody.h"

#include "characters/robo/OrbitalStrike.h"
#include "characters/robo/Robot.h"
#include "sim/fixed/FixedMath.h"

namespace characters::robo {

namespace {

// Data that is not a dictionary gives an empty Variant, which fails the callers' type checks and
// leaves their defaults.
engine::Variant field(const engine::Variant& data, const char* key) {
  return data.is_dictionary() ? data.as_dictionary().get(key) : engine::Variant();
}

}  // namespace

// Goes in a straight line from the minimum at 0 to MAX_AIM_TICKS at 100, with 50 halfway. Values
// outside are clamped, so -20 counts as 0 and 250 as 100.
std::int64_t Loic::aim_ticks_for(std::int64_t delay, bool self) {
  const std::int64_t m = self ? MIN_AIM_TICKS_GALVANIZE : MIN_AIM_TICKS;
  const Fixed d = Fixed::from_int(std::clamp<std::int64_t>(delay, 0, 100)) / Fixed::from_int(100);
  return sim::FixedMath::round(d * Fixed::from_int(MAX_AIM_TICKS - m)) + m;
}

sim::StateResult Loic::_enter() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  r->loic_draining = true;
  r->can_loic = false;
  const engine::Variant self = field(data, "Self");
  self_ = self.is_bool() && self.as_bool();
  const engine::Variant dir = field(data, "Dir");
  if (dir.is_dictionary()) {
    const engine::Variant x = dir.as_dictionary().get("x");
    // Any integer is cut to -1, 0 or 1; without a Dir the robot keeps the loic_dir it had.
    if (x.is_int()) r->loic_dir = std::clamp<std::int64_t>(x.as_int(), -1, 1);
  }
  return std::nullopt;
}

void Loic::process_projectile(sim::BaseObj& projectile) {
  Robot* r = robot();
  auto* strike = dynamic_cast<OrbitalStrike*>(&projectile);
  if (!r || !strike) return;
  const sim::BaseObj* target = self_ ? static_cast<const sim::BaseObj*>(r) : r->opponent();
  // Placed at floor height, under or over the target; with no opponent it falls back to the
  // robot's own x.
  strike->set_pos(target ? body_pos(*target).x : body_pos(*r).x, 0);
  const engine::Variant delay = field(data, "Delay");
  const engine::Variant delay_x = delay.is_dictionary() ? delay.as_dictionary().get("x") : engine::Variant();
  // Delay is itself a dictionary, and its x holds the number. Without one, the full aim time is
  // used.
  strike->aim_ticks = aim_ticks_for(delay_x.is_int() ? delay_x.as_int() : 100, self_);
  strike->self_ = self_;
  // Set here and not on entry, so leaving the move before the projectile appears does not mark a
  // strike as out.
  r->orbital_strike_out = true;
  r->orbital_strike_projectile = strike->obj_name;
}

bool Loic::is_usable() const {
  const Robot* r = robot();
  return RobotState::is_usable() && r && !r->orbital_strike_out && r->can_loic;
}

sim::StateResult DisableLoic::_enter() {
  if (Robot* r = robot()) {
    if (OrbitalStrike* s = r->strike()) s->deactivate();
  }
  return std::nullopt;
}

bool DisableLoic::is_usable() const {
  const Robot* r = robot();
  const OrbitalStrike* s = r ? r->strike() : nullptr;
  // A strike already shutting down cannot be disabled a second time.
  return RobotState::is_usable() && r && r->orbital_strike_out && s && !s->deactivating;
}

void Flamethrower::process_projectile(sim::BaseObj& /*projectile*/) {
  if (Robot* r = robot()) r->can_flamethrower = false;
}

bool Flamethrower::is_usable() const {
  const Robot* r = robot();
  return RobotState::is_usable() && r && r->can_flamethrower;
}

}  // namespace characters::robo
