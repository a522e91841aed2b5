#pragma once
// The particle effects' hook surfaces for mods: a trail particle runs the extensions of
// "CustomTrailParticleHooks" first, then those of "ParticleHooks" (the surface it extends); every other
// effect runs "ParticleHooks". The hook's host is the effect: host:get and host:set reach "visible"
// (whether it is drawn) and "tick_count" (its age in ticks), host:name() its kind. Nothing here
// reaches the match.

#include <memory>

#include "app/view/particles/ParticleHooks.h"
#include "mods/ScriptExtensions.h"

namespace app {

class ParticleHostNode;

class ModParticleHooks : public particles::CustomTrailParticleHooks {
 public:
  explicit ModParticleHooks(mods::ScriptExtensions& extensions);
  ~ModParticleHooks() override;

  void ready(particles::ParticleHost& host) override { run(host, "ready"); }
  void tick(particles::ParticleHost& host) override { run(host, "tick"); }
  void start_emitting(particles::ParticleHost& host) override { run(host, "start_emitting"); }
  void stop_emitting(particles::ParticleHost& host) override { run(host, "stop_emitting"); }
  void emit_burst(particles::ParticleHost& host) override { run(host, "emit_burst"); }
  void restart(particles::ParticleHost& host) override { run(host, "restart"); }

 private:
  // A failing hook is logged by the extensions; the effect goes on.
  void run(particles::ParticleHost& host, const char* hook);

  mods::ScriptExtensions& extensions_;
  // The host handed to Lua, pointed at the calling effect for each call.
  std::unique_ptr<ParticleHostNode> node_;
};

}  // namespace app
