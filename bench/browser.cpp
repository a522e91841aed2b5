// The mod browser in the whole game window, offscreen at 1280x720 (the 640x360 canvas drawn at twice
// its size, under the game's theme), made as the mod list makes it, with the run's services:
// - a page answer of 100 mods with logos to the cards laid out and painted in the next window frame,
//   with the pictures first seen (decoded from the disk cache on the loader's workers afterwards) and
//   already in memory (set as the cards are made);
// - one frame of scrolling through a tab of 500 cards, text only and with every picture shown: the
//   scroll step and the window's repaint, the main thread's whole work of that frame;
// - the main thread's share of a decoded picture arriving for a card: handing it to the card alone,
//   and with the frame that shows it;
// - memory while paging and scrolling through 2,000 cards whose logos are animated: the process's
//   resident size after each 500 cards, which stays level once the caches are full.
// No request leaves the machine: the repository's hosts map to a local stand-in, and every picture is
// in the disk cache before its card asks for it.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIOTabView.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/images/ModIOImage.h"
#include "app/screens/browser/images/ThumbnailLoader.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "engine/Files.h"
#include "repository/RepositorySettings.h"
#include "repository/RepositoryStandIn.h"

#include "../tests/app/screens/browser/images/ImageFixtures.h"
#include "OffscreenWindow.h"

