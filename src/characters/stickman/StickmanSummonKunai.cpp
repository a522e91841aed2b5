/*
 * Runs the summoned kunai thrower from entry to exit. Frame callbacks start the hop, switch the
 * host's stopped flag, throw the fan and hand the summon back, while _tick moves the host and
 * reads that flag to decide whether it hangs. The spawn data's direction steers both the hop and
 * the throw.
 */
#include "characters/stickman/StickmanSummonKunai.h"

#include <algorithm>
#include <cstdlib>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"
#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

namespace {

// Data that is no dictionary, or a part that is no integer, counts as 0. Larger values are
// clamped, so 7 becomes 1 and -3 becomes -1.
std::int64_t unit_part(const engine::Variant& dir, const char* key) {
  if (!dir.is_dictionary()) return 0;
  const engine::Variant v = dir.as_dictionary().get(key);
  return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -1, 1) : 0;
}

void set_stopped(sim::BaseObj* host, bool stopped) {
  if (auto* p = dynamic_cast<sim::BaseProjectile*>(host)) p->stopped = stopped;
}

bool is_stopped(const sim::BaseObj* host) {
  const auto* p = dynamic_cast<const sim::BaseProjectile*>(host);
  return p && p->stopped;
}

}  // namespace

engine::Vector2i StickmanSummonKunai::direction() const {
  return {unit_part(data, "x"), unit_part(data, "y")};
}

sim::StateResult StickmanSummonKunai::_frame_0() {
  if (!host) return std::nullopt;
  set_stopped(host, false);
  sim::FixedVec2 hop = sim::FixedMath::normalized_vec_times(ENTER_DIR_X, ENTER_DIR_Y, ENTER_FORCE);
  hop.y += -(Fixed::from_int(direction().y) * Y_MODIFIER);
  host->apply_force_relative(hop.x, hop.y);
  return std::nullopt;
}

sim::StateResult StickmanSummonKunai::_frame_1() {
  if (host) host->spawn_particle_effect_relative(NinjaConstants::SUMMON_PARTICLE);
  return std::nullopt;
}

sim::StateResult StickmanSummonKunai::_frame_2() {
  set_stopped(host, true);
  return std::nullopt;
}

sim::StateResult StickmanSummonKunai::_tick() {
  if (!host || host->disabled) return std::nullopt;
  const std::int64_t half = host->stage_width / 2;
  const engine::Vector2i pos = host->get_pos();
  // Near a wall the host is put back a fixed distance inside, on the side it is on. A stage width
  // of 0 turns this off.
  if (half > 0 && half - std::llabs(pos.x) < WALL_MARGIN)
    host->set_x(pos.x < 0 ? -(half - WALL_KEEP_INSIDE) : half - WALL_KEEP_INSIDE);
  if (is_stopped(host)) {
    host->apply_grav();
    // Gravity may slow a rise, but downward speed is cancelled before the forces move the host, so
    // it hangs instead of falling.
    if (host->chara.get_vel_y() >= Fixed::zero()) host->set_vel(host->chara.get_vel_x(), Fixed::zero());
  }
  host->apply_fric();
  host->apply_forces();
  return std::nullopt;
}

sim::StateResult StickmanSummonKunai::_frame_23() {
  if (!host) return std::nullopt;
  const std::int64_t facing = host->get_facing_int();
  engine::Vector2i dir = direction();
  dir.x = std::llabs(dir.x) * facing;
  set_stopped(host, false);
  const sim::FixedVec2 recoil =
      sim::FixedMath::normalized_vec_times(Fixed::from_int(dir.x), Fixed::from_int(dir.y), KICKBACK);
  host->apply_force_relative(recoil.x, recoil.y);
  const engine::Vector2i pos = host->get_pos();
  // The steps -2, -1 and 0 give two turned kunai and one along dir. With 20 degrees a step, the
  // angles are -40, -20 and 0 when facing is 1, and 40, 20 and 0 when it is -1, which mirrors the
  // fan.
  for (std::int64_t i = -2; i <= 0; ++i) {
    const Fixed angle = sim::FixedMath::deg2rad(Fixed::from_int(i * facing * SPREAD_DEGREES));
    sim::FixedVec2 d = sim::FixedMath::rotate_vec(Fixed::from_int(dir.x), Fixed::from_int(dir.y), angle);
    // The x part is passed on without its sign, so the spawn data does not carry the facing.
    d.x = sim::FixedMath::abs(d.x);
    const engine::Dictionary spawn{
        {"dir", engine::Dictionary{{"x", d.x.to_string()}, {"y", d.y.to_string()}}}};
    host->spawn_object(KUNAI_SCENE, pos.x, pos.y, false, spawn);
  }
  return std::nullopt;
}

sim::StateResult StickmanSummonKunai::_frame_45() {
  if (!host) return std::nullopt;
  host->spawn_particle_effect_relative(NinjaConstants::SUMMON_PARTICLE);
  host->disable();
  if (Ninja* owner = ninja_owner(*host)) owner->can_summon_kunai = true;
  return std::nullopt;
}

}  // namespace characters::stickman
