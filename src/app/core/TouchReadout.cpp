/*
 * Draws a short outlined text near a point and takes it away after a set time. show_readout sizes,
 * places and raises the label, sets a deadline and starts the timer; process_frame checks the
 * deadline at each tick and calls hide_readout, which stops the timer.
 */
#include "app/core/TouchReadout.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "app/core/Global.h"
#include "app/kit/Theme.h"

namespace app {

namespace {

std::int64_t steady_ms() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

// A size of 3.0 becomes 2.0 and 0.1 becomes 0.5; infinity, like NaN, gives 1.0.
double clamp_scale(double readout_size) {
  // A NaN from a hand-edited file must not reach the font.
  if (!std::isfinite(readout_size)) return 1.0;
  return std::clamp(readout_size, TouchReadout::MIN_SCALE, TouchReadout::MAX_SCALE);
}

}  // namespace

TouchReadout::TouchReadout(Global& global, QWidget* screen)
    : QWidget(screen), global_(global), clock_(&steady_ms) {
  setObjectName("TouchReadout");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  frame_timer_ = new QTimer(this);
  frame_timer_->setInterval(FRAME_MS);
  connect(frame_timer_, &QTimer::timeout, this, &TouchReadout::process_frame);
  apply_size_option();
  hide();
}

TouchReadout::~TouchReadout() = default;

int TouchReadout::font_size_for(double readout_size) {
  return static_cast<int>(std::round(FONT_SIZE * clamp_scale(readout_size)));
}

// Halves round up: at scale 1.0 the 1.5 becomes 2 pixels, and at 0.5 the 0.75 becomes 1.
int TouchReadout::outline_for(double readout_size) {
  return static_cast<int>(std::round(OUTLINE_SIZE * clamp_scale(readout_size)));
}

// An empty clock brings back the steady one, since calling an empty std::function throws.
void TouchReadout::set_clock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(&steady_ms); }

void TouchReadout::apply_size_option() {
  font_px_ = font_size_for(global_.touch_readout_size);
  outline_px_ = outline_for(global_.touch_readout_size);
  QFont f(Theme::UI_FONT_FAMILY);
  f.setBold(true);
  f.setPixelSize(font_px_);
  setFont(f);
}

QSize TouchReadout::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text_) + 2 * outline_px_, metrics.height() + 2 * outline_px_);
}

QSize TouchReadout::minimumSizeHint() const { return sizeHint(); }

void TouchReadout::show_readout(QObject* owner, const QString& text, QPointF anchor_pos) {
  if (!global_.touch_readout_enabled) {
    hide_readout();
    return;
  }
  // Must come before the measuring below, which uses the font and outline set here.
  apply_size_option();
  _readout_owner = owner;
  text_ = text;
  const QSize size = minimumSizeHint();
  const QSize area = parentWidget() ? parentWidget()->size() : size;
  const double w = size.width();
  const double h = size.height();
  double x = anchor_pos.x() - w / 2.0;
  double y = anchor_pos.y() - (h + ANCHOR_GAP);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // forbids; a label too large for the screen starts at the margin.
  x = std::clamp(x, double(EDGE_MARGIN), std::max(double(EDGE_MARGIN), area.width() - w - EDGE_MARGIN));
  // With an anchor at 30 and a height of 20, y is 30 - 66 = -36 and is raised to 4.
  y = std::clamp(y, double(EDGE_MARGIN), std::max(double(EDGE_MARGIN), area.height() - h - EDGE_MARGIN));
  setGeometry(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)), size.width(), size.height());
  show();
  // Above every sibling, windows included.
  raise();
  update();
  // Each call moves the deadline: shown at 1000 and again at 1500, the label hides at the first
  // tick from 2700 on.
  _readout_until = now() + SHOW_MS;
  frame_timer_->start();
}

void TouchReadout::hide_readout() {
  hide();
  _readout_owner = nullptr;
  frame_timer_->stop();
}

void TouchReadout::process_frame() {
  if (isHidden()) return;
  if (!global_.touch_readout_enabled || now() >= _readout_until) hide_readout();
}

void TouchReadout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics metrics(font());
  QPainterPath path;
  // addText takes the baseline, so the ascent is added to keep the glyph tops inside the widget.
  path.addText(QPointF(outline_px_, outline_px_ + metrics.ascent()), font(), text_);
  // The stroke is centred on the glyph edge, so twice the width puts outline_px_ outside it.
  painter.strokePath(
      path, QPen(QColor(0, 0, 0, 255), 2.0 * outline_px_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Filled last, to cover the inner half of the stroke.
  painter.fillPath(path, QColor(255, 255, 255, 255));
}

}  // namespace app
