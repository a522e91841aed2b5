/*
 * Turns application-wide mouse and touch input into raising and dragging one panel. An event
 * filter on qApp hands events to input_event, which keeps those aimed at the panel's native window
 * and passes them to handle_mouse or handle_touch. Both share drag_position and _touch_id: a press
 * sets the grab point if _can_drag_at finds no control there, moves go through drag_to, and a
 * release goes to end_drag. _user_origin outlives the drag, and event uses it to put the panel
 * back after a resize.
 */
#include "app/core/Window.h"

#include <cmath>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTouchEvent>
#include <QWindow>

#include "app/core/Global.h"

namespace app {

namespace {

// Either sign is enough: the source flag, or a touch screen as the device of an event whose source
// claims a real mouse.
bool synthesized_from_touch(const QMouseEvent* event) {
  return event->source() != Qt::MouseEventNotSynthesized ||
         (event->device() && event->device()->type() == QInputDevice::DeviceType::TouchScreen);
}

}  // namespace

Window::Window(QWidget* parent) : QFrame(parent) {
  setProperty(GROUP_PROPERTY, true);
  watch_ = new InputWatch(this);
  // Needs no matching removeEventFilter, since Qt drops a filter object when it is destroyed.
  qApp->installEventFilter(watch_);
}

// The watch is a child, which QObject would delete only after this class is gone: events arriving in
// between would reach a half-destroyed window.
Window::~Window() { delete watch_; }

// ---------------------------------------------------------------------------------------------------
// Queries

QRectF Window::screen_rect(const QWidget* widget) { return Global::screen_rect(widget); }

bool Window::rect_has_point(const QRectF& rect, QPointF point) { return Global::contains_point(rect, point); }

// Finds inherited methods too, because methodCount includes the base classes. Only methods known
// to the meta-object system are found, not plain C++ members.
bool Window::offers_method(const QObject* object, const char* name) {
  if (!object) return false;
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i)
    if (meta->method(i).name() == name) return true;
  return false;
}

bool Window::offers_value(const QWidget* widget) {
  return qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QProgressBar*>(widget) || offers_method(widget, "get_value") ||
         offers_method(widget, "get_data");
}

// QComboBox is no QAbstractButton, so it has to be named on its own.
bool Window::is_button(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget);
}

// Text editors and item views come in through QAbstractScrollArea, scroll bars through
// offers_value.
bool Window::consumes_window_drag(const QWidget* widget) {
  return is_button(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QTabBar*>(widget) ||
         offers_value(widget);
}

QWidget* Window::find_under(QWidget* root, QPointF global_point, bool (*test)(const QWidget*)) {
  // isHidden asks for the widget's own flag, so a tree whose ancestor is not shown yet can still
  // be searched.
  if (!root || root->isHidden()) return nullptr;
  if (rect_has_point(screen_rect(root), global_point) && test(root)) return root;
  for (QObject* child : root->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // Child dialogs and menus are windows of their own and no part of this surface.
    if (!widget || widget->isWindow()) continue;
    if (QWidget* found = find_under(widget, global_point, test)) return found;
  }
  return nullptr;
}

// Qt keeps child widgets in stacking order and raise() moves one to the end, so the last match is
// the topmost. With no match, top stays null and the answer is false.
bool Window::is_topmost_at(QPointF global_point) const {
  QWidget* parent = parentWidget();
  if (!parent) return true;
  const QWidget* top = nullptr;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow() || !widget->isVisible()) continue;
    // Otherwise a click-through overlay would claim the points it covers.
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
    if (rect_has_point(screen_rect(widget), global_point)) top = widget;
  }
  return top == this;
}

