/*
 * A timer tick about every 16 ms compares the radii for the current time with those of the last
 * paint and asks for a repaint only when they differ. paintEvent records what it drew in painted_
 * for the next comparison. The radii depend on the clock alone, so skipped ticks lose nothing.
 */
#include "app/screens/menus/BgCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include "app/core/Global.h"

namespace app {

BgCircle::BgCircle(Global& global, QWidget* parent) : QWidget(parent), global_(global) {
  setObjectName("BgCircle");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  startTimer(16);
}

// Time 0 gives the midpoint and a quarter period gives `to`: wave(-5, 5, 8.4, 2.1) is 5.
double BgCircle::wave(double from, double to, double period, double seconds) {
  const double t = (std::sin(seconds * 2.0 * std::numbers::pi / period) + 1.0) / 2.0;
  return from + (to - from) * t;
}

std::array<double, 3> BgCircle::radii(double seconds) {
  const double w1 = wave(-VARIANCE, VARIANCE, SPEED, seconds);
  const double w2 = wave(-VARIANCE2, VARIANCE2, SPEED2, seconds);
  return {SIZE + w1, SIZE2 + w2, SIZE3 + w2};
}

// Rounding lets timerEvent compare radii exactly: 70.3 / 0.5 is 140.6, which rounds to 141 and
// gives 70.5.
std::array<double, 3> BgCircle::drawn_radii(double seconds) {
  std::array<double, 3> r = radii(seconds);
  for (double& radius : r) radius = std::round(radius / DRAW_STEP) * DRAW_STEP;
  return r;
}

double BgCircle::now_seconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch() % 86400000) / 1000.0;
}

bool BgCircle::drawing() const { return global_.current_game() == nullptr; }

void BgCircle::timerEvent(QTimerEvent*) {
  if (!drawing() || !isVisible()) {
    // Forgetting the last paint makes the first tick after the circles return ask for a repaint,
    // even if the radii happen to match.
    painted_.reset();
    return;
  }
  if (!painted_ || *painted_ != drawn_radii(now_seconds())) update();
}

void BgCircle::paintEvent(QPaintEvent*) {
  if (!drawing()) return;
  const std::array<double, 3> r = drawn_radii(now_seconds());
  painted_ = r;
  const struct {
    QColor color;
    double width;
  } rings[3] = {
      {QColor(0x04, 0x57, 0x9a), 2.0}, {QColor(0x0a, 0x1d, 0x3a), 60.0}, {QColor(0x0a, 0x1d, 0x3a), 160.0}};
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The wide rings first, so the thin one stays on top. Each ring is filled as the band between two
  // circles: the same picture as a stroke of its width, at a fraction of the cost.
  for (int i = 2; i >= 0; --i) {
    const double half = rings[i].width / 2.0;
    // The path's default odd-even fill leaves the inner ellipse empty: radius 70 and width 2 fill
    // from 69 to 71.
    QPainterPath band;
    band.addEllipse(origin, r[i] + half, r[i] + half);
    band.addEllipse(origin, std::max(0.0, r[i] - half), std::max(0.0, r[i] - half));
    painter.fillPath(band, rings[i].color);
  }
}

}  // namespace app
