/*
 * Converts between Variant values and the C++ types of properties and arguments, one ValueCodec
 * per type. Each get() builds a new codec whose from tests the Variant and returns either the
 * value or a failure text, usually made by mismatch, and whose to wraps the value again. Types
 * that need no more than a type test are built by strict, while the others bring their own from
 * for ranges, list elements or alternative spellings. The two codecs at the end start from the
 * std::string one and replace all but its to.
 */
#include "engine/ValueCodec.h"

#include <limits>

#include "engine/ResourcePath.h"

namespace engine {

namespace {

// Names the type of the refused value, not its content: a text offered as a number gives "expected
// a number, got a text".
std::string mismatch(const std::string& expected, const Variant& got) {
  return "expected " + expected + ", got " + describe_value(got);
}

// The usual shape: accept one Variant type, refuse the rest.
template <typename V>
ValueCodec<V> strict(PropertyKind kind, std::string expected, bool (Variant::*test)() const,
                     std::function<V(const Variant&)> take, std::function<Variant(const V&)> to) {
  ValueCodec<V> codec;
  codec.kind = kind;
  codec.expected = expected;
  // The lambda holds copies of expected, test and take, so the codec stays usable after the
  // arguments of strict are gone. The test runs first, so take is never called on another type.
  codec.from = [expected, test, take](const Variant& v) -> Expected<V> {
    if ((v.*test)()) return take(v);
    return fail(mismatch(expected, v));
  };
  codec.to = std::move(to);
  return codec;
}

// Widens whole numbers, which may round beyond 2^53. Everything else, a bool or a text such as "5"
// included, gives nullopt.
std::optional<double> number_of(const Variant& v) {
  if (v.is_int()) return static_cast<double>(v.as_int());
  if (v.is_real()) return v.as_real();
  return std::nullopt;
}

// A dictionary with exactly these number keys (the optional ones may be missing).
bool read_numbers(const Dictionary& d, std::initializer_list<const char*> required,
                  std::initializer_list<const char*> optional, std::vector<double>* out) {
  // Counts the listed keys that were found. Comparing it with the size of d at the end refuses
  // unknown keys: {"x": 1, "y": 2, "z": 3} matches 2 of 3 entries and fails.
  std::size_t matched = 0;
  for (const char* key : required) {
    const Variant* v = d.find(key);
    // A missing key and a value that is not a number end the same way, as an empty n.
    std::optional<double> n = v ? number_of(*v) : std::nullopt;
    if (!n) return false;
    // Numbers are appended in the order of the key list, not of the dictionary, so callers can
    // index them by position. After a false return, out may hold part of them.
    out->push_back(*n);
    ++matched;
  }
  for (const char* key : optional) {
    // An absent optional key appends nothing, so the caller recognises it by the length of out.
    if (const Variant* v = d.find(key)) {
      std::optional<double> n = number_of(*v);
      if (!n) return false;
      out->push_back(*n);
      ++matched;
    }
  }
  return matched == d.size();
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes "#" plus 6 or 8 hex digits in either case. "#ff8000" gives 1, 128/255 (about 0.502), 0 and
// alpha 1.
std::optional<Color> color_from_hex(const std::string& text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  // The fourth entry stays 1 when the text has no alpha digits, making the color opaque.
  double parts[4] = {1, 1, 1, 1};
  // Runs three times for 7 characters and four times for 9, so neither parts nor text is read past
  // its end.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = hex_digit(text[1 + i * 2]);
    int lo = hex_digit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[i] = (hi * 16 + lo) / 255.0;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace

std::string describe_value(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Nil:
      return "null";
    case Variant::Type::Bool:
      return "a truth value";
    case Variant::Type::Int:
      return "a whole number";
    case Variant::Type::Real:
      return "a real number";
    case Variant::Type::String:
      return "a text";
    case Variant::Type::Color:
      return "a color";
    case Variant::Type::Vector2:
      return "a vector";
    case Variant::Type::Bytes:
      return "bytes";
    case Variant::Type::Array:
      return "a list";
    case Variant::Type::Dictionary:
      return "a dictionary";
  }
  // Reached only for a type outside the cases above.
  return "a value";
}

ValueCodec<bool> BuiltinCodec<bool>::get() {
  return strict<bool>(
      PropertyKind::Bool, "a truth value", &Variant::is_bool, [](const Variant& v) { return v.as_bool(); },
      [](const bool& b) { return Variant(b); });
}

ValueCodec<std::int64_t> BuiltinCodec<std::int64_t>::get() {
  return strict<std::int64_t>(
      PropertyKind::Int, "a whole number", &Variant::is_int, [](const Variant& v) { return v.as_int(); },
      [](const std::int64_t& n) { return Variant(n); });
}

// Not built with strict, because an int64 that passes the type test may still not fit an int.
ValueCodec<int> BuiltinCodec<int>::get() {
  ValueCodec<int> codec;
  codec.kind = PropertyKind::Int;
  codec.expected = "a whole number";
  codec.from = [](const Variant& v) -> Expected<int> {
    if (!v.is_int()) {
      return fail(mismatch("a whole number", v));
    }
    std::int64_t n = v.as_int();
    // Compared as int64 before the cast: with a 32-bit int, 2147483648 is refused with the range
    // in the message instead of being narrowed to another number.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      return fail("expected a whole number from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                  std::to_string(std::numeric_limits<int>::max()) + ", got " + std::to_string(n));
    }
    return static_cast<int>(n);
  };
  codec.to = [](const int& n) { return Variant(n); };
  return codec;
}

// Accepts whole numbers too, so 3 is read as 3.0 and is written back as a real.
ValueCodec<double> BuiltinCodec<double>::get() {
  ValueCodec<double> codec;
  codec.kind = PropertyKind::Real;
  codec.expected = "a number";
  codec.from = [](const Variant& v) -> Expected<double> {
    if (std::optional<double> n = number_of(v)) return *n;
    return fail(mismatch("a number", v));
  };
  codec.to = [](const double& d) { return Variant(d); };
  return codec;
}

ValueCodec<std::string> BuiltinCodec<std::string>::get() {
  return strict<std::string>(
      PropertyKind::String, "a text", &Variant::is_string, [](const Variant& v) { return v.as_string(); },
      [](const std::string& s) { return Variant(s); });
}

ValueCodec<std::vector<std::string>> BuiltinCodec<std::vector<std::string>>::get() {
  ValueCodec<std::vector<std::string>> codec;
  codec.kind = PropertyKind::StringList;
  codec.expected = "a list of texts";
  codec.from = [](const Variant& v) -> Expected<std::vector<std::string>> {
    if (!v.is_array()) {
      return fail(mismatch("a list of texts", v));
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.as_array().size(); ++i) {
      const Variant& item = v.as_array()[i];
      // One wrong element refuses the whole list, and the message gives its index from 0: ["a", 5]
      // ends in "got a whole number at 1". An empty list is accepted.
      if (!item.is_string()) {
        return fail("expected a list of texts, got " + describe_value(item) + " at " + std::to_string(i));
      }
      out.push_back(item.as_string());
    }
    return out;
  };
  codec.to = [](const std::vector<std::string>& list) {
    Array out;
    for (const std::string& s : list) out.push_back(s);
    return Variant(out);
  };
  return codec;
}

// Passes values through in both directions and never fails, null included.
ValueCodec<Variant> BuiltinCodec<Variant>::get() {
  ValueCodec<Variant> codec;
  codec.kind = PropertyKind::Variant;
  codec.expected = "any value";
  codec.from = [](const Variant& v) -> Expected<Variant> { return v; };
  codec.to = [](const Variant& v) { return v; };
  return codec;
}

// Only the outer type is tested; keys and values inside are not looked at.
ValueCodec<Dictionary> BuiltinCodec<Dictionary>::get() {
  return strict<Dictionary>(
      PropertyKind::Dictionary, "a dictionary", &Variant::is_dictionary,
      [](const Variant& v) { return v.as_dictionary(); }, [](const Dictionary& d) { return Variant(d); });
}

ValueCodec<Array> BuiltinCodec<Array>::get() {
  return strict<Array>(
      PropertyKind::Array, "a list", &Variant::is_array, [](const Variant& v) { return v.as_array(); },
      [](const Array& a) { return Variant(a); });
}

ValueCodec<Vector2> BuiltinCodec<Vector2>::get() {
  // Static, so the lambda below can use it without capturing it.
  static const std::string expected = "a vector {\"x\": number, \"y\": number}";
  ValueCodec<Vector2> codec;
  codec.kind = PropertyKind::Vector2;
  codec.expected = expected;
  codec.from = [](const Variant& v) -> Expected<Vector2> {
    if (v.is_vector2()) return v.as_vector2();
    std::vector<double> n;
    // On success n holds exactly x and then y, whatever order the dictionary has. Writing back
    // gives a vector, not this dictionary form.
    if (v.is_dictionary() && read_numbers(v.as_dictionary(), {"x", "y"}, {}, &n)) return Vector2{n[0], n[1]};
    return fail(mismatch(expected, v));
  };
  codec.to = [](const Vector2& v) { return Variant(v); };
  return codec;
}

ValueCodec<Color> BuiltinCodec<Color>::get() {
  static const std::string expected = "a color (\"#rrggbb\", \"#rrggbbaa\" or {\"r\", \"g\", \"b\", \"a\"})";
  ValueCodec<Color> codec;
  codec.kind = PropertyKind::Color;
  codec.expected = expected;
  codec.from = [](const Variant& v) -> Expected<Color> {
    if (v.is_color()) return v.as_color();
    // A text that is no hex color falls through to the common failure at the end, which reports it
    // as "a text".
    if (v.is_string()) {
      if (std::optional<Color> c = color_from_hex(v.as_string())) return *c;
    }
    std::vector<double> n;
    if (v.is_dictionary() && read_numbers(v.as_dictionary(), {"r", "g", "b"}, {"a"}, &n)) {
      // A fourth number exists only if "a" was given. Dictionary components are taken as they are,
      // without the division by 255 of the hex form.
      return Color{n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0};
    }
    return fail(mismatch(expected, v));
  };
  codec.to = [](const Color& c) { return Variant(c); };
  return codec;
}

ValueCodec<std::string> resource_path_codec() {
  ValueCodec<std::string> codec = BuiltinCodec<std::string>::get();
  codec.kind = PropertyKind::ResourcePath;
  codec.expected = "a resource path";
  codec.from = [](const Variant& v) -> Expected<std::string> {
    if (!v.is_string()) {
      return fail(mismatch("a resource path", v));
    }
    // Returned before parsing, so an empty text counts as valid and never reaches
    // ResourcePath::parse.
    if (v.as_string().empty()) return std::string();
    Expected<ResourcePath> path = ResourcePath::parse(v.as_string());
    if (!path) return fail("invalid resource path \"" + v.as_string() + "\": " + path.error());
    // Hands on the text of the parsed path rather than the input.
    return path->text();
  };
  return codec;
}

// owner_class only enters the expected text. Reading accepts every text, so a name that passes
// here may still belong to no method.
ValueCodec<std::string> method_name_codec(const std::string& owner_class) {
  ValueCodec<std::string> codec = BuiltinCodec<std::string>::get();
  codec.kind = PropertyKind::Method;
  codec.expected = "the name of a method of " + owner_class;
  codec.from = [](const Variant& v) -> Expected<std::string> {
    if (v.is_string()) return v.as_string();
    return fail(mismatch("a method name", v));
  };
  return codec;
}

}  // namespace engine
