/*
 * Turns the camera's speed into a field of drifting white streaks. Each render frame the feed
 * gives the frame length first and then the speed, because set_speed() smooths and times with the
 * stored length. paintEvent() hands draw() to the pool, where each line's place, strength and size
 * are worked out anew from noise, tick and speed, so no line keeps state between frames.
 */
#include "app/view/SpeedLines.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "app/kit/PooledPaint.h"

namespace app {

SpeedLines::SpeedLines(QWidget* parent) : QWidget(parent) {
  setObjectName("SpeedLines");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

double SpeedLines::smoothing_weight(double dt) {
  // One minus the share of the gap that remains, so the result doesn't depend on the frame rate:
  // dt = 1/60 gives 0.95, and two frames of 1/120 at about 0.776 each also close 95% of it.
  return 1.0 - std::pow(1.0 - INTENSITY_LERP_AT_60HZ, 60.0 * dt);
}

void SpeedLines::set_speed(double s) {
  const double t = smoothing_weight(last_dt_);
  const double target = std::clamp(std::abs(s) / CAMERA_SPEED_DIVISOR, MIN_INTENSITY, 1.0);
  smoothed_target_ += (target - smoothed_target_) * t;
  // Squaring holds slow motion back: speed 8 settles at 0.5 and draws at 0.25, while a still
  // camera settles at 0.05, whose square 0.0025 is under MIN_DRAW_INTENSITY.
  intensity_ = smoothed_target_ * smoothed_target_;
  if (target >= SUSTAINED_TARGET_THRESHOLD) {
    // The cap of twice the threshold (0.1 s) leaves 0.05 s of slower motion before the brightness
    // starts to fall.
    sustained_above_ = std::min(sustained_above_ + last_dt_, SUSTAINED_TIME_THRESHOLD * 2.0);
  } else {
    sustained_above_ = std::max(sustained_above_ - last_dt_, 0.0);
  }
  speed_ = s;
}

double SpeedLines::ease(double x, double c) {
  x = std::clamp(x, 0.0, 1.0);
  if (c > 0.0 && c < 1.0) return 1.0 - std::pow(1.0 - x, 1.0 / c);
  if (c >= 1.0) return std::pow(x, c);
  if (c < 0.0) {
    if (x < 0.5) return std::pow(2.0 * x, -c) * 0.5;
    return 1.0 - std::pow(1.0 - (x - 0.5) * 2.0, -c) * 0.5;
  }
  return 0.0;
}

engine::Vector2 SpeedLines::wrap(engine::Vector2 p) {
  double x = std::fmod(p.x, WIDTH);
  double y = std::fmod(p.y, HEIGHT);
  // fmod keeps the sign of its input: -10 stays -10 and becomes 630 here.
  if (x < 0.0) x += WIDTH;
  if (y < 0.0) y += HEIGHT;
  return {x, y};
}

bool SpeedLines::draws() const { return on && enabled && intensity_ > MIN_DRAW_INTENSITY; }

void SpeedLines::draw(QPainter& p) {
  lines_drawn_ = 0;
  if (!draws()) return;
  double len = std::hypot(dir_.x, dir_.y);
  const engine::Vector2 d = len > 0.0 ? engine::Vector2{dir_.x / len, dir_.y / len} : engine::Vector2{};
  const double brightness =
      LOW_SPEED_VISIBILITY +
      (1.0 - LOW_SPEED_VISIBILITY) * std::clamp(sustained_above_ / SUSTAINED_TIME_THRESHOLD, 0.0, 1.0);
  const double u = tick / TICK_DIV * speed_;
  QPen pen(Qt::white);
  pen.setCapStyle(Qt::FlatCap);
  for (int i = 0; i < NUM_LINES; ++i) {
    // Sampled without the tick, so a line keeps its own strength over time; a negative one makes l
    // negative and the line is skipped below.
    const double variation = noise2.get_noise_1d(100.0 - i);
    const engine::Vector2 base{noise.get_noise_2d(i, u) * 6400.0, noise2.get_noise_2d(i, u) * 3600.0};
    const double drift = tick * speed_ * std::abs(intensity_);
    const engine::Vector2 pos = wrap({base.x + d.x * drift, base.y + d.y * drift});
    const auto fade_to = [&pos](engine::Vector2 a) {
      return std::hypot(std::abs(pos.x - a.x) / CHARACTER_FADE_RADIUS_X,
                        std::abs(pos.y - a.y) / CHARACTER_FADE_RADIUS_Y);
    };
    // Distance to the nearer fighter, in fade radii: 175 units to the side is 0.5, which ease() at
    // 0.6 lifts to about 0.69.
    const double s = std::min(fade_to(p1_anchor_), fade_to(p2_anchor_));
    const double l = intensity_ * variation * ease(s, intensity_easing) * brightness;
    if (l <= 0.0) continue;
    const double length = LINE_MIN_SIZE + (LINE_MAX_SIZE - LINE_MIN_SIZE) * l;
    QColor color(Qt::white);
    color.setAlphaF(std::min(1.0, l));
    pen.setColor(color);
    pen.setWidthF(1.5 + l);
    p.setPen(pen);
    p.drawLine(QPointF(pos.x - d.x * length * 0.5, pos.y - d.y * length * 0.5),
               QPointF(pos.x + d.x * length * 0.5, pos.y + d.y * length * 0.5));
    ++lines_drawn_;
  }
}

void SpeedLines::paintEvent(QPaintEvent* event) {
  // Repainted whenever the view under it is: with nothing to draw, a trip to the pool for nothing.
  if (!draws()) {
    lines_drawn_ = 0;
    return;
  }
  QPainter painter(this);
  // Each long line is a large fill, which on the GUI thread the raster engine splits across the pool
  // and waits for: a hundred waits a frame.
  paint_in_pool(painter, event->region(), [this](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width() / WIDTH, height() / HEIGHT);
    draw(p);
  });
}

}  // namespace app
