/*
 * Reads a move's declared option widgets and judges move data against them. from_variant() turns
 * each list entry into a MoveOption through a Reader, which keeps the first error, and then checks
 * the rules that span widgets. MoveOption::value_fault() is the shared judge, used for defaults
 * while reading and for values handed in later; an empty string means no fault. The shape of the
 * data depends on the number of widgets: a lone widget's value stands bare, while several are
 * keyed by name, with a flat widget's x and y laid beside them.
 */
#include "sim/states/MoveOptions.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace sim {

namespace {

using Kind = MoveOption::Kind;
using Shape = MoveOption::Shape;

constexpr std::int64_t PERCENT_MAX = 100;
// Order in which a selector falls back to an enabled direction.
constexpr std::array<std::size_t, 9> DIRECTION_PRECEDENCE = {4, 5, 2, 8, 1, 7, 3, 0, 6};

// Declarations must spell a kind exactly as here, upper case included. A new kind also needs its
// case in read_option() and value_fault() and its name in the error text.
constexpr std::array<std::pair<std::string_view, Kind>, 8> KIND_NAMES = {{{"Direction", Kind::Direction},
                                                                          {"Vector", Kind::Vector},
                                                                          {"Semicircle", Kind::Semicircle},
                                                                          {"Slider", Kind::Slider},
                                                                          {"Count", Kind::Count},
                                                                          {"Check", Kind::Check},
                                                                          {"Height", Kind::Height},
                                                                          {"Number", Kind::Number}}};
constexpr std::array<std::pair<std::string_view, Shape>, 3> SHAPE_NAMES = {
    {{"Full", Shape::Full}, {"Half", Shape::Half}, {"Quarter", Shape::Quarter}}};

std::string range_text(std::int64_t lo, std::int64_t hi) {
  return "from " + std::to_string(lo) + " to " + std::to_string(hi);
}

engine::Dictionary xy(std::int64_t x, std::int64_t y) { return engine::Dictionary{{"x", x}, {"y", y}}; }

// The whole numbers x and y of a dictionary holding exactly those two keys.
std::optional<std::pair<std::int64_t, std::int64_t>> exact_xy(const engine::Variant& value) {
  // The size test refuses extra keys, so {"x": 1, "y": 2, "z": 0} is no point.
  if (!value.is_dictionary() || value.as_dictionary().size() != 2) return std::nullopt;
  const engine::Variant x = value.as_dictionary().get("x");
  const engine::Variant y = value.as_dictionary().get("y");
  if (!x.is_int() || !y.is_int()) return std::nullopt;
  return std::pair{x.as_int(), y.as_int()};
}

// A dictionary holding exactly the whole number under key.
std::optional<std::int64_t> exact_whole(const engine::Variant& value, std::string_view key) {
  if (!value.is_dictionary() || value.as_dictionary().size() != 1) return std::nullopt;
  const engine::Variant n = value.as_dictionary().get(std::string(key));
  return n.is_int() ? std::optional<std::int64_t>(n.as_int()) : std::nullopt;
}

// Callers bound x and y first, as large parts would overflow the products.
std::int64_t squared(std::int64_t x, std::int64_t y) { return x * x + y * y; }

// The panel rounds each part of a point to a whole percent, so a length may come out up to one short
// or one over of where the point lay.
bool shorter_than(std::int64_t x, std::int64_t y, std::int64_t length) {
  // For length 50 the limit is 49 squared, 2401: (35, -35) passes with 2450 and (35, -34) fails
  // with 2381. Length 0 needs its own test, because (0 - 1) squared is 1 and would refuse the
  // point (0, 0).
  return length > 0 && squared(x, y) < (length - 1) * (length - 1);
}
bool longer_than(std::int64_t x, std::int64_t y, std::int64_t length) {
  // For length 100 the limit is 101 squared, 10201, so (71, -71) with 10082 still passes and (72,
  // -72) with 10368 does not.
  return squared(x, y) > (length + 1) * (length + 1);
}

// ---- Reading a declaration ----

class Reader {
 public:
  // Keeps a reference to the entry, so the dictionary must outlive the reader.
  Reader(const engine::Dictionary& entry, std::string where) : entry_(entry), where_(std::move(where)) {}

  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }
  // The first fault wins; later ones, which may just follow from it, are dropped, and this lets
  // reading carry on after an error.
  void fail(const std::string& what) {
    if (error_.empty()) error_ = where_ + ": " + what;
  }

