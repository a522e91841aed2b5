// Rebuilding both action panels at a turn opening for a character with 40 menu moves (the base
// fighter's moves and sixteen attacks, some with data panels): every button with its drawn icon, every
// box and data panel. The budget is 5 ms for both panels.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QEvent>

#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/MoveButton.h"
#include "app/view/PoseLibrary.h"
#include "engine/ClassRegistry.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace {

std::string forty_move_character() {
  std::string states;
  for (int i = 0; i < 16; ++i) {
    std::string options;
    if (i % 4 == 1)
      options = R"(, "data_options": [{"name": "Aim", "kind": "Vector", "default": {"x": 100, "y": 0}}])";
    else if (i % 4 == 2)
      options =
          R"(, "data_options": [{"name": "Direction", "kind": "Direction", "directions": ["E", "NE", "SE"]}])";
    else if (i % 4 == 3)
      options = R"(, "data_options": [{"name": "Shots", "kind": "Count", "min": 0, "max": 5, "default": 1}])";
    if (!states.empty()) states += ",";
    states +=
        R"({"type": "CharacterState", "name": "Attack)" + std::to_string(i) +
        R"(", "props": {"title": "Attack )" + std::to_string(i) + R"(", "type": ")" +
        std::string(i % 3 == 0 ? "Special" : "Attack") +
        R"(", "anim_length": 20, "interrupt_from_string": "Grounded", "interrupt_into_string": "Grounded\nWait")" +
        options + "}}";
  }
  return R"({"inherits": "res://characters/BaseChar", "name": "Forty", "children": [{"name": "StateMachine", "children": [)" +
         states + "]}]}";
}

void BM_RebuildBothPanels(benchmark::State& state) {
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  sim::register_all_sim_classes(registry);
  engine::SceneTree tree;
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  auto overlay = std::make_shared<engine::MemoryMount>();
  overlay->add("characters/Forty.json", forty_move_character());
  resources.mount(overlay);
  engine::SceneLoader loader(resources, registry);
  sim::ReplayManager replays(std::filesystem::temp_directory_path());
  auto match = std::make_unique<sim::Game>("Game");
  match->scene_loader = &loader;
  match->replay_manager = &replays;
  auto* game = static_cast<sim::Game*>(tree.get_root().add_child(std::move(match)));
  engine::Dictionary chars;
  chars.set(1, engine::Dictionary{{"name", "res://characters/Forty"}});
  chars.set(2, engine::Dictionary{{"name", "res://characters/Forty"}});
  const sim::GameStartResult started = game->start_game(
      true, engine::Dictionary{{"selected_characters", chars}, {"seed", 1}, {"stage_width", 1100}});
  if (!started) {
    state.SkipWithError(started.error().c_str());
    return;
  }
  sim::FrameDriver driver;
  for (int i = 0; i < 2000 && !(game->p1_turn && game->p2_turn); ++i) {
    driver.physics_frame(*game);
    tree.end_frame();
  }
  app::PoseLibrary poses;
  poses.load_for_scene(resources, "res://characters/BaseChar");
  // Children of the game's window, as in the main scene.
  QWidget window;
  window.resize(640, 360);
  window.show();
  app::ActionPanel p1(1, &window), p2(2, &window);
  p1.set_opponent(&p2);
  p2.set_opponent(&p1);
  for (auto _ : state) {
    p1.init(game, &poses);
    p2.init(game, &poses);
    p1.activate();
    p2.activate();
    // The game's event loop runs between frames: the layout requests and deferred deletions a rebuild
    // posts are handled there, and belong to its cost. Left queued, every later widget deletion would
    // scan them, and each iteration would be slower than the one before.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchmark::DoNotOptimize(p1.buttons().size());
  }
  state.counters["moves"] = static_cast<double>(p1.buttons().size() - 1);
}
BENCHMARK(BM_RebuildBothPanels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
