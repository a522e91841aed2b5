#pragma once
// The main scene's hook surface for mods: each hook runs the mods' extensions of "MainScene" (the
// class path they install under). Match data and action data do not cross into Lua; the hooks get the
// plain values (the side, the action's name, the replay's file name).

#include <set>
#include <string>

#include "app/shell/MainHooks.h"
#include "app/view/ModCameraHooks.h"
#include "app/view/ModParticleHooks.h"
#include "mods/ModHooks.h"
#include "mods/ScriptExtensions.h"

namespace app {

class ModMainHooks : public MainHooks {
 public:
  static constexpr const char* CLASS_PATH = mods::MAIN_SCENE_CLASS_PATH;
  // The hooks the main scene calls, open to mods.
  static std::set<std::string> hook_names();

  // Hooks of the match follow the simulation's rules (simulated random draws, host:keep, ranges).
  explicit ModMainHooks(mods::ScriptExtensions& extensions) : extensions_(extensions), source_(extensions) {
    mods::use_simulation_rules(extensions_);
  }

  CameraHooks* camera_hooks() override { return &camera_; }
  particles::CustomTrailParticleHooks* particle_hooks() override { return &particles_; }
  // The match's mods_active, its objects' hooks and its own.
  void match_created(sim::Game& game) override;

  void match_ready(const engine::Dictionary& data) override;
  void game_setup(bool singleplayer, const engine::Dictionary& data) override;
  void replay_saved(const std::string& filename) override;
  void turn_ui_opened() override;
  void action_clicked(std::int64_t player_id, const std::string& action, const engine::Variant& data,
                      const engine::Variant& extra) override;

 private:
  // A failing hook is logged by the extensions; the scene goes on.
  void run(const char* hook, const engine::Array& args) { (void)extensions_.call(CLASS_PATH, hook, args); }

  mods::ScriptExtensions& extensions_;
  mods::ModHooksSource source_;
  ModCameraHooks camera_{extensions_};
  ModParticleHooks particles_{extensions_};
};

}  // namespace app