  std::int64_t whole(const char* key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) {
    // Marked even when absent; refuse_unknown_keys() compares the entry against the keys that were
    // asked for.
    used_.insert(key);
    const engine::Variant* value = entry_.find(std::string(key));
    if (!value) return fallback;
    if (!value->is_int() || value->as_int() < lo || value->as_int() > hi) {
      fail("\"" + std::string(key) + "\" must be a whole number " + range_text(lo, hi));
      return fallback;
    }
    return value->as_int();
  }

  bool flag(const char* key) {
    used_.insert(key);
    const engine::Variant* value = entry_.find(std::string(key));
    if (!value) return false;
    if (!value->is_bool()) fail("\"" + std::string(key) + "\" must be true or false");
    return value->is_bool() && value->as_bool();
  }

  // [lo, hi] within -100..100.
  std::pair<std::int64_t, std::int64_t> span(const char* key) {
    used_.insert(key);
    const engine::Variant* value = entry_.find(std::string(key));
    if (!value) return {-PERCENT_MAX, PERCENT_MAX};
    const bool pair = value->is_array() && value->as_array().size() == 2 && value->as_array()[0].is_int() &&
                      value->as_array()[1].is_int();
    const std::int64_t lo = pair ? value->as_array()[0].as_int() : 0;
    const std::int64_t hi = pair ? value->as_array()[1].as_int() : 0;
    if (!pair || lo > hi || lo < -PERCENT_MAX || hi > PERCENT_MAX) {
      fail("\"" + std::string(key) + "\" must be [low, high] within -100 and 100");
      // The full span keeps low <= high, which std::clamp in read_option() requires even after an
      // error.
      return {-PERCENT_MAX, PERCENT_MAX};
    }
    return {lo, hi};
  }

  const engine::Variant* raw(const char* key) {
    used_.insert(key);
    return entry_.find(std::string(key));
  }

  // Must follow the last read. A key belongs to a kind by being asked for: "shape" on a Slider is
  // never read, so it is refused here.
  void refuse_unknown_keys() {
    for (const engine::Variant& key : entry_.keys()) {
      if (!key.is_string() || !used_.count(key.as_string()))
        fail("unknown setting " + key.to_display_string());
    }
  }

 private:
  const engine::Dictionary& entry_;
  std::string where_;
  std::set<std::string, std::less<>> used_;
  std::string error_;
};

void read_directions(Reader& in, MoveOption& option) {
  const engine::Variant* list = in.raw("directions");
  // An empty list is refused as well, so an accepted Direction has at least one bit set.
  if (!list || !list->is_array() || list->as_array().size() == 0) {
    in.fail("\"directions\" must list the enabled directions (NW, N, NE, W, Neutral, E, SW, S, SE)");
    return;
  }
  for (const engine::Variant& name : list->as_array()) {
    const auto* found = name.is_string() ? std::find(std::begin(MoveOption::DIRECTION_NAMES),
                                                     std::end(MoveOption::DIRECTION_NAMES), name.as_string())
                                         : std::end(MoveOption::DIRECTION_NAMES);
    if (found == std::end(MoveOption::DIRECTION_NAMES)) {
      in.fail("unknown direction " + name.to_display_string());
      return;
    }
    // The position in DIRECTION_NAMES is the bit number; naming a direction twice sets the same
    // bit and changes nothing.
    option.directions |= static_cast<std::uint16_t>(1u << (found - std::begin(MoveOption::DIRECTION_NAMES)));
  }
}

engine::Variant first_enabled_direction(const MoveOption& option) {
  // Indexes are the bit numbers of direction_enabled(), (y + 1) * 3 + x + 1. With bits 3 and 5
  // enabled, 5 comes earlier in the order, so the default is (1, 0).
  for (std::size_t i : DIRECTION_PRECEDENCE) {
    if (option.directions & (1u << i)) return xy(MoveOption::direction_x(i), MoveOption::direction_y(i));
  }
  return {};
}

