#pragma once
// The simulation's hook surfaces reachable from Lua. Each class path on the allow-list is the name of
// a registered class ("BaseObj", "Fighter", every fighter's own class such as "Robot",
// "BaseProjectile", and "Game" for the match); a mod extends one with
// loader.installScriptExtension(CLASS, TABLE). An object runs, for each hook, the extension of its
// most derived class that defines the hook (a robot: "Robot", then "Fighter", then "BaseObj"), with
// itself as the host. Particle effects reach the object hook spawn_particle and the match hook
// particle_effect_spawned, with the effect's scene path.
//
// Only whole numbers and texts go in (names of objects, states and hitboxes, sides, tick counts); the
// frame's real-valued delta of physics_process stays out. Hooks run in the lockstep simulation, the
// ghost preview and a replay's resimulation alike, so a mod keeps whatever must last on the host
// (host:keep, host:set), never in its own globals, which no clone or rewind brings back: a hook that
// changes them fails (ScriptExtensions.h).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mods/ScriptExtensions.h"
#include "sim/object/ObjHooksSource.h"

namespace engine {
class ClassRegistry;
}

namespace sim {
class GameHooks;
}

namespace mods {

// The allow-list entries of the simulation's surfaces, for the classes of the registry (fighter
// classes each get the fighter surface).
ScriptExtensions::AllowList simulation_hook_surfaces(const engine::ClassRegistry& registry);
std::set<std::string> object_hook_names();
std::set<std::string> fighter_hook_names();
std::set<std::string> projectile_hook_names();
std::set<std::string> game_hook_names();
inline constexpr const char* GAME_CLASS_PATH = "Game";
// The surfaces outside the simulation, run by the app: the main scene (ModMainHooks) and the match
// view's camera (ModCameraHooks). Listed here so that every binary opens the same paths.
inline constexpr const char* MAIN_SCENE_CLASS_PATH = "MainScene";
inline constexpr const char* CAMERA_CLASS_PATH = "GoodCamera";
std::set<std::string> main_scene_hook_names();
std::set<std::string> camera_hook_names();
// The particle effects' surfaces, drawn by the view only (they never reach the simulation); the custom
// trail particle's extends the base one with its burst and restart.
inline constexpr const char* PARTICLE_CLASS_PATH = "ParticleHooks";
inline constexpr const char* TRAIL_PARTICLE_CLASS_PATH = "CustomTrailParticleHooks";
std::set<std::string> particle_hook_names();
std::set<std::string> trail_particle_hook_names();
// Every surface of the game: the simulation's, the main scene's, the camera's and the particles'.
ScriptExtensions::AllowList game_hook_surfaces(const engine::ClassRegistry& registry);

// The simulation's rules for hooks: math.random in a hook of a simulated object draws from its
// simulated generator (logic_rng), which clones, ghosts and replays carry (in a match hook it is an
// error); host:keep goes to the object's or the match's script_vars; a fighter's hp, meters and stock
// set from a hook stay in their ranges.
void use_simulation_rules(ScriptExtensions& extensions);

// Gives an object whose class chain has an extension its hook node. Which hooks a class's chain
// defines is decided once per class, for its first object: the mods have installed their extensions
// by then, and a hook no mod defines costs nothing more than a test. The extensions must outlive
// every match that uses the source.
class ModHooksSource : public sim::ObjHooksSource {
 public:
  explicit ModHooksSource(ScriptExtensions& extensions) : extensions_(extensions) {}
  std::unique_ptr<sim::ObjHooks> make_hooks(const sim::BaseObj& object) override;

 private:
  ScriptExtensions& extensions_;
  // Class name -> its hooks as resolved (null: no extension on its chain).
  std::map<std::string, std::shared_ptr<const void>> resolved_;
};

// The match's surface under "Game".
std::unique_ptr<sim::GameHooks> make_game_hooks(ScriptExtensions& extensions);

}  // namespace mods
