// The match view's input: a drag pans the camera, the wheel steps the zoom, two touches pinch it as
// the trackpad's gesture does. The widget's events end in the entry points the tests call directly.

#include "app/view/MatchView.h"

#include <cmath>
#include <iterator>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

namespace app {

// ---- Input ----

void MatchView::press_pointer(engine::Vector2 screen) {
  const engine::Vector2 o = view_origin();
  drag_position = engine::Vector2{screen.x - o.x, screen.y - o.y};
  mouse_pressed = true;
  // The match stays where the scene stacked it, over the stage and under the HUD, the match interface
  // and the panels, which share its parent here: raising it would cover them all.
}

void MatchView::release_pointer() {
  mouse_pressed = false;
  drag_position.reset();
}

// The camera moves against the pointer, with screen motion scaled to world units: at zoom 2 a drag
// of 10 to the right moves it 20 to the left. A pinch suspends panning, and an unset pan_allowed
// counts as permission.
void MatchView::move_pointer(engine::Vector2 screen, engine::Vector2 motion) {
  if (mouse_pressed && !pinch_active && (!pan_allowed || pan_allowed())) {
    camera_.position.x -= motion.x * camera_.zoom;
    camera_.position.y -= motion.y * camera_.zoom;
    snapping_camera = false;
    update_all();
  }
  // Reported after the pan, so the world position is that of the moved camera, and also when
  // nothing was panned.
  if (mouse_world_changed) mouse_world_changed(screen_to_world(screen));
}

void MatchView::touch_pressed(int index, engine::Vector2 screen) {
  touch_points[index] = screen;
  // Only exactly two points pinch. Their distance now is what the first drag is measured against;
  // a third finger ends the pinch.
  if (touch_points.size() == 2) {
    const engine::Vector2 a = touch_points.begin()->second;
    const engine::Vector2 b = std::next(touch_points.begin())->second;
    pinch_active = true;
    pinch_last_distance = std::hypot(a.x - b.x, a.y - b.y);
  } else {
    pinch_active = false;
    pinch_last_distance = 0.0;
  }
}

void MatchView::touch_released(int index) {
  touch_points.erase(index);
  // Going from three fingers to two starts a new pinch from the remaining pair's distance, so the
  // zoom does not jump.
  if (touch_points.size() == 2) {
    const engine::Vector2 a = touch_points.begin()->second;
    const engine::Vector2 b = std::next(touch_points.begin())->second;
    pinch_active = true;
    pinch_last_distance = std::hypot(a.x - b.x, a.y - b.y);
  } else {
    pinch_active = false;
    pinch_last_distance = 0.0;
  }
}

// Points that were never pressed are ignored, and with one or three fingers only the position is
// updated.
void MatchView::touch_dragged(int index, engine::Vector2 screen) {
  auto it = touch_points.find(index);
  if (it == touch_points.end()) return;
  it->second = screen;
  if (touch_points.size() != 2) return;
  const engine::Vector2 a = touch_points.begin()->second;
  const engine::Vector2 b = std::next(touch_points.begin())->second;
  const double d = std::hypot(a.x - b.x, a.y - b.y);
  // Fingers moving from 100 to 125 apart give a factor of 0.8, and a smaller camera zoom shows
  // things larger. A zero distance is skipped, as it would divide by zero or collapse the zoom.
  if (pinch_last_distance > 0.0 && d > 0.0) zoom_by(pinch_last_distance / d);
  pinch_last_distance = d;
}

void MatchView::magnify(double gesture_factor) {
  // The gesture's factor grows as things get larger while the camera's zoom shrinks, hence the
  // inverse: 1.25 becomes 0.8.
  if (gesture_factor > 0.0) zoom_by(1.0 / gesture_factor);
}

void MatchView::wheel(int steps) {
  // The sign picks which loop runs: -2 zooms out twice, and 0 does nothing.
  for (int i = 0; i < steps; ++i) zoom_in();
  for (int i = 0; i > steps; --i) zoom_out();
}

engine::Vector2 MatchView::screen_from_event(const QPointF& widget_pos) const {
  // Both axes use the ratio of the widths: a widget twice as wide as the view halves both
  // coordinates. A widget without width keeps them as they are.
  const double scale = width() > 0 ? static_cast<double>(VIEW_WIDTH) / width() : 1.0;
  return {widget_pos.x() * scale, widget_pos.y() * scale};
}

void MatchView::mousePressEvent(QMouseEvent* event) {
  press_pointer(screen_from_event(event->position()));
  event->accept();
}

void MatchView::mouseReleaseEvent(QMouseEvent* event) {
  release_pointer();
  event->accept();
}

void MatchView::mouseMoveEvent(QMouseEvent* event) {
  const engine::Vector2 screen = screen_from_event(event->position());
  static_cast<void>(event);
  const engine::Vector2 previous = last_pointer_;
  last_pointer_ = screen;
  move_pointer(screen, {screen.x - previous.x, screen.y - previous.y});
}

void MatchView::wheelEvent(QWheelEvent* event) {
  // Only the sign of the vertical delta counts, so one event is one step however far the wheel
  // turned; a purely sideways scroll does nothing.
  const int delta = event->angleDelta().y();
  if (delta > 0) wheel(1);
  if (delta < 0) wheel(-1);
  event->accept();
}

bool MatchView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* touch = static_cast<QTouchEvent*>(event);
      // Points are handled one by one, so two fingers moving at once zoom in two steps whose
      // factors multiply: 100 to 110 to 125 gives the same 0.8 as one step. Stationary points are
      // passed over.
      for (const QEventPoint& point : touch->points()) {
        const engine::Vector2 screen = screen_from_event(point.position());
        if (point.state() == QEventPoint::Pressed)
          touch_pressed(point.id(), screen);
        else if (point.state() == QEventPoint::Released)
          touch_released(point.id());
        else if (point.state() == QEventPoint::Updated)
          touch_dragged(point.id(), screen);
      }
      // Qt sends the updates and the end of a touch only to a widget that accepted its beginning.
      event->accept();
      return true;
    }
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(event);
      // The gesture's value is a relative change, so 0.1 becomes a factor of 1.1.
      if (gesture->gestureType() == Qt::ZoomNativeGesture) magnify(1.0 + gesture->value());
      event->accept();
      return true;
    }
    default:
      // The base class passes mouse and wheel events on to the handlers above.
      return QWidget::event(event);
  }
}

}  // namespace app
