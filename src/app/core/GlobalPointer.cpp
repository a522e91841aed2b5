// Where the pointer is and what it lies on: the one hit-test rule for controls on the scaled canvas,
// the pointer as the windows' last event gave it, and the platform window that shows a control.

#include "app/core/Global.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>
#include <QWindow>

namespace app {

bool Global::is_point_over_window(QPoint global_point, const QWidget* control) const {
  if (!started_) return false;
  for (QWidget* w : QApplication::allWidgets()) {
    if (!w->property("ui_window").toBool() || !w->isVisible()) continue;
    if (control && (w == control || w->isAncestorOf(control))) continue;
    if (is_mouse_in_control(w, QPointF(global_point))) return true;
  }
  return false;
}

QRectF Global::screen_rect(const QWidget* control) {
  if (!control) return {};
  return QRectF(control->mapToGlobal(QPointF(0, 0)), control->mapToGlobal(QPointF(control->size().width(),
                                                                                   control->size().height())))
      .normalized();
}

QPoint Global::frame_pointer() {
  if (pointer_frame_open_ && frame_pointer_) return *frame_pointer_;
  const QPoint pointer = seen_pointer_ ? *seen_pointer_ : QCursor::pos();
  if (pointer_frame_open_) frame_pointer_ = pointer;
  return pointer;
}

bool Global::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Wheel:
      // Sent ones may be plain events without a place.
      if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
        seen_pointer_ = pointer->globalPosition().toPoint();
      break;
    case QEvent::Leave: {
      // Out of a window no event follows the pointer: the display server is asked again.
      const auto* widget = qobject_cast<const QWidget*>(watched);
      if ((widget && widget->isWindow()) || qobject_cast<const QWindow*>(watched)) seen_pointer_.reset();
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void Global::begin_pointer_frame() {
  pointer_frame_open_ = true;
  frame_pointer_.reset();
}

void Global::end_pointer_frame() {
  pointer_frame_open_ = false;
  frame_pointer_.reset();
}

QRectF Global::shown_screen_rect(const QWidget* control) {
  if (!control) return {};
  // In the control's own pixels: each parent's rectangle cuts it, up to the top of its tree.
  // The parents' origins are summed on the way up (mapping from each parent walked the tree again).
  QRectF shown(QPointF(0, 0), QSizeF(control->size()));
  QPoint origin(0, 0);
  for (const QWidget* w = control; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    origin -= w->pos();
    shown &= QRectF(QPointF(origin), QSizeF(parent->size()));
  }
  if (shown.isEmpty()) return {};
  return QRectF(control->mapToGlobal(shown.topLeft()), control->mapToGlobal(shown.bottomRight())).normalized();
}

bool Global::contains_point(const QRectF& rect, QPointF point) {
  return point.x() >= rect.left() && point.y() >= rect.top() && point.x() < rect.right() &&
         point.y() < rect.bottom();
}

bool Global::is_mouse_in_control(const QWidget* control, QPointF global_point) {
  if (!control) return false;
  const QPointF local = control->mapFromGlobal(global_point);
  return contains_point(QRectF(QPointF(0, 0), QSizeF(control->size())), local);
}

QWindow* Global::native_window(const QWidget* control) {
  if (!control) return nullptr;
  const QWidget* top = control->window();
  // A tree embedded in a graphics view has no platform window of its own.
  if (const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget()) {
    if (const QGraphicsScene* scene = proxy->scene(); scene && !scene->views().isEmpty())
      return native_window(scene->views().constFirst());
    return nullptr;
  }
  return top->windowHandle();
}

}  // namespace app
