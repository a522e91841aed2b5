#pragma once
// The revolver super: a string of aimed shots. A shot hits only when the chosen aim lies within
// AUTO_AIM_DIST of the true direction to the opponent (the angles compared the short way round, so
// aims on either side of the half turn still count); follow-up shots in a combo aim themselves. Two
// cowboys firing accurately on the same tick cancel each other out. The temporal variant spends no
// bullet: it leaves a round that fires later.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/states/SuperMove.h"

namespace characters::swordandgun {

class Cowboy;

class Shoot : public sim::SuperMove, public ShootConstants {
  STILLFRAME_NODE(Shoot)

  Shoot() = default;
  explicit Shoot(std::string name) : SuperMove(std::move(name)) {}

  std::int64_t screenshake_amount = SCREENSHAKE_AMOUNT;
  bool temporal = false;
  bool dodge = false;
  // Where the last round was spawned; the direction and angle toward the opponent at the shot.
  engine::Vector2i bullet_location;
  sim::FixedVec2 dir;
  Fixed angle;
  bool parried = false;
  bool fast = false;
  // The round of the last shot, to notice its parry.
  std::string bullet_name;
  // Set when a shot chains into the next one of its string.
  bool chaining = false;

  // The first shot of a string pays for the super; the shots it chains into do not.
  sim::StateResult _frame_0_shared() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
  // The temporal variant's round: frozen where it is fired, or the path behind USE_PATH_TEMPORAL.
  sim::StateResult _frame_4();
  sim::StateResult _tick() override;
  bool is_usable() const override;
  // The panel offers as many shots as bullets are left.
  std::optional<std::pair<std::int64_t, std::int64_t>> data_option_range(
      const std::string& name) const override;

  // Whether a shot along `shot_angle` hits a target in direction `to_target`: the wrapped angle
  // between them is below AUTO_AIM_DIST. Both are taken with the same facing.
  static bool is_accurate(sim::FixedVec2 to_target, Fixed shot_angle, std::int64_t facing);
  Fixed get_bullet_distance() const;

 private:
  Cowboy* cowboy() const;
};

}  // namespace characters::swordandgun
