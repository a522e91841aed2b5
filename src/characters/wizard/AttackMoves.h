#pragma once
// The wizard's water jet, his two wind moves and the attacks and conjurations with code of their own,
// plus two moves that are pure scene data. Every one derives from WizardState, so each can queue an
// orb attack on its second tick.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "characters/wizard/WizardState.h"

namespace sim {
class CollisionBox;
class Hitbox;
}  // namespace sim

namespace characters::wizard {

class Geyser : public WizardState, public GeyserConstants {
  STILLFRAME_NODE(Geyser)

  Geyser() = default;
  explicit Geyser(std::string name) : WizardState(std::move(name)) {}

  std::int64_t charges = 3;
  std::int64_t startup_lag = 0;
  bool hit = false;

  // The count of a record, held to 1..min(3, charges held): a record with 0 or more than the
  // charges would index past the tables or give a full jet for one charge.
  static std::int64_t clamp_count(const engine::Variant& data, std::int64_t charges_held);
  std::int64_t level() const { return charges - 1; }
  // The move's "Charge" count as its data panel offers it this turn: 1 to the larger of the charges
  // held and 1, shown only from 2 charges on (below, the count is 1).
  static std::int64_t charge_option_max(const Wizard& wizard);
  static bool charge_option_shown(const Wizard& wizard);
  std::optional<std::pair<std::int64_t, std::int64_t>> data_option_range(
      const std::string& name) const override;
  bool data_option_shown(const std::string& name) const override;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  bool is_usable() const override;
  sim::StateResult _tick() override;
  sim::StateResult _frame_7();
  sim::StateResult _frame_9();
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

class CatchWind : public WizardState, public CatchWindConstants {
  STILLFRAME_NODE(CatchWind)

  CatchWind() = default;
  explicit CatchWind(std::string name) : WizardState(std::move(name)) {}

  sim::StateResult _tick() override;
  void _exit() override;
  void pull_object(sim::BaseObj& obj);
};

class Sandstorm : public WizardState, public SandstormConstants {
  STILLFRAME_NODE(Sandstorm)

  Sandstorm() = default;
  explicit Sandstorm(std::string name) : WizardState(std::move(name)) {}

  sim::StateResult _tick() override;
  void _exit() override;
  void push_object(sim::BaseObj& obj, sim::FixedVec2 dir);
};

class ManaStrike : public WizardState, public ManaStrikeConstants {
  STILLFRAME_NODE(ManaStrike)

  ManaStrike() = default;
  explicit ManaStrike(std::string name) : WizardState(std::move(name)) {}

  std::int64_t hitbox_x = 0;

  // 30 px ahead for an input of -100 up to 120 for 100.
  static std::int64_t strike_distance(const engine::Variant& data);
  sim::StateResult _tick() override;
};

class ConfusingTouch : public WizardState, public ConfusingTouchConstants {
  STILLFRAME_NODE(ConfusingTouch)

  ConfusingTouch() = default;
  explicit ConfusingTouch(std::string name) : WizardState(std::move(name)) {}

  sim::StateResult _frame_0();
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

class ConjureWeapon : public WizardState, public ConjureWeaponConstants {
  STILLFRAME_NODE(ConjureWeapon)

  ConjureWeapon() = default;
  explicit ConjureWeapon(std::string name) : WizardState(std::move(name)) {}

  bool got_hit = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
  sim::StateResult _frame_6();
  sim::StateResult _frame_14();
  void on_got_hit() override;
};

class Combust : public WizardState, public CombustConstants {
  STILLFRAME_NODE(Combust)

  Combust() = default;
  explicit Combust(std::string name) : WizardState(std::move(name)) {}

  sim::StateResult _frame_8();
};

class MagicMissile : public WizardState, public MagicMissileConstants {
  STILLFRAME_NODE(MagicMissile)

  MagicMissile() = default;
  explicit MagicMissile(std::string name) : WizardState(std::move(name)) {}

  std::string projectile = "res://characters/wizard/projectiles/MagicMissile";

  sim::StateResult _frame_7();
};

class VileClutchState : public WizardState, public VileClutchStateConstants {
  STILLFRAME_NODE(VileClutchState)

  VileClutchState() = default;
  explicit VileClutchState(std::string name) : WizardState(std::move(name)) {}

  engine::Vector2i get_projectile_pos() const override;
  sim::StateResult _frame_0();
  void process_projectile(sim::BaseObj& projectile) override;
  bool is_usable() const override;
};

class ConjureStorm : public WizardState {
  STILLFRAME_NODE(ConjureStorm)

  ConjureStorm() = default;
  explicit ConjureStorm(std::string name) : WizardState(std::move(name)) {}
};

class IceSpikeGround : public WizardState {
  STILLFRAME_NODE(IceSpikeGround)

  IceSpikeGround() = default;
  explicit IceSpikeGround(std::string name) : WizardState(std::move(name)) {}
};

}  // namespace characters::wizard
