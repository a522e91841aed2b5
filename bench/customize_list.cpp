// The customization screen with 500 saved styles, in the whole game window offscreen at 1280x720:
// from the main menu's "customize" to the first painted frame of the screen (its rows built), and
// from "saved styles" to the first painted frame of the list with every row. Each round opens a
// fresh main scene, as leaving the screen does.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/core/Global.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "engine/Files.h"
#include "sim/style/StyleFiles.h"

#include "OffscreenWindow.h"

namespace {

using bench::PaintCounter;

constexpr int STYLE_COUNT = 500;

void write_styles(const std::filesystem::path& folder) {
  for (int i = 0; i < STYLE_COUNT; ++i) {
    sim::StyleRecord r;
    r.style_name = "style " + std::to_string(i * 7919 % STYLE_COUNT) + (i % 3 ? " blue" : " red");
    r.character_color = engine::Color{(i % 10) / 10.0, 0.5, 1.0 - (i % 7) / 7.0, 1.0};
    r.creator = "bench";
    if (!sim::save_style(r, folder)) std::abort();
  }
}

app::Application& game() {
  static app::Application* application = [] {
    write_styles(engine::user_data_dir() / std::string(sim::STYLE_FOLDER));
    auto* a = new app::Application;
    a->start();
    return a;
  }();
  return *application;
}

bool wait_for(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// A fresh main scene with its main menu up.
app::MainWindow* fresh_main_window() {
  app::Application& a = game();
  if (!wait_for([&] { return a.main_window() != nullptr; })) return nullptr;
  app::MainWindow* old = a.main_window();
  a.global().reload();
  if (!wait_for([&] { return a.main_window() && a.main_window() != old; })) return nullptr;
  // The old scene goes as it does in the game's event loop (outside one, deferred deletes wait).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  return a.main_window();
}

// Clicks `button` and waits for the next painted frame of the window.
double click_to_frame(QPushButton* button) {
  PaintCounter counter;
  QWidget* viewport = game().view()->viewport();
  viewport->installEventFilter(&counter);
  QElapsedTimer clock;
  clock.start();
  button->click();
  while (counter.paints == 0 && clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1.0e9;
  viewport->removeEventFilter(&counter);
  return seconds;
}

void BM_OpenScreenWith500Styles(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    app::MainWindow* window = fresh_main_window();
    if (!window) {
      state.SkipWithError("the main scene did not come up");
      return;
    }
    state.ResumeTiming();
    state.SetIterationTime(click_to_frame(window->menus()->main_menu()->customize_button()));
    if (!window->customization_screen()->isVisible() ||
        window->customization_screen()->styles.size() != STYLE_COUNT) {
      state.SkipWithError("the screen is not up with every style");
      return;
    }
  }
}
BENCHMARK(BM_OpenScreenWith500Styles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShowSavedStylesWith500Rows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    app::MainWindow* window = fresh_main_window();
    if (!window) {
      state.SkipWithError("the main scene did not come up");
      return;
    }
    click_to_frame(window->menus()->main_menu()->customize_button());
    auto* manage = window->customization_screen()->findChild<QPushButton*>("ManageStylesButton");
    state.ResumeTiming();
    state.SetIterationTime(click_to_frame(manage));
  }
}
BENCHMARK(BM_ShowSavedStylesWith500Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, true); }
