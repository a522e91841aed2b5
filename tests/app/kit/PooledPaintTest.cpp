#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include "app/kit/PooledPaint.h"

namespace app {
namespace {

constexpr int WIDTH = 1300;
constexpr int HEIGHT = 740;
const QColor BACKDROP(40, 40, 60);

// Large antialiased strokes and fills, partly transparent, and a caption: what the match view draws.
void scene(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(10, 10, 150, 90), QColor(20, 20, 30));
  p.setPen(QPen(QColor(120, 255, 120, 160), 9.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(20.3, 15.7), QPointF(140.2, 95.1));
  p.drawLine(QPointF(30.0, 95.0), QPointF(120.5, 20.25));
  QPainterPath body;
  body.addEllipse(QPointF(110.4, 60.6), 30.0, 45.0);
  p.fillPath(body, QColor(200, 80, 40, 200));
  // Across the whole canvas.
  p.drawLine(QPointF(5.5, 350.2), QPointF(630.3, 4.9));
  QPainterPath tall;
  tall.addEllipse(QPointF(400.3, 180.6), 60.0, 130.0);
  p.fillPath(tall, QColor(40, 120, 220, 180));
  p.setPen(Qt::white);
  p.drawText(QRectF(20, 40, 120, 30), Qt::AlignCenter, "Ready in 10f");
}

struct Case {
  const char* name;
  QTransform transform;
  QRegion region;
  double opacity;
};

QImage backdrop() {
  QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
  image.fill(BACKDROP);
  return image;
}

int largest_difference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                        std::abs(qBlue(pa) - qBlue(pb))});
    }
  }
  return worst;
}

QImage painted_directly(const Case& s) {
  QImage image = backdrop();
  QPainter p(&image);
  p.setTransform(s.transform);
  p.setOpacity(s.opacity);
  p.setClipRegion(s.region);
  scene(p);
  return image;
}

const Case SETUPS[] = {
    {"unscaled", QTransform(), QRegion(0, 0, 170, 110), 1.0},
    {"doubled", QTransform::fromScale(2.0, 2.0), QRegion(0, 0, 170, 110), 1.0},
    // A window whose shape differs from the canvas puts it at a fractional offset.
    {"doubled at a fractional offset",
     QTransform::fromScale(2.0, 2.0) * QTransform::fromTranslate(13.5, 7.25), QRegion(0, 0, 170, 110), 1.0},
    // Two separate dirty areas: nothing between them is touched.
    {"doubled, two areas", QTransform::fromScale(2.0, 2.0),
     QRegion(15, 12, 40, 30) + QRegion(100, 50, 60, 50), 1.0},
    // A whole canvas repainted, as while the camera moves.
    {"a whole doubled canvas", QTransform::fromScale(2.0, 2.0), QRegion(0, 0, 640, 360), 1.0},
    {"a whole doubled canvas at a fractional offset",
     QTransform::fromScale(2.0, 2.0) * QTransform::fromTranslate(0.5, 0.75), QRegion(0, 0, 640, 360), 1.0},
    // After a larger paint: nothing of it shows through.
    {"translucent", QTransform::fromScale(1.5, 1.5), QRegion(0, 0, 170, 110), 0.6},
};

QImage painted_in_pool(const Case& s, QThread** ran_on) {
  QImage image = backdrop();
  QPainter p(&image);
  p.setTransform(s.transform);
  p.setOpacity(s.opacity);
  paint_in_pool(p, s.region, [&](QPainter& q) {
    *ran_on = QThread::currentThread();
    scene(q);
  });
  return image;
}

TEST(PooledPaint, MatchesPaintingDirectlyFromAPoolThread) {
  for (const Case& s : SETUPS) {
    SCOPED_TRACE(s.name);
    QThread* ran_on = nullptr;
    const QImage pooled = painted_in_pool(s, &ran_on);
    EXPECT_NE(ran_on, QThread::currentThread());
    // Antialiased edges composed through the image round a level apart at most.
    EXPECT_LE(largest_difference(pooled, painted_directly(s)), 2);
    // Outside the region the device keeps what it had.
    EXPECT_EQ(pooled.pixel(WIDTH - 1, HEIGHT - 1), BACKDROP.rgb());
  }
}

