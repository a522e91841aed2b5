/*
 * Turns mouse input into a vector kept in point_, in pixels relative to the middle of the bottom
 * edge, and reports it scaled to the host's range. Pointer positions arrive through press_at and
 * drag_to, other values through update_value; both routes run place(), so the same limits hold for
 * each. A left release marks the value as waiting if something was placed since the last one, and
 * frame() then emits data_changed. Painting goes through value_of() too, so it shows the rounded
 * value.
 */
#include "app/screens/panel/SemicirclePlot.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace app {

namespace {
constexpr double PI = std::numbers::pi;
double length(QPointF p) { return std::hypot(p.x(), p.y()); }
QPointF polar(double a, double len) { return {std::cos(a) * len, std::sin(a) * len}; }
// Signed shortest turn between two angles, in [-PI, PI). fmod keeps the sign of its dividend, so a
// negative remainder is shifted up by one turn: from 3 to -3 gives 0.283, not -6.
double angle_diff(double from, double to) {
  double d = std::fmod(to - from + PI, 2.0 * PI);
  if (d < 0) d += 2.0 * PI;
  return d - PI;
}
}  // namespace

SemicirclePlot::SemicirclePlot(const QString& name, const Host& host, int width, QWidget* parent)
    : DataWidget(parent), host_(host) {
  setObjectName(name);
  setFixedSize(width, width / 2);
}

QPointF SemicirclePlot::place(const Host& h, double r, QPointF p, bool from_pointer) {
  if (from_pointer && length(p) > r) p = p / length(p) * r;
  // A zero point has no direction to stretch, so when a length is required it gets a unit vector
  // here and its length in the last step.
  if (p.isNull() && (h.always_max || h.min_length > 0.0))
    p = h.limit_angle ? polar(h.limit_center, 1.0) : QPointF(0.0, -1.0);
  if (h.limit_angle && !p.isNull()) {
    const double a = std::atan2(p.y(), p.x());
    double centre = h.limit_center;
    double d = angle_diff(a, centre);
    if (h.limit_symmetrical) {
      const double d2 = angle_diff(a, h.limit_center + PI);
      if (std::abs(d2) <= std::abs(d)) {
        centre = h.limit_center + PI;
        d = d2;
      }
    }
    // A negative d means the point lies past the centre towards larger angles, so it moves to the
    // upper edge. With centre -PI/2 and range PI, angle 0.5 gives d = -2.07 and lands at 0.
    if (std::abs(d) > h.limit_range / 2.0)
      p = polar(centre - h.limit_range / 2.0 * (d < 0 ? -1.0 : 1.0), length(p));
  }
  if (h.snap && !p.isNull()) {
    // With r = 40, a length of 36 or more becomes 40.
    if (length(p) >= (1.0 - SNAP_AMOUNT) * r) p = p / length(p) * r;
    double a = std::atan2(p.y(), p.x());
    for (int i = 0; i < 8; ++i) {
      const double dir = i * PI / 4.0;
      if (std::abs(angle_diff(a, dir)) < SNAP_AMOUNT) {
        p = polar(dir, length(p));
        a = dir;
      }
    }
    if (h.limit_angle && std::abs(angle_diff(a, h.limit_center)) < SNAP_AMOUNT)
      p = polar(h.limit_center, length(p));
  }
  if (!p.isNull()) {
    if (h.always_max)
      p = p / length(p) * r;
    else if (length(p) < h.min_length * r)
      p = p / length(p) * (h.min_length * r);
  }
  return p;
}

engine::Dictionary SemicirclePlot::value_of(const Host& h, double r, QPointF p) {
  return engine::Dictionary{{"x", static_cast<std::int64_t>(std::round(p.x() / r * h.range))},
                            {"y", static_cast<std::int64_t>(std::round(p.y() / r * h.range))}};
}

engine::Variant SemicirclePlot::get_data() const { return value_of(host_, radius(), point_); }

void SemicirclePlot::update_value(QPointF p) {
  placed_since_release_ = true;
  point_ = place(host_, radius(), p, false);
  update();
}

void SemicirclePlot::init() {
  update_value(host_.default_value * radius());
  Q_EMIT data_changed();
}

void SemicirclePlot::press_at(QPointF pos) {
  // Set first, because drag_to ignores positions while nothing is held.
  held_ = true;
  drag_to(pos);
}

void SemicirclePlot::drag_to(QPointF pos) {
  if (!held_) return;
  placed_since_release_ = true;
  point_ = place(host_, radius(), pos - midpoint(), true);
  update();
}

void SemicirclePlot::release() {
  held_ = false;
  if (placed_since_release_) waiting_ = true;
  placed_since_release_ = false;
}

void SemicirclePlot::right_click() { update_value(QPointF(0.0, 0.0)); }

void SemicirclePlot::frame() {
  if (!waiting_) return;
  // Cleared before the signal, so a release made by a slot is kept for the next frame.
  waiting_ = false;
  Q_EMIT data_changed();
}

void SemicirclePlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) press_at(event->position());
  if (event->button() == Qt::RightButton) right_click();
}
void SemicirclePlot::mouseMoveEvent(QMouseEvent* event) { drag_to(event->position()); }
void SemicirclePlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) release();
}

void SemicirclePlot::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = midpoint();
  const double r = radius();
  p.setPen(Qt::NoPen);
  p.setBrush(flash_ ? QColor(0x33, 0x33, 0x33) : QColor(0, 0, 0, 217));
  // drawPie counts sixteenths of a degree counter-clockwise from three o'clock, so this fills the
  // upper half.
  p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180 * 16);
  if (host_.snap_radius > 0.0) {
    p.setPen(QPen(QColor(0, 255, 0, 128), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, host_.snap_radius * r, host_.snap_radius * r);
  }
  p.setPen(QPen(QColor(255, 255, 255, 166), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r - 2, r - 2);
  for (int i = 0; i < 8; ++i) {
    p.setPen(QPen(QColor(255, 255, 255, i % 2 ? 38 : 64), 1.0));
    p.drawLine(c, c + polar(i * PI / 4.0, r - 2));
  }
  // With range 10 and r = 40 the nub moves in steps of 4 pixels.
  const engine::Dictionary v = value_of(host_, r, point_);
  const QPointF nub = c + QPointF(std::round(v.get("x").to_int() / host_.range * r),
                                  std::round(v.get("y").to_int() / host_.range * r));
  p.setPen(QPen(Qt::white, 1.0));
  p.drawLine(c, nub);
  p.setBrush(Qt::white);
  p.drawEllipse(nub, 3, 3);
}

}  // namespace app
