#pragma once
// The style hit sparks: the ten presets and the custom hit spark. A preset is a short animated sprite
// drawn in code (one frame per tick), or, for "coins" and "dust", a burst of particles; a custom spark
// is one of the eight sprite sets plus up to two particle slots from the style's own settings.
// A spark lives on the view's effect ticks (simulated ticks and hit-freeze frames), so it stands still
// while the match waits for a turn and keeps moving through a hit freeze.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QPointF>
#include <QTransform>

#include "app/view/particles/CustomTrailParticle.h"
#include "engine/Variant.h"

class QPainter;

namespace app::particles {

// "bash", "bash2", "bash3", "fire", "hearts", "petals", "coins", "dust", "acid", "elec".
std::span<const std::string_view> hitspark_preset_names();
// The sprite sets a custom spark may name (the presets less "coins" and "dust").
bool is_hitspark_sprite(std::string_view name);
// Frames of a sprite set (0 for none).
int hitspark_sprite_frames(std::string_view name);
// The set's drawing scale ("elec" is drawn 1.36 wide by 0.68 high).
QPointF hitspark_sprite_scale(std::string_view name);
// Frame `frame` of a sprite set, in the spark's frame (x along the hit), centred on the origin.
void draw_hitspark_sprite(QPainter& painter, std::string_view name, int frame, std::uint32_t seed);

class HitSparkEffect {
 public:
  static constexpr std::int64_t LIFETIME_TICKS = 60;

  // The mods' hooks of the spark and of its particle slots (not owned; null: none), before it is
  // configured. Calls ready.
  void set_hooks(CustomTrailParticleHooks* hooks);
  // A preset by name; false for an unknown one.
  bool configure_preset(std::string_view name, std::uint32_t seed, ParticleBudget* budget);
  // A custom spark from the style's dictionary (anything else leaves the spark empty).
  void configure_custom(const engine::Variant& config, std::uint32_t seed, ParticleBudget* budget);
  // Placed at a hit going along `direction` (world), facing -1 when it goes left.
  void place(QPointF at, QPointF direction, bool flip_when_facing_left);

  void tick();
  bool alive() const { return tick_count_ < lifetime_; }
  void draw(QPainter& painter, double* area_left = nullptr) const;
  // Whether the spark is drawn (a mod's hook may hide it).
  bool visible = true;

  const std::string& sprite() const { return sprite_; }
  bool sprite_shown() const { return !sprite_.empty() && tick_count_ < sprite_frames_; }
  std::size_t slot_count() const;
  const CustomTrailParticle* slot(std::size_t i) const { return i < slots_.size() ? slots_[i].get() : nullptr; }
  std::int64_t tick_count() const { return tick_count_; }
  int live_particles() const;
  const QTransform& transform() const { return transform_; }

 private:
  void add_slot(const engine::Variant& settings);

  std::string sprite_;
  int sprite_frames_ = 0;
  QPointF sprite_scale_{1.0, 1.0};
  std::array<std::unique_ptr<CustomTrailParticle>, 2> slots_;
  std::int64_t tick_count_ = 0;
  std::int64_t lifetime_ = LIFETIME_TICKS;
  std::uint32_t seed_ = 0;
  ParticleBudget* budget_ = nullptr;
  QTransform transform_;
  CustomTrailParticleHooks* hooks_ = nullptr;
};

}  // namespace app::particles