// A painter on an image with no clip of its own is painted in place from the pool thread: the very
// pixels of a direct paint. A painter with a clip goes through the image and keeps to its clip.
TEST(PooledPaint, PaintsAnImageInPlaceOnlyWhereNothingButTheRegionLimitsIt) {
  for (const Case& s : SETUPS) {
    SCOPED_TRACE(s.name);
    QThread* ran_on = nullptr;
    EXPECT_EQ(painted_in_pool(s, &ran_on), painted_directly(s));
    EXPECT_NE(ran_on, QThread::currentThread());
  }
  const Case& s = SETUPS[4];
  const QRect kept_clip(100, 40, 300, 200);
  const auto paint = [&](bool pooled) {
    QImage image = backdrop();
    QPainter p(&image);
    p.setTransform(s.transform);
    p.setClipRect(kept_clip);
    if (pooled) {
      paint_in_pool(p, s.region, scene);
    } else {
      p.setClipRegion(s.region, Qt::IntersectClip);
      scene(p);
    }
    return image;
  };
  const QImage pooled = paint(true);
  EXPECT_LE(largest_difference(pooled, paint(false)), 2);
  // Outside the painter's clip (the line across the canvas passes there) nothing changed.
  const QImage before = backdrop();
  const QRectF kept = s.transform.mapRect(QRectF(kept_clip));
  for (int y = 0; y < HEIGHT; y += 3) {
    for (int x = 0; x < WIDTH; x += 3) {
      if (!kept.contains(QPointF(x + 0.5, y + 0.5))) {
        ASSERT_EQ(pooled.pixel(x, y), before.pixel(x, y)) << x << "," << y;
      }
    }
  }
}

// A draw that covers its area with an opaque colour first leaves the kept image of a whole canvas
// uncleared; a region of two areas still clears it, so nothing of the last paint lands between them.
TEST(PooledPaint, AnOpaqueDrawOverTheKeptImageShowsNothingOfTheLastPaint) {
  const auto opaque_scene = [](QPainter& p) {
    p.fillRect(QRectF(0, 0, 640, 360), QColor(24, 26, 36));
    scene(p);
  };
  const QTransform doubled = QTransform::fromScale(2.0, 2.0);
  const struct {
    const char* name;
    QRegion region;
  } cases[] = {{"the whole canvas", QRegion(0, 0, 640, 360)},
               {"two areas", QRegion(0, 0, 300, 360) + QRegion(340, 0, 300, 360)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A different, partly transparent picture of the whole canvas first: the image is kept after it.
    QImage before = backdrop();
    {
      QPainter p(&before);
      p.setTransform(doubled);
      paint_in_pool(p, QRegion(0, 0, 640, 360),
                    [](QPainter& q) { q.fillRect(QRectF(0, 0, 640, 360), QColor(255, 0, 0, 120)); });
    }
    QImage pooled = backdrop();
    {
      QPainter p(&pooled);
      p.setTransform(doubled);
      paint_in_pool(p, c.region, opaque_scene, true);
    }
    QImage direct = backdrop();
    {
      QPainter p(&direct);
      p.setTransform(doubled);
      p.setClipRegion(c.region);
      opaque_scene(p);
    }
    EXPECT_EQ(pooled, direct);
  }
}

TEST(PooledPaint, PaintsInPlaceWhenNoPoolThreadIsFree) {
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  pool.setMaxThreadCount(1);
  QSemaphore release_busy, busy_started;
  pool.start([&] {
    busy_started.release();
    release_busy.acquire();
  });
  busy_started.acquire();
  const Case& s = SETUPS[1];
  QThread* ran_on = nullptr;
  QImage image = backdrop();
  {
    QPainter p(&image);
    p.setTransform(s.transform);
    paint_in_pool(p, s.region, [&](QPainter& q) {
      ran_on = QThread::currentThread();
      // The raster engine hands its own large fills to the pool and waits for them: free it first.
      release_busy.release();
      pool.waitForDone();
      scene(q);
    });
  }
  pool.setMaxThreadCount(threads);
  EXPECT_EQ(ran_on, QThread::currentThread());
  EXPECT_EQ(image, painted_directly(s));
}

}  // namespace
}  // namespace app
