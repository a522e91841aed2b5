/*
 * A labelled horizontal slider that works out pointer input itself and uses the QSlider inside for
 * drawing, range and value. Mouse and touch events of the native window are sorted in input_event,
 * turned into a bar value from their screen position, and noted as a buffered change. data_changed
 * goes out when the press ends, during the drag if quick cast is on, or from frame() for changes
 * that came without a press. A value equal to the last one announced is not announced again.
 */
#include "app/widgets/HorizSlider.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QSlider>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/PressFollower.h"
#include "app/core/UIManager.h"
#include "app/widgets/WheelFocus.h"
#include "engine/Utils.h"

namespace app {

namespace {

// Without a Global instance no window counts as covering the control.
bool over_open_window(QPointF global_point, const QWidget* control) {
  return Global::has_instance() && Global::instance().is_point_over_window(global_point.toPoint(), control);
}

}  // namespace

HorizSlider::HorizSlider(const QString& name, const Setup& setup, QWidget* parent) : DataWidget(parent) {
  setObjectName(name);
  clock = [] { return engine::Utils::float_time(); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (setup.with_label) {
    label_ = new QLabel(this);
    label_->setObjectName("Label");
    column->addWidget(label_);
  }
  bar_ = new QSlider(Qt::Horizontal, this);
  bar_->setObjectName("Direction");
  bar_->setRange(setup.min, setup.max);
  // A step below 1 is raised to 1, as set_bar_value divides by it.
  bar_->setSingleStep(std::max(setup.step, 1));
  bar_->setPageStep(std::max(setup.step, 1));
  bar_->setValue(setup.value);
  // The move options scroll: a wheel passing over the bar scrolls on and leaves the move alone.
  take_wheel_only_with_focus(bar_);
  column->addWidget(bar_);
  if (setup.with_value_label) {
    value_label_ = new QLabel(this);
    value_label_->setObjectName("ValueLabel");
    column->addWidget(value_label_);
  }

  // Entering the tree: the reset value is the value as placed, before the range settings.
  default_value = bar_->value();
  if (setup.apply_top_node_range) bar_->setRange(setup.min_value, setup.max_value);
  // A slider that is not centred starts at 0 whatever minimum it was given.
  if (!setup.centered) bar_->setMinimum(0);
  if (label_) label_->setText(objectName());
  if (value_label_) value_label_->setText(_format_value(bar_->value()));
  // Connected only after the ranges are set, so a value they push into range is not buffered as a
  // change.
  connect(bar_, &QSlider::valueChanged, this, [this] { on_value_changed(); });
  bar_->installEventFilter(this);
  // The starting value counts as already announced; the first data_changed needs a real move.
  last_emitted_value = bar_->value();

  watch_ = new InputWatch(this);
  qApp->installEventFilter(watch_);
}

// The watch is a child, which QObject would delete only after this class is gone.
HorizSlider::~HorizSlider() {
  delete watch_;
  // Hotkeys keeps a plain pointer to the hovered slider, which would dangle if it still named this
  // one.
  set_hovered(false);
}

int HorizSlider::get_value() const { return bar_->value(); }

engine::Variant HorizSlider::get_data() const {
  return engine::Dictionary{{"x", static_cast<std::int64_t>(get_value())}};
}

// Values within 0.0001 of a whole number print without decimals, others with two: 3.00001 gives 3
// and 2.5 gives 2.50.
QString HorizSlider::_format_value(double value) {
  const double whole = std::round(value);
  if (std::fabs(value - whole) < 0.0001) return QString::number(static_cast<long long>(whole));
  return QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
}

// Runs for every change of the bar, from keys and wheel as well, and only marks it; announcing is
// left to the flush or to frame().
void HorizSlider::on_value_changed() {
  buffer_value_changed = true;
  if (value_label_) value_label_->setText(_format_value(bar_->value()));
}

bool HorizSlider::shown_on_screen() const { return isVisible() && window()->isVisible(); }

QRectF HorizSlider::bar_rect() const { return Global::screen_rect(bar_); }

// Steps are counted from the minimum, not from 0: with minimum -100 and step 5, 12 is 22.4 steps,
// rounds to 22 and gives 10. The bar clamps the result, so rounding past the maximum ends on the
// maximum.
void HorizSlider::set_bar_value(double value) {
  const int step = std::max(bar_->singleStep(), 1);
  const double steps = std::round((value - bar_->minimum()) / step);
  bar_->setValue(static_cast<int>(bar_->minimum() + steps * step));
}

void HorizSlider::_set_value_from_position(QPointF global_point) {
  const QRectF rect = bar_rect();
  // A bar without width has no positions to map, and the division below needs a width.
  if (rect.width() <= 0) return;
  // The clamp lets a drag run past either end and hold the end value. For a bar 200 wide starting
  // at x 100, with range 0 to 100, a pointer at x 150 gives 0.25 and so 25.
  const double ratio = std::clamp((global_point.x() - rect.left()) / rect.width(), 0.0, 1.0);
  const double before = bar_->value();
  set_bar_value(bar_->minimum() + (bar_->maximum() - bar_->minimum()) * ratio);
  if (std::fabs(bar_->value() - before) <= TOLERANCE) return;
  buffer_value_changed = true;
  if (value_label_) value_label_->setText(_format_value(bar_->value()));
  const bool dragging = mouse_clicked || touch_dragging;
  // With quick cast on, each new value of a drag is announced at once; otherwise the drag stays
  // buffered until release.
  if (dragging && Global::has_instance() && Global::instance().quick_cast_hslider) {
    _emit_if_changed();
    buffer_value_changed = false;
  }
}

void HorizSlider::_emit_if_changed() {
  if (std::fabs(bar_->value() - last_emitted_value) <= TOLERANCE) return;
  // Stored before the signal, so a slot that leads back here finds nothing left to announce. A
  // drag that returns to its starting value also announces nothing, unless quick cast sent the
  // values between.
  last_emitted_value = bar_->value();
  Q_EMIT data_changed();
}

void HorizSlider::_flush_buffer() {
  if (!buffer_value_changed) return;
  _emit_if_changed();
  buffer_value_changed = false;
}

void HorizSlider::set_hovered(bool on) {
  Hotkeys* hotkeys = Hotkeys::instance();
  if (!hotkeys) return;
  if (on)
    hotkeys->hovered_horiz_slider = this;
  else if (hotkeys->hovered_horiz_slider == this)
    hotkeys->hovered_horiz_slider = nullptr;
}

// The buffered change is not cleared here, so a value moved before the slider was hidden is still
// announced by the first frame that finds it shown.
void HorizSlider::_reset_drag_state() {
  mouse_clicked = false;
  touch_dragging = false;
  double_tap_pending = false;
  touch_id = -1;
  set_hovered(false);
  hide_touch_readout();
}

void HorizSlider::frame() {
  if (!shown_on_screen()) {
    _reset_drag_state();
    return;
  }
  // Keys and wheel have no release to flush them, so their changes go out here, while a running
  // drag is held back.
  if (buffer_value_changed && !mouse_clicked && !touch_dragging) {
    _emit_if_changed();
    buffer_value_changed = false;
  }
}

void HorizSlider::_show_touch_readout(QPointF global_point) {
  if (!Global::has_instance() || !Global::instance().is_mobile_device) return;
  UIManager* ui = UIManager::instance();
  if (!ui || !ui->viewport()) return;
  QString text = _format_value(bar_->value());
  // Positive values carry a sign in the readout: a slider named X at 12 shows X: +12.
  if (bar_->value() > 0) text = "+" + text;
  if (!objectName().isEmpty()) text = objectName() + ": " + text;
  ui->show_touch_readout(this, text, ui->viewport()->mapFromGlobal(global_point));
}

void HorizSlider::hide_touch_readout() {
  if (UIManager* ui = UIManager::instance()) ui->hide_touch_readout(this);
}

// Serves the bar alone: it tracks hovering and keeps mouse events from QSlider. Returning true
// swallows the event, false lets it through.
bool HorizSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched != bar_) return false;
  switch (event->type()) {
    case QEvent::Enter:
      set_hovered(true);
      return false;
    case QEvent::Leave:
      set_hovered(false);
      return false;
    // The rules above handle the pointer; the bar's own paging would move the value a second time.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

// Returns false in every case, so it only observes and the event still reaches its usual target.
bool HorizSlider::input_event(QObject* watched, QEvent* event) {
  // One look per native event: the same event is offered again for every widget it propagates to.
  if (!watched->isWindowType() || watched != Global::native_window(this)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      break;
    default:
      return false;
  }
  if (!shown_on_screen()) {
    // A drag cannot outlive the slider being hidden; without this the next move after showing it
    // again would carry on the old press.
    _reset_drag_state();
    return false;
  }
  // The switch lets only touch and mouse types through, so whatever is not a touch event can be
  // cast to a mouse event.
  if (auto* touch = dynamic_cast<QTouchEvent*>(event))
    _handle_touch_drag(touch);
  else
    handle_mouse(static_cast<QMouseEvent*>(event));
  return false;
}

// Follows one finger at a time: touch_id holds its id, or -1 for none, and other fingers are
// passed over until it lifts or the touch is cancelled.
void HorizSlider::_handle_touch_drag(QTouchEvent* event) {
  const bool cancelled = event->type() == QEvent::TouchCancel;
  for (const QEventPoint& point : event->points()) {
    const QPointF p = point.globalPosition();
    if (point.state() == QEventPoint::State::Pressed && !cancelled) {
      if (over_open_window(p, this) || touch_id >= 0) continue;
      // The area that accepts a finger is larger than the bar on all sides; the mouse has to hit
      // the bar itself.
      const QRectF grown = bar_rect().adjusted(-TOUCH_AREA_EXPANSION, -TOUCH_AREA_EXPANSION,
                                               TOUCH_AREA_EXPANSION, TOUCH_AREA_EXPANSION);
      if (!grown.contains(p)) continue;
      const double now = clock();
      // A press soon after the last one and close to it is a double tap. It leaves touch_dragging
      // off, so moving the finger does nothing and the reset waits for the lift. Clearing the tap
      // time keeps a third quick tap from pairing with the second.
      if (now - last_tap_time <= DOUBLE_TAP_TIME && QLineF(p, last_tap_pos).length() <= DOUBLE_TAP_DIST) {
        last_tap_time = 0.0;
        double_tap_pending = true;
        touch_id = point.id();
        continue;
      }
      last_tap_time = now;
      last_tap_pos = p;
      touch_id = point.id();
      touch_dragging = true;
      last_drag_pos = p;
      _set_value_from_position(p);
      _show_touch_readout(p);
    } else if (point.id() == touch_id && (point.state() == QEventPoint::State::Released || cancelled)) {
      if (double_tap_pending) {
        double_tap_pending = false;
        touch_dragging = false;
        touch_id = -1;
        bar_->setValue(default_value);
        // setValue has marked the change through valueChanged, so it is announced here and the
        // mark removed; otherwise frame() would take it up again.
        _emit_if_changed();
        buffer_value_changed = false;
        hide_touch_readout();
      } else {
        // Uses the last position dragged to, not the one where the finger lifted, so a slip on
        // release does not shift the value.
        if (touch_dragging) _set_value_from_position(last_drag_pos);
        touch_dragging = false;
        touch_id = -1;
        hide_touch_readout();
        _flush_buffer();
      }
    } else if (point.id() == touch_id && touch_dragging && point.state() == QEventPoint::State::Updated) {
      last_drag_pos = p;
      _set_value_from_position(p);
      _show_touch_readout(p);
    }
  }
}

void HorizSlider::handle_mouse(QMouseEvent* event) {
  // A touch can also arrive as mouse events made from it; handling those too would apply one
  // gesture twice.
  if (synthesized_from_touch(event)) return;
  const QPointF p = event->globalPosition();
  if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
    if (over_open_window(p, this) || touch_id >= 0 || touch_dragging) return;
    if (!bar_rect().contains(p)) return;
    mouse_clicked = true;
    _set_value_from_position(p);
  } else if (event->type() == QEvent::MouseMove && mouse_clicked) {
    // Only the press has to lie on the bar; once it holds, moves count wherever the pointer goes.
    _set_value_from_position(p);
  } else if (event->type() == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton) {
    // Ends the drag wherever the button is let go, on the bar or off it, and then announces what
    // was buffered.
    mouse_clicked = false;
    _flush_buffer();
  } else if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton) {
    if (over_open_window(p, this) || !bar_rect().contains(p)) return;
    // A right click on the bar goes back to the value the slider was placed with and announces it
    // at once.
    bar_->setValue(default_value);
    _emit_if_changed();
    buffer_value_changed = false;
  }
}

}  // namespace app
