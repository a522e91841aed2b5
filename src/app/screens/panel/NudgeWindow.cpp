/*
 * Steps or sets the value of one plot or slider, from arrow buttons, typed numbers or nudge keys.
 * Presses reach on_press through an application-wide event filter, which finds the control under
 * the point and hands it to set_nudge_target; that control's data_changed signal then keeps the
 * input text current. Arrows and keys meet in apply_nudge, typed values enter through
 * on_nudge_input_submitted, and both end in set_xyplot_value or set_slider_value, which write the
 * control and announce the change. set_panels has to run before a press can choose anything, since
 * it installs the filter.
 */
#include "app/screens/panel/NudgeWindow.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/panel/XYPlot.h"
#include "app/widgets/DataWidget.h"

namespace app {

namespace {

constexpr double PI = std::numbers::pi;

// The signed angle from `from` to `to`, in [-PI, PI).
double angle_diff(double from, double to) {
  // fmod keeps the sign of its first argument, hence the correction on the next line. From 3.0 to
  // -3.0: -6 + PI is -2.858, plus 2 PI is 3.425, minus PI gives 0.283, the short way across the
  // seam at PI.
  double d = std::fmod(to - from + PI, 2.0 * PI);
  if (d < 0) d += 2.0 * PI;
  return d - PI;
}

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

// Shortens p to max_length and keeps its direction: (3, 4) limited to 1 becomes (0.6, 0.8).
// Shorter points come back unchanged.
QPointF limited(QPointF p, double max_length) {
  const double len = length(p);
  return len > max_length && len > 0.0 ? p / len * max_length : p;
}

QPushButton* small_button(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Without focus the buttons leave the keyboard with whatever had it, so clicking an arrow does
  // not take the cursor out of a text field.
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumSize(24, 20);
  return b;
}

QLineEdit* field(const char* name, QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setMaximumWidth(70);
  return f;
}

}  // namespace

// ---- Rules ----

NudgeWindow::SnapZones NudgeWindow::zones_of(const XYPlot& plot) {
  const XYPlot::Settings& s = plot.settings();
  // Filled by position, so the order here must follow the fields of SnapZones.
  return SnapZones{s.snap_angles, s.snap_align_to_limit_center,
                   s.limit_angle, XYPlot::limit_center(s, plot.facing()),
                   s.snap_radius, plot.radius()};
}

// Angle and radius are snapped independently and joined again at the end. For each, the current
// value decides first: inside a zone the nudge holds the centre or leaves the zone; outside one,
// the proposed value is tested for entering. Reads nothing but its arguments.
QPointF NudgeWindow::xy_sticky_snap(const SnapZones& z, QPointF current, QPointF raw_new) {
  const double raw_radius = length(raw_new);
  // So near the centre atan2 would give an arbitrary direction, so the point becomes exactly zero,
  // whatever the zones say.
  if (raw_radius < 0.001) return {0.0, 0.0};
  double final_angle = std::atan2(raw_new.y(), raw_new.x());
  if (z.snap_angles > 0) {
    const double step = 2.0 * PI / z.snap_angles;
    // Turns the whole grid of snap angles so that one of them falls on the middle of the angle
    // limit; without a limit the grid starts at angle 0.
    const double offset = z.snap_align_to_limit_center && z.limit_angle ? z.limit_center : 0.0;
    bool in_zone = false;
    double current_angle = 0.0, current_snap = 0.0;
    // A current point at the centre has no angle to be sticky about, so in_zone stays false and
    // the new angle is handled as one coming from outside.
    if (length(current) > 0.001) {
      current_angle = std::atan2(current.y(), current.x());
      current_snap = offset + std::round((current_angle - offset) / step) * step;
      in_zone = std::abs(angle_diff(current_angle, current_snap)) < XY_SNAP_AMOUNT;
    }
    if (in_zone) {
      // With 8 snap angles and a plot resting at angle 0, a nudge to 0.01 is motion, so the result
      // is 0 + 0.1 + 0.001 = 0.101, just outside the zone. A nudge straight outwards leaves the
      // angle as it was and stays on 0.
      const double motion = angle_diff(current_angle, final_angle);
      if (std::abs(motion) < XY_MOTION_EPSILON)
        final_angle = current_snap;
      else
        final_angle = current_snap + (motion > 0 ? 1.0 : -1.0) * (XY_SNAP_AMOUNT + XY_ZONE_EXIT_EPSILON);
    } else {
      const double raw_snap = offset + std::round((final_angle - offset) / step) * step;
      if (std::abs(angle_diff(final_angle, raw_snap)) < XY_SNAP_AMOUNT) final_angle = raw_snap;
    }
  }
  double final_radius = raw_radius;
  if (z.snap_radius > 0.0) {
    // snap_radius is a fraction of the plot's radius. With 0.5 and a radius of 80 the target is 40
    // and the half-width 8, so a nudge from 40 to 40.8 lands on 40 + 8 + 0.08 = 48.08.
    const double target = z.snap_radius * z.panel_radius;
    const double width = XY_SNAP_AMOUNT * z.panel_radius;
    const double current_r = length(current);
    if (std::abs(current_r - target) < width) {
      const double radial = raw_radius - current_r;
      if (std::abs(radial) < XY_MOTION_EPSILON * z.panel_radius)
        final_radius = target;
      else
        final_radius = target + (radial > 0 ? 1.0 : -1.0) * (width + XY_ZONE_EXIT_EPSILON * z.panel_radius);
    } else if (std::abs(raw_radius - target) < width) {
      final_radius = target;
    }
  }
  // Leaving a zone near the rim can jump past it: a target of 80 on a radius of 80 would give
  // 88.08, which is brought back to 80.
  final_radius = std::clamp(final_radius, 0.0, z.panel_radius);
  return QPointF(std::cos(final_angle), std::sin(final_angle)) * final_radius;
}

std::vector<double> NudgeWindow::parse_numbers(const QString& text) {
  static const QRegularExpression number(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
  QString spaced = text;
  spaced.replace(',', ' ').replace('x', ' ');
  std::vector<double> out;
  for (const QString& piece : spaced.split(' ', Qt::SkipEmptyParts))
    if (number.match(piece).hasMatch()) out.push_back(piece.toDouble());
  return out;
}

bool NudgeWindow::is_horiz_slider(const QObject* node) {
  // Plots are refused first, so a control is never treated as both kinds. A true result also
  // guarantees that slider_node returns a slider, which nudge_value_text relies on.
  if (!node || qobject_cast<const XYPlot*>(node)) return false;
  const bool has_value =
      qobject_cast<const DataWidget*>(node) || node->metaObject()->indexOfMethod("get_value()") >= 0;
  return has_value && slider_node(node);
}

QAbstractSlider* NudgeWindow::slider_node(const QObject* target) {
  if (!target) return nullptr;
  // Only direct children count, so a container with a slider deeper inside is not taken for a
  // slider itself. "Direction" wins when both names are present.
  if (auto* bar = target->findChild<QAbstractSlider*>("Direction", Qt::FindDirectChildrenOnly)) return bar;
  return target->findChild<QAbstractSlider*>("HSlider", Qt::FindDirectChildrenOnly);
}

QString NudgeWindow::nudge_value_text(const QObject* target) {
  if (const auto* plot = qobject_cast<const XYPlot*>(target)) {
    // A plot with radius 0 is divided by 1 instead. At radius 100 the point (30, -40) reads "0.30
    // -0.40", a form that parse_numbers takes back.
    const double r = plot->radius() == 0.0 ? 1.0 : plot->radius();
    const QPointF p = plot->value_float();
    return QString::asprintf("%.2f %.2f", p.x() / r, p.y() / r);
  }
  if (is_horiz_slider(target)) return QString::number(slider_node(target)->value());
  return {};
}

// ---- The window ----

NudgeWindow::NudgeWindow(QWidget* parent) : QWidget(parent) {
  setObjectName("MobileNudgeWindow");
  setAttribute(Qt::WA_StyledBackground);
  // A child widget does not paint its palette's window colour by itself; with this set, the colour
  // chosen below fills the background.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(16, 16, 22, 230));
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  root->setSpacing(2);
  auto* top = new QHBoxLayout;
  target_label_ = new QLabel("No target", this);
  target_label_->setObjectName("MobileNudgeTarget");
  auto* close = small_button("MobileNudgeClose", "X", this);
  top->addWidget(target_label_, 1);
  top->addWidget(close);
  root->addLayout(top);
  auto* entry = new QHBoxLayout;
  input_ = new QLineEdit(this);
  input_->setObjectName("MobileNudgeInput");
  auto* apply = small_button("MobileNudgeApply", "Apply", this);
  entry->addWidget(input_, 1);
  entry->addWidget(apply);
  root->addLayout(entry);
  auto* arrows = new QGridLayout;
  arrows->setSpacing(1);
  auto* up = small_button("MobileNudgeUp", "^", this);
  auto* down = small_button("MobileNudgeDown", "v", this);
  auto* left = small_button("MobileNudgeLeft", "<", this);
  auto* right = small_button("MobileNudgeRight", ">", this);
  arrows->addWidget(up, 0, 1);
  arrows->addWidget(left, 1, 0);
  arrows->addWidget(right, 1, 2);
  arrows->addWidget(down, 2, 1);
  root->addLayout(arrows);
  // Makes one captioned step field and hands the edit back through out. Both rows are built once;
  // update_nudge_window_target then shows at most one of them, by the kind of target.
  const auto row = [this, root](const char* row_name, const char* field_name, const QString& caption,
                                QLineEdit** out) {
    auto* w = new QWidget(this);
    w->setObjectName(row_name);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, w));
    *out = field(field_name, w);
    layout->addWidget(*out);
    root->addWidget(w);
    return w;
  };
  multiplier_row_ = row("MobileNudgeMultiplierRow", "MobileNudgeMultiplier", "Step", &multiplier_);
  slider_mult_row_ = row("MobileNudgeSliderMultRow", "MobileNudgeSliderMult", "Step", &slider_mult_);
  multiplier_->setText(QString::number(xy_step_));
  slider_mult_->setText(QString::number(slider_step_));
  multiplier_row_->hide();
  slider_mult_row_->hide();

