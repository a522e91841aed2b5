#include "characters/wizard/FlameWave.h"

#include "characters/wizard/Wizard.h"
#include "characters/wizard/WizardState.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::wizard {

void FlameWave::disable() {
  if (disabled) return;
  BaseProjectile::disable();
  if (Wizard* w = wizard_owner(*this)) {
    w->flame_wave_cooldown = Wizard::FLAME_WAVE_COOLDOWN;
    // A wave ended by something other than its own fizzle (another projectile, a mod) still frees
    // the move; otherwise it would stay locked for the rest of the match.
    w->can_flame_wave = true;
  }
}

sim::StateResult FlameWaveDefault::_tick() {
  sim::StateResult result = DefaultFireball::_tick();
  if (!host || host->disabled || trail_particle.empty()) return result;
  if (const sim::Hitbox* hitbox = hitbox_at(*this, 0); hitbox && hitbox->enabled)
    host->spawn_particle_effect_relative(trail_particle);
  return result;
}

void FlameWaveDefault::fizzle() {
  if (Wizard* w = host ? wizard_owner(*host) : nullptr) w->can_flame_wave = true;
  DefaultFireball::fizzle();
}

void VileClutch::disable() {
  if (disabled) return;
  BaseProjectile::disable();
  if (Wizard* w = wizard_owner(*this)) w->can_vile_clutch = true;
}

sim::StateResult VileClutchDefault::_frame_10() {
  if (host) {
    host->screen_bump({Fixed::zero(), -Fixed::one()}, Fixed::from_int(screenshake_amount),
                      Fixed::from_int(screenshake_ticks) / Fixed::from_int(60));
  }
  return std::nullopt;
}

}  // namespace characters::wizard
