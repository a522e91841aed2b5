#pragma once
// The hit record: a snapshot of one hit that the attacker hands to its victim's hit_by. Everything the
// victim needs to resolve the hit is in it, with knockback, hitstun and victim hitlag already scaled
// for the attacker's combo, so the victim never reads the live hitbox. The attacker is named only by
// its object name.
//
// A hitbox builds one for every hit (Hitbox::to_data). A throw state builds one from its release
// settings: a default record, set_attacker, the fields its settings give (the rest keep their
// defaults), then resolve_damage_in_combo.
//
// A hurt state keeps the record in its state data under "hitbox" as to_dictionary() gives it (decimal
// values as their canonical texts) and may change it there; from_dictionary reads it back.
//
// The record is declared here, below the hitboxes, so that every object can read the hits it takes;
// it is made, and its members are defined, in hitbox/HitboxData.cpp.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Expected.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/object/HitHeight.h"
#include "sim/object/HitboxType.h"

namespace sim {

class BaseObj;
class Hitbox;

class HitboxData {
 public:
  HitboxData() = default;
  // Every field from the hitbox and its owner as they are now; the hitbox is only read.
  explicit HitboxData(const Hitbox& source);

  std::int64_t id = 0;
  HitHeight hit_height = HitHeight::Mid;
  std::int64_t hitstun_ticks = 0;
  std::string facing = "Right";
  std::int64_t facing_int = 1;
  Fixed knockback;
  Fixed dir_y;
  Fixed dir_x;
  std::int64_t pos_x = 0;
  std::int64_t pos_y = 0;
  bool counter_hit = false;
  bool knockdown = false;
  std::int64_t hitlag_ticks = 0;
  std::int64_t victim_hitlag = 0;
  bool disable_collision = false;
  std::string aerial_hit_state;
  std::string grounded_hit_state;
  bool ground_bounce = false;
  bool air_ground_bounce = false;
  bool hits_otg = false;
  std::int64_t damage = 0;
  bool parriable = true;
  bool reversible = false;
  std::string name;
  bool throw_ = false;  // `throw`
  std::int64_t combo_count = 0;
  bool knockdown_extends_hitstun = true;
  bool rumble = false;
  std::string host;
  std::int64_t screenshake_frames = 0;
  std::int64_t screenshake_amount = 0;
  std::int64_t minimum_damage = 0;
  Fixed sdi_modifier = Fixed::one();
  Fixed di_modifier = Fixed::one();
  Fixed meter_gain_modifier = Fixed::one();
  bool increment_combo = false;
  bool ignore_armor = false;
  std::int64_t damage_proration = 0;
  std::int64_t parry_meter_gain = -1;
  bool force_grounded = false;
  HitboxType hitbox_type = HitboxType::Normal;
  bool hard_knockdown = false;
  std::int64_t damage_in_combo = -1;
  bool wall_slam = false;
  bool hits_vs_dizzy = true;
  bool is_projectile = false;
  bool scale_combo = true;
  std::int64_t combo_scaling_amount = 1;
  bool vacuum = false;
  bool hits_vs_standing = true;
  bool send_away_from_center = false;
  std::int64_t minimum_grounded_frames = -1;
  std::int64_t plus_frames = 0;
  Fixed chip_damage_modifier = Fixed::one();
  Fixed block_pushback_modifier = Fixed::one();
  Fixed ground_bounce_knockback_modifier = Fixed::one();
  bool hits_projectiles = true;
  bool cancellable = false;
  std::string followup_state;
  bool guard_break = false;
  bool block_punishable = false;
  std::int64_t guard_break_proration = 0;
  bool ignore_projectile_armor = false;
  bool looping = false;
  bool block_cancel_allowed = true;
  bool allowed_to_hit_own_team = true;
  bool block_pushback_reversible = false;
  Fixed block_reverse_pushback_modifier = Fixed::one();
  std::string misc_data;

  // The attacker's side, facing and name, and its combo count at this moment: the host's own when it
  // is a fighter, else that of the fighter of its side, else 0.
  void set_attacker(const BaseObj& host);
  // The last step of building a record: a damage_in_combo of -1 becomes damage.
  void resolve_damage_in_combo();
  // damage_in_combo while the attacker was comboing, else damage.
  std::int64_t get_damage() const { return combo_count > 0 ? damage_in_combo : damage; }

  // Every field under its name, in the order above; decimal values as canonical texts, the kinds as
  // whole numbers, `throw_` as "throw".
  engine::Dictionary to_dictionary() const;
  // A record from such a dictionary: keys that are missing keep their defaults and unknown keys are
  // ignored; a value of the wrong type, an unknown kind or height is refused with the reason.
  static engine::Expected<HitboxData> from_dictionary(const engine::Dictionary& dict);

  bool operator==(const HitboxData&) const = default;
};

}  // namespace sim
