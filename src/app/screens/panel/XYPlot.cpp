/*
 * Keeps one vector, value_, in panel pixels relative to the plot's centre, and turns mouse, touch
 * and direct updates into it by way of place(). Pointer positions first lose panel_origin() and
 * midpoint(); painting adds them back. Listeners see only whole percents of the radius:
 * emit_if_changed() compares these with last_emitted_, while emit_now() announces regardless. A
 * mouse drag is marked by dragging_ and a followed finger by touch_id_, and both share value_,
 * timer_ and last_tap_. frame() must run regularly, as it ends drags and hovers that no input
 * event would end.
 */
#include "app/screens/panel/XYPlot.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/core/UIManager.h"
#include "app/kit/PooledPaint.h"
#include "sim/match/Game.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {

constexpr double PI = std::numbers::pi;

double length(QPointF p) { return std::hypot(p.x(), p.y()); }
double angle(QPointF p) { return std::atan2(p.y(), p.x()); }
QPointF polar(double a, double len) { return {std::cos(a) * len, std::sin(a) * len}; }

// The signed difference to - from, in [-PI, PI).
double angle_diff(double from, double to) {
  double d = std::fmod(to - from + PI, 2.0 * PI);
  if (d < 0) d += 2.0 * PI;
  return d - PI;
}

// Panel coordinates at the top of the widget: the caption row.
constexpr double CAPTION_HEIGHT = 10.0;

}  // namespace