  connect(close, &QPushButton::clicked, this, [this] { on_nudge_close_pressed(); });
  connect(input_, &QLineEdit::returnPressed, this, [this] { on_nudge_input_submitted(input_->text()); });
  connect(apply, &QPushButton::clicked, this, [this] { on_nudge_input_submitted(input_->text()); });
  connect(up, &QPushButton::clicked, this, [this] { apply_nudge({0, -1}); });
  connect(down, &QPushButton::clicked, this, [this] { apply_nudge({0, 1}); });
  connect(left, &QPushButton::clicked, this, [this] { apply_nudge({-1, 0}); });
  connect(right, &QPushButton::clicked, this, [this] { apply_nudge({1, 0}); });
  // textEdited fires for the user's typing and not for setText, so the step follows each keystroke
  // while texts set by the code change nothing.
  connect(multiplier_, &QLineEdit::textEdited, this, &NudgeWindow::on_nudge_multiplier_changed);
  connect(multiplier_, &QLineEdit::returnPressed, this,
          [this] { on_nudge_multiplier_changed(multiplier_->text()); });
  connect(slider_mult_, &QLineEdit::textEdited, this, &NudgeWindow::on_nudge_slider_mult_changed);
  connect(slider_mult_, &QLineEdit::returnPressed, this,
          [this] { on_nudge_slider_mult_changed(slider_mult_->text()); });
  adjustSize();
  hide();
  // Begins in the desktop state: hidden, at the default position and with no target, until the
  // layout switch says otherwise.
  adjust_nudge_window(false);
}