// Reads the shared settings, then the kind's own, then the default, and refuses leftovers last. It
// writes *error without a null test, so the caller has to pass a real string, as from_variant()
// does.
std::optional<MoveOption> read_option(const engine::Variant& entry, std::size_t index, std::string* error) {
  const std::string where = "data option " + std::to_string(index);
  if (!entry.is_dictionary()) {
    *error = where + ": expected an object";
    return std::nullopt;
  }
  Reader in(entry.as_dictionary(), where);
  MoveOption option;
  const engine::Variant* name = in.raw("name");
  if (!name || !name->is_string() || name->as_string().empty())
    in.fail("needs a \"name\" text");
  else
    option.name = name->as_string();
  if (const engine::Variant* label = in.raw("label")) {
    if (label->is_string())
      option.label = label->as_string();
    else
      in.fail("\"label\" must be a text");
  }
  if (const engine::Variant* with = in.raw("shown_with")) {
    if (with->is_string() && !with->as_string().empty())
      option.shown_with = with->as_string();
    else
      in.fail("\"shown_with\" must name a Check option");
  }
  option.flat = in.flag("flat");
  option.optional = in.flag("optional");
  option.reset = in.flag("reset");
  const engine::Variant* kind = in.raw("kind");
  const auto* kind_it = std::find_if(KIND_NAMES.begin(), KIND_NAMES.end(), [&](const auto& k) {
    return kind && kind->is_string() && kind->as_string() == k.first;
  });
  // Ends here rather than carrying on, because which further keys are allowed depends on the kind.
  if (kind_it == KIND_NAMES.end()) {
    in.fail("\"kind\" must be Direction, Vector, Semicircle, Slider, Count, Check, Height or Number");
    *error = in.error();
    return std::nullopt;
  }
  option.kind = kind_it->second;
  // Set to null once a kind has dealt with the default itself; otherwise it is judged after the
  // switch.
  const engine::Variant* given_default = in.raw("default");
  switch (option.kind) {
    case Kind::Direction:
      read_directions(in, option);
      option.default_value = first_enabled_direction(option);
      break;
    case Kind::Vector: {
      std::tie(option.x_min, option.x_max) = in.span("x");
      std::tie(option.y_min, option.y_max) = in.span("y");
      option.min_length = in.whole("min_length", 0, 0, PERCENT_MAX);
      option.homing = in.flag("homing");
      option.angle_limit = in.whole("angle_limit", 0, 0, 360);
      if (const engine::Variant* shape = in.raw("shape")) {
        const auto* it = std::find_if(SHAPE_NAMES.begin(), SHAPE_NAMES.end(), [&](const auto& s) {
          return shape->is_string() && shape->as_string() == s.first;
        });
        if (it == SHAPE_NAMES.end())
          in.fail("\"shape\" must be Full, Half or Quarter");
        else
          option.shape = it->second;
      }
      // The point nearest to zero in both spans: x from 20 to 80 gives 20, and the full span gives
      // 0.
      option.default_value = xy(std::clamp<std::int64_t>(0, option.x_min, option.x_max),
                                std::clamp<std::int64_t>(0, option.y_min, option.y_max));
      break;
    }
    case Kind::Semicircle:
      // The upper limit keeps the squares in longer_than() near 10^12, far below the 64-bit limit.
      option.range = in.whole("range", PERCENT_MAX, 1, 1'000'000);
      option.min_length = in.whole("min_length", 0, 0, PERCENT_MAX);
      // Straight up at full range, a point that meets whatever min_length is set, since that is a
      // percentage of the range.
      option.default_value = xy(0, -option.range);
      break;
    case Kind::Slider:
    case Kind::Count:
    case Kind::Number: {
      // With "min" and "max" both left out, 0 is the one value accepted.
      option.min = in.whole("min", 0, -1'000'000, 1'000'000);
      option.max = in.whole("max", 0, -1'000'000, 1'000'000);
      if (option.min > option.max) in.fail("\"min\" is above \"max\"");
      const char* key = option.kind == Kind::Slider ? "x" : "count";
      option.default_value = option.kind == Kind::Number
                                 ? engine::Variant(option.min)
                                 : engine::Variant(engine::Dictionary{{key, option.min}});
      // A bare number is shorthand: 3 on a Slider becomes {"x": 3}, on a Count {"count": 3}, and a
      // Number keeps it as it is.
      if (given_default && given_default->is_int()) {
        option.default_value = option.kind == Kind::Number
                                   ? *given_default
                                   : engine::Variant(engine::Dictionary{{key, given_default->as_int()}});
        given_default = nullptr;  // judged below as a value
        if (std::string fault = option.value_fault(option.default_value, "\"default\""); !fault.empty())
          in.fail(fault);
      }
      break;
    }
    case Kind::Check:
      option.default_value = false;
      break;
    case Kind::Height:
      option.default_value = xy(0, 0);
      // High and Low are the two texts accepted, stored as y 0 and y 1; a default given as {"x",
      // "y"} is refused.
      if (given_default && given_default->is_string() &&
          (given_default->as_string() == "High" || given_default->as_string() == "Low")) {
        option.default_value = xy(0, given_default->as_string() == "Low" ? 1 : 0);
        given_default = nullptr;
      } else if (given_default) {
        in.fail("\"default\" must be \"High\" or \"Low\"");
      }
      break;
  }
  const bool gives_xy = option.kind == Kind::Direction || option.kind == Kind::Vector ||
                        option.kind == Kind::Semicircle || option.kind == Kind::Height;
  // Flat widgets have x and y taken out of their value, which the text "homing" does not have.
  if (option.flat && (!gives_xy || option.homing))
    in.fail("only a widget giving {\"x\", \"y\"} (and not homing) can be \"flat\"");
  if (option.reset && option.kind != Kind::Check) in.fail("only a Check can \"reset\"");
  // Skipped after an error, since value_fault() compares with the settings just read and those may
  // be fallbacks.
  if (given_default && !in.failed()) {
    if (std::string fault = option.value_fault(*given_default, "\"default\""); !fault.empty())
      in.fail(fault);
    else
      option.default_value = given_default->duplicate(true);
  }
  // A derived default can break the widget's own rules: a Vector with full spans and min_length 50
  // gets (0, 0), too short, and so must declare a default.
  if (!in.failed()) {
    if (std::string fault = option.value_fault(option.default_value, "the default"); !fault.empty())
      in.fail(fault + "; give a \"default\"");
  }
  in.refuse_unknown_keys();
  if (in.failed()) {
    *error = in.error();
    return std::nullopt;
  }
  return option;
}

}  // namespace

