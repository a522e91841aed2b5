#pragma once
// The base of the game's floating windows: a panel inside the game screen that the player drags by any
// free spot of its surface (mouse or one finger), that comes to the front of its siblings when pressed,
// that stays inside its parent, and that goes back to where the player left it when its size changes.
//
// Input is watched at the native window, before any control sees it, so a press on a button inside the
// window still raises the window. Events synthesised from touch are left to the touch path, so one finger
// never counts twice.
//
// All points taken and returned by the queries below are global (screen) coordinates; positions of the
// window itself are relative to its parent, as QWidget::pos() is.

#include <optional>

#include <QFrame>
#include <QPoint>
#include <QPointF>
#include <QRectF>

class QMouseEvent;
class QTouchEvent;

namespace app {

class Window : public QFrame {
  Q_OBJECT

 public:
  // The dynamic property through which Global::is_point_over_window finds windows.
  static constexpr const char* GROUP_PROPERTY = "ui_window";

  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  // A static window is never dragged or raised.
  bool static_ = false;
  // While a drag is under way: the grab point relative to the window's top-left corner.
  std::optional<QPointF> drag_position;
  // The touch that drags the window, -1 for none.
  int _touch_id = -1;
  // Where the player last put the window (relative to its parent); none until the player moves it.
  std::optional<QPoint> _user_origin;

  // Moves the window inside its parent's area: left/top edges first, then right/bottom, so a window
  // larger than its parent lines up with the right or bottom edge.
  void snap_to_boundaries();
  // Whether a press at the global point would start dragging this window.
  bool _can_drag_at(QPointF global_point) const;
  // Whether this window is the topmost visible, mouse-taking sibling at the point.
  bool is_topmost_at(QPointF global_point) const;
  bool is_dragging() const { return drag_position.has_value(); }

  // Widget queries shared with the touch layer.
  static QRectF screen_rect(const QWidget* widget);
  // Half-open test, so two touching rectangles never both claim the seam.
  static bool rect_has_point(const QRectF& rect, QPointF point);
  // Whether the object's class offers an invokable method or slot of that name (any arguments).
  static bool offers_method(const QObject* object, const char* name);
  // Controls that carry a value: sliders, scroll bars, dials, spin boxes, progress bars, and anything
  // offering get_value or get_data.
  static bool offers_value(const QWidget* widget);
  static bool is_button(const QWidget* widget);
  // Whether a press on this control belongs to the control rather than to a window drag.
  static bool consumes_window_drag(const QWidget* widget);
  // Depth first from root (root included), children in order, skipping hidden widgets with everything
  // under them and descending even where a parent does not contain the point: the first widget that
  // contains the point and passes the test.
  static QWidget* find_under(QWidget* root, QPointF global_point, bool (*test)(const QWidget*));

 protected:
  bool event(QEvent* event) override;

 private:
  // Watches the whole application's input for the window, so that a derived window's own event
  // filter only ever sees what it installed itself on.
  class InputWatch : public QObject {
   public:
    explicit InputWatch(Window* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      return window_->input_event(watched, event);
    }

   private:
    Window* window_;
  };

  bool input_event(QObject* watched, QEvent* event);
  bool handle_mouse(QMouseEvent* event);
  bool handle_touch(QTouchEvent* event);
  void raise_if_topmost(QPointF global_point);
  void drag_to(QPointF global_point);
  QPointF to_parent(QPointF global_point) const;
  void end_drag();

  InputWatch* watch_ = nullptr;
};

}  // namespace app
