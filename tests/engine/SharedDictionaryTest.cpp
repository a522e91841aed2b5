#include "engine/SharedDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace engine {
namespace {

using Table = SharedDictionary;

Dictionary sample() { return Dictionary{{1, "a"}, {2, Array{"set_x", 7}}}; }

// Whatever one copy is changed by, the other keeps what it had (nested lists included), and the
// changed one has the change.
TEST(SharedDictionaryTest, AChangeReachesOnlyTheCopyChanged) {
  struct Case {
    const char* name;
    std::function<void(Table&)> change;
    Dictionary expected;
  };
  const std::vector<Case> cases = {
      {"set", [](Table& t) { t.set(3, "c"); }, Dictionary{{1, "a"}, {2, Array{"set_x", 7}}, {3, "c"}}},
      {"erase", [](Table& t) { t.erase(1); }, Dictionary{{2, Array{"set_x", 7}}}},
      {"clear", [](Table& t) { t.clear(); }, Dictionary{}},
      {"assign", [](Table& t) { t = Dictionary{{9, "z"}}; }, Dictionary{{9, "z"}}},
      {"edit a nested list",
       [](Table& t) { t.edit().find(2)->as_array().push_back(8); },
       Dictionary{{1, "a"}, {2, Array{"set_x", 7, 8}}}},
  };
  for (const Case& c : cases) {
    const Table original = sample();
    Table copy = original;
    EXPECT_TRUE(copy.plain().same_storage(original.plain())) << c.name << ": a copy shares until changed";
    c.change(copy);
    EXPECT_EQ(original, sample()) << c.name;
    EXPECT_EQ(copy, c.expected) << c.name;
    // And the other way round: the original changed, the copy kept.
    Table source = sample();
    const Table kept = source;
    c.change(source);
    EXPECT_EQ(kept, sample()) << c.name;
    EXPECT_EQ(source, c.expected) << c.name;
  }
}

// A plain dictionary taken from the table keeps what it saw: the table's writes go to its own copy.
TEST(SharedDictionaryTest, AHandleTakenFromTheTableKeepsWhatItSaw) {
  Table table = sample();
  const Dictionary held = table.plain();
  table.set(5, "e");
  EXPECT_EQ(held, sample());
  EXPECT_TRUE(table.has(5));
}

}  // namespace
}  // namespace engine
