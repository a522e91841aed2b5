// What scenes and scene data may set and call on simulated objects by name.

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Log.h"
#include "sim/SimClasses.h"
#include "sim/SimTestSupport.h"

namespace sim {
namespace {

using test::SimWorld;

// Runs each value through set_property on "gravity" and checks the verdict, the error text and
// what get reports. The type of the value decides as much as its content: the text "1.25" and the
// whole number 3 are taken, while the real 0.8 is refused.
TEST(SimClassesTest, DecimalSettingsTakeTextsAndWholeNumbersOnly) {
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  struct Case {
    engine::Variant value;
    bool ok;
    const char* stored;
  };
  for (const Case& c :
       {Case{"1.25", true, "1.25"}, Case{3, true, "3"}, Case{"-0.5", true, "-0.5"}, Case{0.8, false, "3"},
        Case{"0.8kg", false, "3"}, Case{engine::Variant(), false, "3"}}) {
    // Clears what the row before left, so an accepted row passes only if this call wrote the
    // value.
    if (c.ok) p1.gravity = Fixed::zero();
    const engine::SetResult result = p1.set_property("gravity", c.value);
    EXPECT_EQ(result.ok(), c.ok) << c.value.to_display_string();
    if (!c.ok) {
      EXPECT_NE(result.error().find("expected a decimal value"), std::string::npos) << result.error();
      p1.gravity = Fixed::from_int(3);
    }
    EXPECT_EQ(p1.gravity.to_string(), c.ok ? c.stored : "3");
    // Reading by name gives the decimal back as text, so "1.25" returns as "1.25" and not as a
    // real number.
    EXPECT_EQ(p1.get("gravity"), engine::Variant(p1.gravity.to_string()));
  }
}

TEST(SimClassesTest, PairCommandsTakeOneKindAndRefuseAMix) {
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  ASSERT_TRUE(p1.call("set_pos", {15, -5}));
  EXPECT_EQ(p1.hurtbox->pos_x, 15);  // the whole-number form
  ASSERT_TRUE(p1.call("set_pos", {"20.5", "-5"}));
  // get_x gives whole pixels, so "20.5" reads as 20.
  EXPECT_EQ(p1.chara.get_x(), 20);
  EXPECT_EQ(p1.hurtbox->pos_x, 15);  // the decimal form waits for the refresh

  engine::LogCapture log;
  // A mixed pair still makes call return true; the refusal shows only in the log and in the
  // position staying at 20.
  ASSERT_TRUE(p1.call("set_pos", {40, "-5"}));
  EXPECT_EQ(p1.chara.get_x(), 20);
  EXPECT_TRUE(log.contains("set_pos takes two whole numbers or two decimal values"));
}

TEST(SimClassesTest, HostCommandsCheckTheirArguments) {
  SimWorld world;
  BaseObj& p1 = world.add_fighter(1);
  p1.set_vel(Fixed::from_int(9), Fixed::zero());
  p1.update_data();
  ASSERT_TRUE(p1.call("limit_x_speed", {"4"}));
  EXPECT_EQ(p1.chara.get_vel_x().to_string(), "4");
  // call returns false for a missing argument, for a real where a decimal is expected and for an
  // unknown name.
  EXPECT_FALSE(p1.call("limit_x_speed", {}));
  EXPECT_FALSE(p1.call("limit_x_speed", {1.5}));
  EXPECT_FALSE(p1.call("no_such_command", {}));
  ASSERT_TRUE(p1.call("change_state", {"Jab"}));
  EXPECT_EQ(p1.current_state()->get_name(), "Jab");
  ASSERT_TRUE(p1.call("start_invulnerability", {}));
  EXPECT_TRUE(p1.invulnerable);
}

TEST(SimClassesTest, RegisteringTwiceChangesNothing) {
  engine::ClassRegistry& registry = test::sim_registry();
  const std::size_t classes = registry.class_names().size();
  // Capturing starts after the registry was fetched, so only the repeated registration could add
  // lines.
  engine::LogCapture log;
  register_sim_classes(registry);
  EXPECT_EQ(registry.class_names().size(), classes);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace sim
