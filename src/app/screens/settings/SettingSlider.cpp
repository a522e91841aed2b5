/*
 * Maps a whole-number slider to real values, scale_ units to one, and writes the value as text.
 */
#include "app/screens/settings/SettingSlider.h"

#include <algorithm>
#include <cmath>

namespace app {

SettingSlider::SettingSlider(int scale, int min_units, int max_units, int step_units, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), scale_(scale > 0 ? scale : 1) {
  setRange(min_units, max_units);
  setSingleStep(step_units);
  setPageStep(step_units);
}

void SettingSlider::set_real_value(double value) {
  if (!std::isfinite(value)) return;
  // Held to the range before the cast, so a huge value cannot wrap around.
  const double units =
      std::clamp(value * scale_, static_cast<double>(minimum()), static_cast<double>(maximum()));
  // Rounding keeps a product just below a unit from losing it: at scale 100, 0.29 gives slightly
  // under 29 and becomes 29.
  setValue(static_cast<int>(std::llround(units)));
}

QString SettingSlider::value_text() const {
  if (scale_ == 100) return decimal_text(value());
  if (scale_ == 1) return QString::number(value());
  return QString::number(real_value());
}

QString SettingSlider::decimal_text(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negated as unsigned, since the lowest 64-bit value has no positive counterpart.
  const std::uint64_t magnitude =
      negative ? 0u - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
  const std::uint64_t whole = magnitude / 100;
  const std::uint64_t fraction = magnitude % 100;
  QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + ".";
  // One trailing zero is dropped and single digits are padded: 150 gives 1.5, 100 gives 1.0, 105
  // gives 1.05.
  if (fraction % 10 == 0)
    text += QString::number(fraction / 10);
  else
    text += QString::number(fraction).rightJustified(2, '0');
  return text;
}

}  // namespace app
