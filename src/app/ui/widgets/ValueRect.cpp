/*
 * A horizontal strip with a black-to-white ramp that turns a pointer position into a value from 0
 * to 1. A press starts on the widget itself, while later moves and the release are followed at the
 * native window, so a drag can leave the strip. mouse_pressed says that a drag is on, and touch_id
 * names the finger that holds it, or is negative for the mouse. Input only records the position;
 * frame() moves the marker to it.
 */
#include "app/ui/widgets/ValueRect.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWindow>

#include "app/shell/Global.h"

namespace app {

namespace {

// Touch has its own path in this class, so mouse events made from it must not count a second time.
// The source shows those marked as synthesised, the device those reported by a touch screen.
bool synthesized_from_touch(const QMouseEvent* event) {
  return event->source() != Qt::MouseEventNotSynthesized ||
         (event->device() && event->device()->type() == QInputDevice::DeviceType::TouchScreen);
}

}  // namespace

ValueRect::ValueRect(QWidget* parent) : QWidget(parent) {
  setObjectName("ValueRect");
  setAttribute(Qt::WA_AcceptTouchEvents);
  marker_ = new QWidget(this);
  marker_->setObjectName("ValuePickerRect");
  // The marker lies over the strip, so without this a press on it would not reach the strip.
  marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
  marker_->setStyleSheet("background: #ff4040;");
  // Three pixels wide and starting at -1, the marker is centred on x = 0.
  marker_->setGeometry(-1, 0, 3, std::max(height(), 1));
  watch_ = new InputWatch(this);
  qApp->installEventFilter(watch_);
}

// Deleted here, before the base destructors run, so that the application-wide filter cannot call
// into a strip whose own members are gone.
ValueRect::~ValueRect() { delete watch_; }

// Clamps to the strip, so a drag beyond an end holds that end: at width 200, x = 50 gives 0.25 and
// x = 260 gives 1. At zero width the value is left as it was, which avoids dividing by zero.
void ValueRect::take_position(QPointF global_point) {
  const double w = width();
  const double x = std::clamp(mapFromGlobal(global_point).x(), 0.0, std::max(w, 0.0));
  mouse_pos = QPointF(x, 0);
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
  if (event->button() != Qt::LeftButton || synthesized_from_touch(event)) {
    QWidget::mousePressEvent(event);
    return;
  }
  mouse_pressed = true;
  take_position(event->globalPosition());
  event->accept();
}

bool ValueRect::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      _on_ValueRect_mouse_entered();
      break;
    case QEvent::Leave:
      _on_ValueRect_mouse_exited();
      break;
    case QEvent::TouchBegin: {
      // A press delivered to the strip itself.
      auto* touch = static_cast<QTouchEvent*>(event);
      for (const QEventPoint& point : touch->points()) {
        // The first finger pressed takes the drag; further ones are ignored until touch_id is
        // negative again.
        if (point.state() != QEventPoint::State::Pressed || touch_id >= 0) continue;
        mouse_pressed = true;
        touch_id = point.id();
        take_position(point.globalPosition());
      }
      event->accept();
      return true;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      // Followed at the native window; accepted so that no mouse press is synthesised from it.
      event->accept();
      return true;
    default:
      break;
  }
  return QWidget::event(event);
}

bool ValueRect::input_event(QObject* watched, QEvent* event) {
  if (!mouse_pressed) return false;
  // An application-wide filter sees the same input again for each object it is delivered to;
  // accepting only the native window handles it once.
  if (!watched->isWindowType() || watched != Global::native_window(this)) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (synthesized_from_touch(mouse) || touch_id >= 0) return false;
      take_position(mouse->globalPosition());
      event->accept();
      // False even when the event was used, so it still goes on to its normal receiver.
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // While a finger holds the drag, a mouse release must not end it.
      if (synthesized_from_touch(mouse) || mouse->button() != Qt::LeftButton || touch_id >= 0) return false;
      mouse_pressed = false;
      take_position(mouse->globalPosition());
      return false;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      _handle_touch_drag(static_cast<QTouchEvent*>(event));
      return false;
    default:
      return false;
  }
}

void ValueRect::_handle_touch_drag(QTouchEvent* event) {
  const bool cancelled = event->type() == QEvent::TouchCancel;
  for (const QEventPoint& point : event->points()) {
    if (point.id() != touch_id) continue;
    // A cancelled touch ends the drag like a release, whatever state its point reports; otherwise
    // the strip would stay pressed.
    if (point.state() == QEventPoint::State::Released || cancelled) {
      mouse_pressed = false;
      touch_id = -1;
      take_position(point.globalPosition());
    } else if (point.state() == QEventPoint::State::Updated) {
      take_position(point.globalPosition());
      event->accept();
    }
  }
}

void ValueRect::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The ramp spans the same 0 to width range that take_position() divides by, so the shade under
  // the marker matches the value.
  QLinearGradient ramp(0, 0, width(), 0);
  ramp.setColorAt(0.0, Qt::black);
  ramp.setColorAt(1.0, Qt::white);
  painter.fillRect(rect(), ramp);
}

}  // namespace app
