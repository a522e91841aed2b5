#pragma once
// The ricochet bullet of the quick shots. It flies along its direction (not necessarily of length
// one) at a speed that drags down each tick, bounces off the floor, the walls and the ceiling up to
// six times, and after its first bounce may hit its own fighter (unless it is a temporal one). The
// owner's knockback steering bends it at each bounce; a fighter that strikes it takes it over.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "engine/Signal.h"
#include "sim/fighter/Fighter.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::swordandgun {

class NewBullet : public sim::BaseProjectile, public NewBulletConstants {
  STILLFRAME_NODE(NewBullet)

  NewBullet() = default;
  explicit NewBullet(std::string name) : BaseProjectile(std::move(name)) {}
  NewBullet(const NewBullet& other)
      : BaseProjectile(other),
        color(other.color),
        is_time_bullet(other.is_time_bullet),
        dir_x(other.dir_x),
        dir_y(other.dir_y),
        speed(other.speed),
        ricochet(other.ricochet),
        no_draw_ticks(other.no_draw_ticks),
        last_hit_by(other.last_hit_by),
        last_pos_visual(other.last_pos_visual) {}

  static constexpr bool NEW_BULLET = true;
  static constexpr double TRAIL_WIDTH = 2.0;

  // Emitted when the bullet hits the opponent or is blocked.
  engine::Signal<> bullet_made_contact;

  // The trail's colour (six hexadecimal digits); presentation only.
  std::string color = "f2ff31";
  bool is_time_bullet = false;
  Fixed dir_x;
  Fixed dir_y;
  Fixed speed = SPEED;
  bool ricochet = false;
  std::int64_t no_draw_ticks = 0;
  std::string last_hit_by;
  // Where the trail starts (presentation).
  engine::Vector2i last_pos_visual;

  void tick() override;
  void reset_line();
  void reset_speed() { speed = SPEED; }
  // The fighter named by last_hit_by, or the bullet's own fighter.
  sim::Fighter* get_owned_fighter() const;
  void hit_by(const sim::HitboxData& record) override;
  void disable() override;
  void on_got_blocked() override;
  void on_got_push_blocked() override { hitlag_ticks += PUSH_BLOCK_HITLAG; }
  std::uint32_t state_hash() const override;
};

class NewBulletDefault : public sim::ObjectState, public NewBulletConstants {
  STILLFRAME_NODE(NewBulletDefault)

  NewBulletDefault() = default;
  explicit NewBulletDefault(std::string name) : ObjectState(std::move(name)) {}

  static constexpr std::size_t FRONT_HITBOX = 0;
  static constexpr std::size_t MIDDLE_HITBOX = 1;
  static constexpr std::size_t TRAIL_HITBOX = 2;

  bool temporal = false;
  std::int64_t bounces_left = BOUNCES;
  std::int64_t reset_hitbox_cooldown = 0;
  std::int64_t bounce_lag_ticks = 0;
  std::int64_t bounced_off_foresight_timer = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_bounce(bool di_influence = true, Fixed lerp_amount = TERRAIN_DI_AMOUNT);
  void bounce_scale();
  void bounce_full_control(bool force = false);
  void bounce_off_foresight();

 private:
  NewBullet* bullet() const { return dynamic_cast<NewBullet*>(host); }
  bool owner_steers() const;
};

}  // namespace characters::swordandgun
