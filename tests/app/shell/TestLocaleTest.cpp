// The test preset that runs under a comma-decimal locale really does: the process took the locale from
// the environment when Qt started (Qt's own locale writes a comma), and numbers of the C library are
// written with a point all the same, as the game puts the numeric part back at start. Without the
// preset's variable there is nothing to check.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(TestLocaleTest, ThePresetsCommaLocaleIsInForceAndNumbersKeepThePoint) {
  const char* wanted = std::getenv("STILLFRAME_TEST_LOCALE");
  if (wanted == nullptr) GTEST_SKIP() << "no test locale asked for";
  ASSERT_NE(std::setlocale(LC_CTYPE, nullptr), nullptr);
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), wanted)
      << "the locale is missing (scripts/install-deps generates it)";
  EXPECT_EQ(QLocale().decimalPoint(), ",");
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 4.5);
  EXPECT_EQ(std::string(text), "4.5");
}

}  // namespace
