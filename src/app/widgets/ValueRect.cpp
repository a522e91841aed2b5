/*
 * Turns presses and drags on a horizontal strip into a number from 0 to 1. Mouse and touch events
 * go to a PressFollower, which is handed mouse_pressed, touch_id and a callback to take_position.
 * That callback stores the position and value but moves nothing on screen; the marker catches up
 * when the owner calls frame().
 */
#include "app/widgets/ValueRect.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

#include "app/core/PressFollower.h"

namespace app {

ValueRect::ValueRect(QWidget* parent) : QWidget(parent) {
  setObjectName("ValueRect");
  setAttribute(Qt::WA_AcceptTouchEvents);
  marker_ = new QWidget(this);
  marker_->setObjectName("ValuePickerRect");
  marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
  marker_->setStyleSheet("background: #ff4040;");
  marker_->setGeometry(-1, 0, 3, std::max(height(), 1));
  follower_ = new PressFollower(this, mouse_pressed, touch_id, [this](QPointF p) { take_position(p); });
}

ValueRect::~ValueRect() { delete follower_; }

void ValueRect::take_position(QPointF global_point) {
  const double w = width();
  const double x = std::clamp(mapFromGlobal(global_point).x(), 0.0, std::max(w, 0.0));
  mouse_pos = QPointF(x, 0);
  // A strip without width keeps its former value, since x / w would divide by zero. At width 80, x
  // = 20 gives 0.25, and a point at 100 is first held to 80 and gives 1.0.
  if (w > 0) {
    mouse_uv = QPointF(x / w, 0);
    value = x / w;
  }
}

void ValueRect::frame() {
  marker_->setGeometry(static_cast<int>(std::lround(mouse_pos.x())) - 1, 0, 3, std::max(height(), 1));
  update();
}

void ValueRect::mousePressEvent(QMouseEvent* event) {
  if (follower_->mouse_press(event))
    pressed_since_frame = true;
  else
    QWidget::mousePressEvent(event);
}

bool ValueRect::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      _on_ValueRect_mouse_entered();
      break;
    case QEvent::Leave:
      _on_ValueRect_mouse_exited();
      break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      // Touch events count as handled even when the follower declines them, so they never reach
      // QWidget::event.
      if (follower_->own_touch(static_cast<QTouchEvent*>(event))) pressed_since_frame = true;
      return true;
    default:
      break;
  }
  return QWidget::event(event);
}

void ValueRect::_handle_touch_drag(QTouchEvent* event) { follower_->touch_drag(event); }

void ValueRect::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QLinearGradient ramp(0, 0, width(), 0);
  ramp.setColorAt(0.0, Qt::black);
  ramp.setColorAt(1.0, Qt::white);
  painter.fillRect(rect(), ramp);
}

}  // namespace app