// Replaces the earlier list. Calling it again does not double the filter, since Qt keeps an object
// once in the list of filters.
void NudgeWindow::set_panels(std::vector<QWidget*> panels) {
  panels_.clear();
  // Held as QPointers: a panel deleted later reads as null and find_nudgeable_at passes over it.
  for (QWidget* p : panels) panels_.emplace_back(p);
  // Presses anywhere reach the filter before the controls take them, and pass on unchanged.
  if (qApp) qApp->installEventFilter(this);
}

bool NudgeWindow::eventFilter(QObject* watched, QEvent* event) {
  // Every press is seen once, by the widget it is delivered to first.
  if (watched && watched->isWidgetType()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) on_press(mouse->globalPosition().toPoint());
    } else if (event->type() == QEvent::TouchBegin) {
      auto* touch = static_cast<QTouchEvent*>(event);
      // A touch chooses by its first point; the list is tested because first() needs at least one.
      if (!touch->points().isEmpty()) on_press(touch->points().first().globalPosition().toPoint());
    }
  }
  // Returning true would swallow the event, and the pressed control would never react.
  return false;
}

QWidget* NudgeWindow::find_nudgeable_at(QPoint global_pos) const {
  QWidget* found = nullptr;
  for (const QPointer<QWidget>& panel : panels_) {
    if (!panel || !panel->isVisible()) continue;
    // Deepest first: children are searched after their parents, so the last hit is the deepest.
    std::vector<QWidget*> candidates;
    for (QWidget* w : panel->findChildren<QWidget*>())
      if (qobject_cast<XYPlot*>(w) || is_horiz_slider(w)) candidates.push_back(w);
    for (QWidget* w : candidates) {
      if (!w->isVisible() || !Global::is_mouse_in_control(w, QPointF(global_pos))) continue;
      // A later hit replaces the found one only when it lies inside it. Of two overlapping
      // controls that are not nested, the first stays.
      if (!found || found->isAncestorOf(w)) found = w;
    }
  }
  return found;
}

