// Whole numbers read from answers: ids that are no whole 64-bit number are refused, figures clamped.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <cmath>
#include <limits>

#include "repository/JsonNumbers.h"

namespace repository {
namespace {

// Doubles near the limits are not evenly matched with 64-bit integers: -2^63 is exact and allowed,
// 2^63 is one too many, and the next double below it is 2^63 - 1024. Converting a double outside
// the range to an integer is undefined in C++, so the range must be tested before the conversion.
TEST(JsonNumbersTest, IdsAreWholeNumbersInsideTheRangeOrNone) {
  const struct {
    QJsonValue value;
    std::optional<std::int64_t> id;
  } cases[] = {
      {101, 101},
      {-7, -7},
      {QString("123"), 123},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775808.0, std::nullopt},  // 2^63
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {2.5, std::nullopt},
      {std::nan(""), std::nullopt},
      {QString("12a"), std::nullopt},
      {QString(""), std::nullopt},
      {QString("1e300"), std::nullopt},
      {true, std::nullopt},
      {QJsonObject{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toVariant().toString().toStdString());
    EXPECT_EQ(whole_id(c.value), c.id);
  }
  // id_text keeps a text that is no number, such as "ws-5", while a number that cannot be an id
  // becomes empty.
  EXPECT_EQ(id_text(1e300), "");
  EXPECT_EQ(id_text(QString("ws-5")), "ws-5");
  EXPECT_EQ(id_text(1001), "1001");
}

// Fractions are cut off, negatives become 0 and too large values the maximum. What is not finite
// counts as 0, so the text "inf" gives 0 although "1e300" gives the maximum.
TEST(JsonNumbersTest, FiguresAreClampedIntoTheirRange) {
  const struct {
    QJsonValue value;
    std::int64_t count;
  } cases[] = {
      {42, 42},
      {3.9, 3},
      {-5, 0},
      {1e300, MAX_ANSWER_NUMBER},
      {-1e300, 0},
      {QString("1e300"), MAX_ANSWER_NUMBER},
      {QString("250"), 250},
      {QString("NaN"), 0},
      {QString("inf"), 0},
      {std::nan(""), 0},
      {QJsonValue(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toVariant().toString().toStdString());
    EXPECT_EQ(count_of(c.value), c.count);
  }
}

}  // namespace
}  // namespace repository
