#pragma once
// The straight bullet of the shot super and the thrown gun: it appears where it strikes and lives a
// few ticks. Its damage and hitstun fall off with the distance it was fired from. Frozen, it is the
// temporal round: it hangs where it was fired and later fires a time bullet (a ricochet bullet) at
// the opponent, steered by its owner, or sooner when ordered to or struck.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace sim {
class Fighter;
}  // namespace sim

namespace characters::swordandgun {

class Bullet : public sim::BaseProjectile, public BulletConstants {
  STILLFRAME_NODE(Bullet)

  Bullet() = default;
  explicit Bullet(std::string name) : BaseProjectile(std::move(name)) {}

  bool frozen = false;
  // Shooter-to-target distance, for the fall-off.
  Fixed distance;
  // ---- The frozen round ----
  // Its firing countdowns: after a shoot order, and from measuring to firing and vanishing.
  std::int64_t shoot_timer = 0;
  std::int64_t shoot_frame = 0;
  // It has fired or been ordered to; it was struck.
  bool shot = false;
  bool got_hit = false;
  // The fighter that struck it last (the owner of its time bullet) and the strike's direction.
  std::string last_hit_by;
  Fixed dir_x;
  Fixed dir_y;
  // Presentation: the round's sprite once it has fired.
  bool sprite_visible = true;

  // The fighter named by last_hit_by, or the round's own fighter.
  sim::Fighter* get_owned_fighter() const;
  // The order to fire in SHOOT_TIMER ticks; nothing once it has fired or been ordered to.
  void shoot();
  // The countdowns run after the state's tick, also during hitlag.
  void tick() override;
  // Only the first strike of a frozen round counts: it fires on the next tick, for the striker.
  void hit_by(const sim::HitboxData& record) override;

  // d less 0.85 a pixel beyond 256, never below d / 2.5; a frozen round keeps d.
  std::int64_t scale_damage(std::int64_t damage) const;
  // h less 1 a pixel beyond 256, never below h / 3.
  std::int64_t scale_hitstun(std::int64_t hitstun) const;
  std::uint32_t state_hash() const override;
};

class BulletDefault : public sim::ObjectState {
  STILLFRAME_NODE(BulletDefault)

  BulletDefault() = default;
  explicit BulletDefault(std::string name) : ObjectState(std::move(name)) {}

  static constexpr std::int64_t LIFE_TICKS = 5;

  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
};

// The frozen round's state: by itself it measures, fires its time bullet and vanishes on its ticks
// 50 to 52 (17 to 19 when fast); the round's shoot order or a strike brings that forward.
class TemporalRoundDefault : public sim::ObjectState {
  STILLFRAME_NODE(TemporalRoundDefault)

  TemporalRoundDefault() = default;
  explicit TemporalRoundDefault(std::string name) : ObjectState(std::move(name)) {}

  static constexpr const char* MUZZLE_FLASH_SCENE = "res://characters/swordandgun/projectiles/MuzzleFlash";
  static constexpr const char* BULLET_SCENE = "res://characters/swordandgun/projectiles/NewTimeBullet";
  static constexpr std::int64_t FIRST_TICK = 49;
  static constexpr std::int64_t FIRST_TICK_FAST = 16;

  bool fast = false;

  sim::StateResult _tick() override;
  // The firing steps: invulnerable; measure and aim; fire the time bullet; vanish.
  void f0();
  void f1();
  void f2();
  void f3();

 private:
  Bullet* round() const;
};

}  // namespace characters::swordandgun
