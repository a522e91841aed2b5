/*
 * Checks when a field wrapped in Unshared shares its container and when it does not. Copying the
 * struct that holds such fields, by construction or by assignment, must give containers that are
 * independent at every depth tried here, while storing a plain value in a field or reading one out
 * leaves both handles on the same storage.
 */
#include "engine/Unshared.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/Variant.h"

namespace engine {
namespace {

// A struct of fields copied as a whole, the way simulated classes copy theirs.
struct Fields {
  Unshared<Dictionary> table{{"hp", 100}};
  Unshared<Variant> data = Dictionary{{"inner", Array{1, 2}}};
  Unshared<Array> list{Dictionary{{"x", 1}}};
  std::vector<Unshared<Variant>> queue{Variant(Array{"a"})};
};

TEST(UnsharedTest, ACopyOfTheFieldsSharesNoContainerAtAnyDepth) {
  for (bool assign : {false, true}) {
    SCOPED_TRACE(assign ? "copy assignment" : "copy construction");
    Fields original;
    // The optional serves both passes: an assignment over a Fields that already holds its
    // defaults, or a copy constructed straight from the original.
    std::optional<Fields> made;
    if (assign) {
      made.emplace();
      *made = original;
    } else {
      made.emplace(original);
    }
    Fields& copy = *made;
    copy.table.set("hp", 5);
    copy.data.as_dictionary().get("inner").as_array().push_back(3);
    copy.list[0].as_dictionary().set("x", 2);
    copy.queue[0].as_array().push_back("b");

    EXPECT_EQ(original.table.get("hp"), Variant(100));
    EXPECT_EQ(original.data, Variant(Dictionary{{"inner", Array{1, 2}}}));
    EXPECT_EQ(original.list, (Array{Dictionary{{"x", 1}}}));
    EXPECT_EQ(original.queue[0], Variant(Array{"a"}));
    EXPECT_FALSE(copy.table.same_storage(original.table));
  }
}

TEST(UnsharedTest, APlainValueStoredOrTakenOutKeepsSharing) {
  Dictionary plain{{"hp", 1}};
  Unshared<Dictionary> field;
  field = plain;
  // Dictionary is a handle, so a write through plain shows in field, which then reads 2.
  plain.set("hp", 2);
  EXPECT_EQ(field.get("hp"), Variant(2));
  Dictionary taken = field;
  taken.set("hp", 3);
  EXPECT_EQ(field.get("hp"), Variant(3));
  // `= {}` empties the field rather than being ambiguous.
  Unshared<Variant> value = 4;
  value = {};
  EXPECT_TRUE(value.is_nil());
}

}  // namespace
}  // namespace engine