// ---- MoveOption ----

bool MoveOption::direction_enabled(std::int64_t x, std::int64_t y) const {
  // Tested before the shift: (-2, -1) would give bit -1, and shifting by a negative count is
  // undefined.
  if (x < -1 || x > 1 || y < -1 || y > 1) return false;
  const auto bit = [](std::int64_t dx, std::int64_t dy) { return 1u << ((dy + 1) * 3 + dx + 1); };
  // The mirrored direction counts too: with just (1, 0) enabled, bit 5, (-1, 0) on bit 3 is
  // accepted as well.
  return (directions & bit(x, y)) || (directions & bit(-x, y));
}

// Returns an empty string for an acceptable value, otherwise a message that starts with where.
// Nothing is converted or clamped.
std::string MoveOption::value_fault(const engine::Variant& value, const std::string& where) const {
  switch (kind) {
    case Kind::Direction: {
      const auto d = exact_xy(value);
      if (!d || d->first < -1 || d->first > 1 || d->second < -1 || d->second > 1)
        return where + " must be {\"x\", \"y\"}, each -1, 0 or 1";
      if (!direction_enabled(d->first, d->second)) return where + " is a direction this move does not offer";
      return {};
    }
    case Kind::Vector: {
      if (homing && value.is_string() && value.as_string() == "homing") return {};
      const auto v = exact_xy(value);
      if (!v || v->first < x_min || v->first > x_max || v->second < y_min || v->second > y_max) {
        return where + " must be {\"x\", \"y\"}, whole numbers, x " + range_text(x_min, x_max) + " and y " +
               range_text(y_min, y_max) + (homing ? ", or \"homing\"" : "");
      }
      if (shorter_than(v->first, v->second, min_length))
        return where + " must be at least " + std::to_string(min_length) + " long";
      return {};
    }
    case Kind::Semicircle: {
      const auto v = exact_xy(value);
      // Each part within the range first: a part from outside could overflow the square.
      if (!v || v->second > 0 || v->second < -range || v->first < -range || v->first > range ||
          longer_than(v->first, v->second, range))
        return where + " must be {\"x\", \"y\"}, whole numbers in the upper half circle of radius " +
               std::to_string(range);
      // min_length is a percentage here, unlike in a Vector: 50 with range 200 asks for 100, or 99
      // after the rounding allowance.
      if (shorter_than(v->first, v->second, min_length * range / PERCENT_MAX))
        return where + " is shorter than the least length";
      return {};
    }
    case Kind::Slider:
    case Kind::Count:
    case Kind::Number: {
      const char* key = kind == Kind::Slider ? "x" : "count";
      const std::optional<std::int64_t> n =
          kind == Kind::Number ? (value.is_int() ? std::optional<std::int64_t>(value.as_int()) : std::nullopt)
                               : exact_whole(value, key);
      if (!n || *n < min || *n > max) {
        const std::string shape =
            kind == Kind::Number ? "a whole number" : "{\"" + std::string(key) + "\": n}";
        return where + " must be " + shape + " with n " + range_text(min, max);
      }
      return {};
    }
    case Kind::Check:
      return value.is_bool() ? std::string() : where + " must be true or false";
    case Kind::Height: {
      const auto h = exact_xy(value);
      if (!h || h->first != 0 || (h->second != 0 && h->second != 1))
        return where + " must be {\"x\": 0, \"y\": 0} (high) or {\"x\": 0, \"y\": 1} (low)";
      return {};
    }
  }
  return where + " has no known kind";
}

