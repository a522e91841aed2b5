/*
 * Turns mouse and touch events into one press of a control and reports its global positions
 * through a callback. The control passes its own events to mouse_press or own_touch, which start a
 * press; the event filter then carries it to the release. Both sides share the control's pressed
 * flag and finger id, where -1 means no finger.
 */
#include "app/core/PressFollower.h"

#include <utility>

#include <QApplication>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

#include "app/core/Global.h"

namespace app {

PressFollower::PressFollower(QWidget* control, bool& pressed, int& touch_id, Take take)
    : QObject(control), control_(control), pressed_(pressed), touch_id_(touch_id), take_(std::move(take)) {
  // Installed on the application, the filter sees events for every object, so eventFilter has to
  // narrow them down itself.
  qApp->installEventFilter(this);
}

bool PressFollower::mouse_press(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || synthesized_from_touch(event)) return false;
  pressed_ = true;
  take_(event->globalPosition());
  event->accept();
  return true;
}

bool PressFollower::own_touch(QTouchEvent* event) {
  event->accept();
  if (event->type() != QEvent::TouchBegin) return false;
  bool began = false;
  for (const QEventPoint& point : event->points()) {
    // Because touch_id_ is set inside the loop, a second finger landing in the same event is shut
    // out too: with ids 3 and 4 both new, only 3 is taken.
    if (point.state() != QEventPoint::State::Pressed || touch_id_ >= 0) continue;
    pressed_ = true;
    touch_id_ = point.id();
    began = true;
    take_(point.globalPosition());
  }
  return began;
}

void PressFollower::touch_drag(QTouchEvent* event) {
  const bool cancelled = event->type() == QEvent::TouchCancel;
  for (const QEventPoint& point : event->points()) {
    if (point.id() != touch_id_) continue;
    if (point.state() == QEventPoint::State::Released || cancelled) {
      // Cleared before the callback, so the control already reads itself as released when it gets
      // the last position.
      pressed_ = false;
      touch_id_ = -1;
      take_(point.globalPosition());
    } else if (point.state() == QEventPoint::State::Updated) {
      take_(point.globalPosition());
      event->accept();
    }
  }
}

// Returns false on every path: the filter follows the press but never withholds an event from its
// receiver.
bool PressFollower::eventFilter(QObject* watched, QEvent* event) {
  if (!pressed_) return false;
  if (!watched->isWindowType() || watched != Global::native_window(control_)) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (synthesized_from_touch(mouse) || touch_id_ >= 0) return false;
      take_(mouse->globalPosition());
      event->accept();
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (synthesized_from_touch(mouse) || mouse->button() != Qt::LeftButton || touch_id_ >= 0) return false;
      pressed_ = false;
      take_(mouse->globalPosition());
      return false;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      touch_drag(static_cast<QTouchEvent*>(event));
      return false;
    default:
      return false;
  }
}

}  // namespace app
