#pragma once
// The wizard's moves that command his orb (summon, lock and unlock, push, teleport, tether and
// release), his liftoff dash and his taunt. Every orb command reads the orb at its frame of action
// and does nothing to an orb that is gone by then.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "characters/wizard/WizardState.h"
#include "sim/states/SuperMove.h"
#include "sim/states/Taunt.h"

namespace characters::wizard {

class OrbState : public sim::SuperMove {
  STILLFRAME_NODE(OrbState)

  OrbState() = default;
  explicit OrbState(std::string name) : SuperMove(std::move(name)) {}

  sim::StateResult _frame_6();
  bool is_usable() const override;
};

class LockOrb : public WizardState {
  STILLFRAME_NODE(LockOrb)

  LockOrb() = default;
  explicit LockOrb(std::string name) : WizardState(std::move(name)) {}

  bool locks_orb = false;

  bool is_usable() const override;
  sim::StateResult _frame_1();
  bool is_locked() const;
};

class OrbPush : public WizardState, public OrbPushConstants {
  STILLFRAME_NODE(OrbPush)

  OrbPush() = default;
  explicit OrbPush(std::string name) : WizardState(std::move(name)) {}

  bool is_usable() const override;
  sim::StateResult _frame_1();
  bool is_locked() const;
};

class OrbTeleport : public sim::SuperMove, public OrbTeleportConstants {
  STILLFRAME_NODE(OrbTeleport)

  OrbTeleport() = default;
  explicit OrbTeleport(std::string name) : SuperMove(std::move(name)) {}

  sim::StateResult _frame_1();
  sim::StateResult _frame_2();
  bool is_usable() const override;
};

class OrbTether : public WizardState {
  STILLFRAME_NODE(OrbTether)

  OrbTether() = default;
  explicit OrbTether(std::string name) : WizardState(std::move(name)) {}

  bool is_usable() const override;
  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
};

class OrbUntether : public WizardState {
  STILLFRAME_NODE(OrbUntether)

  OrbUntether() = default;
  explicit OrbUntether(std::string name) : WizardState(std::move(name)) {}

  sim::StateResult _frame_0();
  bool is_usable() const override;
};

class Liftoff : public WizardState, public LiftoffConstants {
  STILLFRAME_NODE(Liftoff)

  Liftoff() = default;
  explicit Liftoff(std::string name) : WizardState(std::move(name)) {}

  bool spark = false;
  bool early_interrupt = false;
  Fixed particle_x;
  Fixed particle_y;
  // This use of the move queued a landing (its own or the land cancel's).
  bool queued_landing = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  bool is_usable() const override;
  sim::StateResult _frame_6();
  sim::StateResult _frame_21();
  sim::StateResult _tick() override;
  void _exit() override;
  void _on_land_cancel() override;
};

class WizardTaunt : public sim::Taunt, public WizardTauntConstants {
  STILLFRAME_NODE(WizardTaunt)

  WizardTaunt() = default;
  explicit WizardTaunt(std::string name) : Taunt(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::wizard
