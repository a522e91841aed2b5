/*
 * Runs checked_avatar over a table of ids, edge lengths and pixel data, and expects a picture when
 * the data holds exactly edge × edge × 4 bytes.
 */
#include <gtest/gtest.h>

#include "store/Avatar.h"

namespace store {
namespace {

using engine::Bytes;
using engine::Variant;

TEST(Avatar, BytesMustMatchTheSize) {
  struct Case {
    const char* name;
    Variant id, size, data;
    bool ok;
  };
  // An edge of -2 also gives 16 bytes, so the sign needs its own check. 2^40 squared does not fit
  // in 64 bits, so the edge must be bounded before it is multiplied.
  const std::vector<Case> cases = {
      {"square rgba", 7, 2, Bytes(16, 1), true},
      {"short", 7, 2, Bytes(15, 1), false},
      {"long", 7, 2, Bytes(17, 1), false},
      {"zero edge", 7, 0, Bytes(), false},
      {"negative edge", 7, -2, Bytes(16, 1), false},
      {"huge edge", 7, MAX_AVATAR_EDGE + 1, Bytes(4, 1), false},
      {"edge that overflows", 7, std::int64_t{1} << 40, Bytes(4, 1), false},
      {"data not bytes", 7, 1, "abcd", false},
      {"id not a number", "7", 1, Bytes(4, 1), false},
  };
  for (const Case& c : cases) {
    const auto avatar = checked_avatar(c.id, c.size, c.data);
    EXPECT_EQ(avatar.has_value(), c.ok) << c.name;
    if (avatar) {
      EXPECT_EQ(avatar->rgba.size(), static_cast<std::size_t>(avatar->size * avatar->size * 4));
    }
  }
}

}  // namespace
}  // namespace store
