#pragma once
// The brightness strip of the colour picker: a press on the strip starts following the pointer (or
// that finger) wherever it goes until it is released, and the position along the strip, held to its
// ends, is the value from 0 at the left edge to 1 at the right. The picker reads value and
// mouse_pressed every frame.

#include <QPointF>
#include <QTouchEvent>
#include <QWidget>

class QMouseEvent;

namespace app {

class PressFollower;

class ValueRect : public QWidget {
  Q_OBJECT

 public:
  explicit ValueRect(QWidget* parent = nullptr);
  ~ValueRect() override;

  double value = 1.0;
  bool mouse_pressed = false;
  // A press seen since the picker last read the strip: a click that ends before the next frame still
  // sets the value.
  bool pressed_since_frame = false;
  int touch_id = -1;
  // x only, relative to the strip's left edge.
  QPointF mouse_pos;
  QPointF mouse_uv;
  bool mouse_entered = false;

  QWidget* value_picker_rect() const { return marker_; }
  // Places the marker one pixel left of the position and redraws.
  void frame();
  // Invokable: its presence tells the touch layer that a drag starting here is this control's.
  Q_INVOKABLE void _handle_touch_drag(QTouchEvent* event);
  void _on_ValueRect_mouse_entered() { mouse_entered = true; }
  void _on_ValueRect_mouse_exited() { mouse_entered = false; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Global point; x relative to the strip.
  void take_position(QPointF global_point);

  QWidget* marker_ = nullptr;
  PressFollower* follower_ = nullptr;
};

}  // namespace app
