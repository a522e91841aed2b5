#pragma once
// Every simulated field of the wizard beyond the fighter's own: Wizard takes these by value when it
// is copied, so a clone (a ghost, an undo, a determinism check) carries all of them. Object handles
// are object names; empty is none.

#include <cstdint>
#include <string>
#include <vector>

namespace characters::wizard {

struct WizardFields {
  std::int64_t hover_left = 0;
  std::int64_t hover_drain_amount = 25;
  std::int64_t fast_fall_drain_amount = 20;
  std::int64_t hover_gain_amount = 12;
  std::int64_t hover_gain_amount_depleted = 4;
  std::int64_t hover_gain_amount_air = -1;
  bool hovering = false;
  bool fast_falling = false;
  bool ghost_started_hovering = false;
  std::int64_t gusts_in_combo = 0;
  std::int64_t tether_ticks = 0;
  std::int64_t geyser_charge = 0;
  std::string orb_projectile;
  std::int64_t orb_duration = 0;
  std::int64_t orb_accumulator = 0;
  bool can_flame_wave = true;
  std::int64_t flame_wave_cooldown = 0;
  bool can_vile_clutch = true;
  // The orb push of this turn: a direction of whole numbers -1..1, when has_orb_push.
  bool has_orb_push = false;
  std::int64_t orb_push_x = 0;
  std::int64_t orb_push_y = 0;
  bool detonating_bombs = false;
  std::string boulder_projectile;
  std::vector<std::string> spark_bombs;
  std::vector<std::string> nearby_spark_bombs;
  std::int64_t spark_speed_frames = 0;
  std::int64_t default_dash_speed = 0;
};

}  // namespace characters::wizard
