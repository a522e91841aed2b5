// The declaration of a move's data panel: what a scene may declare, and which data it lets through.

#include <gtest/gtest.h>

#include <string>

#include "engine/Json.h"
#include "sim/states/MoveOptions.h"

namespace sim::test {
namespace {

// A text that does not parse records a failure and comes back as a nil Variant, so the test runs
// on. EXPECT is needed here because gtest's ASSERT macros return without a value and do not
// compile in a function that returns one.
engine::Variant json(const std::string& text) {
  engine::JsonResult parsed = engine::parse_json(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : engine::Variant();
}

// For declarations that must be accepted. A refusal records a failure with the reason and hands
// back empty options, so the caller still has an object to ask.
MoveOptions declare(const std::string& text) {
  std::string error;
  std::optional<MoveOptions> options = MoveOptions::from_variant(json(text), &error);
  EXPECT_TRUE(options) << text << ": " << error;
  return options.value_or(MoveOptions());
}

TEST(MoveOptionsDeclaration, RefusesMalformedDeclarationsWithTheirReason) {
  struct Case {
    const char* declaration;
    // Only a fragment is compared, so the rest of the wording may change without breaking the row.
    const char* reason;  // a part of the message
  };
  // Several rows differ from an accepted declaration by one thing. The default 11 lies just past
  // the maximum 10. A Vector cannot follow a Slider, though the next test lets one follow a Check,
  // and two Checks cannot follow each other in a circle. A flat Vector puts its "x" and "y" beside
  // the other widgets' values, so a second flat widget or a widget named "x" would claim a key
  // that is already used.
  const Case cases[] = {
      {R"({"name": "A", "kind": "Check"})", "list of widgets"},
      {R"([{"kind": "Check"}])", "\"name\""},
      {R"([{"name": "A", "kind": "Dial"}])", "\"kind\""},
      {R"([{"name": "A", "kind": "Check"}, {"name": "A", "kind": "Check"}])", "taken"},
      {R"([{"name": "A", "kind": "Check", "colour": 1}])", "unknown setting"},
      {R"([{"name": "A", "kind": "Slider", "min": 5, "max": 1}])", "above"},
      {R"([{"name": "A", "kind": "Count", "min": 0, "max": 10, "default": 11}])", "\"default\""},
      {R"([{"name": "A", "kind": "Vector", "x": [-100, 120]}])", "\"x\""},
      {R"([{"name": "A", "kind": "Vector", "y": [0]}])", "\"y\""},
      {R"([{"name": "A", "kind": "Vector", "min_length": 50}])", "give a \"default\""},
      {R"([{"name": "A", "kind": "Vector", "shape": "Round"}])", "\"shape\""},
      {R"([{"name": "A", "kind": "Direction", "directions": ["E", "Up"]}])", "unknown direction"},
      {R"([{"name": "A", "kind": "Direction"}])", "\"directions\""},
      {R"([{"name": "A", "kind": "Height", "default": "Mid"}])", "\"default\""},
      {R"([{"name": "A", "kind": "Vector", "angle_limit": 400}])", "\"angle_limit\""},
      {R"([{"name": "A", "kind": "Vector", "shown_with": ""}])", "\"shown_with\""},
      {R"([{"name": "A", "kind": "Vector", "shown_with": "B"}])", "\"shown_with\""},
      {R"([{"name": "B", "kind": "Slider", "max": 5}, {"name": "A", "kind": "Vector", "shown_with": "B"}])",
       "\"shown_with\""},
      {R"([{"name": "B", "kind": "Check", "shown_with": "A"}, {"name": "A", "kind": "Check", "shown_with": "B"}])",
       "\"shown_with\""},
      {R"([{"name": "A", "kind": "Check", "flat": true}])", "\"flat\""},
      {R"([{"name": "A", "kind": "Vector", "homing": true, "flat": true}])", "\"flat\""},
      {R"([{"name": "A", "kind": "Vector", "flat": true}, {"name": "B", "kind": "Height", "flat": true}])",
       "only one"},
      {R"([{"name": "A", "kind": "Vector", "flat": true}, {"name": "x", "kind": "Check"}])",
       "\"x\" or \"y\""},
      {R"([{"name": "A", "kind": "Vector", "reset": true}])", "\"reset\""},
      {R"([{"name": "A", "kind": "Check", "optional": 1}])", "true or false"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Calls from_variant directly, since declare() would count the expected refusal as a failure.
    // The error string is new for each row, so a message left by an earlier row cannot satisfy the
    // check below.
    EXPECT_FALSE(MoveOptions::from_variant(json(c.declaration), &error)) << c.declaration;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.declaration << ": " << error;
  }
}

TEST(MoveOptionsDeclaration, AWidgetMayFollowAToggleAndAPlotMayCarryAnAngleLimit) {
  const MoveOptions options = declare(R"([{"name": "release", "kind": "Check"},
      {"name": "dir", "kind": "Vector", "shown_with": "release", "angle_limit": 180}])");
  // ASSERT stops the test here if the count is wrong, because the lines below index both widgets.
  ASSERT_EQ(options.widgets().size(), 2u);
  EXPECT_EQ(options.widgets()[1].shown_with, "release");
  EXPECT_EQ(options.widgets()[1].angle_limit, 180);
  // A widget that follows no other reads as an empty name.
  EXPECT_TRUE(options.widgets()[0].shown_with.empty());
  // The limit is the panel's aid: the data check still takes any value in the ranges.
  EXPECT_EQ(options.data_fault(
                engine::Dictionary{{"release", true}, {"dir", engine::Dictionary{{"x", -100}, {"y", 0}}}}),
            "");
}

TEST(MoveOptionsDeclaration, DefaultsAreValuesThePanelGives) {
  // An empty list is a valid declaration of no panel. Its default is nil, and the data test below
  // shows that such options refuse a dictionary.
  const MoveOptions none = declare("[]");
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.default_data().is_nil());

  // One widget: its value itself.
  EXPECT_EQ(
      declare(R"([{"name": "D", "kind": "Slider", "min": 0, "max": 100, "default": 100}])").default_data(),
      json(R"({"x": 100})"));
  // A selector starts on the first enabled direction, neutral first, then forward.
  EXPECT_EQ(declare(R"([{"name": "D", "kind": "Direction", "directions": ["W", "S", "E"]}])").default_data(),
            json(R"({"x": 1, "y": 0})"));
  // Several: keyed by name, in declaration order.
  const MoveOptions parry = declare(R"([{"name": "Melee Parry Timing", "kind": "Count", "min": 0, "max": 20},
                                       {"name": "Block Height", "kind": "Height", "default": "Low"}])");
  // The Count declares no default and starts at 0, which is its minimum here. "Low" is stored as
  // the direction {0, 1}, with y pointing down.
  EXPECT_EQ(parry.default_data(),
            json(R"({"Melee Parry Timing": {"count": 0}, "Block Height": {"x": 0, "y": 1}})"));
  EXPECT_EQ(parry.to_variant().as_array().size(), 2u);
  // A flat widget's parts sit beside the others' values.
  const MoveOptions shot = declare(R"([{"name": "Direction", "kind": "Vector", "default": {"x": 100, "y": 0},
                                         "flat": true},
                                        {"name": "holster", "kind": "Check", "default": true}])");
  EXPECT_EQ(shot.default_data(), json(R"({"x": 100, "y": 0, "holster": true})"));
  // Must hold before the next line dereferences the pointer, which is null when no widget is flat,
  // as for parry below.
  ASSERT_NE(shot.flat_widget(), nullptr);
  EXPECT_EQ(shot.flat_widget()->name, "Direction");
  EXPECT_EQ(parry.flat_widget(), nullptr);
}

