/*
 * Filters the stage's mouse moves, maps each position through the shared window into the HUD's
 * coordinates, and keeps the stage's tool tip equal to the HUD's answer.
 */
#include "app/hud/HudTips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "app/hud/HudLayer.h"

namespace app {

HudTips::HudTips(HudLayer& hud, QWidget& stage) : QObject(&stage), hud_(hud), stage_(&stage) {
  // Without tracking, Qt sends moves only while a button is held, and plain hovering would show no
  // tip.
  stage.setMouseTracking(true);
  stage.installEventFilter(this);
}

bool HudTips::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stage_ && event->type() == QEvent::MouseMove) {
    const QPoint at = stage_->mapTo(hud_.window(), static_cast<QMouseEvent*>(event)->position().toPoint());
    const QString tip = hud_.isVisible() ? hud_.tip_at(hud_.mapFrom(hud_.window(), at)) : QString();
    if (stage_->toolTip() != tip) stage_->setToolTip(tip);
  }
  return false;
}

}  // namespace app
