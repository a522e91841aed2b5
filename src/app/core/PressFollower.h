#pragma once
// Pointer helpers shared by the controls that take presses themselves: the touch-made mouse check and
// the press follower.

#include <functional>

#include <QInputDevice>
#include <QMouseEvent>
#include <QObject>
#include <QPointF>

class QEvent;
class QTouchEvent;
class QWidget;

namespace app {

// A mouse event Qt made from a touch (or one that a touch screen sent as a mouse event): the controls
// take the touch itself, so this one is passed over.
inline bool synthesized_from_touch(const QMouseEvent* event) {
  return event->source() != Qt::MouseEventNotSynthesized ||
         (event->device() && event->device()->type() == QInputDevice::DeviceType::TouchScreen);
}

// Follows a press that began on a control wherever it goes until it is released: the left mouse button,
// or the one finger whose id the control holds. Watched once per native event at the control's native
// window, so the press is followed outside the control too. Every position (global) goes to `take`; the
// press state lives in the control, which reads it itself.
//
// The control owns the follower and deletes it first in its destructor, so that no event reaches a
// half-destroyed control.
class PressFollower : public QObject {
 public:
  using Take = std::function<void(QPointF global_point)>;

  // `pressed` and `touch_id` are the control's own; it must outlive the follower.
  PressFollower(QWidget* control, bool& pressed, int& touch_id, Take take);

  // A mouse press on the control: the real left button starts the press and is accepted. False for
  // anything else, which the control passes on.
  bool mouse_press(QMouseEvent* event);
  // A touch delivered to the control itself: the first new point, while no finger is held, starts the
  // press; the rest is followed at the native window. All of it is accepted, so that no mouse press is
  // synthesised from it. True when a press began.
  bool own_touch(QTouchEvent* event);
  // The held finger's moves and its release (or a cancel, which lets go as well).
  void touch_drag(QTouchEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* control_;
  bool& pressed_;
  int& touch_id_;
  Take take_;
};

}  // namespace app
