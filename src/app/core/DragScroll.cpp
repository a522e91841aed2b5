/*
 * Follows one press at a time and turns it into scrolling once it has travelled far enough. The
 * application-wide filter hands mouse and touch events of the game's native window to begin,
 * update and end. begin only notes the point, update looks for the scroll area and moves its bars,
 * and end says whether the release must be swallowed. Mouse events that Qt makes from touches are
 * kept apart, so a finger is not followed twice.
 */
#include "app/core/DragScroll.h"

#include <cmath>
#include <functional>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTouchEvent>
#include <QWindow>

#include "app/core/Global.h"
#include "app/core/PressFollower.h"
#include "app/core/Window.h"

namespace app {

namespace {

// Far outside any control: a release there lets go of a press without clicking anything.
constexpr double FAR_AWAY = -1.0e6;

// methodOffset skips inherited methods, so only a name declared by the object's own class counts,
// not one from a base class. The method must be known to Qt's meta-object system, as a slot,
// signal or invokable.
bool declares_own_method(const QObject* object, const char* name) {
  const QMetaObject* meta = object->metaObject();
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
    if (meta->method(i).name() == name) return true;
  return false;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Depth first over the shown tree, children from the last (drawn on top) to the first.
void walk_top_first(QWidget* widget, int depth, const std::function<void(QWidget*, int)>& visit) {
  // A hidden widget ends the walk for its whole subtree.
  if (!widget || widget->isHidden()) return;
  visit(widget, depth);
  const QObjectList& children = widget->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (child && !child->isWindow()) walk_top_first(child, depth + 1, visit);
  }
}

}  // namespace

DragScroll::DragScroll(QWidget* root, QObject* parent) : QObject(parent), _root(root) {
  qApp->installEventFilter(this);
}

DragScroll::~DragScroll() = default;

bool DragScroll::consumes_scroll_drag(const QWidget* widget) {
  return qobject_cast<const QSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) || declares_own_method(widget, "_handle_touch_drag") ||
         declares_own_method(widget, "_handle_drag_event") || Window::offers_value(widget);
}

// Takes the deepest scroll area under the point and then lets a scroll bar, a control that uses
// drags or a draggable window veto it. A veto gives null; the search does not fall back to an
// outer area.
QAbstractScrollArea* DragScroll::decide_target(QPointF p) const {
  if (!_root) return nullptr;
  QAbstractScrollArea* area = nullptr;
  int area_depth = -1;
  walk_top_first(_root, 0, [&](QWidget* widget, int depth) {
    auto* candidate = qobject_cast<QAbstractScrollArea*>(widget);
    // The strict comparison keeps the first area found at a depth. As the walk goes from the top
    // down, the upper one of two overlapping areas at depth 3 wins.
    if (candidate && depth > area_depth && Window::rect_has_point(Window::screen_rect(candidate), p)) {
      area = candidate;
      area_depth = depth;
    }
  });
  if (!area) return nullptr;
  for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
    if (bar && bar->isVisible() && Window::rect_has_point(Window::screen_rect(bar), p)) return nullptr;
  if (Window::find_under(area, p, &DragScroll::consumes_scroll_drag)) return nullptr;

  Window* window = nullptr;
  int window_depth = -1;
  walk_top_first(_root, 0, [&](QWidget* widget, int depth) {
    auto* candidate = qobject_cast<Window*>(widget);
    // Windows with static_ set are passed over here, so they cannot veto the scroll.
    if (candidate && !candidate->static_ && depth >= window_depth &&
        Window::rect_has_point(Window::screen_rect(candidate), p)) {
      window = candidate;
      window_depth = depth;
    }
  });
  if (window && window->_can_drag_at(p)) return nullptr;
  return area;
}

// ---------------------------------------------------------------------------------------------------
// The gesture

void DragScroll::begin(QPointF point) {
  // No target is looked up yet: the tree is searched only when the threshold is passed, so a plain
  // click costs no walk.
  _drag_pending = true;
  _drag_active = false;
  _drag_start = point;
  _drag_last = point;
  _drag_scroll = nullptr;
}

void DragScroll::reset() {
  _drag_scroll = nullptr;
  _drag_pending = false;
  _drag_active = false;
}

bool DragScroll::update(QObject* window, QPointF point) {
  if (_drag_pending) {
    // After a press at (100, 100), a move to (104, 103) is 5 pixels away and stays pending, while
    // (100, 107) is 7 away and goes on. The target is then sought at the press point, not where
    // the pointer is now.
    if (distance(_drag_start, point) <= SCROLL_DRAG_THRESHOLD) return false;
    _drag_scroll = decide_target(_drag_start);
    _drag_pending = false;
  }
  // Reached when no area wants the press, and also when the area was destroyed during the drag,
  // since the QPointer then reads null. The reset makes the remaining moves of this press pass
  // through untouched.
  if (!_drag_scroll) {
    reset();
    return false;
  }
  if (!_drag_active && distance(_drag_start, point) > SCROLL_DRAG_THRESHOLD) {
    // Set before the signal, so its receivers already see is_scroll_dragging() as true.
    _drag_active = true;
    Q_EMIT scroll_drag_started();
    cancel_press();
    release_pressed_control(window);
  }
  // The signal's receivers and the released control run their own code just above, which may
  // destroy the area or reset the gesture, so both are looked at again.
  if (!_drag_active || !_drag_scroll) return _drag_active;
  // Each movement's whole part on its own: the content follows the pointer, sub-pixel jitter never
  // accumulates into a scroll.
  const int dx = static_cast<int>(std::trunc(point.x() - _drag_last.x()));
  // _drag_last still holds the press point on the first scrolling move, so a press at y 100
  // followed by 107 scrolls by the full 7 and the threshold distance is not lost. Moving down
  // lowers the bar's value, which brings the content down with the pointer.
  const int dy = static_cast<int>(std::trunc(point.y() - _drag_last.y()));
  if (QScrollBar* bar = _drag_scroll->horizontalScrollBar()) bar->setValue(bar->value() - dx);
  if (QScrollBar* bar = _drag_scroll->verticalScrollBar()) bar->setValue(bar->value() - dy);
  _drag_last = point;
  return true;
}

