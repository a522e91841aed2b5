// The test preset that runs under a comma-decimal locale really does: the process (which took the
// locale from the environment when Qt started) writes decimals with a comma, so every other test of the
// run is read under it. Without the preset's variable there is nothing to check.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

TEST(TestLocaleTest, ThePresetsCommaLocaleIsInForce) {
  const char* wanted = std::getenv("STILLFRAME_TEST_LOCALE");
  if (wanted == nullptr) GTEST_SKIP() << "no test locale asked for";
  ASSERT_NE(std::setlocale(LC_NUMERIC, nullptr), nullptr);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), wanted)
      << "the locale is missing (scripts/install-deps generates it)";
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
  EXPECT_EQ(QLocale().decimalPoint(), ",");
}

}  // namespace
