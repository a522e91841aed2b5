/*
 * Keeps a spectrum, a brightness strip and a hex box agreeing on one colour, with spectrum_->col
 * as the working copy. Picks on the spectrum and valid typing write it at once, while the strip's
 * value is applied to it in frame(). frame() then compares it with current_color and emits
 * color_changed on a difference, so several inputs between two frames are reported once, with the
 * last colour. set_color does not wait for a frame and emits directly.
 */
#include "app/widgets/VarnColorPicker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTouchEvent>
#include <QVBoxLayout>

#include "app/core/PressFollower.h"
#include "app/widgets/ColorRect.h"
#include "app/widgets/ValueRect.h"

namespace app {

namespace {

constexpr int SPECTRUM_SIZE = 80;
constexpr int STRIP_HEIGHT = 10;
constexpr int MARKER_SIZE = 5;
// The marker's top-left corner sits this far up and left of the pick point.
constexpr double MARKER_OFFSET = 2.0;

// The six-sector conversion, hue in turns. A saturation above 1 drives the lowest channels below 0;
// they are held to 0 here, never reported.
QColor hsv_color(double hue, double saturation, double value) {
  // Whole turns are dropped, so hue 1.0 is red just like hue 0.
  const double h6 = (hue - std::floor(hue)) * 6.0;
  // The remainder is for rounding: a tiny negative hue can wrap to exactly 1.0, making h6 = 6,
  // which must land in sector 0.
  const int sector = static_cast<int>(std::floor(h6)) % 6;
  const double f = h6 - std::floor(h6);
  // At hue 0.125, saturation 1.414 and value 1, h6 is 0.75 in sector 0, so t = 0.65 and p = -0.41;
  // the result is red 1, green 0.65 and blue 0 once held.
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = value, g = t, b = p;
      break;
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    default:
      r = value, g = p, b = q;
      break;
  }
  const auto held = [](double c) { return std::clamp(c, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(held(r)), static_cast<float>(held(g)),
                          static_cast<float>(held(b)), 1.0f);
}

bool is_hex_digit(QChar c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The spectrum

ColorSpectrum::ColorSpectrum(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorSpectrum");
  setAttribute(Qt::WA_AcceptTouchEvents);
  follower_ = new PressFollower(this, mouse_pressed, touch_id, [this](QPointF p) { pick(p); });
}

ColorSpectrum::~ColorSpectrum() { delete follower_; }

QColor ColorSpectrum::color_at(QPointF uv, double value) {
  // The vector runs from the point to the centre, and the added 0.5 turns it round again. The
  // right edge (1, 0.5) gives hue 1.0 and saturation 1, which is red. At the centre atan2(0, 0) is
  // 0 and the saturation is 0, so the hue does not matter and the colour is a grey.
  const QPointF d = QPointF(0.5, 0.5) - uv;
  const double hue = std::atan2(d.y(), d.x()) / (2.0 * std::numbers::pi) + 0.5;
  const double saturation = 2.0 * std::hypot(d.x(), d.y());
  return hsv_color(hue, saturation, value);
}

void ColorSpectrum::set_shader_value(double v) {
  if (v == shader_value_) return;
  shader_value_ = v;
  update();
}

void ColorSpectrum::pick(QPointF global_point) {
  const QPointF local = mapFromGlobal(global_point);
  const double w = width();
  const double h = height();
  mouse_pos =
      QPointF(std::clamp(local.x(), 0.0, std::max(w, 0.0)), std::clamp(local.y(), 0.0, std::max(h, 0.0)));
  // Without width or height the held position is already 0, so it is used as it is instead of
  // being divided by zero.
  mouse_uv = QPointF(w > 0 ? mouse_pos.x() / w : mouse_pos.x(), h > 0 ? mouse_pos.y() / h : mouse_pos.y());
  repick();
}

void ColorSpectrum::mousePressEvent(QMouseEvent* event) {
  // picked outlasts the press, so frame() still shows the marker for a click that ended between
  // two frames. Valid typing clears it.
  if (follower_->mouse_press(event))
    picked = true;
  else
    QWidget::mousePressEvent(event);
}

bool ColorSpectrum::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      if (follower_->own_touch(static_cast<QTouchEvent*>(event))) picked = true;
      return true;
    default:
      return QWidget::event(event);
  }
}

void ColorSpectrum::_handle_touch_drag(QTouchEvent* event) { follower_->touch_drag(event); }

void ColorSpectrum::paintEvent(QPaintEvent* /*event*/) {
  // Drawn by the pick rule itself, so that every point shows the colour a pick there gives; made again
  // only when the size or the brightness changes.
  const QSize size = this->size();
  if (size.isEmpty()) return;
  // The null image and the starting image_value_ of -1 make the first paint build the picture.
  if (image_.size() != size || image_value_ != shader_value_) {
    image_ = QImage(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
      // Format_RGB32 holds one 32-bit QRgb per pixel, which is what makes this cast and the plain
      // indexing valid.
      auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
      // Samples pixel centres: at width 80 the first pixel stands for 0.5 / 80 = 0.00625, not for
      // the edge itself.
      for (int x = 0; x < size.width(); ++x)
        line[x] = color_at(QPointF((x + 0.5) / size.width(), (y + 0.5) / size.height()), shader_value_).rgb();
    }
    image_value_ = shader_value_;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

// ---------------------------------------------------------------------------------------------------
// The picker

VarnColorPicker::VarnColorPicker(QWidget* parent) : QWidget(parent) {
  setObjectName("VarnColorPicker");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  auto* left = new QVBoxLayout;
  left->setSpacing(3);
  // The marker is the spectrum's sibling, placed over it.
  auto* box = new QWidget(this);
  box->setObjectName("SpectrumBox");
  box->setFixedSize(SPECTRUM_SIZE, SPECTRUM_SIZE);
  spectrum_ = new ColorSpectrum(box);
  spectrum_->setGeometry(0, 0, SPECTRUM_SIZE, SPECTRUM_SIZE);
  picker_rect_ = new QWidget(box);
  picker_rect_->setObjectName("PickerRect");
  // The marker lies over the pick point, so without this it would take the next press there from
  // the spectrum.
  picker_rect_->setAttribute(Qt::WA_TransparentForMouseEvents);
  picker_rect_->setAttribute(Qt::WA_StyledBackground);
  picker_rect_->setStyleSheet("background: transparent; border: 1px solid #ffffff;");
  picker_rect_->setFixedSize(MARKER_SIZE, MARKER_SIZE);
  picker_rect_->hide();
  value_rect_ = new ValueRect(this);
  value_rect_->setFixedSize(SPECTRUM_SIZE, STRIP_HEIGHT);
  left->addWidget(box);
  left->addWidget(value_rect_);
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  color_display_ = new ColorRect("ColorDisplay", this);
  color_display_->setFixedSize(56, 24);
  hex_edit_ = new QLineEdit(this);
  hex_edit_->setObjectName("HexEdit");
  hex_edit_->setFixedWidth(56);
  revert_button_ = new QPushButton("Revert", this);
  revert_button_->setObjectName("RevertButton");
  // A click on the button leaves the focus in the box, so it causes no FocusOut there.
  revert_button_->setFocusPolicy(Qt::NoFocus);
  right->addWidget(color_display_);
  right->addWidget(hex_edit_);
  right->addWidget(revert_button_);
  right->addStretch(1);

  row->addLayout(left);
  row->addLayout(right);
  row->addStretch(1);

  // Typing only: the box's text set by the picker itself is no entry.
  connect(hex_edit_, &QLineEdit::textEdited, this, &VarnColorPicker::_on_LineEdit_text_changed);
  connect(hex_edit_, &QLineEdit::returnPressed, this, [this] { revert_if_not_a_colour(); });
  connect(revert_button_, &QPushButton::clicked, this, [this] { _on_RevertButton_pressed(); });
  hex_edit_->installEventFilter(this);
  hex_edit_->setText(hex_text(current_color));
  revert_button_->setEnabled(false);
}

VarnColorPicker::~VarnColorPicker() = default;

QString VarnColorPicker::hex_text(const QColor& col) {
  const auto channel = [](float c) {
    // A channel of 0.5 is 127.5, rounds to 128 and prints as "80"; the width of 2 makes 5 print as
    // "05". Alpha is not written.
    return QString("%1").arg(static_cast<int>(std::clamp(std::lround(c * 255.0), 0L, 255L)), 2, 16,
                             QChar('0'));
  };
  const QColor rgb = col.toRgb();
  return channel(rgb.redF()) + channel(rgb.greenF()) + channel(rgb.blueF());
}

std::optional<QColor> VarnColorPicker::parse_hex(const QString& text) {
  const QString digits = text.startsWith('#') ? text.mid(1) : text;
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  // Checked before the conversion because toUInt returns 0 on failure, which would read as black.
  if (!std::all_of(digits.begin(), digits.end(), is_hex_digit)) return std::nullopt;
  const uint argb = digits.toUInt(nullptr, 16);
  // Six digits leave the top byte 0, so opacity has to be given explicitly; "80ff0000" reads as
  // alpha 128 and red 255.
  const int alpha = digits.size() == 8 ? static_cast<int>(argb >> 24) : 255;
  return QColor((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff, alpha);
}

void VarnColorPicker::set_display(const QColor& col) {
  display_color_ = col;
  color_display_->set_color(col);
}

// The strip is applied after the spectrum's pick and the comparison comes last, so one call
// reports the result of both. While the picker is hidden a typed colour is still reported, but a
// strip press stays pending in pressed_since_frame.
void VarnColorPicker::frame() {
  set_display(spectrum_->col);
  if (isVisible()) {
    if (spectrum_->mouse_pressed || spectrum_->picked) {
      // A pick at (40, 40) puts the five-pixel marker at (38, 38), so its middle pixel is the
      // picked one.
      picker_rect_->move(
          (spectrum_->pos() + spectrum_->mouse_pos - QPointF(MARKER_OFFSET, MARKER_OFFSET)).toPoint());
      picker_rect_->show();
      picker_rect_->raise();
    }
    if (spectrum_->mouse_pressed) show_hex(hex_text(spectrum_->col));
    // The strip's marker moves only while it is held (and once more for the release).
    const bool strip_pressed = value_rect_->mouse_pressed || value_rect_->pressed_since_frame;
    value_rect_->pressed_since_frame = false;
    if (strip_pressed || strip_held_) value_rect_->frame();
    strip_held_ = value_rect_->mouse_pressed;
    if (strip_pressed) {
      // set_shader_value changes only the drawing. The spectrum's own value must be set as well,
      // and before repick, which computes col from it and the last pick point.
      spectrum_->set_shader_value(value_rect_->value);
      spectrum_->value = value_rect_->value;
      spectrum_->repick();
      show_hex(hex_text(spectrum_->col));
    }
  }
  set_display(spectrum_->col);
  if (display_color_ != current_color) {
    // Stored before the signal, so a listener that reads current_color already sees the new
    // colour.
    current_color = display_color_;
    // A focused box is left alone here, or typing "#FF0000" would be rewritten to "ff0000" under
    // the cursor.
    if (!hex_edit_->hasFocus()) show_hex(hex_text(current_color));
    Q_EMIT color_changed(current_color);
  }
  // Compares spelling, not colour: "#ff0000" differs from "ff0000" and enables the button.
  revert_button_->setEnabled(hex_edit_->text() != hex_text(current_color));
}

void VarnColorPicker::show_hex(const QString& text) {
  // setText moves the cursor and drops the selection and undo history, so it is skipped when the
  // text already matches.
  if (hex_edit_->text() != text) hex_edit_->setText(text);
}

void VarnColorPicker::_on_LineEdit_text_changed(const QString& text) {
  const std::optional<QColor> typed = parse_hex(text);
  if (!typed) return;
  // A typed colour has no pick point. Clearing picked keeps frame() from showing the marker again.
  picker_rect_->hide();
  spectrum_->picked = false;
  QColor opaque = *typed;
  opaque.setAlpha(255);
  spectrum_->col = opaque;
}

// Restores the text, not an earlier colour: a valid entry becomes current_color at the next
// frame(). setText does not emit textEdited, so the spectrum's colour is untouched.
void VarnColorPicker::_on_RevertButton_pressed() { hex_edit_->setText(hex_text(current_color)); }

void VarnColorPicker::revert_if_not_a_colour() {
  if (!parse_hex(hex_edit_->text())) _on_RevertButton_pressed();
}

void VarnColorPicker::set_color(const QColor& col) {
  // An invalid QColor is dropped before anything is changed or emitted.
  if (!col.isValid()) return;
  QColor opaque = col.toRgb();
  opaque.setAlphaF(1.0f);
  spectrum_->col = opaque;
  current_color = col.toRgb();
  hex_edit_->setText(hex_text(col));
  Q_EMIT color_changed(current_color);
}

bool VarnColorPicker::eventFilter(QObject* watched, QEvent* event) {
  // Covers leaving the box by click or Tab, as returnPressed covers Enter. The event is passed on
  // so that the line edit still handles its loss of focus.
  if (watched == hex_edit_ && event->type() == QEvent::FocusOut) revert_if_not_a_colour();
  return false;
}

}  // namespace app
