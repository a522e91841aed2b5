#pragma once
// The mods of one run outside the start-up screen (stillframe-sim, tests, benches): the loader over a
// resource tree, the mods' Lua states, their extensions and the simulation's hook surfaces, and what
// a match needs to run them. The game's start-up uses the same parts with its gates.

#include <filesystem>
#include <memory>

#include "engine/BetterRng.h"
#include "mods/LuaScriptHost.h"
#include "mods/ModHooks.h"
#include "mods/ModLoader.h"
#include "mods/ScriptExtensions.h"

namespace engine {
class ClassRegistry;
class ResourceTree;
}  // namespace engine

namespace sim {
class Game;
}

namespace mods {

struct ModSessionOptions {
  std::filesystem::path mods_dir;
  std::filesystem::path user_dir;
  // Where the started mods mount; must outlive the session.
  engine::ResourceTree* tree = nullptr;
  // The classes whose hook surfaces open to mods (game_hook_surfaces).
  const engine::ClassRegistry* registry = nullptr;
  // More surfaces, for tests.
  ScriptExtensions::AllowList more_surfaces;
  LuaLimits limits;
};

class ModSession {
 public:
  explicit ModSession(ModSessionOptions options);
  ~ModSession();

  // Finds, checks, orders, mounts and starts the mods of the folder (no gates: the caller chose to
  // load them). Once.
  void load();
  // At least one mod started.
  bool active() const { return loader_ && !loader_->active_mods.empty(); }

  // Before the match starts: mods_active, the objects' hooks source and the match's own hooks. A
  // session that is not active leaves the match as it is.
  void attach(sim::Game& game);

  ModLoader& loader() { return *loader_; }
  ScriptExtensions& extensions() { return extensions_; }
  ModHooksSource& hooks_source() { return source_; }

 private:
  ModSessionOptions options_;
  engine::BetterRng random_{0};
  ScriptExtensions extensions_;
  LuaScriptHost scripts_;
  ModHooksSource source_;
  std::unique_ptr<ModLoader> loader_;
};

}  // namespace mods
