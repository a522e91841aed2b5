// The whole game window, offscreen at 1280x720: one window frame while a turn plays back (the
// match's frame step and the full repaint of the view, border art, HUD and panels included), the time
// from bringing the game up to its first painted frame, the worst frame of a played match with the
// turn backups on and off, the frame at a match's end (its autosave), and the panels' share of a turn
// opening.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include "app/core/Global.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/MoveButton.h"
#include "app/shell/Application.h"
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

// Plays a match turn by turn as a player would, through the panels: each side takes one of the moves
// its panel offers (which one varies with the turn), or Hold. Ends are reopened as a new match.
class ScriptedMatch {
 public:
  explicit ScriptedMatch(app::MainScene& scene) : scene_(scene) {}

  bool open() {
    if (!scene_.open_match_file(MATCH_FILE)) return false;
    scene_.set_ghost_enabled(false);
    return true;
  }
  bool side_turn_open() const {
    const sim::Game* match = scene_.game();
    return match && (match->p1_turn || match->p2_turn);
  }
  bool turn_open() const {
    const sim::Game* match = scene_.game();
    return match && match->p1_turn && match->p2_turn && scene_.ui_layer()->actionable;
  }
  void submit(int turn) {
    for (int side = 1; side <= 2; ++side) {
      app::ActionPanel* panel = scene_.action_panel(side);
      std::vector<app::MoveButton*> offered;
      for (app::MoveButton* b : panel->buttons())
        if (b != panel->hold_button() && !b->isHidden()) offered.push_back(b);
      const std::size_t pick = static_cast<std::size_t>(turn * 3 + side * 5) % (offered.size() + 2);
      bool taken = false;
      if (pick < offered.size()) {
        offered[pick]->ensure_data_node();
        taken = panel->on_action_submitted(offered[pick]->action_name(), offered[pick]->get_data());
      }
      if (!taken) panel->on_action_submitted("Continue");
    }
  }

 private:
  app::MainScene& scene_;
};

app::MainScene* opened_scene(benchmark::State& state, ScriptedMatch*& script) {
  app::MainWindow* window = main_window();
  if (!window) {
    state.SkipWithError("the main scene did not come up");
    return nullptr;
  }
  static ScriptedMatch* shared = new ScriptedMatch(*window->scene());
  script = shared;
  if (!script->open()) {
    state.SkipWithError("the match did not open");
    return nullptr;
  }
  return window->scene();
}

constexpr int MATCH_TURNS = 200;
// A turn that never opens again (a bug) must not hang the run.
constexpr int FRAMES_PER_TURN_LIMIT = 2000;

