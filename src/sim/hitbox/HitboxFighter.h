#pragma once
// What a hitbox needs of a fighter, as the attacker (the owner of the hitbox or the creator of the
// projectile that owns it) and as the victim. The fighter class implements this next to its own fields;
// an object is a fighter for the hitbox exactly when it implements it. The names carry a prefix so
// that they never collide with the fighter's own field names.
//
// The combo count, the opponent, the current state and the grounded flag come from BaseObj itself.

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/fixed/Fixed.h"

namespace sim {

class Hitbox;

class HitboxFighter {
 public:
  virtual ~HitboxFighter() = default;

  // ---- As the attacker ----
  virtual std::int64_t fighter_hitstun_decay_combo_count() const = 0;
  virtual std::int64_t fighter_combo_proration() const = 0;
  // How many entries of the move have hit the opponent in the current combo; nothing when none has.
  virtual std::optional<std::int64_t> fighter_combo_moves_used(std::string_view move) const = 0;
  virtual bool fighter_turbo_mode() const = 0;
  virtual bool fighter_counterhit_this_turn() const = 0;
  virtual bool fighter_initiative() const = 0;
  // A hit landed on a fighter: when the current state ends feints on hit, the fighter and its state
  // stop feinting.
  virtual void fighter_end_feint_on_hit() = 0;

  // ---- Its current state, as the opponent's counter-hit test sees it ----
  virtual bool fighter_state_has_hitboxes() const = 0;
  virtual bool fighter_state_can_be_counterhit() const = 0;
  virtual bool fighter_state_is_brace() const = 0;

  // ---- As the victim (asked after its hit intake has run) ----
  virtual bool fighter_can_parry_hitbox(const Hitbox& hitbox) const = 0;
  virtual bool fighter_can_counter_hitbox(const Hitbox& hitbox) const = 0;
  // The hitbox's name is in the fighter's list of blocked and parried hitboxes.
  virtual bool fighter_has_parried_hitbox(std::string_view hitbox_name) const = 0;
  virtual Fixed fighter_global_hitstop_modifier() const = 0;
};

}  // namespace sim