// data_fault returns an empty string for data it accepts and otherwise the reason for the refusal,
// which names the range, key or form that did not fit.
TEST(MoveOptionsData, AcceptsWhatTheWidgetsGiveAndNamesWhatIsWrong) {
  struct Case {
    const char* declaration;
    const char* data;
    const char* fault;  // empty: accepted; else a part of the reason
  };
  // With a least length of 20, {14, -14} passes although its length is about 19.8, because
  // whole-number parts cannot always hit the length exactly. {10, -10}, at about 14.1, is too
  // short. The y range ends at 0, so an aim of y = 10 is refused whatever its length.
  const char* arc = R"([{"name": "Arc", "kind": "Vector", "x": [-100, 100], "y": [-100, 0], "min_length": 20,
                         "default": {"x": 0, "y": -100}, "homing": true}])";
  // The aim is flat, so its "x" and "y" are looked up at the top level and both must be there.
  // {40, -30} has length 50 and passes the least length of 40. The optional checks may be left
  // out, but one that is present must still be a bool.
  const char* shot =
      R"([{"name": "Direction", "kind": "Vector", "min_length": 40, "default": {"x": 100, "y": 0},
                          "flat": true},
                         {"name": "holster", "kind": "Check", "optional": true},
                         {"name": "Temporal", "kind": "Check", "optional": true}])";
  // Only E and S are enabled. {-1, 0} passes as the mirror of E, while {1, 1} is neither an
  // enabled direction nor the mirror of one. Dash is not optional, so data without it is refused.
  const char* grab = R"([{"name": "Direction", "kind": "Direction", "directions": ["E", "S"]},
                          {"name": "Dash", "kind": "Check"}])";
  // In the half circle of range 10, {-7, -7} has length about 9.9 and fits, while {10, -10} has
  // about 14.1 and does not. The row with 4294967296, which is 2 to the power 32, guards against
  // overflow: each square is 2 to the power 64, so a sum kept in 64 bits could wrap to 0 and look
  // like a point inside the circle.
  const Case cases[] = {
      // Vector: each part in its range, not shorter than the least length (less the rounding).
      {arc, R"({"x": 50, "y": -100})", ""},
      {arc, R"({"x": -100, "y": 0})", ""},
      {arc, R"({"x": 14, "y": -14})", ""},
      {arc, R"("homing")", ""},
      {arc, "null", ""},
      {arc, R"({"x": 50, "y": 10})", "y from -100 to 0"},
      {arc, R"({"x": 101, "y": -10})", "x from -100 to 100"},
      {arc, R"({"x": 10, "y": -10})", "at least 20"},
      {arc, R"({"x": 50})", "{\"x\", \"y\"}"},
      {arc, R"({"x": 50, "y": -50, "z": 1})", "{\"x\", \"y\"}"},
      {arc, R"({"x": 50.0, "y": -50})", "{\"x\", \"y\"}"},
      {arc, R"("aim")", "or \"homing\""},
      // Direction: enabled as declared or mirrored, as the panel turns with the facing.
      {grab, R"({"Direction": {"x": 1, "y": 0}, "Dash": false})", ""},
      {grab, R"({"Direction": {"x": -1, "y": 0}, "Dash": true})", ""},
      {grab, R"({"Direction": {"x": 0, "y": 1}, "Dash": true})", ""},
      {grab, R"({"Direction": {"x": 1, "y": 1}, "Dash": true})", "does not offer"},
      {grab, R"({"Direction": {"x": 2, "y": 0}, "Dash": true})", "-1, 0 or 1"},
      {grab, R"({"Direction": {"x": 1, "y": 0}})", "lacks its option \"Dash\""},
      {grab, R"({"Direction": {"x": 1, "y": 0}, "Dash": 1})", "data.Dash must be true or false"},
      {grab, R"({"Direction": {"x": 1, "y": 0}, "Dash": true, "Jump": true})", "no option"},
      {grab, R"({"x": 1, "y": 0})", "no option"},
      {grab, "true", "dictionary"},
      // Whole numbers.
      {R"([{"name": "D", "kind": "Slider", "min": -1, "max": 1}])", R"({"x": -1})", ""},
      {R"([{"name": "D", "kind": "Slider", "min": -1, "max": 1}])", R"({"x": 2})", "from -1 to 1"},
      {R"([{"name": "D", "kind": "Slider", "min": -1, "max": 1}])", R"({"count": 1})", "{\"x\": n}"},
      {R"([{"name": "C", "kind": "Count", "min": 0, "max": 20}])", R"({"count": 20})", ""},
      {R"([{"name": "C", "kind": "Count", "min": 0, "max": 20}])", R"({"count": -1})", "from 0 to 20"},
      {R"([{"name": "L", "kind": "Number", "min": 1, "max": 60}])", "7", ""},
      {R"([{"name": "L", "kind": "Number", "min": 1, "max": 60}])", "0", "from 1 to 60"},
      {R"([{"name": "L", "kind": "Number", "min": 1, "max": 60}])", R"({"count": 7})", "a whole number"},
      // Guard height and the half circle.
      {R"([{"name": "H", "kind": "Height"}])", R"({"x": 0, "y": 1})", ""},
      {R"([{"name": "H", "kind": "Height"}])", R"({"x": 1, "y": 0})", "(high)"},
      {R"([{"name": "S", "kind": "Semicircle", "range": 10}])", R"({"x": -7, "y": -7})", ""},
      {R"([{"name": "S", "kind": "Semicircle", "range": 10}])", R"({"x": 0, "y": 3})", "upper half"},
      {R"([{"name": "S", "kind": "Semicircle", "range": 10}])", R"({"x": 10, "y": -10})", "upper half"},
      {R"([{"name": "S", "kind": "Semicircle", "range": 10}])", R"({"x": 4294967296, "y": -4294967296})",
       "upper half"},
      // A flat aim beside a check that records made before it lack.
      {shot, R"({"x": 40, "y": -30, "holster": false})", ""},
      {shot, R"({"x": 40, "y": -30})", ""},
      {shot, R"({"x": 40, "y": -30, "holster": false, "Temporal": true})", ""},
      {shot, R"({"x": 40, "holster": true})", "lacks the \"x\" and \"y\""},
      {shot, R"({"x": 10, "y": 0, "holster": true})", "at least 40"},
      {shot, R"({"x": 40, "y": 0, "holster": 1})", "data.holster must be true or false"},
      {shot, R"({"x": 40, "y": 0, "Direction": {"x": 40, "y": 0}})", "no option Direction"},
      {shot, R"({"x": 40, "y": 0, "Jump": true})", "no option"},
      // No panel: no data.
      {"[]", R"({"x": 1})", "takes no data"},
  };
  for (const Case& c : cases) {
    const std::string fault = declare(c.declaration).data_fault(json(c.data));
    // Accepted rows need an exact comparison. Searching for an empty fragment succeeds in any
    // string, so the check in the other branch would pass whatever the fault said.
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(fault, "") << c.data;
    } else {
      // Data that is wrongly accepted fails here too, since an empty fault contains none of the
      // fragments.
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.data << ": \"" << fault << "\"";
    }
  }
}

}  // namespace
}  // namespace sim::test
