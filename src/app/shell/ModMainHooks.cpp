/*
 * Forwards the main scene's events to the mods' extensions by hook name, packing the plain
 * arguments into an array in the order the Lua side receives them.
 */
#include "app/shell/ModMainHooks.h"

#include "sim/match/Game.h"
#include "sim/match/GameHooks.h"

namespace app {

std::set<std::string> ModMainHooks::hook_names() { return mods::main_scene_hook_names(); }

void ModMainHooks::match_created(sim::Game& game) {
  game.mods_active = true;
  // The game keeps a pointer into this object, so this object must outlive the game's use of it.
  game.hooks_source = &source_;
  // The match's own hooks are set only when some extension targets the game class; otherwise the
  // game keeps the hooks it has.
  if (extensions_.has(mods::GAME_CLASS_PATH)) game.set_hooks(mods::make_game_hooks(extensions_));
}

void ModMainHooks::match_ready(const engine::Dictionary&) { run("match_ready", {}); }

void ModMainHooks::game_setup(bool singleplayer, const engine::Dictionary&) {
  run("game_setup", engine::Array{engine::Variant(singleplayer)});
}

void ModMainHooks::replay_saved(const std::string& filename) {
  run("replay_saved", engine::Array{engine::Variant(filename)});
}

void ModMainHooks::turn_ui_opened() { run("turn_ui_opened", {}); }

void ModMainHooks::action_clicked(std::int64_t player_id, const std::string& action, const engine::Variant&,
                                  const engine::Variant&) {
  run("action_clicked", engine::Array{engine::Variant(player_id), engine::Variant(action)});
}

}  // namespace app
