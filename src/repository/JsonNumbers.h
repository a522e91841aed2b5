#pragma once
// Whole numbers in the service's answers. JSON numbers arrive as doubles, and casting one outside the
// 64-bit range (1e300) is undefined, so every integer the client and the browser read from an answer
// comes through here: an id that is no whole number is refused, a figure is clamped.

#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>

namespace repository {

// Most a count, size or time read from an answer may be: far above any real one, and small enough that
// sums and percentages of such figures cannot overflow.
inline constexpr std::int64_t MAX_ANSWER_NUMBER = 1'000'000'000'000'000;

// An id: a whole number inside the 64-bit range or a text of decimal digits; none for anything else
// (1e300, 2.5, "12a", an object).
std::optional<std::int64_t> whole_id(const QJsonValue& value);
// The id as the browser keys records by it: a text as it stands, a whole number in decimal, else "".
QString id_text(const QJsonValue& value);
// A count, size or time: a number or numeric text, cut toward zero and clamped into
// [0, MAX_ANSWER_NUMBER]; 0 for anything else ("NaN", an object).
std::int64_t count_of(const QJsonValue& value);
std::int64_t count_of(double number);

}  // namespace repository
