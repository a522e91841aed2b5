#pragma once
// The points where mods attach to the life of the main scene and its matches. Every operation does
// nothing here; a mod's class derives from this one and redefines what it needs. The main scene calls
// them only while mods are active, and then in the order and at the points its header lists.

#include <cstdint>
#include <string>

#include "engine/Variant.h"

namespace sim {
class Game;
}

namespace app {

class CameraHooks;
class MainScene;
namespace particles {
class CustomTrailParticleHooks;
}

class MainHooks {
 public:
  virtual ~MainHooks() = default;

  // The main scene; set before the first call.
  MainScene* host = nullptr;

  virtual void ready() {}
  // The match camera's surface while mods are active; null: none.
  virtual CameraHooks* camera_hooks() { return nullptr; }
  // The view's particle effects' surfaces while mods are active; null: none.
  virtual particles::CustomTrailParticleHooks* particle_hooks() { return nullptr; }
  // A new match, before it starts: where the mods' surfaces of the match and its objects attach.
  virtual void match_created(sim::Game& /*game*/) {}
  virtual void game_started(bool /*singleplayer*/) {}
  virtual void match_ready(const engine::Dictionary& /*data*/) {}
  virtual void game_setup(bool /*singleplayer*/, const engine::Dictionary& /*data*/) {}
  virtual void player_disconnected() {}
  // The file name with ".replay".
  virtual void replay_saved(const std::string& /*filename*/) {}
  virtual void turn_ui_opened() {}
  virtual void action_clicked(std::int64_t /*player_id*/, const std::string& /*action*/,
                              const engine::Variant& /*data*/, const engine::Variant& /*extra*/) {}
};

}  // namespace app