XYPlot::XYPlot(const QString& name, const Settings& settings, QWidget* parent)
    : DataWidget(parent), settings_(settings) {
  setObjectName(name);
  // The default is fixed when the plot is made (facing right): later sector changes keep it.
  settings_.default_value = default_direction(settings_, 1);
  // Single shot, because quick_cast_timeout() starts it again with a newly computed period, so a
  // changed ghost speed counts from the next tick.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { quick_cast_timeout(); });
  reset();
  setMinimumSize(minimumSizeHint());
  // Without tracking, moves arrive only while a button is down and hover_at() would not see the
  // pointer enter.
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

double XYPlot::panel_radius(PanelType type) {
  switch (type) {
    case PanelType::Full:
      return 25.0;
    case PanelType::Half:
      return 40.0;
    case PanelType::Quarter:
      return 45.0;
  }
  return 25.0;
}

// These sizes belong with panel_radius(): a full panel is two radii each way, a half panel two by
// one, a quarter one by one. Change both together.
QPointF XYPlot::panel_size(PanelType type) {
  switch (type) {
    case PanelType::Full:
      return {50.0, 50.0};
    case PanelType::Half:
      return {80.0, 40.0};
    case PanelType::Quarter:
      return {45.0, 45.0};
  }
  return {50.0, 50.0};
}

// Facing left mirrors the angle by negating its cosine: 30 degrees becomes 150. atan2 also brings
// the result into [-PI, PI].
double XYPlot::limit_center(const Settings& s, int facing) {
  const double a = s.limit_center_degrees * PI / 180.0;
  return std::atan2(std::sin(a), std::cos(a) * (facing < 0 ? -1.0 : 1.0));
}

// Gives a unit vector, or zero when there is no default and no length is required. limit_center()
// already accounts for the facing, so only an explicit default has its x mirrored here.
QPointF XYPlot::default_direction(const Settings& s, int facing) {
  QPointF d = s.default_value;
  if (d.isNull() && (s.always_max || s.min_length > 0.0))
    d = s.limit_angle ? polar(limit_center(s, facing), 1.0) : QPointF(0.0, -1.0);
  else
    d.setX(d.x() * (facing < 0 ? -1.0 : 1.0));
  const double len = length(d);
  return len > 0.0 ? d / len : QPointF(0.0, 0.0);
}

QPointF XYPlot::place(const Settings& s, int facing, double r, QPointF p, bool from_pointer) {
  // Only pointer input is cut to the radius here, since a drag may run far outside the panel.
  if (from_pointer && length(p) > r) p = p / length(p) * r;
  const double c = limit_center(s, facing);
  const double w = s.limit_range_degrees * PI / 180.0;
  // A zero point has no angle, so a required length needs a direction first. The unit length is
  // temporary: the last step stretches it.
  if (p.isNull() && (s.always_max || s.min_length > 0.0))
    p = s.limit_angle ? polar(c, 1.0) : QPointF(0.0, -1.0);
  if (s.limit_angle && !p.isNull()) {
    const double a = angle(p);
    double centre = c;
    double d = angle_diff(a, c);
    if (s.limit_symmetrical) {
      const double d2 = angle_diff(a, c + PI);
      // With a symmetrical limit the nearer of the two opposite sectors applies. For centre 0, a
      // point at 170 degrees is 170 away from it but 10 from the opposite centre, so it is
      // measured against 180. A tie goes to the opposite sector.
      if (std::abs(d2) <= std::abs(d)) {
        centre = c + PI;
        d = d2;
      }
    }
    // Moves the point to the nearest edge and keeps its length. For centre 0 and a range of 90
    // degrees, a point at 60 has d = -60, beyond 45, and a negative d selects the upper edge, 45.
    if (std::abs(d) > w / 2.0) p = polar(centre - w / 2.0 * (d < 0 ? -1.0 : 1.0), length(p));
  }
  if (s.snap && !p.isNull()) {
    // The tolerance is a fraction of the radius. With r = 25 and snap_radius 0.5, lengths between
    // 10 and 15 become 12.5.
    if (s.snap_radius > 0.0 && std::abs(length(p) / r - s.snap_radius) < SNAP_AMOUNT)
      p = p / length(p) * (s.snap_radius * r);
    if (s.snap_angles > 0) {
      const double offset = s.snap_align_to_limit_center && s.limit_angle ? c : 0.0;
      const double a = angle(p);
      for (int i = 0; i < s.snap_angles; ++i) {
        const double dir = offset + i * 2.0 * PI / s.snap_angles;
        // Here SNAP_AMOUNT is in radians, about 5.7 degrees to either side. The angle a stays the
        // one measured before the loop; from 32 snap angles up neighbouring windows overlap, and
        // the later direction wins.
        if (std::abs(angle_diff(a, dir)) < SNAP_AMOUNT) p = polar(dir, length(p));
      }
    }
  }
  // Runs last so that the length rules have the final word over the snap circle. min_length is a
  // fraction: 0.4 with r = 25 means at least 10 pixels.
  if (!p.isNull()) {
    if (s.always_max)
      p = p / length(p) * r;
    else if (length(p) < s.min_length * r)
      p = p / length(p) * (s.min_length * r);
  }
  return p;
}

// With r = 25, the point (10, -5) reads as x 40, y -20; negative y is up.
engine::Dictionary XYPlot::percent(QPointF p, double r) {
  return engine::Dictionary{{"x", static_cast<std::int64_t>(std::round(p.x() / r * PERCENT_MAX))},
                            {"y", static_cast<std::int64_t>(std::round(p.y() / r * PERCENT_MAX))}};
}

double XYPlot::update_period(double m) {
  // Written as a negated test so that NaN also falls back to 1. The period is 0.3 s at factor 1,
  // 0.225 s at 2 and 0.45 s at 0.5, and stays above 0.15 s however large the factor.
  if (!(m > 0.0)) m = 1.0;
  return 0.3 * (1.0 + 1.0 / m) / 2.0;
}

engine::Variant XYPlot::get_data() const { return percent(value_, radius()); }

QPointF XYPlot::midpoint() const {
  const QPointF size = panel_size(settings_.panel_type);
  double x = std::round(size.x() / 2.0);
  // A quarter's centre sits in a corner and changes sides with the facing: a left quarter has it
  // at x = 45 facing right and at x = 1 facing left.
  if (settings_.panel_type == PanelType::Quarter)
    x = (settings_.left_quarter == (facing_ > 0)) ? size.x() : 1.0;
  double y = std::round(size.y() / 2.0);
  if (settings_.panel_type != PanelType::Full) y = settings_.bottom_half ? 1.0 : size.y() - 1.0;
  return {x, y};
}

// Expects panel pixels relative to the centre, not percents, and does not announce the change.
void XYPlot::update_value(QPointF p) {
  value_ = place(settings_, facing_, radius(), p, false);
  update();
}

void XYPlot::reset() { update_value(default_direction(settings_, facing_)); }

// Places the current point again under the new rule. A point that the sector moved earlier does
// not go back when the limit is lifted.
void XYPlot::set_limit_angle(bool on) {
  settings_.limit_angle = on;
  update_value(value_);
}

void XYPlot::set_facing(int facing) {
  // The value is mirrored below, so a repeated call with the same facing must not get that far.
  if (facing == facing_) return;
  facing_ = facing;
  update_value(QPointF(-value_.x(), value_.y()));
}

// Takes percents and stores pixels: 40 with a radius of 25 becomes 10. Anything but a dictionary,
// or a zero vector, removes the marker.
void XYPlot::set_last_di(const engine::Variant& di) {
  const std::int64_t x = di.is_dictionary() ? di.as_dictionary().get("x").to_int() : 0;
  const std::int64_t y = di.is_dictionary() ? di.as_dictionary().get("y").to_int() : 0;
  if (x == 0 && y == 0)
    last_di_.reset();
  else
    last_di_ = QPointF(std::round(x / PERCENT_MAX * radius()), std::round(y / PERCENT_MAX * radius()));
  update();
}

void XYPlot::set_flash(bool on) {
  if (flash_ == on) return;
  flash_ = on;
  update();
}

void XYPlot::set_label(const QString& text) {
  caption_ = text;
  update();
}

void XYPlot::emit_now() {
  // Recorded before the signal, so a slot that leads back to emit_if_changed() finds this value
  // already announced.
  last_emitted_ = percent(value_, radius());
  Q_EMIT data_changed();
}

// Compares rounded percents, so a movement too small to change either number stays silent. Before
// the first announcement there is nothing to compare with and the value is sent.
void XYPlot::emit_if_changed() {
  const engine::Dictionary now = percent(value_, radius());
  if (last_emitted_ && engine::Variant(*last_emitted_) == engine::Variant(now)) return;
  emit_now();
}

void XYPlot::start_quick_cast() {
  if (!quick_cast) {
    timer_.stop();
    return;
  }
  // The pressed point is announced at once; the timer covers what follows.
  emit_if_changed();
  timer_.start(static_cast<int>(update_period(ghost_speed_factor) * 1000.0));
}

void XYPlot::quick_cast_timeout() {
  // Returning without a restart ends the cycle, so switching quick_cast off during a drag takes
  // effect at the next tick.
  if (!dragging_ || !quick_cast) return;
  emit_if_changed();
  timer_.start(static_cast<int>(update_period(ghost_speed_factor) * 1000.0));
}

// The panel's top left corner in widget coordinates: (0, 10) for a full panel, (0, 15) for a half
// and (2.5, 12.5) for a quarter.
QPointF XYPlot::panel_origin() const {
  const double pad = settings_.panel_type == PanelType::Quarter ? 2.5 : 0.0;
  const double pad_y = settings_.panel_type == PanelType::Half ? 5.0 : pad;
  return {pad, CAPTION_HEIGHT + pad_y};
}

// Does not check that the position is inside the panel; mousePressEvent() does that before
// calling.
void XYPlot::press_at(QPointF pos) {
  dragging_ = true;
  value_ = place(settings_, facing_, radius(), pos - panel_origin() - midpoint(), true);
  update();
  start_quick_cast();
}

void XYPlot::drag_to(QPointF pos) {
  if (!dragging_) return;
  value_ = place(settings_, facing_, radius(), pos - panel_origin() - midpoint(), true);
  update();
}

void XYPlot::release_at(QPointF pos) {
  if (!dragging_) return;
  // Must come before dragging_ is cleared, because drag_to() does nothing without it.
  drag_to(pos);
  dragging_ = false;
  timer_.stop();
  emit_if_changed();
}

// Uses emit_now(), so a reset is announced even when the value was already the default.
void XYPlot::right_click() {
  reset();
  emit_now();
}

// A second tap at most 0.3 s after and 40 pixels from the first resets the plot instead of
// starting a drag. Forgetting the first tap then keeps a third from forming another pair with it.
void XYPlot::tap_at(QPointF pos, double seconds) {
  if (last_tap_ && seconds - last_tap_->first <= DOUBLE_TAP_TIME &&
      QLineF(pos, last_tap_->second).length() <= DOUBLE_TAP_DIST) {
    dragging_ = false;
    timer_.stop();
    last_tap_.reset();
    right_click();
    return;
  }
  last_tap_ = std::make_pair(seconds, pos);
  press_at(pos);
}

QFont XYPlot::readout_font() const {
  QFont f = font();
  f.setPixelSize(8);
  return f;
}

QRectF XYPlot::x_readout_rect() const {
  // The widest value it can read, at the game's size and drawn at twice it.
  const QString widest = settings_.normalize_display ? QStringLiteral("-0.00") : QStringLiteral("-100");
  // Text width does not grow exactly in step with the font size, so both sizes are measured and
  // the larger width, brought back to scale 1, is used.
  double w = 0.0;
  for (const int scale : {1, 2}) {
    QFont f = readout_font();
    f.setPixelSize(f.pixelSize() * scale);
    w = std::max(w, QFontMetricsF(f).boundingRect(widest).width() / scale);
  }
  const QPointF size = panel_size(settings_.panel_type);
  const QPointF o = panel_origin();
  return QRectF(o.x() + size.x() + 1, o.y(), std::ceil(w) + 2, size.y());
}

// Leaves 16 pixels below the panel, where the y readout is drawn, and reaches right to the end of
// the x readout.
QSize XYPlot::minimumSizeHint() const {
  const QPointF size = panel_size(settings_.panel_type);
  const QPointF o = panel_origin();
  const QRectF readout = x_readout_rect();
  return QSize(static_cast<int>(std::ceil(readout.right())), static_cast<int>(size.y() + o.y() + 16));
}

QRectF XYPlot::panel_rect() const {
  const QPointF size = panel_size(settings_.panel_type);
  return QRectF(panel_origin(), QSizeF(size.x(), size.y()));
}

bool XYPlot::pressed_over_window(QPointF pos) const {
  return Global::has_instance() && Global::instance().is_point_over_window(mapToGlobal(pos.toPoint()), this);
}

void XYPlot::hover_at(QPointF pos) {
  if (hovered_ || !panel_rect().contains(pos)) return;
  hovered_ = true;
  if (Hotkeys* hotkeys = Hotkeys::instance()) hotkeys->hovered_xy_plot = this;
}

// Gives up the nudge target only if it is still this plot, so a plot entered in the meantime keeps
// it.
void XYPlot::end_hover() {
  hovered_ = false;
  if (Hotkeys* hotkeys = Hotkeys::instance(); hotkeys && hotkeys->hovered_xy_plot == this)
    hotkeys->hovered_xy_plot = nullptr;
}

// Stops following mouse and finger without announcing; value_ stays where it was last placed.
void XYPlot::end_drags() {
  dragging_ = false;
  touch_id_ = -1;
  timer_.stop();
  hide_readout();
}

void XYPlot::show_readout(QPointF pos) {
  if (!Global::has_instance() || !Global::instance().is_mobile_device) return;
  const engine::Dictionary v = percent(value_, radius());
  // Positive numbers get a plus sign and zero gets none, as in "+40   -20".
  const auto signed_text = [](std::int64_t n) { return (n > 0 ? "+" : "") + QString::number(n); };
  if (UIManager* ui = UIManager::instance())
    ui->show_touch_readout(this, signed_text(v.get("x").to_int()) + "   " + signed_text(v.get("y").to_int()),
                           mapToGlobal(pos));
}

void XYPlot::hide_readout() {
  if (UIManager* ui = UIManager::instance()) ui->hide_touch_readout(this);
}

// Refuses a second finger while one is followed. A double tap resets the plot and returns true but
// leaves touch_id_ at -1, so the later moves of that finger are ignored.
bool XYPlot::touch_press(int id, QPointF pos, double seconds) {
  if (touch_id_ >= 0 || !panel_rect().contains(pos)) return false;
  if (last_tap_ && seconds - last_tap_->first <= DOUBLE_TAP_TIME &&
      QLineF(pos, last_tap_->second).length() <= DOUBLE_TAP_DIST) {
    end_drags();
    last_tap_.reset();
    right_click();
    return true;
  }
  last_tap_ = std::make_pair(seconds, pos);
  touch_id_ = id;
  last_touch_pos_ = pos;
  value_ = place(settings_, facing_, radius(), pos - panel_origin() - midpoint(), true);
  update();
  start_quick_cast();
  show_readout(pos);
  return true;
}

void XYPlot::touch_drag(int id, QPointF pos) {
  if (id != touch_id_) return;
  last_touch_pos_ = pos;
  value_ = place(settings_, facing_, radius(), pos - panel_origin() - midpoint(), true);
  update();
  show_readout(pos);
}

void XYPlot::touch_release(int id) {
  if (id != touch_id_) return;
  // Places the last known position again under the current settings and facing. It has to precede
  // clearing touch_id_, which touch_drag() checks, and hide_readout(), since it shows the readout
  // again.
  touch_drag(id, last_touch_pos_);
  touch_id_ = -1;
  timer_.stop();
  emit_if_changed();
  hide_readout();
}

void XYPlot::frame() {
  // A hidden plot goes no further, so was_waiting_ keeps its value until the plot is visible
  // again.
  if (!isVisible()) {
    if (dragging()) end_drags();
    return;
  }
  const sim::Game* game = Global::has_instance() ? Global::instance().current_game() : nullptr;
  const bool waiting = game && game->is_waiting_on_player();
  // Acts once, on the frame where the game stops waiting. The remembered tap goes too, so it
  // cannot pair with one made in the next wait.
  if (was_waiting_ && !waiting) {
    end_hover();
    end_drags();
    last_tap_.reset();
  }
  was_waiting_ = waiting;
  if (hovered_ && !dragging()) {
    const QPointF pointer =
        mapFromGlobal(Global::has_instance() ? Global::instance().frame_pointer() : QCursor::pos());
    // Hover starts inside the panel but ends only 20 pixels outside it, so a pointer moving along
    // the edge does not switch it on and off.
    const QRectF grown = panel_rect().adjusted(-TOUCH_AREA_EXPANSION, -TOUCH_AREA_EXPANSION,
                                               TOUCH_AREA_EXPANSION, TOUCH_AREA_EXPANSION);
    if (!grown.contains(pointer)) end_hover();
  }
}

bool XYPlot::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* touch = static_cast<QTouchEvent*>(event);
      // The event's timestamp is in milliseconds, while DOUBLE_TAP_TIME is in seconds.
      const double seconds = static_cast<double>(touch->timestamp()) / 1000.0;
      bool took = false;
      for (const QEventPoint& point : touch->points()) {
        const int id = point.id();
        if (event->type() == QEvent::TouchCancel) {
          // A cancelled touch ends like a lifted finger, so its last value is still announced if
          // it changed.
          touch_release(id);
          continue;
        }
        switch (point.state()) {
          case QEventPoint::Pressed:
            // touch_press() stands left of the || so that it runs for each pressed point, even
            // after one was taken.
            if (!pressed_over_window(point.position()))
              took = touch_press(id, point.position(), seconds) || took;
            break;
          case QEventPoint::Updated:
            touch_drag(id, point.position());
            break;
          case QEventPoint::Released:
            touch_release(id);
            break;
          default:
            break;
        }
      }
      // A touch that begins outside the panel is not the plot's: let it reach what lies below.
      const bool ours = took || event->type() != QEvent::TouchBegin;
      event->setAccepted(ours);
      return ours;
    }
    default:
      return DataWidget::event(event);
  }
}

