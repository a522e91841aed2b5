#pragma once
// Where mods change the view's particle effects: each effect (the match's sparks, rings, dust and
// after-images, the style hit sparks) calls its hooks at the points below with itself as the host, and
// the custom trail particle (every aura and every particle slot of a hit spark) calls the trail's
// surface, which adds its burst and restart. The base does nothing; the view hands the effects a
// surface only while mods are active. Effects are drawn by the view alone, so a hook changes what is
// drawn, never the match.

#include <cstdint>
#include <string_view>

namespace app::particles {

// What a hook reaches of the effect that calls it, for the length of the call.
struct ParticleHost {
  // Whether the effect is a custom trail particle (its hooks run the trail's surface first).
  bool trail = false;
  // The effect's kind as the view names it ("Spark", "Ring", "CustomTrailParticle", ...).
  std::string_view name;
  // The ticks the effect has run; its age and its drawing follow it.
  std::int64_t* tick_count = nullptr;
  // Whether the effect is drawn.
  bool* visible = nullptr;
};

class ParticleHooks {
 public:
  virtual ~ParticleHooks() = default;
  // Once, when the effect is set up.
  virtual void ready(ParticleHost& /*host*/) {}
  // First thing in every tick of the effect.
  virtual void tick(ParticleHost& /*host*/) {}
  // First thing when the effect's emitters start again, and when they stop.
  virtual void start_emitting(ParticleHost& /*host*/) {}
  virtual void stop_emitting(ParticleHost& /*host*/) {}
};

class CustomTrailParticleHooks : public ParticleHooks {
 public:
  // Once the burst's cooldown has passed, before its copy is made.
  virtual void emit_burst(ParticleHost& /*host*/) {}
  // Last thing in a restart of the emitters.
  virtual void restart(ParticleHost& /*host*/) {}
};

}  // namespace app::particles
