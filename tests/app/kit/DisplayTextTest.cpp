// Other players' texts as the game draws them follow the relay's own text rules.

#include <gtest/gtest.h>

#include "app/kit/DisplayText.h"
#include "relay/TextRules.h"

namespace app {
namespace {

TEST(DisplayTextTest, DrawsTheTextsAsTheRelayCleansThem) {
  const char* const cases[] = {
      "Alice",
      "  Alice  ",
      "\u00a0Alice",
      "\u3000Alice\u2003",
      "Al\u200bice",
      "\ufeffA\u200dli\u200fce",
      "\u200b\u200c\u2060\x01",
      "\x1b[31mRed\x1b[0m",
      "a\x07" "b\x7f" "c",
      "one\ttwo\nthree\r\nfour",
      "a\u2028b\u2029c",
      "Jose\u0301",
      "\u1112\u1161\u11ab",
      "Ann \U0001F525",
      "hi\u202e there",
  };
  for (const char* text : cases) {
    const std::string relay_cleaned = relay::clean_unicode_text(text, 1000);
    EXPECT_EQ(display_text(text).toStdString(), relay_cleaned) << text;
  }
  // A single NUL is nothing to draw.
  EXPECT_TRUE(display_text(std::string(1, '\0')).isEmpty());
}

}  // namespace
}  // namespace app
