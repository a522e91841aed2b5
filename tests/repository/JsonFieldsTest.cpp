// Fields read from the repository's JSON: one rule for every reader. The cases are those where the
// readers each file once had of its own disagreed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <nlohmann/json.hpp>

#include "repository/JsonFields.h"

namespace repository {
namespace {

TEST(JsonFieldsTest, AFieldsTextIsATextOrANumbersDigits) {
  const QJsonObject record{{"text", "Ray"},
                           {"number", 2.5},
                           {"whole_float", 123456789012345678.0},
                           {"flag", true},
                           {"nothing", QJsonValue::Null},
                           {"huge", 1e300},
                           {"list", QJsonArray{"a"}}};
  const struct {
    const char* key;
    QString text;
  } cases[] = {
      {"text", "Ray"},
      {"number", "2.5"},                            // a name sent as a number is shown
      {"whole_float", "123456789012345680"},        // every digit, never "1.23456789012346e+17"
      {"flag", ""},                                 // a bool is no text
      {"nothing", ""},
      {"missing", ""},
      {"huge", "1e+300"},
      {"list", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(text_of(record.value(c.key)), c.text);
  }
}

// The kept records read alike: the same texts, and whole numbers that never wrap.
TEST(JsonFieldsTest, AKeptRecordReadsLikeAnAnswer) {
  const nlohmann::json record = nlohmann::json::parse(R"({"text": "Ray", "number": 2.5, "whole": 42,
      "whole_float": 42.0, "flag": true, "nothing": null, "negative": -3,
      "huge": 1e300, "past_range": 18446744073709551615, "digits": "12"})");
  const struct {
    const char* key;
    std::string text;
    std::int64_t whole;
  } cases[] = {
      {"text", "Ray", 0},
      {"number", "2.5", 2},
      {"whole", "42", 42},
      {"whole_float", "42", 42},
      {"flag", "", 0},
      {"nothing", "", 0},
      {"missing", "", 0},
      {"negative", "-3", -3},
      {"huge", "1e+300", MAX_ANSWER_NUMBER},
      {"past_range", "1.84467440737096e+19", 0},  // never -1
      {"digits", "12", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(text_of(record, c.key), c.text);
    EXPECT_EQ(whole_of(record, c.key), c.whole);
  }
  EXPECT_EQ(text_of(nlohmann::json::array(), "text"), "");
  EXPECT_EQ(whole_of(nlohmann::json("42"), "whole"), 0);
}

}  // namespace
}  // namespace repository