namespace {

using bench::PaintCounter;

constexpr int TAB_ITEMS = 500;
constexpr int PAGE_ITEMS = 100;

// A logo as the image host sends it: 320x180 PNG with detail, so it is not a trivial decode.
QByteArray logo_bytes(int seed) {
  QImage image(320, 180, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x + seed) % 256, y, (x * y + seed) % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  return bytes;
}

QJsonObject record(int id, bool logo) {
  QJsonObject mod{{"id", id},
                  {"name", QString("Arena number %1").arg(id)},
                  {"summary", "A stage with a long summary line that wraps"},
                  {"description_plaintext", "A stage with a long summary line that wraps, and more about it."},
                  {"submitted_by", QJsonObject{{"username", "maker"}}},
                  {"date_updated", 1700000000},
                  {"stats", QJsonObject{{"downloads_total", 12345 * (id % 97)}, {"ratings_total", 10}, {"ratings_positive", 7}}},
                  {"tags", QJsonArray{QJsonObject{{"name", "Stage"}}, QJsonObject{{"name", "Night"}}}}};
  if (logo)
    mod["logo"] = QJsonObject{{"thumb_320x180", QString("https://thumbs.trovix-media.net/logos/%1.png").arg(id)}};
  return mod;
}

QJsonObject page_of(int first_id, int count, int total, bool logos) {
  QJsonArray data;
  for (int i = 0; i < count; ++i) data.append(record(first_id + i, logos));
  return QJsonObject{{"data", data}, {"result_total", total}};
}

bool wait_for(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// The stand-in that every repository host maps to, so nothing leaves the machine.
repository::RepositoryStandIn& standin() {
  static auto* s = new repository::RepositoryStandIn;
  return *s;
}

app::Application& game() {
  static app::Application* application = [] {
    const engine::Expected<int> port = standin().listen(0);
    if (!port) std::abort();
    repository::RepositorySettings settings;
    settings.transport_host = "127.0.0.1";
    settings.transport_port = *port;
    settings.extra_ca = {standin().certificate().certificate};
    auto* a = new app::Application;
    a->set_repository_settings(settings);
    a->start();
    return a;
  }();
  return *application;
}

// The pictures of the ids in the disk cache, as an earlier session left them.
void cache_logos(int first_id, int count) {
  static const QByteArray bytes = logo_bytes(7);
  const std::filesystem::path dir = engine::user_data_dir() / "modio_cache";
  std::filesystem::create_directories(dir);
  for (int id = first_id; id < first_id + count; ++id) {
    std::ofstream(app::ModIOImage::thumb_path(dir, QString::number(id)), std::ios::binary)
        .write(bytes.constData(), bytes.size());
  }
}

// The browser on the game's main window, as the mod list opens it, with its Mods view in front.
struct Browser {
  Browser() {
    app::Application& a = game();
    if (!wait_for([&] { return a.main_window() != nullptr; })) return;
    main = a.main_window();
    browser = new app::ModIOBrowser(app::ModIOBrowser::run_services(&a.global()), main);
    browser->setGeometry(0, 0, main->width(), main->height());
    main->menus()->hide_main_menu();
    browser->open();
    browser->layout()->activate();
    QCoreApplication::processEvents();
  }
  ~Browser() {
    if (browser) {
      browser->thumbnails()->wait_for_decodes();
      delete browser;
    }
    if (main) main->menus()->show_main_menu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  bool ok() const { return browser != nullptr; }
  app::ModIOTabView* mods() const { return browser->views[app::ModIOBrowser::TAB_MODS]; }

  // An answer to the view's latest load, as the repository client hands it over.
  void answer(const QJsonObject& page) {
    app::ModIOTabView* view = mods();
    view->searching = true;
    browser->_on_mods_received(page, 200, {app::ModIOBrowser::TAB_MODS, QVariant::fromValue<qint64>(view->generation)});
  }
  // A fresh load of the view: its cards go, as a new search takes them away.
  void reset() {
    mods()->clear_rows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ++mods()->generation;
    mods()->offset = 0;
  }
  // Runs the game's event loop until the window has painted a frame; its seconds.
  double until_frame(const QElapsedTimer& clock) {
    QWidget* viewport = game().view()->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    while (counter.paints == 0 && clock.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    viewport->removeEventFilter(&counter);
    return static_cast<double>(clock.nsecsElapsed()) / 1.0e9;
  }
  // Every card's picture delivered.
  bool pictures_shown() const {
    for (app::ModIOBrowserRow* card : mods()->rows)
      if (card->thumbnail()->texture().is_null()) return false;
    return true;
  }
  void settle() {
    wait_for([&] { return browser->thumbnails()->decoding() == 0 && !browser->thumbnails()->is_busy(); });
    QCoreApplication::processEvents();
  }

  app::MainWindow* main = nullptr;
  app::ModIOBrowser* browser = nullptr;
};

// Arg 0: the pictures are first seen (in the disk cache only); 1: the loader holds them already.
void BM_PageOf100CardsToFirstFrame(benchmark::State& state) {
  const bool in_memory = state.range(0) == 1;
  Browser b;
  if (!b.ok()) {
    state.SkipWithError("the main scene did not come up");
    return;
  }
  int first_id = 100000;
  cache_logos(first_id, PAGE_ITEMS);
  double all_pictures_ms = 0.0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    b.reset();
    if (!in_memory) {
      first_id += PAGE_ITEMS;
      cache_logos(first_id, PAGE_ITEMS);
    }
    b.settle();
    const QJsonObject page = page_of(first_id, PAGE_ITEMS, PAGE_ITEMS, true);
    QElapsedTimer clock;
    clock.start();
    b.answer(page);
    state.SetIterationTime(b.until_frame(clock));
    if (b.mods()->rows.size() != PAGE_ITEMS) {
      state.SkipWithError("the page did not show every card");
      return;
    }
    wait_for([&] { return b.pictures_shown(); }, 10000);
    all_pictures_ms += static_cast<double>(clock.nsecsElapsed()) / 1.0e6;
    ++rounds;
    if (!b.pictures_shown()) {
      state.SkipWithError("not every picture arrived");
      return;
    }
  }
  if (rounds > 0) state.counters["ms_to_all_pictures"] = all_pictures_ms / static_cast<double>(rounds);
}
BENCHMARK(BM_PageOf100CardsToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg 0: cards without logos (text only); 1: every card shows its picture.
void BM_ScrollFrameThrough500Cards(benchmark::State& state) {
  const bool pictures = state.range(0) == 1;
  Browser b;
  if (!b.ok()) {
    state.SkipWithError("the main scene did not come up");
    return;
  }
  constexpr int first_id = 200000;
  if (pictures) cache_logos(first_id, TAB_ITEMS);
  b.reset();
  for (int at = 0; at < TAB_ITEMS; at += PAGE_ITEMS) b.answer(page_of(first_id + at, PAGE_ITEMS, TAB_ITEMS, pictures));
  if (pictures && !wait_for([&] { return b.pictures_shown(); })) {
    state.SkipWithError("not every picture arrived");
    return;
  }
  b.settle();
  QScrollBar* bar = b.mods()->scroll->verticalScrollBar();
  {
    QElapsedTimer clock;
    clock.start();
    b.until_frame(clock);
  }
  int step = 24;
  // How many pictures a frame draws.
  PaintCounter thumbs;
  for (app::ModIOBrowserRow* card : b.mods()->rows) card->thumbnail()->installEventFilter(&thumbs);
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
    QElapsedTimer clock;
    clock.start();
    bar->setValue(bar->value() + step);
    state.SetIterationTime(b.until_frame(clock));
  }
  state.counters["cards"] = static_cast<double>(b.mods()->rows.size());
  state.counters["columns"] = b.mods()->columns();
  state.counters["pictures_drawn"] = benchmark::Counter(thumbs.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollFrameThrough500Cards)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg 0: the picture handed to its card (what the loader's delivery does on the main thread); 1: the
// same and the window frame that shows it.
void BM_ApplyDecodedPicture(benchmark::State& state) {
  const bool with_frame = state.range(0) == 1;
  Browser b;
  if (!b.ok()) {
    state.SkipWithError("the main scene did not come up");
    return;
  }
  constexpr int first_id = 300000;
  b.reset();
  for (int at = 0; at < TAB_ITEMS; at += PAGE_ITEMS) b.answer(page_of(first_id + at, PAGE_ITEMS, TAB_ITEMS, false));
  b.settle();
  {
    QElapsedTimer clock;
    clock.start();
    b.until_frame(clock);
  }
  // Two decoded pictures in turn, so every delivery changes what the card shows.
  const app::ModIOTexture pictures[2] = {
      app::ModIOImage::texture_from_bytes(logo_bytes(1), app::ModIOImage::THUMB_SIZE),
      app::ModIOImage::texture_from_bytes(logo_bytes(2), app::ModIOImage::THUMB_SIZE)};
  app::ThumbnailLoader* loader = b.browser->thumbnails();
  int round = 0;
  for (auto _ : state) {
    // A card in view: the first rows of the tab.
    const QString id = QString::number(first_id + round % 8);
    const app::ModIOTexture& picture = pictures[round % 2];
    ++round;
    QElapsedTimer clock;
    clock.start();
    Q_EMIT loader->thumbnail_ready(id, picture);
    state.SetIterationTime(with_frame ? b.until_frame(clock) : static_cast<double>(clock.nsecsElapsed()) / 1.0e9);
  }
  state.counters["cards"] = static_cast<double>(b.mods()->rows.size());
}
BENCHMARK(BM_ApplyDecodedPicture)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr int ANIMATED_CARDS = 2000;
constexpr int ANIMATION_FRAMES = 24;

// The process's resident memory, in MiB.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The animated logos of the ids in the disk cache: 320x180, every frame a different colour.
void cache_animated_logos(int first_id, int count) {
  static const QByteArray bytes =
      app::test::gif_of(320, 180, app::test::gif_frames(ANIMATION_FRAMES, QRect(0, 0, 320, 180), 5), 0);
  const std::filesystem::path dir = engine::user_data_dir() / "modio_cache";
  std::filesystem::create_directories(dir);
  for (int id = first_id; id < first_id + count; ++id) {
    std::ofstream(app::ModIOImage::thumb_path(dir, QString::number(id)), std::ios::binary)
        .write(bytes.constData(), bytes.size());
  }
}

// Pages of the browser's size, one after another as the next button brings them, each scrolled from top
// to bottom with its logos playing.
void BM_MemoryScrolling2000AnimatedCards(benchmark::State& state) {
  Browser b;
  if (!b.ok()) {
    state.SkipWithError("the main scene did not come up");
    return;
  }
  constexpr int first_id = 400000;
  constexpr int page = app::ModIOBrowser::PAGE_SIZE;
  cache_animated_logos(first_id, ANIMATED_CARDS);
  const double start_mib = resident_mib();
  double peak_mib = start_mib;
  QList<double> after;  // after the page that passes each 500 cards
  for (auto _ : state) {
    for (int shown = 0; shown < ANIMATED_CARDS; shown += page) {
      b.reset();
      b.mods()->offset = shown;
      const int count = std::min(page, ANIMATED_CARDS - shown);
      b.answer(page_of(first_id + shown, count, ANIMATED_CARDS, true));
      if (!wait_for([&] { return b.pictures_shown(); })) {
        state.SkipWithError("not every picture arrived");
        return;
      }
      QScrollBar* bar = b.mods()->scroll->verticalScrollBar();
      for (int at = 0; at <= bar->maximum(); at += 120) {
        bar->setValue(at);
        QElapsedTimer clock;
        clock.start();
        b.until_frame(clock);
      }
      peak_mib = std::max(peak_mib, resident_mib());
      if ((shown + count) % 500 < page) after.append(resident_mib());
    }
  }
  state.counters["cards"] = ANIMATED_CARDS;
  state.counters["frames_per_logo"] = ANIMATION_FRAMES;
  state.counters["rss_start_MiB"] = start_mib;
  for (qsizetype i = 0; i < after.size(); ++i)
    state.counters[QString("rss_after_%1_MiB").arg((i + 1) * 500).toStdString()] = after[i];
  state.counters["rss_peak_MiB"] = peak_mib;
  state.counters["thumb_cache_MiB"] =
      static_cast<double>(b.browser->thumbnails()->texture_bytes()) / (1024.0 * 1024.0);
  state.counters["thumb_cache_cap_MiB"] =
      static_cast<double>(app::ThumbnailLoader::TEXTURE_CACHE_BYTES) / (1024.0 * 1024.0);
  state.counters["mod_cache_records"] = static_cast<double>(b.browser->_mod_cache.size());
}
BENCHMARK(BM_MemoryScrolling2000AnimatedCards)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, true); }