// ---- MoveOptions ----

std::optional<MoveOptions> MoveOptions::from_variant(const engine::Variant& declaration, std::string* error) {
  // Callers may pass no error string; the local one takes the text, so the code below can write
  // without testing.
  std::string ignored;
  if (!error) error = &ignored;
  // No declaration is a success with no widgets, while nullopt is kept for a faulty one.
  if (declaration.is_nil()) return MoveOptions();
  if (!declaration.is_array()) {
    *error = "data options must be a list of widgets";
    return std::nullopt;
  }
  auto declared = std::make_shared<Declared>();
  std::set<std::string> names;
  for (std::size_t i = 0; i < declaration.as_array().size(); ++i) {
    std::optional<MoveOption> option = read_option(declaration.as_array()[i], i, error);
    if (!option) return std::nullopt;
    // Names become the keys of the data dictionary, so two widgets sharing one would collide.
    if (!names.insert(option->name).second) {
      *error = "data option " + std::to_string(i) + ": the name \"" + option->name + "\" is taken";
      return std::nullopt;
    }
    declared->widgets.push_back(std::move(*option));
  }
  // A second pass, so that a widget may name a Check declared after it.
  for (std::size_t i = 0; i < declared->widgets.size(); ++i) {
    const MoveOption& option = declared->widgets[i];
    if (option.shown_with.empty()) continue;
    const auto leader = std::find_if(declared->widgets.begin(), declared->widgets.end(),
                                     [&](const MoveOption& o) { return o.name == option.shown_with; });
    // A leader with a shown_with of its own is refused, which rules out chains, loops and a widget
    // naming itself.
    if (leader == declared->widgets.end() || leader->kind != MoveOption::Kind::Check ||
        !leader->shown_with.empty()) {
      *error = "data option " + std::to_string(i) + ": \"shown_with\" must name a Check option of its own";
      return std::nullopt;
    }
  }
  const auto flat_count = std::count_if(declared->widgets.begin(), declared->widgets.end(),
                                        [](const MoveOption& o) { return o.flat; });
  if (flat_count > 1) {
    *error = "data options: only one widget can be \"flat\"";
    return std::nullopt;
  }
  // A flat widget puts its parts under "x" and "y" in the shared dictionary, where such a name
  // would clash.
  if (flat_count == 1 && (names.count("x") || names.count("y"))) {
    *error = "data options: beside a \"flat\" widget no other can be named \"x\" or \"y\"";
    return std::nullopt;
  }
  // A deep copy, so later changes to the caller's declaration do not reach the stored one.
  declared->source = declaration.duplicate(true);
  MoveOptions options;
  // An empty list leaves declared_ unset, just as a nil declaration does.
  if (!declared->widgets.empty()) options.declared_ = std::move(declared);
  return options;
}

