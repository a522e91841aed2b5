#pragma once
// A horizontal slider of the match settings that counts in fixed units: whole numbers (scale 1) or
// hundredths (scale 100). Working in whole units keeps the decimal text of a value exact, so both
// sides of an online match read the same text from the same position.

#include <cstdint>

#include <QSlider>
#include <QString>

namespace app {

class SettingSlider : public QSlider {
  Q_OBJECT

 public:
  // Range and value in the slider's own units (value × scale).
  SettingSlider(int scale, int min_units, int max_units, int step_units, QWidget* parent = nullptr);

  int scale() const { return scale_; }
  bool is_decimal() const { return scale_ != 1; }
  double real_value() const { return static_cast<double>(value()) / scale_; }
  // Rounds to the nearest unit and holds it to the range; non-finite values are ignored.
  void set_real_value(double value);
  // "0.85", "1.0", "6.0" for hundredths; "42" for whole units.
  QString value_text() const;
  static QString decimal_text(std::int64_t hundredths);

 private:
  int scale_;
};

}  // namespace app