bool DragScroll::end() {
  // Read before reset() clears it; the caller swallows the release only if a scroll was running.
  const bool consume = _drag_active;
  if (_drag_active) cancel_press();
  reset();
  return consume;
}

// Climbs from the innermost widget under the press point and calls only the first one that offers
// cancel_press. This happens when a scroll starts and again when it ends, so such a method must
// bear being called twice.
void DragScroll::cancel_press() {
  if (!_root) return;
  const QPoint local = _root->mapFromGlobal(_drag_start).toPoint();
  if (!_root->rect().contains(local)) return;
  QWidget* widget = _root->childAt(local);
  if (!widget) widget = _root;
  for (; widget; widget = widget->parentWidget()) {
    if (Window::offers_method(widget, "cancel_press")) {
      QMetaObject::invokeMethod(widget, "cancel_press");
      return;
    }
  }
}

void DragScroll::release_pressed_control(QObject* window) {
  auto* native = qobject_cast<QWindow*>(window);
  if (!native) return;
  const QPointF far(FAR_AWAY, FAR_AWAY);
  QMouseEvent release(QEvent::MouseButtonRelease, far, far, native->mapToGlobal(far), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers at once and passes through this object's own filter. Without the flag, the
  // filter would take this release for the real one and end the gesture that has just begun.
  _sending_release = true;
  QCoreApplication::sendEvent(window, &release);
  _sending_release = false;
}

// ---------------------------------------------------------------------------------------------------
// Input

bool DragScroll::eventFilter(QObject* watched, QEvent* event) {
  if (_sending_release || !_root) return false;
  QWidget* top = _root->window();
  if (event->type() == QEvent::WindowDeactivate && watched == top) {
    reset();
    return false;
  }
  // One look per native event: the same event is offered again for every widget it propagates to.
  if (!watched->isWindowType() || watched != Global::native_window(top)) return false;
  switch (event->type()) {
    case QEvent::FocusOut:
      reset();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      return handle_mouse(watched, static_cast<QMouseEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* touch = static_cast<QTouchEvent*>(event);
      bool consumed = false;
      for (const QEventPoint& point : touch->points()) {
        // A cancelled touch counts as lifted whatever the state of its points, so _drag_touch_id
        // cannot stay set and block the next finger.
        const bool lifted =
            point.state() == QEventPoint::State::Released || event->type() == QEvent::TouchCancel;
        if (point.state() == QEventPoint::State::Pressed && !lifted) {
          // Other fingers are ignored while one is followed.
          if (_drag_touch_id < 0) {
            _drag_touch_id = point.id();
            // A new finger drops a swallow left from an earlier scroll whose mouse release never
            // came, so its own tap still clicks.
            _swallow_touch_release = false;
            begin(point.globalPosition());
          }
        } else if (point.id() == _drag_touch_id && lifted) {
          _drag_touch_id = -1;
          // The touch itself goes on, so Qt finishes its own touch-to-mouse bookkeeping; the mouse
          // release it makes from it is the one that must click nothing.
          if (end()) _swallow_touch_release = true;
        } else if (point.id() == _drag_touch_id && point.state() == QEventPoint::State::Updated) {
          // update stands first in the expression, so it runs even if an earlier point was already
          // consumed.
          consumed = update(watched, point.globalPosition()) || consumed;
        }
      }
      if (consumed) event->accept();
      return consumed;
    }
    default:
      return false;
  }
}

bool DragScroll::handle_mouse(QObject* window, QMouseEvent* event) {
  bool consumed = false;
  if (synthesized_from_touch(event)) {
    // The finger is followed through its touch events; only its echoes are dealt with here.
    if (event->type() == QEvent::MouseMove && _drag_active && _drag_touch_id >= 0) {
      consumed = true;
    } else if (event->type() == QEvent::MouseButtonRelease && _swallow_touch_release) {
      _swallow_touch_release = false;
      consumed = true;
    }
  } else if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
    begin(event->globalPosition());
  } else if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
    consumed = end();
  } else if (event->type() == QEvent::MouseMove && (_drag_scroll || _drag_pending)) {
    // A move without the left button means that its release was not seen here, so the gesture is
    // dropped instead of scrolling with no button held.
    if (event->buttons() & Qt::LeftButton)
      consumed = update(window, event->globalPosition());
    else
      reset();
  }
  if (consumed) event->accept();
  return consumed;
}

}  // namespace app
