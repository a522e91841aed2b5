/*
 * Holds a fighter against a stage wall while it slides down. Frame 0 turns the state data into
 * `dir`, counts the slam and places the fighter; each tick then uses `dir` and the fighter's
 * `wall_slams` for position, fall speed and the moment of leaving.
 */
#include "sim/states/WallSlam.h"

#include <algorithm>

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterHurtState.h"

namespace sim {

void WallSlam::on_ready() {
  CharacterState::on_ready();
  is_hurt_state = true;
}

// On the ground the first slam gives 20, the second 12, the third 4 and the fourth -4, which any
// tick exceeds; in the air each is 5 more.
std::int64_t WallSlam::min_duration(std::int64_t n, bool airborne) {
  return MIN_DURATION - (n - 1) * DURATION_PER_SLAM + (airborne ? AIRBORNE_EXTRA_DURATION : 0);
}

StateResult WallSlam::_enter() {
  if (Fighter* f = fighter()) {
    f->clipping_wall = true;
    f->colliding_with_opponent = false;
  }
  return std::nullopt;
}

StateResult WallSlam::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  const auto left_wall = static_cast<std::int64_t>(CharacterHurtState::BOUNCE::LEFT_WALL);
  const auto right_wall = static_cast<std::int64_t>(CharacterHurtState::BOUNCE::RIGHT_WALL);
  if (!data.is_int() || (data.as_int() != left_wall && data.as_int() != right_wall)) {
    engine::log_warning("WallSlam", get_name() + ": the data is not a wall, got " + data.to_display_string() +
                                        "; taking the right wall");
  }
  dir = data.is_int() && data.as_int() == left_wall ? 1 : -1;
  f->screen_bump({Fixed::from_int(dir), Fixed::zero()}, Fixed::from_int(BUMP_AMOUNT), BUMP_TIME);
  const Fixed d = f->get_scaled_di(f->current_di).y * DI_EFFECT;
  // The cap of -30 comes before the DI shift, so DI can still move the fighter to either side of
  // it.
  const std::int64_t y = std::min(f->get_pos().y, MIN_HEIGHT) + d.to_int_round();
  // Tested before the count goes up, so only a combo's first slam adds proration.
  if (f->wall_slams == 0) ++f->combo_proration;
  ++f->wall_slams;
  f->set_pos(f->stage_width * -dir, y);
  return std::nullopt;
}

StateResult WallSlam::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  const std::int64_t n = f->wall_slams;
  const bool airborne = !f->is_grounded();
  if (current_tick > min_duration(n, airborne)) {
    if (!airborne) return std::string(KNOCKDOWN_STATE);
    enable_interrupt();
    // The fall is only queued, so the slide below still runs this tick.
    queue_state_change(std::string(FALL));
  }
  f->set_x(f->stage_width * -dir);
  f->set_facing(dir, true);
  const Fixed slams_before = Fixed::from_int(n - 1);
  f->apply_grav_custom(GRAV + GRAV_PER_SLAM * slams_before,
                       MAX_FALL_SPEED + FALL_SPEED_PER_SLAM * slams_before);
  f->apply_forces();
  if (current_tick > MAX_DURATION) {
    enable_interrupt();
    return std::string(FALL);
  }
  return std::nullopt;
}

}  // namespace sim