// The worst window frame (the match's frame step and the repaint) of a 200-turn played match, with the
// replay backup of every turn on (1) or off (0): what the backups add to the player's worst frame. The
// frames in which a turn opens, where the backup is made, are also given apart ("opening_").
void BM_WorstFrameOfAPlayedMatch(benchmark::State& state) {
  ScriptedMatch* script = nullptr;
  app::MainScene* scene = opened_scene(state, script);
  if (!scene) return;
  app::Global& global = game().global();
  const bool backups_before = global.enable_replay_backups;
  global.enable_replay_backups = state.range(0) != 0;
  app::SceneView* view = game().view();
  std::vector<double> frames, openings;
  for (auto _ : state) {
    frames.clear();
    openings.clear();
    script->open();
    QElapsedTimer clock;
    // A match's set-up up to its first turn is not play.
    bool setting_up = true;
    for (int turn = 0; turn < MATCH_TURNS; ++turn) {
      // The submitted turn closes when the match takes the actions, then the next one opens.
      bool closed = !script->turn_open();
      for (int i = 0; i < FRAMES_PER_TURN_LIMIT && !(closed && script->turn_open()); ++i) {
        const bool side_turn_before = script->side_turn_open();
        clock.start();
        scene->process_frame(1.0 / 60.0);
        view->viewport()->repaint();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1.0e6;
        if (!setting_up) {
          frames.push_back(ms);
          // The backup is made in the frame where the first side's turn opens.
          if (!side_turn_before && script->side_turn_open()) openings.push_back(ms);
        }
        if (scene->game()->game_finished) {
          script->open();
          setting_up = true;
        }
        closed = closed || !script->turn_open();
      }
      setting_up = false;
      script->submit(turn);
    }
    state.SetIterationTime(std::accumulate(frames.begin(), frames.end(), 0.0) / 1.0e3);
  }
  // A writer still busy would be the next benchmark's cost.
  QCoreApplication::processEvents();
  global.enable_replay_backups = backups_before;
  std::sort(frames.begin(), frames.end());
  std::sort(openings.begin(), openings.end());
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["worst_ms"] = frames.empty() ? 0.0 : frames.back();
  state.counters["median_ms"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
  state.counters["opening_worst_ms"] = openings.empty() ? 0.0 : openings.back();
  state.counters["opening_median_ms"] = openings.empty() ? 0.0 : openings[openings.size() / 2];
}
BENCHMARK(BM_WorstFrameOfAPlayedMatch)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame in which a played match ends, where its automatic save is made (a replay file synced to
// disk). A short match (300 ticks) is played to its time limit, both sides holding at every turn; the
// figure is the worst of the ending frame and the few after it, over the iterations.
constexpr int END_FRAMES_WATCHED = 5;

void BM_FrameAtAMatchsEnd(benchmark::State& state) {
  app::MainWindow* window = main_window();
  QTemporaryDir dir;
  const std::filesystem::path short_match = dir.filePath("short.match.json").toStdString();
  {
    constexpr std::string_view LENGTH = "\"game_length\": 2000";
    std::string match = engine::read_file(MATCH_FILE).value_or(std::string());
    const std::size_t at = match.find(LENGTH);
    if (!window || at == std::string::npos ||
        !engine::write_file_atomic(short_match, match.replace(at, LENGTH.size(), "\"game_length\": 300"))) {
      state.SkipWithError("the short match could not be made");
      return;
    }
  }
  app::MainScene* scene = window->scene();
  app::SceneView* view = game().view();
  std::vector<double> ends;
  for (auto _ : state) {
    if (!scene->open_match_file(short_match)) {
      state.SkipWithError("the match did not open");
      return;
    }
    scene->set_ghost_enabled(false);
    double worst = 0.0;
    int after_end = -1;
    QElapsedTimer clock;
    for (int frame = 0; frame < 20 * FRAMES_PER_TURN_LIMIT && after_end < END_FRAMES_WATCHED; ++frame) {
      sim::Game* match = scene->game();
      if (after_end < 0 && match->p1_turn && match->p2_turn) {
        match->p1()->on_action_selected("Continue", {}, {});
        match->p2()->on_action_selected("Continue", {}, {});
      }
      clock.start();
      scene->process_frame(1.0 / 60.0);
      view->viewport()->repaint();
      const double ms = static_cast<double>(clock.nsecsElapsed()) / 1.0e6;
      if (after_end < 0 && scene->game()->game_finished) after_end = 0;
      if (after_end >= 0) {
        worst = std::max(worst, ms);
        ++after_end;
      }
    }
    if (after_end < 0) {
      state.SkipWithError("the match did not end");
      return;
    }
    ends.push_back(worst);
    state.SetIterationTime(worst / 1.0e3);
    // The next match starts with the last one's file written.
    scene->replay_writer().finish();
  }
  std::sort(ends.begin(), ends.end());
  state.counters["worst_end_ms"] = ends.empty() ? 0.0 : ends.back();
  state.counters["median_end_ms"] = ends.empty() ? 0.0 : ends[ends.size() / 2];
}
BENCHMARK(BM_FrameAtAMatchsEnd)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The panels' work at a turn opening, over the turns of a played match: both panels opened for the
// turn and the layout that posts. The match runs with its panels kept closed, so the bench opens them
// itself, at the same moment the match would. The repaint that follows (the panels' pixels, whichever
// way they were reached) is timed apart, as "then_paint_ms".
void BM_TurnOpeningPanels(benchmark::State& state) {
  ScriptedMatch* script = nullptr;
  app::MainScene* scene = opened_scene(state, script);
  if (!scene) return;
  app::SceneView* view = game().view();
  app::UILayer* ui = scene->ui_layer();
  ui->network.panels_closed = true;
  app::ActionPanel* panels[] = {scene->action_panel(1), scene->action_panel(2)};
  int turn = 0;
  double paint_ms = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    script->submit(turn++);
    bool closed = !script->turn_open();
    for (int i = 0; i < FRAMES_PER_TURN_LIMIT && !(closed && script->turn_open()); ++i) {
      scene->process_frame(1.0 / 60.0);
      view->viewport()->repaint();
      if (scene->game()->game_finished) script->open();
      closed = closed || !script->turn_open();
    }
    // What the turn before left for the event loop is not this opening's work.
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
    for (app::ActionPanel* panel : panels) panel->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    state.PauseTiming();
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::sendPostedEvents();
    view->viewport()->repaint();
    paint_ms += static_cast<double>(clock.nsecsElapsed()) / 1.0e6;
    state.ResumeTiming();
  }
  ui->network.panels_closed = false;
  state.counters["then_paint_ms"] = turn ? paint_ms / turn : 0.0;
}
BENCHMARK(BM_TurnOpeningPanels)->Iterations(MATCH_TURNS)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, true); }
