/*
 * Checks a result type that holds either a value or the reason for a failure, including move-only
 * values, results without a value, and types derived from it. The helpers half and save return
 * such results the way ordinary code would, and the tests read them through ok(), error() and
 * value().
 */
#include "engine/Expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace engine {
namespace {

struct Base {
  // Needed because a Derived is deleted through a unique_ptr to Base below.
  virtual ~Base() = default;
  virtual int id() const { return 1; }
};
struct Derived : Base {
  int id() const override { return 2; }
};

Expected<int> half(int n) {
  // Comparing with 0 rather than 1 also catches negative odd numbers, as -3 % 2 is -1.
  if (n % 2 != 0) return fail(std::to_string(n) + " is odd");
  return n / 2;
}

// A result with a field its callers read whatever the outcome.
struct SaveOutcome : Expected<void> {
  using Expected::Expected;
  std::string file_name;
};

SaveOutcome save(bool works) {
  // Both branches build a SaveOutcome; the inherited constructors let the failure convert to one.
  // The file name is then set on either path.
  SaveOutcome out = works ? SaveOutcome() : SaveOutcome(fail("disk full"));
  out.file_name = "a.replay";
  return out;
}

TEST(Expected, HoldsTheValueOrTheReason) {
  struct Case {
    int n;
    std::optional<int> value;
    const char* error;
  };
  const Case cases[] = {{4, 2, ""}, {0, 0, ""}, {3, std::nullopt, "3 is odd"}};
  for (const Case& c : cases) {
    const Expected<int> r = half(c.n);
    EXPECT_EQ(r.ok(), c.value.has_value()) << c.n;
    EXPECT_EQ(static_cast<bool>(r), r.ok()) << c.n;
    EXPECT_EQ(r.error(), c.error) << c.n;
    if (c.value) {
      EXPECT_EQ(r.value(), *c.value) << c.n;
      EXPECT_EQ(*r, *c.value) << c.n;
    } else {
      // value() on a failure throws instead of returning a default.
      EXPECT_THROW(static_cast<void>(r.value()), std::bad_optional_access) << c.n;
    }
  }
}

TEST(Expected, MovesOutValuesThatCannotBeCopied) {
  Expected<std::unique_ptr<Base>> made = std::make_unique<Derived>();
  ASSERT_TRUE(made);
  EXPECT_EQ(made.value()->id(), 2);
  // Calling value() on an rvalue moves the pointer out, which a type that cannot be copied
  // requires.
  std::unique_ptr<Base> taken = std::move(made).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->id(), 2);

  // A null pointer is a value, not a failure.
  const Expected<std::unique_ptr<Base>> empty = std::unique_ptr<Base>();
  EXPECT_TRUE(empty);
}

TEST(Expected, VoidIsSuccessOrAReasonEvenAnEmptyOne) {
  EXPECT_TRUE(Expected<void>());
  EXPECT_TRUE(Expected<void>().error().empty());
  const Expected<void> failed = fail("no");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no");
  // Success cannot be judged by an empty error text; ask the result itself.
  EXPECT_FALSE(Expected<void>(fail(""))) << "a failure without a text is still a failure";
  EXPECT_FALSE(Expected<std::string>(fail("")));
}

TEST(Expected, DerivedResultsKeepTheirFieldsOnFailure) {
  const SaveOutcome failed = save(false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "disk full");
  EXPECT_EQ(failed.file_name, "a.replay");
  const SaveOutcome saved = save(true);
  EXPECT_TRUE(saved);
  EXPECT_EQ(saved.file_name, "a.replay");
}

}  // namespace
}  // namespace engine
