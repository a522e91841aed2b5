/*
 * Checks a copy of named properties from one object to another through the engine's generic get
 * and set. A map-backed fake stands in for both sides, so the outcome can be read from its props.
 * Plain values must arrive unchanged, while containers, absent names and refused writes are passed
 * over, logged and reported by a false result.
 */
#include "sim/fixed/NativeMethods.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/Log.h"

namespace sim {
namespace {

// Properties in a map; "locked" refuses every write, as a typed property refuses a wrong type.
class FakeObject : public engine::Object {
 public:
  std::string class_name() const override { return "FakeObject"; }
  std::vector<std::string> property_names() const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : props) names.push_back(name);
    return names;
  }
  engine::Variant get(std::string_view name) const override {
    auto it = props.find(std::string(name));
    // An absent name reads as a default Variant, not as an error.
    return it == props.end() ? engine::Variant() : it->second;
  }
  bool set(std::string_view name, const engine::Variant& value) override {
    if (name == "locked") return false;
    // Creates the entry when it is absent, so a destination need not hold a name beforehand.
    props[std::string(name)] = value;
    return true;
  }
  std::map<std::string, engine::Variant> props;
};

TEST(NativeMethodsTest, CopiesPlainValuesByName) {
  FakeObject src, dst;
  src.props = {{"hp", 100},
               {"name", "P1"},
               {"alive", true},
               {"speed", 1.5},
               {"tint", engine::Color{1, 0, 0, 1}},
               {"offset", engine::Vector2{2, 3}},
               {"unlisted", 7}};
  // Only two names exist here beforehand; "unlisted" differs from the source so that an unwanted
  // copy would show.
  dst.props = {{"hp", 1}, {"unlisted", 0}};
  const std::vector<std::string> names = {"hp", "name", "alive", "speed", "tint", "offset"};
  EXPECT_TRUE(NativeMethods::copy_state(src, dst, names));
  for (const std::string& n : names) EXPECT_EQ(dst.get(n), src.get(n)) << n;
  EXPECT_EQ(dst.get("unlisted"), engine::Variant(0));
}

TEST(NativeMethodsTest, SkipsContainersMissingAndRefusedNamesAndSaysSo) {
  FakeObject src, dst;
  engine::Array shared{1, 2};
  src.props = {{"list", shared}, {"dict", engine::Dictionary{{"a", 1}}}, {"locked", 5}, {"hp", 9}};
  dst.props = {{"list", engine::Array{}}, {"hp", 0}};
  engine::LogCapture log;
  // "hp" comes last on purpose: it arrives only if the earlier failures do not end the loop.
  EXPECT_FALSE(NativeMethods::copy_state(src, dst, {"list", "dict", "missing", "locked", "hp"}));
  // The rest is still copied, and no container ends up shared with the source.
  EXPECT_EQ(dst.get("hp"), engine::Variant(9));
  EXPECT_FALSE(dst.get("list").as_array().same_storage(shared));
  // A skipped name must not leave an empty entry behind either.
  EXPECT_FALSE(dst.props.count("dict"));
  EXPECT_TRUE(log.contains("NativeMethods: skipped \"list\""));
  EXPECT_TRUE(log.contains("NativeMethods: skipped \"missing\""));
  EXPECT_TRUE(log.contains("refused property \"locked\""));
}

}  // namespace
}  // namespace sim
