#pragma once
// A whole-number slider of the move data panels, with pointer handling of its own: click or touch to
// jump, drag, right click or double tap to reset, and a readout above the finger on touch devices.
//
// A new value is announced (data_changed) once it has settled: at the end of a drag, or in the frame
// after any other change; during a drag only when the quick-cast option is on. Nothing is announced
// twice for the same value, and the starting value never. Callers that set the bar and announce the
// change themselves (the nudge window, keyboard nudging) clear buffer_value_changed and set
// last_emitted_value, so the slider stays quiet about it.
//
// Pointer input is watched at the native window, before any control sees it, and passed on; the bar's
// own mouse handling is off so a press moves the value exactly once. Keys still work the bar.

#include <functional>

#include <QPointF>
#include <QString>
#include <QTouchEvent>

#include "app/widgets/DataWidget.h"

class QLabel;
class QMouseEvent;
class QSlider;

namespace app {

class HorizSlider : public DataWidget {
  Q_OBJECT

 public:
  static constexpr double TOUCH_AREA_EXPANSION = 20.0;
  static constexpr double DOUBLE_TAP_TIME = 0.3;
  static constexpr double DOUBLE_TAP_DIST = 40.0;
  static constexpr double TOLERANCE = 1e-6;

  // The scene's side of the control: the bar's range, step and value as placed, the exported
  // settings, and which optional children exist.
  struct Setup {
    int min = -100;
    int max = 100;
    int step = 1;
    int value = 0;
    bool centered = true;
    bool apply_top_node_range = false;
    int min_value = 0;
    int max_value = 100;
    bool with_label = true;
    bool with_value_label = true;
  };
  // Seconds on a steady clock; tests replace it.
  using Clock = std::function<double()>;

  // `name` is the node name, shown by Label and in the readout.
  explicit HorizSlider(const QString& name, const Setup& setup, QWidget* parent = nullptr);
  ~HorizSlider() override;

  // The reset value: the bar's value as placed, before the range settings were applied.
  int default_value = 0;
  bool buffer_value_changed = false;
  double last_emitted_value = -999999;
  bool mouse_clicked = false;
  bool touch_dragging = false;
  int touch_id = -1;
  QPointF last_drag_pos;
  double last_tap_time = 0.0;
  QPointF last_tap_pos;
  bool double_tap_pending = false;
  Clock clock;

  QSlider* direction() const { return bar_; }
  QLabel* value_label() const { return value_label_; }
  int get_value() const;
  engine::Variant get_data() const override;
  void frame() override;
  // The nudge announced the bar's value itself.
  void clear_pending_change() override {
    buffer_value_changed = false;
    last_emitted_value = get_value();
  }

  void on_value_changed();
  // Global points (the screen's coordinates).
  void _set_value_from_position(QPointF global_point);
  void _emit_if_changed();
  void _flush_buffer();
  void _reset_drag_state();
  // Invokable: its presence tells the touch layer that a drag starting here is this control's.
  Q_INVOKABLE void _handle_touch_drag(QTouchEvent* event);
  static QString _format_value(double value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class InputWatch : public QObject {
   public:
    explicit InputWatch(HorizSlider* slider) : QObject(slider), slider_(slider) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      return slider_->input_event(watched, event);
    }

   private:
    HorizSlider* slider_;
  };

  bool input_event(QObject* watched, QEvent* event);
  void handle_mouse(QMouseEvent* event);
  bool shown_on_screen() const;
  QRectF bar_rect() const;
  void set_bar_value(double value);
  void _show_touch_readout(QPointF global_point);
  void hide_touch_readout();
  void set_hovered(bool on);

  QSlider* bar_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* value_label_ = nullptr;
  InputWatch* watch_ = nullptr;
};

}  // namespace app
