#pragma once
// The process under a comma-decimal locale for one test, as a player's system may have it: the C
// library's locale (what strtod and printf follow) and, where Qt runs, Qt's default locale. Put back
// as they were afterwards. A machine without the locale skips the test (scripts/install-deps makes it).

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

inline constexpr const char* COMMA_LOCALE = "de_DE.UTF-8";

class CommaLocale {
 public:
  CommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    before_ = current != nullptr ? current : "C";
    active_ = std::setlocale(LC_ALL, COMMA_LOCALE) != nullptr;
  }
  ~CommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string before_;
  bool active_ = false;
};

}  // namespace test_support

// Skips the test when the machine lacks the locale.
#define STILLFRAME_COMMA_LOCALE(name)                                           \
  test_support::CommaLocale name;                                               \
  if (!name.active()) GTEST_SKIP() << test_support::COMMA_LOCALE << " is missing"
