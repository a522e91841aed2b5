#pragma once
// Every simulated field of a match as its objects see it, apart from its object map and list (which
// point at its own children). MatchContext takes these by value when it is copied, so a clone has all
// of them without a field list to keep in step; the recorded actions are Unshared, so the clone's are
// its own (sharing the action records themselves, which never change: ReplayFramesCopy.h).

#include <cstdint>

#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/object/ReplayFramesCopy.h"

namespace engine {
class SceneLoader;
}

namespace sim {

class ObjHooksSource;

struct MatchContextFields {
  // ---- Settings of the match (copied into clones) ----
  std::int64_t seed = 0;
  bool is_ghost = false;
  bool resimulating = false;
  bool singleplayer = false;
  bool spectating = false;
  // Mods were loaded for this run: only then do objects attach their "Hooks" child (ObjHooks.h).
  // Clones and ghosts keep it, so that a mod's hooks run in them alike.
  bool mods_active = false;
  // Gives objects without a "Hooks" child theirs while mods_active (ObjHooksSource.h); not owned,
  // must outlive the match and its clones.
  ObjHooksSource* hooks_source = nullptr;
  // The player option for the short match-wide freezes strong hits ask for.
  bool extra_freeze_frames = true;
  std::int64_t stage_width = 0;  // 0: no walls
  bool has_ceiling = false;
  std::int64_t ceiling_height = 0;
  bool gravity_enabled = true;
  Fixed gravity_modifier = Fixed::one();
  // Instances the scenes objects spawn; not owned, must outlive the match (and its clones).
  engine::SceneLoader* scene_loader = nullptr;

  // ---- Simulated state ----
  std::int64_t current_tick = 0;
  std::int64_t spawn_counter = 0;
  // Ticks the live match's display stays frozen (global hitlag); never set on a ghost.
  std::int64_t global_hitlag_ticks = 0;
  // The recorded turn actions: side (1, 2) -> tick -> action record. A live match shares it with its
  // replay manager (Game::start_game); a copied match gets a copy of its own.
  engine::Unshared<engine::Dictionary, ReplayFramesCopy> replay_frames;
};

}  // namespace sim
