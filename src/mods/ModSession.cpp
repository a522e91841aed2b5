/*
 * Wires the Lua states, the extension chains and the hooks source of one run to a loader, and then
 * to a match. The constructor starts no mod: load() does, and attach() changes nothing before it,
 * since active() needs a loader.
 */
#include "mods/ModSession.h"

#include "engine/ClassRegistry.h"
#include "mods/ModLoaderOperations.h"
#include "sim/match/Game.h"
#include "sim/match/GameHooks.h"

namespace mods {

namespace {

ScriptExtensions::AllowList surfaces(const ModSessionOptions& options) {
  ScriptExtensions::AllowList allowed =
      options.registry ? game_hook_surfaces(*options.registry) : ScriptExtensions::AllowList{};
  // Adds to the hooks a path already has instead of replacing them.
  for (const auto& [path, hooks] : options.more_surfaces) allowed[path].insert(hooks.begin(), hooks.end());
  return allowed;
}

}  // namespace

// Members are built in declaration order: surfaces() reads options_ because the parameter has been
// moved from, and scripts_ and source_ refer to extensions_.
ModSession::ModSession(ModSessionOptions options)
    : options_(std::move(options)),
      extensions_(surfaces(options_)),
      scripts_(random_, options_.limits, &extensions_),
      source_(extensions_) {
  use_simulation_rules(extensions_);
  if (options_.tree) {
    const engine::ClassRegistry& classes = options_.registry ? *options_.registry : engine::ClassRegistry::global();
    scripts_.prepare = [tree = options_.tree, &classes](LuaSandbox& box) { bind_loader_operations(box, *tree, classes); };
  }
}

ModSession::~ModSession() = default;

void ModSession::load() {
  // A second call does nothing. loader() dereferences this pointer, so it needs load() first.
  if (loader_) return;
  ModLoaderConfig config;
  config.user_dir = options_.user_dir;
  config.mods_dir = options_.mods_dir;
  config.tree = options_.tree;
  config.scripts = &scripts_;
  config.scene_classes = options_.registry;
  loader_ = std::make_unique<ModLoader>(std::move(config));
  loader_->_load_manifest_cache();
  loader_->_load_disabled_mods();
  loader_->find_and_start_mods();
}

void ModSession::attach(sim::Game& game) {
  if (!active()) return;
  game.mods_active = true;
  game.hooks_source = &source_;
  if (extensions_.has(GAME_CLASS_PATH)) game.set_hooks(make_game_hooks(extensions_));
}

}  // namespace mods
