#pragma once
// Fine positioning of one vector or slider input of the action panels: the last plot or slider-like
// control pressed becomes the target; the window shows its name and value, steps it with four arrow
// buttons, takes exact values typed as numbers and lets the player set the step sizes. The same
// stepping serves the keyboard nudge of the hovered plot or slider (handle_key_nudge), which the
// match's input handling calls for every key event nobody else took.
//
// Plots that snap get a sticky snap when nudged: a nudge that starts in a snap zone stays on the
// zone's centre when it does not move along that axis, and otherwise jumps just past the zone's edge
// in its direction, so the plot's own snapping does not pull it back; a nudge entering a zone lands
// on its centre.
//
// A slider-like control offers a value and has a child slider named "Direction" or "HSlider".

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractSlider;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class Hotkeys;
class XYPlot;

class NudgeWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr double XY_SNAP_AMOUNT = 0.1;
  static constexpr double XY_ZONE_EXIT_EPSILON = 0.001;
  static constexpr double XY_MOTION_EPSILON = 0.0001;
  static constexpr double DEFAULT_XY_STEP = 0.01;
  static constexpr double DEFAULT_SLIDER_STEP = 1.0;
  static constexpr QPoint NUDGE_WINDOW_DEFAULT_POS{32, 44};

  // What the sticky snap reads of a plot (angles in radians, the radius in pixels).
  struct SnapZones {
    int snap_angles = 0;
    bool snap_align_to_limit_center = true;
    bool limit_angle = false;
    double limit_center = 0.0;
    double snap_radius = 0.0;
    double panel_radius = 1.0;
  };
  static SnapZones zones_of(const XYPlot& plot);
  // The point to set when a nudge proposes raw_new from current.
  static QPointF xy_sticky_snap(const SnapZones& zones, QPointF current, QPointF raw_new);
  // The numbers of a text, in order: "," and "x" separate like spaces; pieces that are no number are
  // skipped.
  static std::vector<double> parse_numbers(const QString& text);
  static bool is_horiz_slider(const QObject* node);
  static QAbstractSlider* slider_node(const QObject* target);
  // A plot: "x y" as fractions of its radius, two decimals; a slider-like control: its whole value.
  static QString nudge_value_text(const QObject* target);

  explicit NudgeWindow(QWidget* parent = nullptr);

  // ---- Target ----
  // The action panels whose plots and sliders can be chosen by a press.
  void set_panels(std::vector<QWidget*> panels);
  void set_nudge_target(QObject* target);
  QObject* nudge_target() const { return target_; }
  // The deepest visible plot or slider-like control of the panels under a screen point.
  QWidget* find_nudgeable_at(QPoint global_pos) const;
  // A left press at a screen point (outside this window and the prediction panel) chooses the
  // control under it; a press on nothing nudgeable keeps the target.
  void on_press(QPoint global_pos);
  // The prediction panel, whose area does not choose targets.
  void set_prediction_panel(QWidget* panel) { prediction_panel_ = panel; }

  // ---- Stepping ----
  // One step in a direction (y grows downward) on target, or on the window's target.
  void apply_nudge(QPointF direction, QObject* target = nullptr);
  void set_xyplot_value(XYPlot& plot, QPointF point, bool sticky);
  // The keyboard nudge: true when the event was a nudge key and a hovered control took it.
  bool handle_key_nudge(const QKeyEvent* event, const Hotkeys& hotkeys);
  void on_nudge_input_submitted(const QString& text);
  void on_nudge_multiplier_changed(const QString& text);
  void on_nudge_slider_mult_changed(const QString& text);
  double nudge_xy_step() const { return xy_step_; }
  double nudge_slider_step() const { return slider_step_; }

  // ---- Showing ----
  void on_arrows_button_pressed();
  void on_nudge_close_pressed() { hide(); }
  bool nudge_window_visible() const { return !isHidden(); }
  // The layout switch: the steps act only on the touch layout; the desktop hides the window, moves
  // it home and drops the target.
  void adjust_nudge_window(bool is_mobile);
  void update_nudge_window_target();

  QLabel* target_label() const { return target_label_; }
  QLineEdit* input() const { return input_; }
  QWidget* multiplier_row() const { return multiplier_row_; }
  QWidget* slider_mult_row() const { return slider_mult_row_; }
  QLineEdit* multiplier() const { return multiplier_; }
  QLineEdit* slider_mult() const { return slider_mult_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  void on_target_data_changed();

 private:
  void set_slider_value(QObject* target, double value);

  QPointer<QObject> target_;
  QPointer<QObject> target_conn_;
  QMetaObject::Connection connection_;
  double xy_step_ = DEFAULT_XY_STEP;
  double slider_step_ = DEFAULT_SLIDER_STEP;
  bool mobile_ = false;
  std::vector<QPointer<QWidget>> panels_;
  QPointer<QWidget> prediction_panel_;

  QLabel* target_label_ = nullptr;
  QLineEdit* input_ = nullptr;
  QWidget* multiplier_row_ = nullptr;
  QLineEdit* multiplier_ = nullptr;
  QWidget* slider_mult_row_ = nullptr;
  QLineEdit* slider_mult_ = nullptr;
};

}  // namespace app
