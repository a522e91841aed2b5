/*
 * Checks the three ways a version text is shortened: to its major and minor part, to everything
 * before the first dash, and by a trailing hex fingerprint alone.
 */
#include "sim/replay/Version.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(VersionTest, MinorVersionStopsAtTheDotAfterTheMajorPart) {
  EXPECT_EQ(MINOR_VERSION, "1.11");
  struct Case {
    std::string_view version, minor;
  };
  for (const Case& c :
       {Case{"1.11.1", "1.11"}, Case{"1.2.3", "1.2"}, Case{"1.1", "1.1"}, Case{"1.10.0-unstable", "1.10"}}) {
    EXPECT_EQ(minor_version(c.version), c.minor) << c.version;
  }
}

// The first dash ends the result, so an "unstable" mark goes together with the fingerprint. The
// last check requires VERSION itself to have no dash.
TEST(VersionTest, CurrentBaseVersionDropsEverythingFromTheFirstDash) {
  EXPECT_EQ(current_base_version("1.10.0-unstable-3f2a"), "1.10.0");
  EXPECT_EQ(current_base_version("1.11.1"), "1.11.1");
  EXPECT_EQ(current_base_version(VERSION), VERSION);
}

// Only the last piece is looked at, and it must be one to ten hex digits in either case:
// "1.11.1-ab-3f2a" loses "3f2a" and keeps "ab".
TEST(VersionTest, BaseVersionDropsOnlyAHexFingerprint) {
  struct Case {
    std::string_view version, base;
  };
  for (const Case& c : {
           Case{"1.11.1-3f2a", "1.11.1"}, Case{"1.11.1-3F2A", "1.11.1"}, Case{"1.11.1-a", "1.11.1"},
           Case{"1.11.1-0123456789", "1.11.1"},               // ten digits: still a fingerprint
           Case{"1.11.1-01234567890", "1.11.1-01234567890"},  // eleven: not one
           Case{"1.11.1-unstable", "1.11.1-unstable"},        // letters beyond f
           Case{"1.11.1", "1.11.1"}, Case{"1.11.1-ab-3f2a", "1.11.1-ab"},
           Case{"1.11.1-", "1.11.1-"},  // an empty last piece is no fingerprint
       }) {
    EXPECT_EQ(base_version(c.version), c.base) << c.version;
  }
}

}  // namespace
}  // namespace sim
