#pragma once
// The thrower's side of a throw: it takes the opponent into "Grabbed", holds it at the throw position
// (relative to the thrower, x along its facing, refreshed from the per-sprite-frame tables) and at
// its release frame lets go with a hit record built from its release settings, which the victim takes
// like any other hit. Character throws with `release` off call _release themselves.
//
// Per-sprite-frame tables (the state's throw_positions, then the fighter's) are keyed by the sprite's
// frame image, written "<animation>:<frame>", with a dictionary {"x": int, "y": int} as the value.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Array2D.h"
#include "sim/fixed/Fixed.h"
#include "sim/object/HitHeight.h"
#include "sim/object/HitboxData.h"
#include "sim/states/CharacterState.h"

namespace sim {

class ThrowState : public CharacterState {
  STILLFRAME_NODE(ThrowState)

  static constexpr const char* GRABBED_STATE = "Grabbed";
  static constexpr const char* BASS_SOUND = "HitBass";

  ThrowState() = default;
  explicit ThrowState(std::string name) : CharacterState(std::move(name)) {}

  // ---- Throw Data ----
  bool release = false;
  std::int64_t release_frame = -1;  // released when the counter + 1 equals it
  bool use_start_throw_pos = true;
  std::int64_t start_throw_pos_x = 0;
  std::int64_t start_throw_pos_y = 0;
  bool use_release_throw_pos = true;
  std::int64_t release_throw_pos_x = 0;
  std::int64_t release_throw_pos_y = 0;

  // ---- Release Data ----
  std::int64_t hitstun_ticks = 0;
  Fixed knockback = Fixed::one();
  Fixed dir_x = Fixed::one();
  Fixed dir_y = Fixed::zero();
  bool knockdown = true;
  bool knockdown_extends_hitstun = true;
  std::string aerial_hit_state = "HurtAerial";
  std::string grounded_hit_state = "HurtGrounded";
  std::int64_t damage = 10;
  std::int64_t damage_in_combo = -1;  // -1: damage
  bool reverse = false;
  bool disable_collision = true;
  bool ground_bounce = true;
  std::int64_t screenshake_amount = 0;
  std::int64_t screenshake_frames = 0;
  bool hits_otg = false;
  bool increment_combo = true;
  bool hard_knockdown = false;
  bool force_grounded = false;
  bool air_ground_bounce = false;
  bool wall_slam = false;
  Fixed di_modifier = Fixed::one();
  std::int64_t minimum_grounded_frames = -1;
  std::int64_t damage_proration = 0;
  HitHeight hit_height = HitHeight::Mid;

  // ---- Release Sound (presentation only) ----
  std::string release_sfx;  // sound name; empty for none
  double release_sfx_volume = -10.0;
  bool play_release_sfx_bass = true;

  std::string misc_data;

  // ---- Run-time fields ----
  bool released = false;
  std::int64_t hitlag_ticks = 0;
  std::int64_t victim_hitlag = 0;
  bool throw_ = true;  // `throw`

  // The fighter's throw position from the sprite-frame tables; unchanged without an entry.
  void update_throw_position();
  // Lets the victim go with the release hit.
  void _release();
  // The release hit as the victim receives it.
  HitboxData release_record() const;
  // The key of the host sprite's frame image in the throw-position tables; empty without a sprite.
  std::string sprite_frame_key() const;

  StateResult _frame_0_shared() override;
  void _tick_before() override;
  StateResult _tick_shared() override;
  StateResult _tick_after() override;
  void _exit() override;

 private:
  // The position of key in the table, when it has a well-formed one.
  std::optional<engine::Vector2i> table_position(const engine::Dictionary& table,
                                                 const std::string& key) const;
  void move_victim_to_throw_pos();
  void play_release_sound();
};

}  // namespace sim
