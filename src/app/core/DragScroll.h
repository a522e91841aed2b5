#pragma once
// Drag-to-scroll: a press (left mouse button or one finger) that travels more than
// SCROLL_DRAG_THRESHOLD pixels over a scroll area scrolls it with the pointer instead of operating the
// control under it. Controls that use drags themselves, scroll bars and the free area of draggable
// windows keep their drags.
//
// Once a scroll starts, the control that holds the press is let go at once (it gets a release far
// outside itself, so nothing clicks) and the real release is swallowed. Qt's own press bookkeeping thus
// stays consistent, where simply eating the release would leave the button's implicit grab behind.
//
// Points are global (screen) coordinates; events are watched once per native event at the game screen's
// native window.

#include <QObject>
#include <QPointF>
#include <QPointer>

class QAbstractScrollArea;
class QEvent;
class QMouseEvent;
class QWidget;

namespace app {

class DragScroll : public QObject {
  Q_OBJECT

 public:
  static constexpr double SCROLL_DRAG_THRESHOLD = 6.0;

  // `root` is the game screen: the tree that is searched and whose native window is watched.
  explicit DragScroll(QWidget* root, QObject* parent = nullptr);
  ~DragScroll() override;

  bool is_scroll_dragging() const { return _drag_active; }
  bool is_pending() const { return _drag_pending; }
  QAbstractScrollArea* target() const { return _drag_scroll; }
  int touch_id() const { return _drag_touch_id; }

  // The scroll area that a press at the global point would scroll, or none.
  QAbstractScrollArea* decide_target(QPointF global_point) const;
  // Whether a press on this control belongs to it rather than to a scroll.
  static bool consumes_scroll_drag(const QWidget* widget);
  // Drops the gesture (the followed touch stays followed until it is lifted).
  void reset();

 Q_SIGNALS:
  void scroll_drag_started();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool handle_mouse(QObject* window, QMouseEvent* event);
  void begin(QPointF point);
  // Both return whether the event is to be consumed.
  bool update(QObject* window, QPointF point);
  bool end();
  void cancel_press();
  // Lets go of the control that holds Qt's mouse press, with a release far outside every control.
  void release_pressed_control(QObject* window);

  QPointer<QWidget> _root;
  QPointer<QAbstractScrollArea> _drag_scroll;
  bool _drag_pending = false;
  bool _drag_active = false;
  QPointF _drag_start;
  QPointF _drag_last;
  int _drag_touch_id = -1;
  // The mouse release that Qt synthesises from the lifted finger of a scroll is swallowed.
  bool _swallow_touch_release = false;
  bool _sending_release = false;
};

}  // namespace app
