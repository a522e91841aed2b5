#include "engine/SharedVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

using Strings = std::vector<std::string>;
using List = SharedVector<std::string>;

// Whatever one copy is changed by, the other keeps what it had, and the changed one has the change.
TEST(SharedVectorTest, AChangeReachesOnlyTheCopyChanged) {
  struct Case {
    const char* name;
    std::function<void(List&)> change;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"emplace_back", [](List& l) { l.emplace_back("c"); }, {"a", "b", "c"}},
      {"push_back", [](List& l) { l.push_back("c"); }, {"a", "b", "c"}},
      {"clear", [](List& l) { l.clear(); }, {}},
      {"assign", [](List& l) { l = {"z"}; }, {"z"}},
      {"edit", [](List& l) { l.edit()[0] = "x"; }, {"x", "b"}},
  };
  for (const Case& c : cases) {
    const List original{"a", "b"};
    List copy = original;
    EXPECT_EQ(&copy.get(), &original.get()) << c.name << ": a copy shares until changed";
    c.change(copy);
    EXPECT_EQ(original.get(), (Strings{"a", "b"})) << c.name;
    EXPECT_EQ(copy.get(), c.expected) << c.name;
    // And the other way round: the original changed, the copy kept.
    List source{"a", "b"};
    const List kept = source;
    c.change(source);
    EXPECT_EQ(kept.get(), (Strings{"a", "b"})) << c.name;
    EXPECT_EQ(source.get(), c.expected) << c.name;
  }
}

TEST(SharedVectorTest, AnEmptyListReadsAsEmptyAndGrowsOnItsOwn) {
  List none;
  const List copy = none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.begin(), none.end());
  none.emplace_back("a");
  EXPECT_EQ(none.get(), (Strings{"a"}));
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(none, (Strings{"a"}));
  EXPECT_FALSE(none == copy);
}

}  // namespace
}  // namespace engine