bool Window::_can_drag_at(QPointF global_point) const {
  if (!rect_has_point(screen_rect(this), global_point) || !is_topmost_at(global_point)) return false;
  // The search includes the window itself, so a subclass that offers get_value or get_data cannot
  // be dragged. The const_cast only suits find_under's signature; nothing is changed.
  return find_under(const_cast<Window*>(this), global_point, &Window::consumes_window_drag) == nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Moving

void Window::snap_to_boundaries() {
  const QSize area = parentWidget() ? parentWidget()->size()
                     : screen()     ? screen()->availableGeometry().size()
                                    : size();
  QPoint p = pos();
  if (p.x() < 0) p.setX(0);
  if (p.y() < 0) p.setY(0);
  // A window 200 wide at x = 500 in a parent 640 wide ends at 700 and is moved to 440.
  if (p.x() + width() > area.width()) p.setX(area.width() - width());
  if (p.y() + height() > area.height()) p.setY(area.height() - height());
  if (p != pos()) move(p);
}

QPointF Window::to_parent(QPointF global_point) const {
  return parentWidget() ? parentWidget()->mapFromGlobal(global_point) : global_point;
}

// Each Window has its own watch and sees the same press, so the topmost test keeps a covered
// window from rising over the sibling that was pressed.
void Window::raise_if_topmost(QPointF global_point) {
  if (rect_has_point(screen_rect(this), global_point) && is_topmost_at(global_point)) raise();
}

// Needs drag_position to be set. With a grab point of (30, 10), a pointer at (200, 100) in the
// parent puts the window at (170, 90).
void Window::drag_to(QPointF global_point) {
  const QPointF target = to_parent(global_point) - *drag_position;
  move(QPoint(static_cast<int>(std::lround(target.x())), static_cast<int>(std::lround(target.y()))));
  snap_to_boundaries();
  // Read after snapping, so the remembered place is the one inside the boundaries.
  _user_origin = pos();
}

// May be called without a drag, as on the release after pressing a button; _user_origin then stays
// as it was.
void Window::end_drag() {
  if (drag_position) _user_origin = pos();
  drag_position.reset();
}

// ---------------------------------------------------------------------------------------------------
// Input

bool Window::input_event(QObject* watched, QEvent* event) {
  // One look per native event: the same event is offered again for every widget it propagates to.
  if (!watched->isWindowType() || watched != Global::native_window(this)) return false;
  if (static_ || !isVisible()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      return handle_mouse(static_cast<QMouseEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return handle_touch(static_cast<QTouchEvent*>(event));
    default:
      return false;
  }
}

bool Window::handle_mouse(QMouseEvent* event) {
  if (synthesized_from_touch(event)) return false;
  const QPointF p = event->globalPosition();
  if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
    raise_if_topmost(p);
    if (_can_drag_at(p)) drag_position = to_parent(p) - QPointF(pos());
  } else if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
    // A mouse release must not end a drag that a finger holds.
    if (_touch_id < 0) end_drag();
  } else if (event->type() == QEvent::MouseMove && drag_position && _touch_id < 0 &&
             (event->buttons() & Qt::LeftButton)) {
    // The move stays available to others: hover and the touch layer still need it.
    drag_to(p);
  }
  return false;
}

bool Window::handle_touch(QTouchEvent* event) {
  bool consumed = false;
  for (const QEventPoint& point : event->points()) {
    const QPointF p = point.globalPosition();
    // A cancelled touch ends the drag whatever state its points report.
    const bool cancelled = event->type() == QEvent::TouchCancel;
    if (point.state() == QEventPoint::State::Pressed && !cancelled) {
      raise_if_topmost(p);
      // A second finger may raise the window but never takes over a drag.
      if (_touch_id < 0 && _can_drag_at(p)) {
        _touch_id = point.id();
        drag_position = to_parent(p) - QPointF(pos());
      }
    } else if (point.id() == _touch_id && (point.state() == QEventPoint::State::Released || cancelled)) {
      _touch_id = -1;
      end_drag();
    } else if (point.id() == _touch_id && point.state() == QEventPoint::State::Updated && drag_position) {
      drag_to(p);
      // Only moves that drag are consumed; presses and releases go on to the controls.
      consumed = true;
    }
  }
  if (consumed) event->accept();
  return consumed;
}

bool Window::event(QEvent* event) {
  if (event->type() == QEvent::Polish) {
    // Qt polishes a widget before it is first shown, so a name given after construction is still
    // picked up.
    setToolTip(objectName());
  } else if (event->type() == QEvent::Resize) {
    // Growth of the content or the touch layout never moves a window the player has placed.
    if (_user_origin && !drag_position && _touch_id < 0 && pos() != *_user_origin) move(*_user_origin);
  }
  return QFrame::event(event);
}

}  // namespace app
