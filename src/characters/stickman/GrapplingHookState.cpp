/*
 * Throws the hook and records it on the ninja, which bars another throw while that record stands.
 * _frame_0 marks the use, process_projectile launches the hook, and _tick then handles the
 * thrower's fall.
 */
#include "characters/stickman/GrapplingHookState.h"

#include <algorithm>

#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/Ninja.h"
#include "sim/states/MoveDataPart.h"

namespace characters::stickman {

sim::StateResult GrapplingHookState::_frame_0() {
  projectile_spawned = false;
  // Marked at the start, so the use counts even if the move ends before the hook appears.
  if (Ninja* n = ninja_owner(*host)) n->used_grappling_hook = true;
  return std::nullopt;
}

void GrapplingHookState::process_projectile(sim::BaseObj& projectile) {
  Ninja* n = ninja_owner(*host);
  if (!n) return;
  n->play_sound("GrapplingHook");
  projectile_spawned = true;
  projectile.set_grounded(false);
  // Scales the chosen direction to SPEED; the ninja's own velocity is added below, so a moving
  // throw carries it along.
  const sim::FixedVec2 dir = xy_to_dir(Fixed::from_int(sim::data_part(data, "x")),
                                       Fixed::from_int(sim::data_part(data, "y")), SPEED);
  const sim::FixedVec2 vel = n->get_vel();
  projectile.apply_force(dir.x + vel.x, dir.y + vel.y);
  // GrapplingHook::disable compares this name with its own before clearing it.
  n->grappling_hook_projectile = projectile.obj_name;
  // The climb limit in GrapplingHook::tick is measured from the ninja's height, not the spawn
  // point.
  if (auto* hook = dynamic_cast<GrapplingHook*>(&projectile)) hook->start_y = n->get_pos().y;
}

sim::StateResult GrapplingHookState::_tick() {
  host->apply_fric();
  host->apply_forces();
  if (air_type == AirType::Aerial && projectile_spawned) {
    // After an aerial throw, this state applies gravity only during a combo.
    if (host->combo_count > 0) host->apply_grav();
    if (host->is_grounded()) return std::string("Landing");
  }
  return std::nullopt;
}

bool GrapplingHookState::is_usable() const {
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  // Both tests are needed: the hook may be gone while used_grappling_hook is still set.
  return CharacterState::is_usable() && n && n->grappling_hook_projectile.empty() && !n->used_grappling_hook;
}

}  // namespace characters::stickman
