#pragma once
// The labelled number row of the style editors: caption, handle, a text box that shows and takes the
// number, and a reset button. One decimal value inside a fixed range, on a linear handle (rounded to
// the step) or an exponential one (a 0..1 handle on a 0.001 grid; the value itself is kept exact).
//
// Unlike the move panels' HorizSlider, which announces a whole number once it has settled, every change
// here is reported at once through value_changed, also a set_value that changes nothing: loading a
// style relies on it to overwrite what the listeners hold. A set_value that moves the handle reports
// twice (the handle's value first, then the stored one); the last report is always the final value.
//
// Typed text is taken while the user types (clamped, the raw text left alone while the box has focus);
// anything that is not a plain decimal number is ignored until the box loses focus and shows the value
// again. Left and Right on the focused handle step by the step (0.01 on an exponential handle), ten
// times that with Shift. The wheel moves the handle only while the handle has focus; otherwise it
// scrolls the list the slider stands in.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace app {

class SettingsSlider : public QWidget {
  Q_OBJECT

 public:
  static constexpr double EXP_HANDLE_STEP = 0.001;
  static constexpr double EXP_ARROW_STEP = 0.01;
  static constexpr double SHIFT_FACTOR = 10.0;

  // Read once, when the slider is made (the scene's "entering the tree").
  struct Setup {
    double default_value = 0.0;
    double min_value = 0.0;
    double max_value = 100.0;  // must be above min_value
    double step = 0.01;
    bool exponential = false;
    QString label_text;
  };

  // `name` is the node name, the caption when label_text is empty.
  explicit SettingsSlider(const QString& name, const Setup& setup, QWidget* parent = nullptr);
  ~SettingsSlider() override;

  double default_value() const { return setup_.default_value; }
  double min_value() const { return setup_.min_value; }
  double max_value() const { return setup_.max_value; }
  double step() const { return setup_.step; }
  bool exponential() const { return setup_.exponential; }
  const QString& label_text() const { return setup_.label_text; }

  void set_value(double v);
  // Invokable: its presence tells the touch layer that a drag starting here moves the slider.
  Q_INVOKABLE double get_data() const { return value_; }
  void set_label_text(const QString& text);
  void _on_ResetButton_pressed() { set_value(setup_.default_value); }

  QSlider* handle() const { return handle_; }
  QLabel* label() const { return label_; }
  QLineEdit* value_box() const { return value_box_; }
  QPushButton* reset_button() const { return reset_button_; }

  // The curve of the exponential handle: position 0..1 to value and back (the value clamped first).
  static double exp_value(double t, double min, double max);
  static double exp_position(double v, double min, double max);
  // Two decimals on an exponential handle, the plain decimal otherwise.
  QString format_value(double v) const;
  // Optional sign, digits with at most one point, optional exponent; nothing else.
  static bool is_decimal(const QString& text);

 Q_SIGNALS:
  void value_changed(double value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _on_HSlider_value_changed(int position);
  void on_text_edited(const QString& text);
  void show_value();
  int position_of(double v) const;
  double value_at(int position) const;

  Setup setup_;
  double value_ = 0.0;
  int positions_ = 0;  // the handle's top position; 0 is min_value
  QSlider* handle_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* value_box_ = nullptr;
  QPushButton* reset_button_ = nullptr;
};

}  // namespace app
