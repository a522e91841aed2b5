#pragma once
// The quick shot: a bullet along the chosen aim (x / 100, y / 100, not normalised, so a short aim
// flies slower). `projectile` off makes it a point-blank shot that strikes with the state's own
// hitbox at the barrel; `dodge` makes it an invulnerable shot that rolls away. Shooting again right
// after a quick shot holds the start-up three ticks. The data's "holster" (missing: true) chooses what
// the shot can be cancelled into; "ActivateTemporal" orders a live temporal round to fire.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "engine/Array2D.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class NewShoot : public sim::CharacterState, public NewShootConstants {
  STILLFRAME_NODE(NewShoot)

  NewShoot() = default;
  explicit NewShoot(std::string name) : CharacterState(std::move(name)) {}

  bool dodge = false;
  bool projectile = true;
  std::int64_t startup_lag = 0;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
  sim::StateResult _frame_5();
  sim::StateResult _tick() override;
  bool is_usable() const override;
  bool data_option_shown(const std::string& name) const override;
  // The aim as the shot fires it, in world orientation: the data's x and y clamped to -100..100,
  // straight ahead without them.
  engine::Vector2i aim() const;
};

}  // namespace characters::swordandgun
