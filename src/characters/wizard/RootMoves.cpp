/*
 * Runs the wizard's moves as frame-numbered steps that act on him, his orb or his held telekinesis
 * object. is_usable decides whether a move may start, and the frame methods then look their target
 * up again, since it can vanish in between. The launch hands its direction to the object as text,
 * and the object changes its own state. Charges, cooldown flags and hover are kept on the Wizard,
 * so they outlast the move that spends them.
 */
#include "characters/wizard/RootMoves.h"

#include <cstdlib>

#include "characters/wizard/Orb.h"
#include "characters/wizard/Telekinesis.h"
#include "characters/wizard/Wizard.h"
#include "sim/states/GroundedParryState.h"

namespace characters::wizard {

// ---- DrawMoisture ----

sim::StateResult DrawMoisture::_enter() {
  if (Wizard* w = wizard()) w->start_moisture_effect();
  return std::nullopt;
}

// Pairs with _enter, so the effect also stops when the move is left before the charge is gained on
// frame 12.
void DrawMoisture::_exit() {
  if (Wizard* w = wizard()) w->stop_moisture_effect();
}

sim::StateResult DrawMoisture::_frame_12() {
  if (Wizard* w = wizard()) w->add_geyser_charge();
  return std::nullopt;
}

bool DrawMoisture::is_usable() const {
  const Wizard* w = wizard();
  if (!w || !WizardState::is_usable() || w->geyser_charge >= Wizard::MAX_GEYSER_CHARGES) return false;
  // The move may follow itself just from its last tick on: with an anim_length of 20, ticks 0 to
  // 18 refuse and tick 19 allows it.
  return !(w->current_state() == this && current_tick < anim_length - 1);
}

// ---- EnergyBomb ----

sim::StateResult EnergyBomb::_enter_shared() {
  sim::StateResult result = SuperMove::_enter_shared();
  // Cleared on each entry, so a trigger from an earlier use does not carry over into this one.
  triggered_orb_attack = false;
  return result;
}

sim::StateResult EnergyBomb::_tick_shared() {
  step(*this);
  return SuperMove::_tick_shared();
}

sim::StateResult EnergyBomb::_frame_0() {
  interruptible_on_opponent_turn = false;
  return std::nullopt;
}

// Records the bomb by object name, not by pointer, and gives back the interruptibility that
// _frame_0 took away. Until a projectile is processed, the move stays uninterruptible on the
// opponent's turn.
void EnergyBomb::process_projectile(sim::BaseObj& projectile) {
  if (auto* w = dynamic_cast<Wizard*>(fighter())) w->add_spark_bomb(projectile.obj_name);
  interruptible_on_opponent_turn = true;
}

// ---- FlameWaveState ----

sim::StateResult FlameWaveState::_frame_9() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  w->spawn_object(projectile, PROJECTILE_X, PROJECTILE_Y);
  // is_usable refuses another wave until this flag is set again, even with the cooldown at 0.
  w->can_flame_wave = false;
  return std::nullopt;
}

bool FlameWaveState::is_usable() const {
  const Wizard* w = wizard();
  return w && WizardState::is_usable() && w->can_flame_wave && w->flame_wave_cooldown <= 0;
}

// ---- Launch ----

void Launch::launch_object() {
  Wizard* w = wizard();
  if (!w) return;
  // Charged before the object is looked up, so a redirect costs hover even if the boulder is gone.
  if (redirect) w->hover_left -= Wizard::TK_LAUNCH_HOVER_AMOUNT;
  TelekinesisProjectile* object = w->boulder();
  if (!object) return;
  const sim::FixedVec2 dir = move_dir(data, 100, 0);
  // The direction is scaled from hundredths to a fraction, so 50 becomes 0.5. It travels as text,
  // which BoulderFling::data_dir parses back into Fixed.
  const engine::Dictionary launch_data{{"x", (dir.x / Fixed::from_int(100)).to_string()},
                                       {"y", (dir.y / Fixed::from_int(100)).to_string()}};
  if (redirect) {
    object->launch_redirect(launch_data);
  } else {
    object->launch(launch_data);
  }
  w->play_sound("Telekinesis");
}

