/*
 * Draws a side's burst charge as a bar with a label over it. refresh turns the fighter's counters
 * into value_ and fill_, from which paintEvent and fill_color later draw.
 */
#include "app/hud/BurstMeter.h"

#include <algorithm>

#include <QPainter>

#include "app/hud/HudPalette.h"
#include "sim/fighter/Fighter.h"

namespace app {

BurstMeter::BurstMeter(QWidget* parent) : QWidget(parent) {
  setObjectName("BurstMeter");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  ready_label_ = new QLabel("BURST", this);
  ready_label_->setObjectName("ReadyLabel");
  ready_label_->setAlignment(Qt::AlignCenter);
  ready_label_->setStyleSheet("color: #111319; font-size: 6px; font-weight: bold;");
}

void BurstMeter::set_reverse(bool reverse) {
  reverse_ = reverse;
  update();
}

QColor BurstMeter::fill_color() const {
  if (fill_ == Fill::Ready) return reverse_ ? hud::EMBER : hud::TIDE;
  return reverse_ ? QColor(0x8a, 0x5a, 0x1c) : QColor(0x3b, 0x7d, 0x76);
}

void BurstMeter::refresh() {
  if (!fighter) return;
  // An available burst overrides the charge: the bar reads 1.0 however low burst_meter is.
  const bool ready = fighter->bursts_available > 0;
  const double value = ready ? 1.0
                             : std::clamp(static_cast<double>(fighter->burst_meter) /
                                              static_cast<double>(sim::Fighter::MAX_BURST_METER),
                                          0.0, 1.0);
  const Fill fill = ready ? Fill::Ready : Fill::Charging;
  // isHidden equals ready exactly when the label is in the wrong state. isVisible would not do
  // here, as it is also false while a parent is hidden.
  if (ready_label_->isHidden() == ready) ready_label_->setVisible(ready);
  // Fed every tick; repaints only when the bar changes.
  if (value == value_ && fill == fill_ && painted_) return;
  value_ = value;
  fill_ = fill;
  // The comparison above may skip repaints only from here on.
  painted_ = true;
  update();
}

void BurstMeter::resizeEvent(QResizeEvent*) { ready_label_->setGeometry(rect()); }

void BurstMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF frame(0.5, 0.5, width() - 1.0, height() - 1.0);
  p.setPen(QPen(hud::RULE, 1.0));
  p.setBrush(hud::NIGHT);
  p.drawRect(frame);
  // At 100 pixels wide the frame spans 99 and the fill at most 98, so a value of 0.5 paints 49.
  const double w = (frame.width() - 1.0) * value_;
  const double x = reverse_ ? frame.right() - 0.5 - w : frame.left() + 0.5;
  p.fillRect(QRectF(x, frame.top() + 0.5, w, frame.height() - 1.0), fill_color());
}

}  // namespace app
