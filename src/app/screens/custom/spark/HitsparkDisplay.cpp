/*
 * Holds one spark, advances it on each tick and paints it inside a framed box; a spark that has
 * run out stays held but is not drawn.
 */
#include "app/screens/custom/spark/HitsparkDisplay.h"

#include <QPainter>

namespace app {

HitsparkDisplay::HitsparkDisplay(QWidget* parent) : QWidget(parent) {
  setObjectName("HitsparkDisplay");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

HitsparkDisplay::~HitsparkDisplay() = default;

void HitsparkDisplay::play(std::unique_ptr<particles::HitSparkEffect> spark) {
  spark_ = std::move(spark);
  update();
}

void HitsparkDisplay::tick() {
  if (!spark_) return;
  spark_->tick();
  update();
}

void HitsparkDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The widget is declared opaque, so Qt clears nothing beforehand: this fill must cover the whole
  // box, even without a spark.
  painter.fillRect(rect(), QColor(0x12, 0x14, 0x1a));
  painter.setPen(QColor(0x2c, 0x30, 0x3b));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!spark_ || !spark_->alive()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect().adjusted(1, 1, -1, -1));
  // The spark stands at its own origin: the box's centre is where the hit lands.
  painter.translate(width() / 2.0, height() / 2.0);
  spark_->draw(painter);
}

}  // namespace app
