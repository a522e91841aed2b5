// The mod browser's page of cards: a page of 100 cards made, laid out and drawn once the answer is in
// (the main thread's share; the target is 200 ms), and one thumbnail's decode (a worker thread's).

#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "OffscreenWindow.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/images/ModIOImage.h"

namespace {

// Card i gets id 1000 + i and its own name, download count and logo URL, so the cards of a page
// differ; i = 0 has no downloads, i = 99 has 1,222,155.
QJsonObject record(int i) {
  return QJsonObject{{"id", 1000 + i},
                     {"name", QString("Arena number %1").arg(i)},
                     {"summary", "A stage with a long summary line that wraps"},
                     {"description_plaintext", "A stage with a long summary line that wraps, and more about it."},
                     {"submitted_by", QJsonObject{{"username", "maker"}}},
                     {"stats", QJsonObject{{"downloads_total", 12345 * i}, {"ratings_total", 10}, {"ratings_positive", 7}}},
                     {"tags", QJsonArray{QJsonObject{{"name", "Stage"}}, QJsonObject{{"name", "Night"}}}},
                     {"logo", QJsonObject{{"thumb_320x180", QString("https://thumbs.trovix-media.net/%1.png").arg(i)}}}};
}

QByteArray picture(const char* format) {
  QImage image(320, 180, QImage::Format_RGB32);
  // Red wraps at 256, so x = 300 gives 44; y stays below 180 and needs no wrap. Blue takes the
  // product, so at (300, 100) it is 30000 % 256 = 48.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

void BM_CardPage(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // The picture is decoded once and the records are built before the loop, so the page's time
  // holds neither.
  const app::ModIOTexture thumb = app::ModIOImage::texture_from_bytes(picture("png"), app::ModIOImage::THUMB_SIZE);
  QList<QJsonObject> records;
  for (int i = 0; i < count; ++i) records.append(record(i));
  for (auto _ : state) {
    // The page lives inside the loop, so its destruction is timed too. It deletes the grid and the
    // cards, which become its children in addWidget.
    QWidget page;
    page.resize(1280, 720);
    auto* grid = new QGridLayout(&page);
    for (int i = 0; i < count; ++i) {
      auto* card = new app::ModIOBrowserRow();
      // Five columns: card 7 goes to row 1, column 2, and 100 cards fill 20 rows.
      grid->addWidget(card, i / 5, i % 5);
      card->set_card_width(128);
      card->setup(records[i]);
      card->set_signed_in(true);
      card->set_thumbnail(thumb);
    }
    // The page is never shown, so without this call no card would be painted.
    page.grab();  // layout and one paint of every card
    benchmark::DoNotOptimize(grid->count());
  }
  state.counters["cards"] = count;
}
BENCHMARK(BM_CardPage)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DecodeThumbnail(benchmark::State& state) {
  // Arg 0 decodes a PNG, 1 a JPEG of the same pixels; the encoding stays outside the timed loop.
  const QByteArray bytes = picture(state.range(0) == 0 ? "png" : "jpeg");
  for (auto _ : state) {
    const app::ModIOTexture texture = app::ModIOImage::texture_from_bytes(bytes, app::ModIOImage::THUMB_SIZE);
    benchmark::DoNotOptimize(texture.frames.size());
  }
}
BENCHMARK(BM_DecodeThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_offscreen(argc, argv, true); }
