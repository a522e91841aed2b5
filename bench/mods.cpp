// The mod loader's start-up work with 50 packages of 1 MB each (hashes cached from an earlier launch,
// and cold), a Lua extension on a fighter's per-tick hook, and a ninja mirror's tick with and without
// a mod that defines only tick_before.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "mods/ModSession.h"
#include "mods/gdzip.h"
#include "characters/CharacterClasses.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/match/Game.h"

namespace {

namespace fs = std::filesystem;

constexpr int PACKAGES = 50;
// Payload size alone, 1,048,576 bytes; the manifest and the Lua entry come on top.
constexpr std::size_t PACKAGE_BYTES = 1u << 20;

// The name must match the folder that the package's entries sit under. With an empty requires list
// and equal priorities, no package depends on another.
std::string manifest(const std::string& name) {
  return engine::to_json_text(engine::Dictionary{{"name", name},
                                                 {"friendly_name", name},
                                                 {"description", "bench"},
                                                 {"author", "bench"},
                                                 {"version", "1"},
                                                 {"link", ""},
                                                 {"id", 1},
                                                 {"overwrites", false},
                                                 {"requires", engine::Array{}},
                                                 {"priority", 0}});
}

// A folder of packages, made once, removed at exit.
class ModsFolder {
 public:
  // The process id keeps two runs at the same time out of each other's folder.
  ModsFolder() : root_(fs::temp_directory_path() / ("stillframe-bench-mods-" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left, for instance one that aborted
    // before its destructor ran.
    fs::remove_all(root_);
    fs::create_directories(root_ / "mods");
    // A fixed seed gives the same packages on every run. The generator runs on from one package to
    // the next, so their contents differ.
    std::mt19937_64 random(7);
    std::string payload(PACKAGE_BYTES, '\0');
    for (int i = 0; i < PACKAGES; ++i) {
      for (char& c : payload) c = static_cast<char>(random());
      const std::string name = "Bench" + std::to_string(i);
      mods::gdzip writer;
      writer.open((root_ / "mods" / (name + ".zip")).string());
      writer.add_file(name + "/_metadata", manifest(name));
      writer.add_file(name + "/ModMain.lua", "local name, loader = ...\n");
      writer.add_file(name + "/data.bin", payload, false);
      writer.close();
    }
  }
  ~ModsFolder() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// The first call writes all the packages. Both start-up cases make it before their timed loop, so
// that work stays out of the figures. The user folders and the hook cases' folders lie under the
// same root and go with it at exit.
ModsFolder& folder() {
  static ModsFolder made;
  return made;
}

// Registers again on each call, also inside the timed load_once, so registration has to bear being
// repeated on the global registry.
engine::ClassRegistry& registry() {
  engine::ClassRegistry& classes = engine::ClassRegistry::global();
  sim::register_all_sim_classes(classes);
  return classes;
}

// The loader's whole start-up over the folder; the hashes it had to compute.
int load_once(const fs::path& user, bool* all_loaded) {
  // Declared before the session, which is given its address, so it is destroyed after it. Building
  // and tearing down both count in the measured time.
  engine::ResourceTree tree;
  mods::ModSessionOptions options;
  options.mods_dir = folder().root() / "mods";
  // The packages are the same for all callers; this folder alone decides whether a load finds the
  // caches of an earlier one.
  options.user_dir = user;
  options.tree = &tree;
  options.registry = &registry();
  mods::ModSession session(std::move(options));
  session.load();
  *all_loaded = session.loader().active_mods.size() == PACKAGES;
  return session.loader().hashes_computed;
}

// A launch after one that saw the same packages: the hash and entry caches answer.
void BM_LoaderStartupCached(benchmark::State& state) {
  const fs::path user = folder().root() / "user-cached";
  fs::create_directories(user);
  bool loaded = false;
  load_once(user, &loaded);  // the earlier launch
  int hashed = 0;
  // The counter and the loaded flag keep the values of the last iteration.
  for (auto _ : state) hashed = load_once(user, &loaded);
  state.counters["hashes_computed"] = hashed;
  if (!loaded) state.SkipWithError("not every mod loaded");
}
// Wall time, because loading waits on files and CPU time would leave that waiting out.
BENCHMARK(BM_LoaderStartupCached)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first launch: every package hashed and read.
void BM_LoaderStartupCold(benchmark::State& state) {
  const fs::path user = folder().root() / "user-cold";
  bool loaded = false;
  int hashed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, the second iteration would find what the first one cached. Cold refers to the
    // user folder: the operating system may still hold the packages in memory.
    fs::remove_all(user);
    fs::create_directories(user);
    state.ResumeTiming();
    hashed = load_once(user, &loaded);
  }
  state.counters["hashes_computed"] = hashed;
  if (!loaded) state.SkipWithError("not every mod loaded");
}
BENCHMARK(BM_LoaderStartupCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// One fighter's tick_before through a mod's Lua extension that reads and writes the fighter and walks
// a table with pairs; range(0) = 0 runs an empty extension for comparison.
void BM_FighterTickHook(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count, so the
  // folder starts empty each time.
  const fs::path root = folder().root() / ("hook-" + std::to_string(state.range(0)));
  fs::remove_all(root);
  // The weights add up to 1 + 2 + 3 = 6 in whatever order pairs visits them, and hp - 6 + 6 leaves
  // hp as it was, so the fighter does not change however many iterations run.
  const std::string body = state.range(0) ? R"(
      local seen = 0
      for key, value in pairs(weights) do seen = seen + value end
      host:set("hp", host:get("hp") - seen + seen)
      base(host))"
                                          : "";
  {
    mods::gdzip writer;
    fs::create_directories(root / "mods");
    writer.open((root / "mods" / "Hook.zip").string());
    writer.add_file("Hook/_metadata", manifest("Hook"));
    writer.add_file("Hook/ModMain.lua",
                    "local name, loader = ...\nlocal weights = {a = 1, b = 2, c = 3}\n"
                    "loader.installScriptExtension('Fighter', {tick_before = function(base, host)" +
                        body + "\nend})\n");
    // The package has to be complete before session.load() below reads the folder.
    writer.close();
  }
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  engine::SceneLoader loader(resources, registry());
  engine::SceneTree tree;
  mods::ModSessionOptions options;
  options.mods_dir = root / "mods";
  options.user_dir = root / "user";
  // The session and the scene loader share one resource tree, so both work on the same resources.
  options.tree = &resources;
  options.registry = &registry();
  mods::ModSession session(std::move(options));
  session.load();
  auto match = std::make_unique<sim::Game>("Game");
  session.attach(*match);
  match->scene_loader = &loader;
  // The tree takes ownership; game is a borrowed pointer, good until remove_child.
  auto* game = static_cast<sim::Game*>(tree.get_root().add_child(std::move(match)));
  const engine::Dictionary character{{"name", "res://characters/BaseChar"}};
  if (!game->start_game(false, engine::Dictionary{{"selected_characters",
                                                   engine::Dictionary{{1, character}, {2, character}}},
                                                  {"seed", 1},
                                                  {"stage_width", 1100}})) {
    state.SkipWithError("the match did not start");
    return;
  }
  sim::FighterHooks* hooks = game->p1()->fighter_hooks();
  if (!hooks) {
    state.SkipWithError("the fighter has no hooks");
    return;
  }
  // Calls the hook directly with no match tick around it, so the figure is the hook's own cost.
  for (auto _ : state) hooks->tick_before();
  // A mod that ended up disabled voids the figure, since the loop may not have run its hook
  // throughout.
  if (!session.extensions().disabled_mods().empty()) state.SkipWithError("the hook failed");
  tree.get_root().remove_child(*game);
  tree.end_frame();
  fs::remove_all(root);
}
BENCHMARK(BM_FighterTickHook)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One tick of a ninja mirror (Game::tick, the fighters standing), range(0) = 0 without mods, 1 with a
// mod whose only hook is a fighter's tick_before: every other hook the match calls must cost nothing.
void BM_MirrorTickModded(benchmark::State& state) {
  characters::register_character_classes(registry());
  const bool modded = state.range(0) != 0;
  const fs::path root = folder().root() / ("mirror-" + std::to_string(state.range(0)));
  fs::remove_all(root);
  // Made in both cases. Without mods the session loads an empty folder and is attached all the
  // same, so the package is the one difference between the two figures.
  fs::create_directories(root / "mods");
  if (modded) {
    mods::gdzip writer;
    writer.open((root / "mods" / "Tick.zip").string());
    writer.add_file("Tick/_metadata", manifest("Tick"));
    writer.add_file("Tick/ModMain.lua", R"(local name, loader = ...
      loader.installScriptExtension("Fighter", {tick_before = function(base, host)
        host:set("hp", host:get("hp") - 0)
      end}))");
    writer.close();
  }
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  engine::SceneLoader loader(resources, registry());
  engine::SceneTree tree;
  mods::ModSessionOptions options;
  options.mods_dir = root / "mods";
  options.user_dir = root / "user";
  options.tree = &resources;
  options.registry = &registry();
  mods::ModSession session(std::move(options));
  session.load();
  constexpr std::int64_t TICKS = 3000;
  sim::Game* game = nullptr;
  // Replaces the running match with a fresh one and points game at it; on the first call there is
  // none to remove. It returns whether the match started.
  auto restart = [&] {
    if (game) tree.get_root().remove_child(*game);
    tree.end_frame();
    auto match = std::make_unique<sim::Game>("Game");
    session.attach(*match);
    match->scene_loader = &loader;
    game = static_cast<sim::Game*>(tree.get_root().add_child(std::move(match)));
    const engine::Dictionary character{{"name", "res://characters/stickman/Stickman"}};
    return static_cast<bool>(game->start_game(
        false, engine::Dictionary{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                                  {"seed", 1},
                                  {"stage_width", 1100},
                                  {"game_length", TICKS}}));
  };
  // restart() has to come first, as it sets the game that the hook check reads. Without the mod, a
  // started match is enough.
  if (!restart() || (modded && !game->p1()->fighter_hooks())) {
    state.SkipWithError("the match did not start with its hooks");
    return;
  }
  for (auto _ : state) {
    // Checked before the tick, so a finished match is never stepped. At one tick per iteration,
    // 10,000 iterations restart the match at ticks 3,000, 6,000 and 9,000, outside the timing.
    if (game->current_tick >= TICKS || game->game_finished) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    game->simulate_one_tick();
    game->take_events();
  }
  if (!session.extensions().disabled_mods().empty()) state.SkipWithError("the hook failed");
  // The match goes before the session attached to it, a local that lives until the function
  // returns.
  tree.get_root().remove_child(*game);
  tree.end_frame();
  fs::remove_all(root);
}
// The cost of the mod per tick is the /1 figure minus the /0 figure.
BENCHMARK(BM_MirrorTickModded)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