engine::Variant MoveOptions::to_variant() const {
  return declared_ ? declared_->source.duplicate(true) : engine::Variant(engine::Array());
}

const std::vector<MoveOption>& MoveOptions::widgets() const {
  static const std::vector<MoveOption> none;
  return declared_ ? declared_->widgets : none;
}

const MoveOption* MoveOptions::flat_widget() const {
  const std::vector<MoveOption>& list = widgets();
  const auto it = std::find_if(list.begin(), list.end(), [](const MoveOption& o) { return o.flat; });
  return it == list.end() ? nullptr : &*it;
}

std::string MoveOptions::data_fault(const engine::Variant& data) const {
  const std::vector<MoveOption>& list = widgets();
  // Nil passes whatever widgets are declared.
  if (data.is_nil()) return {};
  if (list.empty()) return "it takes no data";
  // A lone widget's value is the data itself, with no name around it, even when the widget is
  // flat.
  if (list.size() == 1) return list.front().value_fault(data, "data");
  if (!data.is_dictionary()) return "data must be a dictionary of its options";
  const engine::Dictionary& dict = data.as_dictionary();
  const MoveOption* flat = flat_widget();
  for (const engine::Variant& key : dict.keys()) {
    // With a flat widget, "x" and "y" are its keys and its own name is not one.
    const bool flat_part = flat && key.is_string() && (key.as_string() == "x" || key.as_string() == "y");
    const bool known =
        flat_part || (key.is_string() && std::any_of(list.begin(), list.end(), [&](const MoveOption& o) {
                        return !o.flat && o.name == key.as_string();
                      }));
    if (!known) return "data has no option " + key.to_display_string();
  }
  for (const MoveOption& option : list) {
    if (option.flat) {
      if (!dict.find("x") || !dict.find("y"))
        return "data lacks the \"x\" and \"y\" of \"" + option.name + "\"";
      // Rebuilt with just the two parts, because exact_xy() refuses a dictionary holding further
      // keys.
      const engine::Variant parts = engine::Dictionary{{"x", dict.get("x")}, {"y", dict.get("y")}};
      if (std::string fault = option.value_fault(parts, "data"); !fault.empty()) return fault;
      continue;
    }
    const engine::Variant* value = dict.find(option.name);
    if (!value) {
      if (option.optional) continue;
      return "data lacks its option \"" + option.name + "\"";
    }
    if (std::string fault = option.value_fault(*value, "data." + option.name); !fault.empty()) return fault;
  }
  return {};
}

engine::Variant MoveOptions::panel_value(const std::vector<engine::Variant>& widget_values) const {
  const std::vector<MoveOption>& list = widgets();
  // Values are matched to widgets by position, so a differing count gives nil.
  if (list.empty() || widget_values.size() != list.size()) return {};
  if (list.size() == 1) return widget_values.front();
  engine::Dictionary value;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A flat point (1, 0) beside a Check named boost set to true becomes {"x": 1, "y": 0, "boost":
    // true}.
    if (list[i].flat && widget_values[i].is_dictionary()) {
      value.set("x", widget_values[i].as_dictionary().get("x"));
      value.set("y", widget_values[i].as_dictionary().get("y"));
    } else {
      value.set(list[i].name, widget_values[i]);
    }
  }
  return value;
}

engine::Variant MoveOptions::default_data() const {
  std::vector<engine::Variant> values;
  for (const MoveOption& option : widgets()) values.push_back(option.default_value.duplicate(true));
  // panel_value() gives the defaults the same shape data_fault() expects: bare for one widget, a
  // dictionary for several, nil for none.
  return panel_value(values);
}

std::string MoveOptions::extra_fault(const engine::Variant& declaration, const engine::Dictionary& extra) {
  std::string error;
  const std::optional<MoveOptions> options = from_variant(declaration, &error);
  if (!options) return {};
  for (const MoveOption& option : options->widgets()) {
    // Looks values up by widget name, flat ones included, and passes over absent ones; unlike
    // data_fault() it ignores unknown keys.
    const engine::Variant value = extra.get(option.name);
    if (value.is_nil()) continue;
    if (std::string fault = option.value_fault(value, "extra." + option.name); !fault.empty()) return fault;
  }
  return {};
}

}  // namespace sim
