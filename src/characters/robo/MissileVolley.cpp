/*
 * One state fires the whole volley by rewinding its own clock. Entering it fills the missile
 * counter and picks the scene from the aim; each launched projectile is then stamped with its
 * index, and the tick goes back until the counter is empty.
 */
#include "characters/robo/MissileVolley.h"
#include "characters/robo/RoboBody.h"
#include "sim/object/BaseObj.h"

#include "characters/robo/Missile.h"

namespace characters::robo {

namespace {

constexpr std::int64_t UP_SPAWN_X = -5;
constexpr std::int64_t UP_SPAWN_RAISE = 20;
const Fixed ARC_PARTICLE_STEP = Fixed::from_text("0.3");

// Data that is no dictionary gives an empty variant, which fails the is_int tests below and so
// means a straight volley.
engine::Variant aim_part(const engine::Variant& data, const char* key) {
  return data.is_dictionary() ? data.as_dictionary().get(key) : engine::Variant();
}

}  // namespace

bool MissileVolley::is_arc() const {
  const engine::Variant y = aim_part(data, "y");
  return y.is_int() && y.as_int() < 0;
}

bool MissileVolley::is_up() const {
  const engine::Variant x = aim_part(data, "x");
  return is_arc() && x.is_int() && x.as_int() == 0;
}

void MissileVolley::init() {
  RobotState::init();
  // Kept because _enter overwrites projectile_scene; without the copy, a straight volley after an
  // arcing one could not get its scene back.
  straight_projectile_scene = projectile_scene;
}

sim::StateResult MissileVolley::_enter() {
  missiles_left = MISSILES;
  projectile_scene =
      is_arc() && !arc_projectile_scene.empty() ? arc_projectile_scene : straight_projectile_scene;
  return std::nullopt;
}

engine::Vector2i MissileVolley::get_projectile_pos() const {
  if (is_up()) return {UP_SPAWN_X, projectile_pos_y - UP_SPAWN_RAISE};
  return RobotState::get_projectile_pos();
}

void MissileVolley::apply_timed_force() {
  if (!is_up()) {
    RobotState::apply_timed_force();
    return;
  }
  // An upward volley turns the whole force_speed into vertical force, with no push along the
  // facing.
  if (force_speed != Fixed::zero() && host && current_tick == force_tick)
    host->apply_force_relative(Fixed::zero(), force_speed);
}

void MissileVolley::process_projectile(sim::BaseObj& projectile) {
  // With three missiles, i runs 0, 1, 2, so arcing particles point at y -1, -0.7 and -0.4.
  const std::int64_t i = MISSILES - missiles_left;
  const Fixed dir_y = is_arc() ? -Fixed::one() + ARC_PARTICLE_STEP * Fixed::from_int(i) : Fixed::zero();
  if (!timed_particle_scene.empty() && host) {
    const engine::Vector2i at = body_pos(*host);
    host->spawn_particle_effect(timed_particle_scene,
                                {Fixed::from_int(at.x) + timed_particle_position.x,
                                 Fixed::from_int(at.y) + timed_particle_position.y},
                                {Fixed::one(), dir_y});
  }
  if (auto* missile = dynamic_cast<Missile*>(&projectile)) {
    missile->arc_index = i;
    missile->is_up_missile = is_up();
    missile->initial_facing = host ? host->get_facing_int() : 1;
  }
  --missiles_left;
  // Only the tick is rewound: going through _enter again would refill missiles_left and the volley
  // would not end.
  if (missiles_left > 0) current_tick = 1;
}

}  // namespace characters::robo
