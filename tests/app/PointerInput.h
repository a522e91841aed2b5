#pragma once
// Pointer input for widget tests, delivered the way the platform delivers it: through the native
// window, so that Qt's own press tracking, touch-to-mouse synthesis and the layers that watch the native
// window all take part. Positions are local to a given widget and may be fractional.

#include <QPointF>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace app::test {

inline QWindow* native_window(const QWidget* widget) { return widget->window()->windowHandle(); }

inline QPointF to_window(const QWidget* widget, QPointF local) {
  const QWidget* top = widget->window();
  return widget->mapTo(top, local);
}

// A top-level screen of the given size, shown and exposed.
inline void show_screen(QWidget& screen, int width = 640, int height = 360) {
  screen.setGeometry(0, 0, width, height);
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
}

// The mouse, with its own button state and an ever-increasing clock so no double click is synthesised.
class Mouse {
 public:
  void press(const QWidget* widget, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
    buttons_ |= button;
    send(widget, local, button, QEvent::MouseButtonPress);
  }
  void move(const QWidget* widget, QPointF local) { send(widget, local, Qt::NoButton, QEvent::MouseMove); }
  void release(const QWidget* widget, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
    buttons_ &= ~button;
    send(widget, local, button, QEvent::MouseButtonRelease);
    timestamp_ += 1000;
  }
  // Press, move in `steps` equal movements by `delta`, release where it ended. The way is fixed on
  // the screen when the press starts, so a widget that moves along does not shift it.
  void drag(const QWidget* widget, QPointF from, QPointF delta, int steps = 1) {
    const QWidget* top = widget->window();
    const QPointF start = to_window(widget, from);
    press(top, start);
    for (int i = 1; i <= steps; ++i) move(top, start + delta * (double(i) / steps));
    release(top, start + delta);
  }

 private:
  void send(const QWidget* widget, QPointF local, Qt::MouseButton button, QEvent::Type type) {
    QWindow* window = native_window(widget);
    const QPointF in_window = to_window(widget, local);
    timestamp_ += 20;
    qt_handleMouseEvent(window, in_window, window->mapToGlobal(in_window), buttons_, button, type,
                        Qt::NoModifier, timestamp_);
    QCoreApplication::processEvents();
  }

  Qt::MouseButtons buttons_;
  static inline int timestamp_ = 100000;
};

// Fingers on a touch screen; held fingers stay in every later event as stationary points.
class Touch {
 public:
  explicit Touch(QWidget* screen)
      : screen_(screen), sequence_(QTest::touchEvent(native_window(screen), device(), false)) {}

  void press(int id, const QWidget* widget, QPoint local) { step(id, widget, local, Kind::Press); }
  void move(int id, const QWidget* widget, QPoint local) { step(id, widget, local, Kind::Move); }
  void release(int id, const QWidget* widget, QPoint local) { step(id, widget, local, Kind::Release); }

  static QPointingDevice* device() {
    static QPointingDevice* touch = QTest::createTouchDevice();
    return touch;
  }

 private:
  enum class Kind { Press, Move, Release };

  void step(int id, const QWidget* widget, QPoint local, Kind kind) {
    QWindow* window = native_window(screen_);
    const QPoint at = to_window(widget, QPointF(local)).toPoint();
    for (int held : held_)
      if (held != id) sequence_.stationary(held);
    if (kind == Kind::Press) {
      sequence_.press(id, at, window);
      held_.append(id);
    } else if (kind == Kind::Move) {
      sequence_.move(id, at, window);
    } else {
      sequence_.release(id, at, window);
      held_.removeAll(id);
    }
    sequence_.commit();
  }

  QWidget* screen_;
  QTest::QTouchEventSequence sequence_;
  QList<int> held_;
};

}  // namespace app::test
