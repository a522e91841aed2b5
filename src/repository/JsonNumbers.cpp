#include "repository/JsonNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/Variant.h"

namespace repository {

std::optional<std::int64_t> whole_id(const QJsonValue& value) {
  if (value.isDouble()) {
    const double number = value.toDouble();
    // 2^63 itself is out of range; every double below it in magnitude casts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number || number >= kLimit || number < -kLimit)
      return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (!value.isString()) return std::nullopt;
  const std::string text = value.toString().toStdString();
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

QString id_text(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  const std::optional<std::int64_t> id = whole_id(value);
  return id ? QString::number(*id) : QString();
}

std::int64_t count_of(double number) { return count_of(QJsonValue(number)); }

std::int64_t count_of(const QJsonValue& value) {
  engine::Variant read;
  if (value.isDouble()) read = engine::Variant(value.toDouble());
  if (value.isString()) read = engine::Variant(value.toString().toStdString());
  // to_int keeps a real inside the 64-bit range and gives 0 for NaN or a text that is no number.
  return std::clamp(read.to_int(0), std::int64_t{0}, MAX_ANSWER_NUMBER);
}

}  // namespace repository
