#include "app/kit/PooledPaint.h"

#include <algorithm>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QSemaphore>
#include <QThreadPool>
#include <QTransform>

namespace app {

namespace {

constexpr qint64 KEPT_IMAGE_PIXELS = 256 * 1024;

void paint_here(QPainter& painter, const QRegion& region, const std::function<void(QPainter&)>& draw) {
  painter.save();
  painter.setClipRegion(region, Qt::IntersectClip);
  draw(painter);
  painter.restore();
}

// The pixels of painter's own image, when nothing but the system clip limits it there, that clip
// holds area (device pixels) and it paints over: a pool thread may paint them in place while the GUI thread
// waits. Else null.
QImage device_pixels(QPainter& painter, const QRect& area) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image || painter.hasClipping() ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return {};
  const auto* image = static_cast<const QImage*>(device);
  if (!image->rect().contains(area)) return {};
  const QRegion system = engine->systemClip();
  if (!system.isEmpty() && !(QRegion(area) - system).isEmpty()) return {};
  // The same memory under a second image (the first has its painter); constBits never detaches.
  return QImage(const_cast<uchar*>(image->constBits()), image->width(), image->height(), image->bytesPerLine(),
                image->format());
}

// Runs job on a pool thread and waits for it, without the event loop; false when no thread was free
// (then nothing ran).
bool run_pooled(const std::function<void()>& job) {
  QSemaphore done;
  if (!QThreadPool::globalInstance()->tryStart([&] {
        job();
        done.release();
      }))
    return false;
  done.acquire();
  return true;
}

}  // namespace

void paint_in_pool(QPainter& painter, const QRegion& region, const std::function<void(QPainter&)>& draw,
                   bool opaque) {
  const QTransform device = painter.deviceTransform();
  bool invertible = false;
  const QTransform back = device.inverted(&invertible);
  const QRectF exact = device.mapRect(QRectF(region.boundingRect()));
  const QRect area = exact.toAlignedRect();
  // Every pixel of the image lies in the region and is covered whole: nothing of before shows.
  const bool covered =
      opaque && region.rectCount() == 1 && device.type() <= QTransform::TxScale && QRectF(area) == exact;
  if (area.isEmpty()) return;
  if (!invertible) {
    paint_here(painter, region, draw);
    return;
  }
  const QPainter::RenderHints hints = painter.renderHints();
  const QFont font = painter.font();
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  const double opacity = painter.opacity();
  const auto set_up = [&](QPainter& p, const QTransform& transform) {
    p.setRenderHints(hints);
    p.setFont(font);
    p.setPen(pen);
    p.setBrush(brush);
    p.setOpacity(opacity);
    p.setTransform(transform);
    p.setClipRegion(region);
  };
  // Painted where the device keeps its pixels, the draw lands as a direct paint does: no image to
  // clear and none to compose (a whole view's blend, split across the pool and waited for).
  if (QImage in_place = device_pixels(painter, area); !in_place.isNull()) {
    const bool pooled = run_pooled([&] {
      QPainter p(&in_place);
      set_up(p, device);
      draw(p);
      p.end();
    });
    if (!pooled) paint_here(painter, region, draw);
    return;
  }
  // A large area (the whole view, painted each frame while the camera moves) keeps its image from
  // paint to paint: a fresh one cost its clearing in page faults. Small ones come and go. The image
  // is cleared on the pool thread.
  // What the pool thread reads is not written until it is done: the GUI thread waits for the job
  // without running its event loop, so no tick, input or timer touches the match, the view's state
  // or its fonts and images (shared copies only read) meanwhile; painter and its device (the
  // backing store, painted in place) are idle; every job the draw starts is joined inside it; and
  // `kept` is this function's alone, reused only from the GUI thread after the wait.
  static QImage kept;
  QImage fresh;
  const bool large = static_cast<qint64>(area.width()) * area.height() >= KEPT_IMAGE_PIXELS;
  if (large && kept.size() != area.size()) kept = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (!large) fresh = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  QImage& image = large ? kept : fresh;
  const bool pooled = run_pooled([&] {
    if (!covered) image.fill(Qt::transparent);
    QPainter p(&image);
    set_up(p, device * QTransform::fromTranslate(-area.x(), -area.y()));
    draw(p);
    p.end();
  });
  if (!pooled) {
    paint_here(painter, region, draw);
    return;
  }
  // Undo the painter's transform so the image lands pixel for pixel on the device.
  painter.save();
  painter.setOpacity(1.0);
  painter.setWorldTransform(QTransform::fromTranslate(area.x(), area.y()) * back, true);
  painter.drawImage(QPoint(0, 0), image);
  painter.restore();
}

}  // namespace app
