#pragma once
// The vector input plot: a point dragged inside a circle (or a half or quarter circle), its value
// the point in whole percents of the radius, {"x", "y"} in screen terms. A sector, a shortest
// length (or always the full length), snap angles and a snap circle restrict the point; the facing
// mirrors it. While a drag goes on the plot announces its value periodically (quick cast) so the
// ghost follows the drag; otherwise on release, and on a right click (reset to the default).
//
// place() is the whole placement rule, in panel pixels relative to the centre; the widget only
// feeds it pointer positions.

#include <QPointF>
#include <QTimer>

#include <optional>

#include "app/widgets/DataWidget.h"

class QPainter;

namespace app {

class XYPlot : public DataWidget {
  Q_OBJECT

 public:
  enum class PanelType { Full, Half, Quarter };
  static constexpr double PERCENT_MAX = 100.0;
  static constexpr double SNAP_AMOUNT = 0.1;
  static constexpr double DOUBLE_TAP_TIME = 0.3;
  static constexpr double DOUBLE_TAP_DIST = 40.0;
  // Pixels by which the panel's rectangle grows before the pointer counts as gone.
  static constexpr double TOUCH_AREA_EXPANSION = 20.0;

  struct Settings {
    bool normalize_display = true;
    PanelType panel_type = PanelType::Full;
    bool bottom_half = false;
    bool left_quarter = false;
    bool always_max = false;
    double min_length = 0.0;
    bool limit_angle = false;
    double limit_range_degrees = 90.0;
    double limit_center_degrees = 0.0;
    bool limit_symmetrical = false;
    QPointF default_value{0.0, 0.0};
    bool snap = true;
    int snap_angles = 8;
    bool snap_align_to_limit_center = true;
    double snap_radius = 0.0;
  };

  explicit XYPlot(const QString& name, const Settings& settings, QWidget* parent = nullptr);

  // ---- The rule ----
  static double panel_radius(PanelType type);
  static QPointF panel_size(PanelType type);
  // The sector centre for a facing, in radians (screen angles).
  static double limit_center(const Settings& s, int facing);
  // Places p (relative to the centre); from_pointer shortens it to r first.
  static QPointF place(const Settings& s, int facing, double r, QPointF p, bool from_pointer);
  static engine::Dictionary percent(QPointF p, double r);
  // Seconds between quick-cast announcements at a ghost speed factor (a factor of 0 or less counts
  // as 1, so a stopped ghost never makes the period infinite).
  static double update_period(double ghost_speed_factor);
  static QPointF default_direction(const Settings& s, int facing);

  // ---- The widget ----
  engine::Variant get_data() const override;
  bool has_facing() const override { return true; }
  int facing() const override { return facing_; }
  void set_facing(int facing) override;
  const Settings& settings() const { return settings_; }
  // Turns the sector limit on or off (a limit lifted in a combo); the point is placed again.
  void set_limit_angle(bool on);
  double radius() const { return panel_radius(settings_.panel_type); }
  QPointF midpoint() const;
  QPointF value_float() const { return value_; }
  void update_value(QPointF p);
  void reset();
  void set_last_di(const engine::Variant& di);
  std::optional<QPointF> last_di_pos() const { return last_di_; }
  void set_flash(bool on);
  // The caption (the widget's name until set).
  void set_label(const QString& text);
  QString label() const { return caption_.isEmpty() ? objectName() : caption_; }
  // The quick-cast switch and ghost speed factor, from the options.
  bool quick_cast = true;
  double ghost_speed_factor = 1.0;

  // Pointer input in widget coordinates (the mouse events call these; tests may too).
  void press_at(QPointF pos);
  void drag_to(QPointF pos);
  void release_at(QPointF pos);
  void right_click();
  void tap_at(QPointF pos, double seconds);
  void quick_cast_timeout();
  // Touch input, one finger followed at a time (the touch events call these; tests may too).
  // True when the touch is the plot's (inside its panel, no finger followed yet).
  bool touch_press(int id, QPointF pos, double seconds);
  void touch_drag(int id, QPointF pos);
  void touch_release(int id);
  int touch_id() const { return touch_id_; }
  bool dragging() const { return dragging_ || touch_id_ >= 0; }
  // The keyboard nudge and the nudge window announce the point they placed.
  void announce() { emit_now(); }
  // Hover: while the pointer is over the panel the plot is the keyboard nudge's target.
  void hover_at(QPointF pos);
  void end_hover();
  bool hovered() const { return hovered_; }
  // Once a frame: ends drags of a plot gone from the screen or of a match that resumed, and the hover
  // of a pointer far from the panel.
  void frame() override;
  QTimer& update_timer() { return timer_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void paint_plot(QPainter& p);
  QPointF panel_origin() const;
  QRectF panel_rect() const;
 public:
  // Where the x value's readout stands, right of the plot: as wide as its widest text, inside the
  // widget, so what stands beside the plot never covers or cuts it.
  QRectF x_readout_rect() const;
  // The font of the caption and the readouts.
  QFont readout_font() const;

 private:
  bool pressed_over_window(QPointF pos) const;
  void end_drags();
  void show_readout(QPointF pos);
  void hide_readout();
  void emit_now();
  void emit_if_changed();
  void start_quick_cast();

  Settings settings_;
  int facing_ = 1;
  QPointF value_{0.0, 0.0};
  std::optional<QPointF> last_di_;
  bool flash_ = false;
  QString caption_;
  bool dragging_ = false;
  int touch_id_ = -1;
  QPointF last_touch_pos_;
  bool hovered_ = false;
  bool was_waiting_ = false;
  std::optional<engine::Dictionary> last_emitted_;
  std::optional<std::pair<double, QPointF>> last_tap_;
  QTimer timer_;
};

}  // namespace app