sim::StateResult Launch::_frame_0() {
  // A redirect acts at once on an object already flying; a first launch waits for _frame_3.
  if (redirect) launch_object();
  interruptible_on_opponent_turn = false;
  return std::nullopt;
}

sim::StateResult Launch::_frame_3() {
  if (!redirect) launch_object();
  return std::nullopt;
}

sim::StateResult Launch::_frame_9() {
  if (!redirect) interruptible_on_opponent_turn = true;
  return std::nullopt;
}

// Splits the two variants by the state of the object. In flight, just the redirect is offered, and
// a perfect parry or push block ends that too. Otherwise just the plain launch is offered.
bool Launch::is_usable() const {
  const Wizard* w = wizard();
  if (!w || w->boulder_projectile.empty() || !WizardState::is_usable()) return false;
  const TelekinesisProjectile* object = w->boulder();
  if (object && object->in_flight())
    return redirect && !object->got_perfect_parried && !object->got_push_blocked;
  return !redirect;
}

// ---- Teleports ----

bool orb_in_teleport_reach(const Wizard& wizard) {
  const Orb* o = wizard.orb();
  if (!o) return false;
  const engine::Vector2i from = wizard.get_hurtbox_center();
  const engine::Vector2i to = o->get_hurtbox_center();
  // Y grows downward, so an orb above gives a negative difference: 150 px above is -150 and passes
  // the -200 limit, 250 px above fails. An orb below has no vertical limit.
  return std::llabs(to.x - from.x) <= OrbTeleportConstants::MAX_DIST_H &&
         to.y - from.y >= -OrbTeleportConstants::MAX_DIST_V;
}

sim::StateResult teleport_to_orb(Wizard& wizard) {
  wizard.start_invulnerability();
  sim::StateResult result;
  if (Orb* o = wizard.orb()) {
    o->frozen = true;
    // The orb's position is taken while it is still live; the orb is disabled once the wizard
    // stands there.
    const engine::Vector2i pos = o->get_pos();
    wizard.set_pos(pos.x, pos.y + OrbTeleportConstants::ARRIVAL_DROP);
    // Arriving in the air: the body must not snap back to the floor it stood on.
    wizard.update_grounded();
    o->disable();
  } else {
    result = std::string("Wait");
  }
  // Outside the branch, so the bars are spent even when the orb was gone.
  for (std::int64_t i = 0; i < OrbTeleportConstants::SUPERS_CONSUMED; ++i) wizard.use_super_bar();
  return result;
}

sim::StateResult OrbTeleportNeutral::_frame_5() {
  auto* w = dynamic_cast<Wizard*>(fighter());
  return w ? teleport_to_orb(*w) : std::nullopt;
}

sim::StateResult OrbTeleportNeutral::_frame_6() {
  if (sim::Fighter* w = fighter()) {
    // Closes the invulnerability that teleport_to_orb opened on _frame_5.
    w->end_invulnerability();
    if (!particle_scene.empty())
      w->spawn_particle_effect_relative(particle_scene, {Fixed::zero(), Fixed::from_int(-16)});
  }
  return std::nullopt;
}

bool OrbTeleportNeutral::is_usable() const {
  const auto* w = dynamic_cast<const Wizard*>(fighter());
  if (!w) return false;
  // Refused during a new parry, so the teleport cannot cut that state short.
  if (const auto* now = dynamic_cast<const sim::CharacterState*>(w->current_state());
      now && now->is_new_parry())
    return false;
  return orb_in_teleport_reach(*w) && SuperMove::is_usable();
}

// ---- ZephyrThrow ----

sim::StateResult ZephyrThrow::_enter() {
  sim::StateResult result = ThrowState::_enter();
  if (const auto* w = dynamic_cast<const Wizard*>(fighter())) {
    // The orb gets its order on entry with a delay, so its attack is timed from the start of the
    // throw. Without an orb the throw goes on alone.
    if (Orb* o = w->orb()) o->trigger_attack(std::string(TRIGGER_ORB_TYPE), TRIGGER_ORB_DELAY);
  }
  return result;
}

}  // namespace characters::wizard
