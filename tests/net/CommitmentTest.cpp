/*
 * Checks that equal values give one canonical text, that the commit hash changes with each of its
 * inputs, and that nonces come out fresh and in lowercase hex. The hash is taken over the
 * canonical text together with side and nonce, so a change to any scalar's form also changes the
 * digests fixed here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/Commitment.h"

namespace net {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

TEST(CanonicalValue, GoldenForms) {
  struct Case {
    const char* what;
    Variant value;
    std::string form;
  };
  // Scalars are MessagePack bytes in hex and containers are spelled out with brackets. One byte
  // reaches down to -32, so -33 needs d0 and then df; "Punch" is a5 for five bytes, then its
  // letters.
  const Case cases[] = {
      {"null", Variant(), "c0"},
      {"true", Variant(true), "c3"},
      {"a small whole number", Variant(1), "01"},
      {"a negative whole number", Variant(-33), "d0df"},
      {"a real holding a whole value", Variant(1.0), "cb3ff0000000000000"},
      {"a text", Variant("Punch"), "a550756e6368"},
      {"an empty array", Array{}, "[]"},
      {"an empty dictionary", Dictionary{}, "{}"},
      {"an array in order", Array{1, 2}, "[01,02]"},
      {"dictionary keys sorted by their forms", Dictionary{{"b", 1}, {"a", 2}}, "{a161:02,a162:01}"},
      {"nested", Dictionary{{"DI", Dictionary{{"y", 0}, {"x", -1}}}}, "{a24449:{a178:ff,a179:00}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_value(c.value), c.form) << c.what;
}

TEST(CanonicalValue, KeepsTypesAndOrderWhereTheyMatter) {
  EXPECT_EQ(canonical_value(Dictionary{{"b", 1}, {"a", 2}}), canonical_value(Dictionary{{"a", 2}, {"b", 1}}));
  EXPECT_NE(canonical_value(Array{1, 2}), canonical_value(Array{2, 1}));
  EXPECT_NE(canonical_value(Variant(1)), canonical_value(Variant(1.0)));
  // The number 1 as a key has the form 01 and the text "1" has a131, so the two never merge.
  EXPECT_NE(canonical_value(Dictionary{{1, 0}}), canonical_value(Dictionary{{"1", 0}}));
}

TEST(CommitHash, GoldenDigestsDifferBySide) {
  const std::string nonce = "00112233445566778899aabbccddeeff";
  // The hash input is "stillframe-c01|<side>|<nonce>|[a550756e6368,c0,{}]".
  EXPECT_EQ(compute_commit_hash(1, nonce, "Punch", {}, Dictionary{}),
            "85589622baa013c6cab15a3ae3bb10e49d58928069d16a1d66db136801474ed9");
  EXPECT_EQ(compute_commit_hash(2, nonce, "Punch", {}, Dictionary{}),
            "8e1f3e7f89c42b4004cfaabb6ee06b51fe25635698de26162c8d35e23ec040f1");
}

TEST(CommitHash, CoversEveryPartOfTheRecord) {
  const std::string nonce = "00112233445566778899aabbccddeeff";
  const Dictionary extra{{"DI", Dictionary{{"x", 3}, {"y", 0}}}, {"feint", false}};
  const Dictionary reordered{{"feint", false}, {"DI", Dictionary{{"y", 0}, {"x", 3}}}};
  const std::string base = compute_commit_hash(1, nonce, "Punch", {}, extra);
  // Key order must not matter at either level, since keys are sorted by their forms.
  EXPECT_EQ(compute_commit_hash(1, nonce, "Punch", {}, reordered), base);
  EXPECT_NE(compute_commit_hash(1, "ffeeddccbbaa99887766554433221100", "Punch", {}, extra), base);
  EXPECT_NE(compute_commit_hash(1, nonce, "Jab", {}, extra), base);
  // Null is c0 and zero is 00, so a missing value cannot pass for 0.
  EXPECT_NE(compute_commit_hash(1, nonce, "Punch", 0, extra), base);
  EXPECT_NE(compute_commit_hash(1, nonce, "Punch", {}, Dictionary{{"feint", true}}), base);
}

TEST(Nonce, FreshLowercaseHexOfTheAskedLength) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string nonce = generate_nonce();
    EXPECT_TRUE(is_lower_hex(nonce, COMMIT_NONCE_HEX_LENGTH)) << nonce;
    seen.insert(nonce);
  }
  // A set drops repeats, so fifty entries mean no nonce came twice.
  EXPECT_EQ(seen.size(), 50u);
  // The argument counts bytes, and each takes two digits.
  EXPECT_EQ(generate_nonce(4).size(), 8u);
  EXPECT_EQ(generate_nonce(0), "");
}

TEST(Nonce, HexCheck) {
  EXPECT_TRUE(is_lower_hex("0a", 2));
  EXPECT_FALSE(is_lower_hex("0A", 2));
  EXPECT_FALSE(is_lower_hex("0g", 2));
  // The length must match exactly; a valid beginning is not enough.
  EXPECT_FALSE(is_lower_hex("0a0", 2));
}

}  // namespace
}  // namespace net
