/*
 * Paints three concentric rings whose radii swing on sine waves of the wall clock. A timer asks
 * for repaints, and paintEvent() derives the radii afresh from the current time, so no animation
 * state is carried between frames. Nothing is drawn while Global has a current game.
 */
#include "app/ui/menus/BgCircle.h"

#include <cmath>
#include <numbers>

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include "app/shell/Global.h"

namespace app {

BgCircle::BgCircle(Global& global, QWidget* parent) : QWidget(parent), global_(global) {
  setObjectName("BgCircle");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  startTimer(16);
}

double BgCircle::wave(double from, double to, double period, double seconds) {
  // Maps the sine from -1..1 to 0..1: wave(-5, 5, 8.4, 2.1) is a quarter period in, so t is 1 and
  // the result 5.
  const double t = (std::sin(seconds * 2.0 * std::numbers::pi / period) + 1.0) / 2.0;
  return from + (to - from) * t;
}

std::array<double, 3> BgCircle::radii(double seconds) {
  const double w1 = wave(-VARIANCE, VARIANCE, SPEED, seconds);
  const double w2 = wave(-VARIANCE2, VARIANCE2, SPEED2, seconds);
  // The two outer rings share one wave and so stay 50 apart.
  return {SIZE + w1, SIZE2 + w2, SIZE3 + w2};
}

bool BgCircle::drawing() const { return global_.current_game() == nullptr; }

void BgCircle::timerEvent(QTimerEvent*) {
  if (drawing() && isVisible()) update();
}

void BgCircle::paintEvent(QPaintEvent*) {
  if (!drawing()) return;
  const double seconds = static_cast<double>(QDateTime::currentMSecsSinceEpoch() % 86400000) / 1000.0;
  const std::array<double, 3> r = radii(seconds);
  const struct {
    QColor color;
    double width;
  } rings[3] = {
      {QColor(0x04, 0x57, 0x9a), 2.0}, {QColor(0x0a, 0x1d, 0x3a), 60.0}, {QColor(0x0a, 0x1d, 0x3a), 160.0}};
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The wide rings first, so the thin one stays on top.
  for (int i = 2; i >= 0; --i) {
    QPainterPath path;
    // The end is included so that the last point returns to the first angle and closes the ring.
    for (int s = 0; s <= SEGMENTS; ++s) {
      const double a = 2.0 * std::numbers::pi * s / SEGMENTS;
      const QPointF p = origin + QPointF(std::cos(a), std::sin(a)) * r[i];
      if (s == 0)
        path.moveTo(p);
      else
        path.lineTo(p);
    }
    painter.strokePath(path, QPen(rings[i].color, rings[i].width));
  }
}

}  // namespace app
