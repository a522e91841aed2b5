// The mod browser's Mods view offscreen on the game's 640x360 screen, with no network: a page of 100
// cards from its answer to the first painted frame, and one frame of scrolling through 500 cards (the
// scroll step and the repaint, the main thread's work of a frame).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include "app/ui/browser/ModIOBrowser.h"
#include "app/ui/browser/ModIOTabView.h"

#include "OffscreenWindow.h"

namespace {

QJsonObject page_of(int first, int count, int total) {
  QJsonArray data;
  for (int i = first; i < first + count; ++i) {
    data.append(QJsonObject{{"id", 10000 + i},
                            {"name", QString("Mod number %1").arg(i)},
                            {"summary", QString("A summary of mod %1 that takes a line or two").arg(i)}});
  }
  return QJsonObject{{"data", data}, {"result_total", total}};
}

struct Screen {
  Screen() {
    screen.resize(640, 360);
    browser = new app::ModIOBrowser({}, &screen);
    browser->setGeometry(0, 0, 640, 360);
    screen.show();
    QElapsedTimer clock;
    clock.start();
    while (!screen.windowHandle()->isExposed() && clock.elapsed() < 5000) QCoreApplication::processEvents();
  }
  app::ModIOTabView* mods() const { return browser->views[app::ModIOBrowser::TAB_MODS]; }
  // An answer of the view's latest load, as the repository client gives it.
  void answer(const QJsonObject& page) {
    app::ModIOTabView* view = mods();
    view->searching = true;
    browser->_on_mods_received(page, 200, {app::ModIOBrowser::TAB_MODS, QVariant::fromValue<qint64>(view->generation)});
  }
  void paint() {
    browser->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    screen.repaint();
  }

  QWidget screen;
  app::ModIOBrowser* browser = nullptr;
};

void BM_PageOf100CardsToFirstFrame(benchmark::State& state) {
  Screen s;
  const QJsonObject page = page_of(0, 100, 100);
  for (auto _ : state) {
    s.mods()->clear_rows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ++s.mods()->generation;
    QElapsedTimer clock;
    clock.start();
    s.answer(page);
    s.paint();
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
  }
}
BENCHMARK(BM_PageOf100CardsToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollFrameThrough500Cards(benchmark::State& state) {
  Screen s;
  for (int first = 0; first < 500; first += 100) s.answer(page_of(first, 100, 500));
  s.paint();
  QScrollBar* bar = s.mods()->scroll->verticalScrollBar();
  int step = 24;
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
    bar->setValue(bar->value() + step);
    s.paint();
  }
  state.counters["cards"] = static_cast<double>(s.mods()->rows.size());
}
BENCHMARK(BM_ScrollFrameThrough500Cards)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, true); }
