#pragma once
// The wizard's moves outside his states folder: drawing moisture for a geyser charge, the spark bomb
// super, the flame wave, his landing, the telekinesis launch, the neutral teleport to the orb and the
// zephyr throw that calls the orb's sword.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "characters/wizard/WizardState.h"
#include "sim/states/Landing.h"
#include "sim/states/SuperMove.h"
#include "sim/states/ThrowState.h"

namespace characters::wizard {

class DrawMoisture : public WizardState {
  STILLFRAME_NODE(DrawMoisture)

  DrawMoisture() = default;
  explicit DrawMoisture(std::string name) : WizardState(std::move(name)) {}

  sim::StateResult _enter() override;
  void _exit() override;
  sim::StateResult _frame_12();
  bool is_usable() const override;
};

class EnergyBomb : public sim::SuperMove, public OrbTrigger {
  STILLFRAME_NODE(EnergyBomb)

  EnergyBomb() = default;
  explicit EnergyBomb(std::string name) : SuperMove(std::move(name)) {}

  sim::StateResult _enter_shared() override;
  sim::StateResult _tick_shared() override;
  sim::StateResult _frame_0();
  void process_projectile(sim::BaseObj& projectile) override;
};

class FlameWaveState : public WizardState, public FlameWaveStateConstants {
  STILLFRAME_NODE(FlameWaveState)

  FlameWaveState() = default;
  explicit FlameWaveState(std::string name) : WizardState(std::move(name)) {}

  std::string projectile = "res://characters/wizard/projectiles/FlameWave";

  sim::StateResult _frame_9();
  bool is_usable() const override;
};

class WizardLanding : public sim::Landing {
  STILLFRAME_NODE(WizardLanding)

  WizardLanding() = default;
  explicit WizardLanding(std::string name) : Landing(std::move(name)) {}
};

class Launch : public WizardState {
  STILLFRAME_NODE(Launch)

  Launch() = default;
  explicit Launch(std::string name) : WizardState(std::move(name)) {}

  bool redirect = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
  sim::StateResult _frame_9();
  bool is_usable() const override;

 private:
  void launch_object();
};

class OrbTeleportNeutral : public sim::SuperMove, public OrbTeleportConstants {
  STILLFRAME_NODE(OrbTeleportNeutral)

  OrbTeleportNeutral() = default;
  explicit OrbTeleportNeutral(std::string name) : SuperMove(std::move(name)) {}

  sim::StateResult _frame_5();
  sim::StateResult _frame_6();
  bool is_usable() const override;
};

class ZephyrThrow : public sim::ThrowState, public ZephyrThrowConstants {
  STILLFRAME_NODE(ZephyrThrow)

  ZephyrThrow() = default;
  explicit ZephyrThrow(std::string name) : ThrowState(std::move(name)) {}

  sim::StateResult _enter() override;
};

// The teleport's reach: the orb's hurtbox centre at most 640 px to either side of the wizard's and at
// most 200 px above it. Shared by both teleports.
bool orb_in_teleport_reach(const Wizard& wizard);
// Both teleports at their frame of action: to the orb (16 px below it, the orb consumed) or, the orb
// gone, "Wait"; one extra bar either way.
sim::StateResult teleport_to_orb(Wizard& wizard);

}  // namespace characters::wizard
