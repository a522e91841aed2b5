#pragma once
// What a move's data panel offers: one typed description per widget, read by the action panel to
// build the panel and by the action check to judge the data that comes with the move. A scene
// declares it under the move's "data_options" as a list of widgets:
//
//   {"name": "Direction", "kind": "Direction", "directions": ["E", "W"]}
//   {"name": "Arc", "kind": "Vector", "x": [-100, 100], "y": [-100, 0], "default": {"x": 0, "y": -100}}
//   {"name": "Distance", "kind": "Slider", "min": 0, "max": 100, "default": 100}
//   {"name": "release", "kind": "Check", "label": "Release"}
//
// Kinds and the values they give:
//   Direction   {"x", "y"}, each -1, 0 or 1: one of the enabled eight-way "directions" (named as
//               seen facing right; the mirrored direction is enabled with it, as the panel turns)
//   Vector      {"x", "y"}: whole-number percents inside the "x" and "y" ranges, at least
//               "min_length" long; "shape" Full, Half or Quarter places the plot; with "homing" the
//               text "homing" also stands for "aim at the opponent" (the panel sends it outside combos);
//               "angle_limit" (degrees) narrows the plot about forward outside combos
//   Semicircle  {"x", "y"}: the upper half circle scaled to "range" (y from -range to 0)
//   Slider      {"x": n}, Count {"count": n}, Number n (a bare whole number): n from "min" to "max"
//   Check       true or false
//   Height      {"x": 0, "y": 0} for a high guard, {"x": 0, "y": 1} for a low one
// Any widget may name a Check of the same declaration in "shown_with": it shows while that is pressed.
// A panel with one widget gives that widget's value itself; with several, a dictionary from each
// widget's name to its value, every name present. No data at all leaves the move its own default.
// Beside others, one widget of an {"x", "y"} kind may be "flat": its x and y then sit at the top of
// that dictionary, beside the other widgets' values ({"x": 40, "y": 0, "holster": true}). A widget
// marked "optional" may be missing from the data (records made before it existed): the move reads
// its default. A Check marked "reset" goes back to its default whenever the panel is refreshed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"

namespace sim {

struct MoveOption {
  enum class Kind { Direction, Vector, Semicircle, Slider, Count, Check, Height, Number };
  enum class Shape { Full, Half, Quarter };

  // The eight-way directions in the order of their bits in `directions`.
  static constexpr std::string_view DIRECTION_NAMES[9] = {"NW", "N",  "NE", "W", "Neutral",
                                                          "E",  "SW", "S",  "SE"};

  std::string name;
  Kind kind = Kind::Check;
  // The text the panel shows beside the widget ("label"); empty shows the name.
  std::string label;
  // Slider, Count, Number: the inclusive range of n.
  std::int64_t min = 0;
  std::int64_t max = 0;
  // Vector: the ranges of x and y and the shortest length, in percent; Semicircle: its range.
  std::int64_t x_min = -100, x_max = 100;
  std::int64_t y_min = -100, y_max = 100;
  std::int64_t min_length = 0;
  std::int64_t range = 100;
  Shape shape = Shape::Full;
  bool homing = false;
  // Vector: out of a combo the panel holds the point to a sector this many degrees wide about the
  // facing's forward direction ("angle_limit"; 0: none). The panel's aid only; the check keeps to
  // the ranges.
  std::int64_t angle_limit = 0;
  // The Check option of the same declaration whose press shows this widget ("shown_with"; empty:
  // shown on its own).
  std::string shown_with;
  // Beside other widgets: this {"x", "y"} widget's parts sit at the top of the panel's value.
  bool flat = false;
  // Beside other widgets: the data may lack this one; its default stands then.
  bool optional = false;
  // Check: the panel puts it back to its default whenever it is refreshed.
  bool reset = false;
  // Direction: bit i enables DIRECTION_NAMES[i] (facing right).
  std::uint16_t directions = 0;
  // The widget's value when the panel is built.
  engine::Variant default_value;

  // x, y of DIRECTION_NAMES[i].
  static std::int64_t direction_x(std::size_t i) { return static_cast<std::int64_t>(i % 3) - 1; }
  static std::int64_t direction_y(std::size_t i) { return static_cast<std::int64_t>(i / 3) - 1; }
  // Whether {x, y} is enabled, as declared or mirrored.
  bool direction_enabled(std::int64_t x, std::int64_t y) const;

  // Empty when value is one this widget gives; else what is wrong, naming it as `where`.
  std::string value_fault(const engine::Variant& value, const std::string& where) const;
};

class MoveOptions {
 public:
  // No widgets: the move takes no data.
  MoveOptions() = default;

  // The declaration of a scene; nothing, with the reason in *error, when it is malformed.
  static std::optional<MoveOptions> from_variant(const engine::Variant& declaration, std::string* error);
  engine::Variant to_variant() const;

  bool empty() const { return widgets().empty(); }
  const std::vector<MoveOption>& widgets() const;
  // The widget whose x and y sit at the top of the panel's value; null when none does.
  const MoveOption* flat_widget() const;

  // Empty when data is what this panel gives (or none); else the reason it is not.
  std::string data_fault(const engine::Variant& data) const;
  // The panel's value built from each widget's value (one widget: its value itself).
  engine::Variant panel_value(const std::vector<engine::Variant>& widget_values) const;
  // The panel's value with every widget at its default.
  engine::Variant default_data() const;
  // A fighter's extra options (a declaration as "data_options" has): empty when every declared key
  // that extra holds has a value its widget gives. A malformed declaration judges nothing.
  static std::string extra_fault(const engine::Variant& declaration, const engine::Dictionary& extra);

  bool operator==(const MoveOptions& other) const { return to_variant() == other.to_variant(); }

 private:
  struct Declared {
    std::vector<MoveOption> widgets;
    engine::Variant source;  // as the scene wrote it
  };
  // Shared: states are copied with every clone of a match, and a declaration never changes.
  std::shared_ptr<const Declared> declared_;
};

}  // namespace sim
