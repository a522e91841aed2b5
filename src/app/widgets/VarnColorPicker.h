#pragma once
// The colour control of the style editors: a hue and saturation spectrum, the brightness strip, a
// swatch, a box for the hexadecimal colour and a revert button. Every change of the colour is reported
// through color_changed; set_color reports even a colour already shown, so that a loaded style
// overwrites whatever the listeners hold.
//
// The owner calls frame() once a frame: the picker takes the colour of a pick, of the strip or of the
// box there, and reports it. Two choices of ours on what comes in:
// - A pick towards the spectrum's corners means a saturation above 1, whose lowest channel would fall
//   below 0; every channel is held to 0..1, so no negative channel is ever reported.
// - The box takes six hexadecimal digits (red, green, blue) or eight (alpha first), with or without a
//   leading "#". Anything else changes nothing, and once the box is left (or Enter is pressed) it shows
//   the current colour again; a half-typed entry is never reported as black.

#include <optional>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTouchEvent>
#include <QWidget>

class QLineEdit;
class QMouseEvent;
class QPushButton;

namespace app {

class ColorRect;
class PressFollower;
class ValueRect;

// Picks hue (the angle around the centre) and saturation (twice the distance from it) at the strip's
// brightness. A press that began here follows the pointer (or that finger) wherever it goes until it
// is released, held to the spectrum's edges.
class ColorSpectrum : public QWidget {
  Q_OBJECT

 public:
  explicit ColorSpectrum(QWidget* parent = nullptr);
  ~ColorSpectrum() override;

  QColor col = Qt::white;
  double value = 1.0;
  bool mouse_pressed = false;
  bool picked = false;
  QPointF mouse_pos;
  QPointF mouse_uv;
  int touch_id = -1;

  // The colour that a point of the spectrum means (uv each 0..1 across it), channels held to 0..1.
  static QColor color_at(QPointF uv, double value);
  // The drawing's brightness (the shader's "value").
  void set_shader_value(double v);
  // The colour again from the last pick point, at the current brightness.
  void repick() { col = color_at(mouse_uv, value); }

  // Invokable: its presence tells the touch layer that a drag starting here is this control's.
  Q_INVOKABLE void _handle_touch_drag(QTouchEvent* event);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Global point.
  void pick(QPointF global_point);

  double shader_value_ = 1.0;
  QImage image_;  // the drawing at image_value_ and the current size
  double image_value_ = -1.0;
  PressFollower* follower_ = nullptr;
};

class VarnColorPicker : public QWidget {
  Q_OBJECT

 public:
  explicit VarnColorPicker(QWidget* parent = nullptr);
  ~VarnColorPicker() override;

  // The colour last reported.
  QColor current_color = Qt::white;

  void set_color(const QColor& col);
  void frame();
  void _on_LineEdit_text_changed(const QString& text);
  void _on_RevertButton_pressed();

  // Six lower-case digits, red, green and blue, each channel rounded and held to 0..255.
  static QString hex_text(const QColor& col);
  // The box's accepted forms, alpha kept; nothing for anything else.
  static std::optional<QColor> parse_hex(const QString& text);

  ColorSpectrum* spectrum() const { return spectrum_; }
  ValueRect* value_rect() const { return value_rect_; }
  ColorRect* color_display() const { return color_display_; }
  QWidget* picker_rect() const { return picker_rect_; }
  QLineEdit* hex_edit() const { return hex_edit_; }
  QPushButton* revert_button() const { return revert_button_; }
  // What the swatch shows.
  QColor display_color() const { return display_color_; }

 Q_SIGNALS:
  void color_changed(QColor color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set_display(const QColor& col);
  void show_hex(const QString& text);
  void revert_if_not_a_colour();

  ColorSpectrum* spectrum_ = nullptr;
  ValueRect* value_rect_ = nullptr;
  ColorRect* color_display_ = nullptr;
  QWidget* picker_rect_ = nullptr;
  QLineEdit* hex_edit_ = nullptr;
  QPushButton* revert_button_ = nullptr;
  QColor display_color_ = Qt::white;
  bool strip_held_ = false;
};

}  // namespace app
