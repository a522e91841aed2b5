/*
 * Releases the wave at frame 12 and stays unusable while shockwave_live() holds. The object name
 * stored in shockwave_projectile is what Shockwave::disable() compares and clears. The recovery
 * fields hold either the normal or the parried set.
 */
#include "characters/mutant/ShockwaveState.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

namespace {
constexpr std::int64_t SHAKE_AMOUNT = 10;
constexpr std::int64_t SHAKE_TICKS = 7;
constexpr std::int64_t TICKS_PER_SECOND = 60;
}  // namespace

bool ShockwaveState::is_usable() const {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  return m && !m->shockwave_live() && BeastState::is_usable();
}

// A perfect parry overwrites these three fields and they stay changed after the use, so the normal
// values are put back at the start of the next.
sim::StateResult ShockwaveState::_frame_0() {
  anim_length = LENGTH;
  iasa_on_hit = IASA_ON_HIT;
  iasa_at = IASA_AT;
  return std::nullopt;
}

sim::StateResult ShockwaveState::_frame_4() {
  if (host) host->play_sound("ShockwavePlunge");
  return std::nullopt;
}

sim::StateResult ShockwaveState::_frame_12() {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return std::nullopt;
  m->play_sound("ShockwaveRelease");
  m->play_sound("HitBass");
  // A shake of 10 for 7 / 60 of a second, about 0.117.
  m->screen_bump({}, Fixed::from_int(SHAKE_AMOUNT),
                 Fixed::from_int(SHAKE_TICKS) / Fixed::from_int(TICKS_PER_SECOND));
  if (sim::BaseObj* wave = m->spawn_object(projectile, projectile_x, projectile_y))
    m->shockwave_projectile = wave->obj_name;
  return std::nullopt;
}

void ShockwaveState::on_got_perfect_parried() {
  anim_length = PARRIED_LENGTH;
  iasa_on_hit = PARRIED_IASA_ON_HIT;
  iasa_at = PARRIED_IASA_AT;
}

}  // namespace characters::mutant
