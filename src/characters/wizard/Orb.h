#pragma once
// The wizard's orb: a companion projectile that floats to a rest point behind him, can be pushed,
// locked, hit around, set on fire and teleported to, and performs the attacks his moves queue with a
// delay (darts, a sword swing, a series of three bolts, a fire dash). Queued attacks are keyed by the
// orb's own tick, which stands still in hitlag, so hitlag postpones them.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "sim/projectile/BaseProjectile.h"

namespace characters::wizard {

class Wizard;

class Orb : public sim::BaseProjectile, public OrbConstants {
  STILLFRAME_NODE(Orb)

  Orb() = default;
  explicit Orb(std::string name) : BaseProjectile(std::move(name)) {}

  std::map<std::int64_t, std::string> triggered_attacks;
  bool frozen = false;
  bool locked = false;
  std::int64_t lock_cooldown = 0;
  std::int64_t push_ticks = 0;
  bool has_push_dir = false;
  Fixed push_dir_x;
  Fixed push_dir_y;
  std::int64_t strikes_left = 0;
  std::int64_t strike_ticks_left = 0;
  std::int64_t fire_ticks_left = 0;
  std::string fire_obj;
  Fixed last_push_x;
  Fixed last_push_y;
  Fixed fire_direction_x;
  Fixed fire_direction_y;
  bool fire_direction_reversed = false;

  // Queues attack_type for the orb tick now + delay; false when refused.
  bool trigger_attack(const std::string& attack_type, std::int64_t attack_delay);
  void attempt_triggered_attack();
  void attack(const std::string& attack_type);
  void push(Fixed fx, Fixed fy);
  void lock();
  void unlock(bool effects = true);
  bool on_fire() const { return fire_ticks_left > 0; }
  void reverse_fire_direction();
  bool lightning_busy() const;
  sim::FixedVec2 get_target_pos() const;
  sim::FixedVec2 get_travel_dir() const;
  void travel_towards_creator();
  Wizard* wizard() const;

  void tick() override;
  void disable() override;
  void on_got_push_blocked() override;
  void hit_by(const sim::HitboxData& record) override;
  std::uint32_t state_hash() const override;

 private:
  void spawn_bolt();
  void start_fire();
  void show_spawn_particle();
};

}  // namespace characters::wizard