void XYPlot::mousePressEvent(QMouseEvent* event) {
  if (pressed_over_window(event->position())) {
    event->ignore();
    return;
  }
  if (event->button() == Qt::RightButton) {
    if (panel_rect().contains(event->position())) right_click();
  } else if (event->button() == Qt::LeftButton && panel_rect().contains(event->position())) {
    press_at(event->position());
  }
  // Presses beside the panel and other buttons are accepted as well, so they do not travel on to
  // the parent widget.
  event->accept();
}

void XYPlot::mouseMoveEvent(QMouseEvent* event) {
  hover_at(event->position());
  drag_to(event->position());
}

void XYPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) release_at(event->position());
}

void XYPlot::leaveEvent(QEvent* event) {
  // A drag may leave the widget without losing the hover; frame() checks the pointer again once
  // the drag is over.
  if (!dragging()) end_hover();
  DataWidget::leaveEvent(event);
}

void XYPlot::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Its disc and wedges are large fills, each of which the raster engine would split across the pool
  // and wait for on the GUI thread.
  paint_in_pool(painter, event->region(), [this](QPainter& p) { paint_plot(p); });
}

void XYPlot::paint_plot(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(230, 230, 230));
  p.setFont(readout_font());
  p.drawText(QRectF(0, 0, width(), CAPTION_HEIGHT), Qt::AlignLeft | Qt::AlignVCenter, label());
  const QPointF centre = panel_origin() + midpoint();
  const double r = radius();
  const Settings& s = settings_;
  const double c = limit_center(s, facing_);
  const double w = s.limit_range_degrees * PI / 180.0;
  // Builds a wedge from the centre with its arc split into 32 straight pieces.
  const auto pie = [&](double from, double to, double rad) {
    QPolygonF poly;
    poly << centre;
    for (int i = 0; i <= 32; ++i) poly << centre + polar(from + (to - from) * i / 32.0, rad);
    return poly;
  };
  p.setPen(Qt::NoPen);
  p.setBrush(flash_ ? QColor(0x14, 0x14, 0x14) : QColor(0, 0, 0, 217));
  p.drawEllipse(centre, r, r);
  const QColor red(255, 0, 0, 64);
  if (s.snap && s.snap_radius > 0.0) {
    p.setPen(QPen(QColor(0, 255, 0, 128), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, s.snap_radius * r, s.snap_radius * r);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(red);
  // Red covers the forbidden directions. For centre 0 and a range of 90 degrees that is 45 to 315,
  // or 45 to 135 and 225 to 315 when symmetrical.
  if (s.limit_angle) {
    if (s.limit_symmetrical) {
      p.drawPolygon(pie(c + w / 2, c + PI - w / 2, r - 2));
      p.drawPolygon(pie(c + PI + w / 2, c + 2 * PI - w / 2, r - 2));
    } else {
      p.drawPolygon(pie(c + w / 2, c + 2 * PI - w / 2, r - 2));
    }
  }
  if (!s.always_max && s.min_length > 0.0) {
    // Lengths that are too short are marked only inside the allowed sectors; the rest is red
    // already, and a second translucent layer would darken it.
    if (s.limit_angle) {
      p.drawPolygon(pie(c - w / 2, c + w / 2, s.min_length * r));
      if (s.limit_symmetrical) p.drawPolygon(pie(c + PI - w / 2, c + PI + w / 2, s.min_length * r));
    } else {
      p.drawEllipse(centre, s.min_length * r, s.min_length * r);
    }
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 166), 1.0));
  p.drawEllipse(centre, r - 2, r - 2);
  if (s.snap && s.snap_angles > 0) {
    const double offset = s.snap_align_to_limit_center && s.limit_angle ? c : 0.0;
    // Brightens every quarter turn: each second line of 8, each fourth of 16. If the count is not
    // divisible by 4, all lines are bright.
    const int major = s.snap_angles % 4 == 0 ? s.snap_angles / 4 : 1;
    for (int i = 0; i < s.snap_angles; ++i) {
      p.setPen(QPen(QColor(255, 255, 255, i % major == 0 ? 64 : 32), 1.0));
      p.drawLine(centre, centre + polar(offset + i * 2 * PI / s.snap_angles, r - 2));
    }
  }
  // The nub shows the value as it will be read.
  const engine::Dictionary v = percent(value_, r);
  // Rounded again to whole pixels; with r = 25 one pixel stands for four percent.
  const QPointF nub = centre + QPointF(std::round(v.get("x").to_int() / PERCENT_MAX * r),
                                       std::round(v.get("y").to_int() / PERCENT_MAX * r));
  if (last_di_) {
    p.setPen(QPen(QColor(255, 255, 0, 89), 1.0));
    p.drawLine(centre, centre + *last_di_);
    p.setBrush(QColor(255, 255, 0, 89));
    p.drawEllipse(centre + *last_di_, 3, 3);
  }
  p.setPen(QPen(Qt::white, 1.0));
  p.drawLine(centre, nub);
  p.setBrush(Qt::white);
  p.drawEllipse(nub, 3, 3);
  const double vx = static_cast<double>(v.get("x").to_int());
  const double vy = static_cast<double>(v.get("y").to_int());
  const QString xs = s.normalize_display ? QString::number(vx / 100.0) : QString::number(vx);
  const QString ys = s.normalize_display ? QString::number(vy / 100.0) : QString::number(vy);
  const QPointF size = panel_size(s.panel_type);
  p.setPen(QColor(200, 200, 200));
  p.drawText(x_readout_rect(), Qt::AlignLeft | Qt::AlignVCenter, xs);
  p.drawText(QRectF(panel_origin().x(), panel_origin().y() + size.y(), size.x(), 14), Qt::AlignHCenter, ys);
}

}  // namespace app