// The filter sees presses on this window too, so its area is tested first; otherwise pressing an
// arrow could retarget to a control lying beneath it.
void NudgeWindow::on_press(QPoint global_pos) {
  for (QWidget* area : {static_cast<QWidget*>(prediction_panel_.data()), static_cast<QWidget*>(this)}) {
    if (area && area->isVisible() && Global::is_mouse_in_control(area, QPointF(global_pos))) return;
  }
  if (QWidget* hit = find_nudgeable_at(global_pos)) set_nudge_target(hit);
}

void NudgeWindow::set_nudge_target(QObject* target) {
  // Drops the old link first, so choosing the same control twice still leaves one connection.
  // target_conn_ is null once its object is destroyed, and Qt has removed the connection by then.
  if (target_conn_) disconnect(connection_);
  target_ = target;
  target_conn_ = nullptr;
  if (target && target->metaObject()->indexOfSignal("data_changed()") >= 0) {
    // By name: the target may be any control with a data_changed signal.
    connection_ = connect(target, SIGNAL(data_changed()), this, SLOT(on_target_data_changed()));
    target_conn_ = target;
  }
  // The refresh waits for the event loop because this can run inside the event filter, before the
  // control has handled the press. A hidden window is not refreshed here; on_arrows_button_pressed
  // does that when it opens.
  if (nudge_window_visible())
    QTimer::singleShot(0, this, [self = QPointer<NudgeWindow>(this)] {
      if (self) self->update_nudge_window_target();
    });
}

void NudgeWindow::on_target_data_changed() {
  if (nudge_window_visible() && target_) input_->setText(nudge_value_text(target_));
}

void NudgeWindow::update_nudge_window_target() {
  if (target_) {
    target_label_->setText(target_->objectName());
    input_->setText(nudge_value_text(target_));
    // The plot test comes first and rules out the slider one. A target of neither kind hides both
    // step rows.
    const bool plot = qobject_cast<XYPlot*>(target_.data()) != nullptr;
    const bool slider = !plot && is_horiz_slider(target_);
    multiplier_row_->setVisible(plot);
    slider_mult_row_->setVisible(slider);
  } else {
    target_label_->setText("No target");
    input_->clear();
    multiplier_row_->hide();
    slider_mult_row_->hide();
  }
}

// ---- Stepping ----

void NudgeWindow::set_xyplot_value(XYPlot& plot, QPointF point, bool sticky) {
  // Needs the plot's value from before the update, since stickiness depends on where the nudge
  // starts. Typed values pass sticky as false and so are set without this adjustment.
  if (sticky && plot.settings().snap && !Global::XY_SNAP_TOGGLE_ENABLED)
    point = xy_sticky_snap(zones_of(plot), plot.value_float(), point);
  plot.update_value(point);
  plot.announce();
}

void NudgeWindow::set_slider_value(QObject* target, double value) {
  QAbstractSlider* bar = slider_node(target);
  if (!bar) return;
  // Held to the slider's own range: with a maximum of 10, a typed 25 becomes 10. If the slider
  // already stands there, the next line returns and nothing is announced.
  value = std::clamp(value, static_cast<double>(bar->minimum()), static_cast<double>(bar->maximum()));
  if (std::abs(value - bar->value()) <= 1e-6) return;
  bar->setValue(static_cast<int>(std::lround(value)));
  // Invoking the signal by name emits it for controls of any class. The connection is direct, so
  // on_target_data_changed and other direct listeners have run before the flags below are cleared.
  if (target->metaObject()->indexOfSignal("data_changed()") >= 0)
    QMetaObject::invokeMethod(target, "data_changed", Qt::DirectConnection);
  // The change is announced here, once: the control must not announce it again.
  if (auto* widget = qobject_cast<DataWidget*>(target)) widget->clear_pending_change();
  // Serves controls that keep such bookkeeping as declared properties. The test matters because
  // setProperty with an undeclared name would add a dynamic property to the object.
  if (target->metaObject()->indexOfProperty("buffer_value_changed") >= 0)
    target->setProperty("buffer_value_changed", false);
  if (target->metaObject()->indexOfProperty("last_emitted_value") >= 0)
    target->setProperty("last_emitted_value", bar->value());
}

