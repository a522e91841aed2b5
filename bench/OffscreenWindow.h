// What the benchmarks of the Qt game share: counting a widget's paints, and a main that runs them
// offscreen.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>

#include "engine/Files.h"

namespace bench {

// Counts the paints of the widgets it filters.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// The body of main: offscreen with no sound, the user data in a fresh folder when own_home (so a run
// neither reads nor leaves the player's files), a QApplication before any widget, then the benchmarks.
inline int run_offscreen(int argc, char** argv, bool own_home) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::optional<QTemporaryDir> home;
  if (own_home) {
    home.emplace();
    if (!home->isValid()) return 1;
    engine::set_user_data_dir_override(home->path().toStdString());
  }
  int qt_argc = 1;
  QApplication qt(qt_argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::quick_exit(0);
}

}  // namespace bench
