#pragma once
// The match's live visual effects, all drawn in code: hit sparks, parry and feint rings, landing and
// dash dust, steering nudges, after-images of a fighter's pose, and a plain burst for any other effect
// scene. The simulation names an effect by its scene; the layer picks the look from the name. Effects
// age by simulated ticks (and on hit-freeze frames), so a paused match holds them still.
//
// The layer has a fixed capacity and reuses its slots: the oldest effect gives way to a new one, and
// spawning, ticking and drawing never allocate.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QColor>

#include "app/view/Skeleton.h"
#include "app/view/particles/ParticleHooks.h"
#include "engine/Variant.h"

class QPainter;

namespace app {

class EffectLayer {
 public:
  static constexpr std::size_t CAPACITY = 128;

  enum class Look { Spark, Ring, Dust, Nudge, AfterImage, Burst };

  struct Effect {
    bool live = false;
    Look look = Look::Burst;
    engine::Vector2 position;
    engine::Vector2 direction{1.0, 0.0};
    int facing = 1;
    std::int64_t age = 0;
    std::int64_t life = 20;
    QColor color;
    std::uint32_t seed = 0;
    double size = 1.0;
    // After-images: the pose and body they copy.
    Skeleton skeleton;
    // Whether it is drawn (a mod's hook may hide it).
    bool visible = true;
  };

  // The mods' hooks of every effect (not owned; null: none): ready when an effect is spawned, tick first
  // in each of its ticks.
  particles::ParticleHooks* hooks = nullptr;

  // The look of an effect scene ("res://fx/ParryEffect" -> Ring, ...).
  static Look look_for_scene(std::string_view scene);

  Effect& spawn(Look look, engine::Vector2 position, engine::Vector2 direction, int facing, QColor color);
  // A still copy of a pose that fades over life ticks.
  Effect& spawn_after_image(const Skeleton& skeleton, engine::Vector2 position, int facing, QColor color,
                            std::int64_t life);
  // One tick: every effect ages, finished ones free their slots.
  void tick();
  void clear();
  std::size_t live_count() const;
  const std::array<Effect, CAPACITY>& effects() const { return effects_; }

  // Draws in world units: the painter's transform maps world to screen.
  void draw(QPainter& painter) const;

 private:
  static particles::ParticleHost host_of(Effect& effect);

  std::array<Effect, CAPACITY> effects_{};
  std::size_t next_ = 0;
  std::uint32_t serial_ = 0;
};

}  // namespace app
