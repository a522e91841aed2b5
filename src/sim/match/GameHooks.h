#pragma once
// The hook surface of a match: fixed call points where a mod's script may react to the match loop.
// Every operation of the shipped surface does nothing. Every match carries one, its child "Hooks"
// (a mod's derived class takes its place through Game::set_hooks), and calls it whether or not mods
// are loaded.
//
// Hooks run inside the lockstep simulation and in the ghost preview alike: a hook that should act
// only in the real match tests game->is_ghost.

#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "engine/Variant.h"

namespace sim {

class BaseObj;
class Fighter;
class Game;
struct PresentationEvent;

class GameHooks : public engine::Node {
  STILLFRAME_NODE(GameHooks)

  GameHooks() : Node("Hooks") {}

  // The match the hooks belong to; set before any hook is called (and again in a clone).
  Game* game = nullptr;

  virtual void ready() {}
  virtual void game_started(const engine::Dictionary& /*match_data*/) {}
  // 1, 2, or 0 for a draw.
  virtual void game_ended(std::int64_t /*winner*/) {}
  virtual void undo() {}
  virtual void playback_started() {}
  virtual void pre_tick() {}
  virtual void post_tick() {}
  virtual void process_tick() {}
  virtual void physics_process(double /*delta*/) {}
  virtual void player_actionable(Fighter& /*fighter*/) {}
  virtual void player_acted(Fighter& /*fighter*/, const engine::Variant& /*action*/,
                            const engine::Variant& /*data*/, const engine::Variant& /*extra*/) {}
  virtual void object_spawned(BaseObj& /*object*/) {}
  virtual void particle_effect_spawned(const PresentationEvent& /*effect*/) {}
  // The fighters in stepping order.
  virtual void pre_apply_hitboxes(Fighter& /*first*/, Fighter& /*second*/) {}
  virtual void post_apply_hitboxes(Fighter& /*first*/, Fighter& /*second*/) {}
  virtual void hitbox_refreshed(const std::string& /*hitbox_name*/) {}
  virtual void clashed(Fighter& /*p1*/, Fighter& /*p2*/) {}
  // The attacker may be missing.
  virtual void parried(Fighter& /*parrier*/, Fighter* /*attacker*/) {}
  virtual void blocked(Fighter& /*blocker*/, Fighter* /*attacker*/) {}
  virtual void global_hitlag(std::int64_t /*amount*/) {}
  virtual void super_started(std::int64_t /*freeze_ticks*/, Fighter& /*fighter*/) {}
  virtual void forfeit(std::int64_t /*side*/) {}
};

}  // namespace sim
