// The whole game window, offscreen at 1280x720: one window frame while a turn plays back (the
// match's frame step and the full repaint of the view, border art, HUD and panels included), and the
// time from bringing the game up to its first painted frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include "app/shell/Application.h"
#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "engine/Files.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

#include "OffscreenWindow.h"

namespace {

using bench::PaintCounter;

constexpr const char* MATCH_FILE = STILLFRAME_SOURCE_DIR "/tests/characters/fixtures/robot_base.match.json";

app::Application& game() {
  static app::Application* application = [] {
    auto* a = new app::Application;
    a->start();
    return a;
  }();
  return *application;
}

// Brings the game up to its main scene.
app::MainWindow* main_window() {
  app::Application& a = game();
  QElapsedTimer clock;
  clock.start();
  while (!a.main_window() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return a.main_window();
}

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    app::Application& a = game();
    PaintCounter counter;
    a.view()->viewport()->installEventFilter(&counter);
    while (counter.paints == 0 && clock.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1.0e9);
    a.view()->viewport()->removeEventFilter(&counter);
  }
}
// Once: the game comes up once a run.
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowFrameTurnPlayback(benchmark::State& state) {
  app::MainWindow* window = main_window();
  if (!window) {
    state.SkipWithError("the main scene did not come up");
    return;
  }
  app::MainScene* scene = window->scene();
  if (!scene->open_match_file(MATCH_FILE)) {
    state.SkipWithError("the match did not open");
    return;
  }
  app::SceneView* view = game().view();
  const auto submit = [scene] {
    sim::Game* match = scene->game();
    match->p1()->on_action_selected("DashForward", {}, {});
    match->p2()->on_action_selected("DashForward", {}, {});
  };
  std::int64_t frames = 0, playing = 0;
  for (auto _ : state) {
    sim::Game* match = scene->game();
    if (match->p1_turn && match->p2_turn) {
      state.PauseTiming();
      submit();
      state.ResumeTiming();
    }
    if (!match->is_waiting_on_player()) ++playing;
    scene->process_frame(1.0 / 60.0);
    view->viewport()->repaint();
    ++frames;
    if (match->game_finished) {
      state.PauseTiming();
      scene->open_match_file(MATCH_FILE);
      state.ResumeTiming();
    }
  }
  state.counters["playing_share"] = frames ? static_cast<double>(playing) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_WindowFrameTurnPlayback)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, true); }