// A given control takes the step without becoming the window's target; a null one falls back to
// that target.
void NudgeWindow::apply_nudge(QPointF direction, QObject* given) {
  QObject* target = given ? given : target_.data();
  if (!target) return;
  if (auto* plot = qobject_cast<XYPlot*>(target)) {
    const double step = mobile_ ? xy_step_ : DEFAULT_XY_STEP;
    // The step is a fraction of the radius: 0.01 at radius 100 moves one pixel. From (99.5, 0) a
    // step right proposes 100.5 and is cut to 100 before any snapping.
    const QPointF p = limited(plot->value_float() + direction * step * plot->radius(), plot->radius());
    set_xyplot_value(*plot, p, true);
  } else if (QAbstractSlider* bar = is_horiz_slider(target) ? slider_node(target) : nullptr) {
    const double step = mobile_ ? slider_step_ : DEFAULT_SLIDER_STEP;
    // Right and up both raise the value: (1, 0) gives 1 - 0 = 1, and (0, -1) gives 0 + 1 = 1. Left
    // and down give -1.
    set_slider_value(target, bar->value() + step * (direction.x() - direction.y()));
  }
  input_->setText(nudge_value_text(target));
}

bool NudgeWindow::handle_key_nudge(const QKeyEvent* event, const Hotkeys& hotkeys) {
  if (!event || event->type() != QEvent::KeyPress) return false;
  // A hovered slider wins over a hovered plot. With neither, the event is reported as not taken,
  // even if the window has a target.
  QObject* target = hotkeys.hovered_horiz_slider.data();
  if (!target) target = hotkeys.hovered_xy_plot.data();
  if (!target) return false;
  QPointF direction;
  if (hotkeys.is_action(event, Hotkeys::NUDGE_LEFT))
    direction = {-1, 0};
  else if (hotkeys.is_action(event, Hotkeys::NUDGE_RIGHT))
    direction = {1, 0};
  else if (hotkeys.is_action(event, Hotkeys::NUDGE_UP))
    direction = {0, -1};
  else if (hotkeys.is_action(event, Hotkeys::NUDGE_DOWN))
    direction = {0, 1};
  else
    return false;
  // Off the touch layout apply_nudge uses the defaults anyway; resetting the fields as well makes
  // nudge_xy_step and nudge_slider_step report the sizes really used.
  if (!mobile_) {
    xy_step_ = DEFAULT_XY_STEP;
    slider_step_ = DEFAULT_SLIDER_STEP;
  }
  apply_nudge(direction, target);
  return true;
}

void NudgeWindow::on_nudge_input_submitted(const QString& text) {
  if (!target_) return;
  const std::vector<double> numbers = parse_numbers(text);
  if (numbers.empty()) return;
  if (auto* plot = qobject_cast<XYPlot*>(target_.data())) {
    // Typed plot values are fractions of the radius. A lone number sets x and puts y at 0, numbers
    // after the second are ignored, and "3 4" is shortened to (0.6, 0.8) before scaling.
    const QPointF p(numbers[0], numbers.size() > 1 ? numbers[1] : 0.0);
    set_xyplot_value(*plot, limited(p, 1.0) * plot->radius(), false);
  } else if (is_horiz_slider(target_)) {
    set_slider_value(target_, numbers[0]);
  }
  // Writes back what the control now holds, so a shortened or clamped entry shows its real value.
  input_->setText(nudge_value_text(target_));
}

void NudgeWindow::on_nudge_multiplier_changed(const QString& text) {
  const std::vector<double> numbers = parse_numbers(text);
  if (numbers.empty()) return;
  // Runs while the text is still being typed: for "0.05" the pieces "0", "0." and "0.0" give the
  // default step, and the last keystroke gives 0.05. An empty field returns above and keeps the
  // previous step.
  xy_step_ = numbers[0] > 0.0 ? numbers[0] : DEFAULT_XY_STEP;
}

void NudgeWindow::on_nudge_slider_mult_changed(const QString& text) {
  const std::vector<double> numbers = parse_numbers(text);
  if (numbers.empty()) return;
  slider_step_ = numbers[0] > 0.0 ? numbers[0] : DEFAULT_SLIDER_STEP;
}

// ---- Showing ----

void NudgeWindow::on_arrows_button_pressed() {
  // isHidden reads the window's own flag and not whether its parents are on screen, so the toggle
  // agrees with nudge_window_visible.
  setVisible(isHidden());
  if (!isHidden()) {
    raise();
    update_nudge_window_target();
  }
}

void NudgeWindow::adjust_nudge_window(bool is_mobile) {
  mobile_ = is_mobile;
  if (is_mobile) return;
  // Hiding comes before the target is dropped, so set_nudge_target schedules no refresh.
  hide();
  move(NUDGE_WINDOW_DEFAULT_POS);
  set_nudge_target(nullptr);
}

}  // namespace app
