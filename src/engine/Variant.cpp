/*
 * Implements the shared containers, the lenient conversions, equality, hashing and display text of
 * the dynamic value type. An Array or Dictionary is a handle on heap storage, so a write through
 * one copy shows in the others until duplicate() separates them. Dictionary keeps its entries in a
 * vector in insertion order and, once it outgrows a short scan, adds a hash index from key to
 * position; operator[], erase and reindex keep the two in step. That index rests on
 * Variant::operator== and VariantHasher agreeing, so a change to one needs the matching change in
 * the other.
 */
#include "engine/Variant.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace engine {

namespace {

// Folds one more part into a running hash. The seed is shifted and added in as well, so the order
// of the parts counts: [1, 2] and [2, 1] take different paths through it. The inputs come from
// std::hash, whose results may differ between library builds, so this serves lookups in memory and
// must not be stored.
std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Declared ahead because to_display_string uses it before its definition in the second unnamed
// namespace below.
void append_display(std::string& out, const Variant& v);

}  // namespace

// ---- Array ----

Array::Array() : data_(std::make_shared<std::vector<Variant>>()) {}
Array::Array(std::initializer_list<Variant> items) : data_(std::make_shared<std::vector<Variant>>(items)) {}
Array::Array(std::vector<Variant> items) : data_(std::make_shared<std::vector<Variant>>(std::move(items))) {}

std::size_t Array::size() const { return data_->size(); }
bool Array::empty() const { return data_->empty(); }
Variant& Array::operator[](std::size_t i) { return (*data_)[i]; }
const Variant& Array::operator[](std::size_t i) const { return (*data_)[i]; }
void Array::push_back(Variant v) { data_->push_back(std::move(v)); }
// An index past the end is cut to the size, so insert(10, v) on three items appends at 3.
void Array::insert(std::size_t i, Variant v) {
  data_->insert(data_->begin() + static_cast<std::ptrdiff_t>(std::min(i, data_->size())), std::move(v));
}
// An index out of range is ignored, unlike in operator[], which does no check.
void Array::erase_at(std::size_t i) {
  if (i < data_->size()) data_->erase(data_->begin() + static_cast<std::ptrdiff_t>(i));
}
void Array::clear() { data_->clear(); }
// Growing fills the new places with nil.
void Array::resize(std::size_t n) { data_->resize(n); }
bool Array::has(const Variant& v) const { return find(v).has_value(); }
// Linear search by Variant equality, so looking for 1 passes over 1.0 and "1". The first of
// several equal items wins.
std::optional<std::size_t> Array::find(const Variant& v) const {
  for (std::size_t i = 0; i < data_->size(); ++i) {
    if ((*data_)[i] == v) return i;
  }
  return std::nullopt;
}
// Iterators point into the shared vector: growing or erasing through another handle on the same
// storage invalidates them too.
std::vector<Variant>::iterator Array::begin() { return data_->begin(); }
std::vector<Variant>::iterator Array::end() { return data_->end(); }
std::vector<Variant>::const_iterator Array::begin() const { return data_->cbegin(); }
std::vector<Variant>::const_iterator Array::end() const { return data_->cend(); }
const std::vector<Variant>& Array::items() const { return *data_; }

// The outer vector is new in both cases. A shallow copy still shares the storage of nested arrays
// and dictionaries; a deep one duplicates them at each level.
Array Array::duplicate(bool deep) const {
  std::vector<Variant> copy;
  copy.reserve(data_->size());
  for (const Variant& v : *data_) copy.push_back(deep ? v.duplicate(true) : v);
  return Array(std::move(copy));
}

// Two handles on one storage are equal without walking the items.
bool Array::operator==(const Array& other) const { return data_ == other.data_ || *data_ == *other.data_; }

// ---- Dictionary ----

Dictionary::Dictionary() : data_(std::make_shared<Storage>()) {}
// Goes through set, so a repeated key keeps its first place and takes the last value: {a: 1, b: 2,
// a: 3} becomes {a: 3, b: 2}.
Dictionary::Dictionary(std::initializer_list<Entry> entries) : Dictionary() {
  // Room for every entry at once: each event and record built this way grew its list four times.
  data_->entries.reserve(entries.size());
  for (const Entry& e : entries) set(e.first, e.second);
}

std::size_t Dictionary::size() const { return data_->entries.size(); }
bool Dictionary::empty() const { return data_->entries.empty(); }
bool Dictionary::has(const Variant& key) const { return position(key).has_value(); }

// Finds where a key sits in the entries. Up to SMALL_SIZE (8) entries the index is empty and must
// not be asked, so the scan has to answer; from the ninth entry on the index holds each key.
std::optional<std::size_t> Dictionary::position(const Variant& key) const {
  const Storage& s = *data_;
  if (s.entries.size() <= SMALL_SIZE) {
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      if (s.entries[i].first == key) return i;
    }
    return std::nullopt;
  }
  auto it = s.index.find(key);
  if (it == s.index.end()) return std::nullopt;
  return it->second;
}

// The pointer leads into the entries vector, so it holds only until the next insertion or erase
// through a handle on this storage.
const Variant* Dictionary::find(const Variant& key) const {
  const std::optional<std::size_t> at = position(key);
  return at ? &data_->entries[*at].second : nullptr;
}
Variant* Dictionary::find(const Variant& key) {
  const std::optional<std::size_t> at = position(key);
  return at ? &data_->entries[*at].second : nullptr;
}
// Returns a copy, but a nested Array or Dictionary in it still shares its storage with the stored
// value.
Variant Dictionary::get(const Variant& key, const Variant& fallback) const {
  const Variant* v = find(key);
  return v ? *v : fallback;
}
Variant Dictionary::get(const Variant& key) const { return get(key, Variant()); }

// The reference returned is good only until the next insertion or erase, as the entries may move.
Variant& Dictionary::operator[](const Variant& key) {
  if (const std::optional<std::size_t> at = position(key)) return data_->entries[*at].second;
  data_->entries.emplace_back(key, Variant());
  // Crossing the limit, from 8 entries to 9, builds the index for all of them at once. Later
  // insertions add just their own key: the tenth entry is stored with position 9.
  if (data_->entries.size() == SMALL_SIZE + 1) {
    reindex();
  } else if (data_->entries.size() > SMALL_SIZE) {
    data_->index.emplace(key, data_->entries.size() - 1);
  }
  return data_->entries.back().second;
}

void Dictionary::set(const Variant& key, Variant value) { (*this)[key] = std::move(value); }

bool Dictionary::erase(const Variant& key) {
  const std::optional<std::size_t> at = position(key);
  if (!at) return false;
  // Closing the gap moves each later entry down by one, so their positions in the index are stale
  // until reindex rebuilds it. Falling from 9 entries to 8 leaves the index empty, which is what
  // position expects at that size.
  data_->entries.erase(data_->entries.begin() + static_cast<std::ptrdiff_t>(*at));
  reindex();
  return true;
}

// Empties the shared storage, so other handles on it see an empty dictionary as well.
void Dictionary::clear() {
  data_->entries.clear();
  data_->index.clear();
}

std::vector<Variant> Dictionary::keys() const {
  std::vector<Variant> out;
  out.reserve(size());
  for (const Entry& e : data_->entries) out.push_back(e.first);
  return out;
}
std::vector<Variant> Dictionary::values() const {
  std::vector<Variant> out;
  out.reserve(size());
  for (const Entry& e : data_->entries) out.push_back(e.second);
  return out;
}
std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const { return data_->entries.cbegin(); }
std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const { return data_->entries.cend(); }
const std::vector<Dictionary::Entry>& Dictionary::entries() const { return data_->entries; }

Dictionary Dictionary::duplicate(bool deep) const {
  Dictionary copy;
  copy.data_->entries.reserve(size());
  for (const Entry& e : data_->entries) {
    // Appends directly, without set: the source keys are already distinct, and one reindex at the
    // end replaces a lookup per entry. Keys are duplicated too, since a key may itself be a
    // container.
    copy.data_->entries.emplace_back(deep ? e.first.duplicate(true) : e.first,
                                     deep ? e.second.duplicate(true) : e.second);
  }
  copy.reindex();
  return copy;
}

// Compares the entries only; the index is derived from them and adds nothing.
bool Dictionary::operator==(const Dictionary& other) const {
  return data_ == other.data_ || data_->entries == other.data_->entries;
}

// Restores the rule position relies on: no index at up to SMALL_SIZE entries, a full one above.
// Needed after any change to entries that shifts positions or bypasses operator[].
void Dictionary::reindex() {
  data_->index.clear();
  if (data_->entries.size() <= SMALL_SIZE) return;
  data_->index.reserve(data_->entries.size());
  for (std::size_t i = 0; i < data_->entries.size(); ++i) data_->index.emplace(data_->entries[i].first, i);
}

// ---- Variant ----

const char* Variant::type_name(Type t) {
  switch (t) {
    case Type::Nil:
      return "nil";
    case Type::Bool:
      return "bool";
    case Type::Int:
      return "int";
    case Type::Real:
      return "real";
    case Type::String:
      return "string";
    case Type::Color:
      return "color";
    case Type::Vector2:
      return "vector2";
    case Type::Bytes:
      return "bytes";
    case Type::Array:
      return "array";
    case Type::Dictionary:
      return "dictionary";
  }
  // Reached only by a value outside the enum, since each type has its case above.
  return "unknown";
}

std::int64_t Variant::to_int(std::int64_t fallback) const {
  switch (type()) {
    case Type::Bool:
      return as_bool() ? 1 : 0;
    case Type::Int:
      return as_int();
    case Type::Real: {
      double d = as_real();
      // NaN and the infinities have no whole-number value, so they give the fallback instead of
      // saturating.
      if (!std::isfinite(d)) return fallback;
      // Casting a double outside the int64 range is undefined, so large values saturate first. The
      // limit lies a little below 2^63 (about 9.223e18), which means 9.21e18 already gives
      // INT64_MAX.
      if (d >= 9.2e18) return INT64_MAX;
      if (d <= -9.2e18) return INT64_MIN;
      return static_cast<std::int64_t>(d);  // cuts toward zero
    }
    case Type::String: {
      const std::string& s = as_string();
      std::int64_t out = 0;
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
      // The whole text must be consumed: "42" passes, while "42 px" fails here and in the second
      // parse and ends at the fallback. For "3.7" this parse stops at the dot, and the one below
      // yields 3.
      if (ec == std::errc() && ptr == s.data() + s.size()) return out;
      // A numeric text with a fraction ("3.7") cuts toward zero too.
      double d = 0;
      auto [p2, ec2] = std::from_chars(s.data(), s.data() + s.size(), d);
      // Going back through the Real case applies the same limits: a whole number too long for
      // int64 parses as a double and saturates, and "inf" gives the fallback.
      if (ec2 == std::errc() && p2 == s.data() + s.size()) return Variant(d).to_int(fallback);
      return fallback;
    }
    default:
      return fallback;
  }
}

double Variant::to_real(double fallback) const {
  switch (type()) {
    case Type::Bool:
      return as_bool() ? 1.0 : 0.0;
    case Type::Int:
      // Whole numbers beyond 2^53 may be rounded to the nearest double.
      return static_cast<double>(as_int());
    case Type::Real:
      return as_real();
    case Type::String: {
      const std::string& s = as_string();
      double d = 0;
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
      if (ec == std::errc() && ptr == s.data() + s.size()) return d;
      return fallback;
    }
    default:
      return fallback;
  }
}

bool Variant::to_bool(bool fallback) const {
  switch (type()) {
    case Type::Bool:
      return as_bool();
    case Type::Int:
      return as_int() != 0;
    case Type::Real:
      return as_real() != 0.0;
    case Type::String:
      // Only these two exact spellings count; "1", "True" and "" give the fallback.
      if (as_string() == "true") return true;
      if (as_string() == "false") return false;
      return fallback;
    default:
      return fallback;
  }
}

bool Variant::truthy() const {
  switch (type()) {
    case Type::Nil:
      return false;
    case Type::Bool:
      return as_bool();
    case Type::Int:
      return as_int() != 0;
    case Type::Real:
      return as_real() != 0.0;
    case Type::String:
      // Any text with a byte in it is true, even "false" and "0"; to_bool is the one that reads
      // the words.
      return !as_string().empty();
    case Type::Color:
      return true;
    case Type::Vector2:
      return as_vector2().x != 0.0 || as_vector2().y != 0.0;
    case Type::Bytes:
      return !as_bytes().empty();
    case Type::Array:
      return !as_array().empty();
    case Type::Dictionary:
      return !as_dictionary().empty();
  }
  return false;
}

std::string Variant::to_display_string() const {
  std::string out;
  append_display(out, *this);
  return out;
}

// Only containers share storage, so for the other types a plain copy is already independent.
Variant Variant::duplicate(bool deep) const {
  if (is_array()) return Variant(as_array().duplicate(deep));
  if (is_dictionary()) return Variant(as_dictionary().duplicate(deep));
  return *this;
}

bool Variant::operator==(const Variant& other) const {
  // Type::Int and Type::Real sit at different indexes, so 1 and 1.0 part here before any value is
  // read.
  if (value_.index() != other.value_.index()) return false;
  if (is_real()) {
    // Bitwise for reals so that equality agrees with hashing (and NaN keys stay findable).
    return std::bit_cast<std::uint64_t>(as_real()) == std::bit_cast<std::uint64_t>(other.as_real());
  }
  return value_ == other.value_;
}

// Values that compare equal must hash equal, or the index would miss keys. The type is the
// starting value, which tells 1 from true. A container hashes by its contents, so one used as a
// key must not be changed while a dictionary holds it.
std::size_t VariantHasher::operator()(const Variant& v) const {
  std::size_t h = static_cast<std::size_t>(v.type());
  switch (v.type()) {
    case Variant::Type::Nil:
      break;
    case Variant::Type::Bool:
      h = mix(h, v.as_bool() ? 1 : 0);
      break;
    case Variant::Type::Int:
      h = mix(h, std::hash<std::int64_t>()(v.as_int()));
      break;
    case Variant::Type::Real:
      // Hashes the bits because operator== compares the bits: 0.0 and -0.0 are two keys.
      h = mix(h, std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(v.as_real())));
      break;
    case Variant::Type::String:
      h = mix(h, std::hash<std::string>()(v.as_string()));
      break;
    case Variant::Type::Color: {
      const Color& c = v.as_color();
      // Color and Vector2 compare their parts as doubles, where 0.0 equals -0.0, so here
      // std::hash<double> is the match and hashing bits would break the agreement.
      for (double d : {c.r, c.g, c.b, c.a}) h = mix(h, std::hash<double>()(d));
      break;
    }
    case Variant::Type::Vector2:
      h = mix(h, std::hash<double>()(v.as_vector2().x));
      h = mix(h, std::hash<double>()(v.as_vector2().y));
      break;
    case Variant::Type::Bytes:
      // Views the bytes as text to hash them without a copy.
      h = mix(h, std::hash<std::string_view>()(std::string_view(
                     reinterpret_cast<const char*>(v.as_bytes().data()), v.as_bytes().size())));
      break;
    case Variant::Type::Array:
      for (const Variant& item : v.as_array()) h = mix(h, (*this)(item));
      break;
    case Variant::Type::Dictionary:
      for (const auto& [key, value] : v.as_dictionary()) {
        h = mix(h, (*this)(key));
        h = mix(h, (*this)(value));
      }
      break;
  }
  return h;
}

namespace {

// Seventeen significant digits are enough to tell any two doubles apart, at the price of output
// such as 0.10000000000000001 for 0.1. A whole real prints without a point, so 1.0 reads as "1".
void append_real(std::string& out, double d) {
  std::ostringstream ss;
  ss.precision(17);
  ss << d;
  out += ss.str();
}

// Appends to one string through the recursion instead of joining partial results. Texts go in
// without quotes or escapes, so the text "1" and the number 1 look the same and the output cannot
// be parsed back.
void append_display(std::string& out, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Nil:
      out += "null";
      break;
    case Variant::Type::Bool:
      out += v.as_bool() ? "true" : "false";
      break;
    case Variant::Type::Int:
      out += std::to_string(v.as_int());
      break;
    case Variant::Type::Real:
      append_real(out, v.as_real());
      break;
    case Variant::Type::String:
      out += v.as_string();
      break;
    case Variant::Type::Color: {
      const Color& c = v.as_color();
      out += "Color(";
      append_real(out, c.r);
      out += ", ";
      append_real(out, c.g);
      out += ", ";
      append_real(out, c.b);
      out += ", ";
      append_real(out, c.a);
      out += ")";
      break;
    }
    case Variant::Type::Vector2:
      out += "(";
      append_real(out, v.as_vector2().x);
      out += ", ";
      append_real(out, v.as_vector2().y);
      out += ")";
      break;
    case Variant::Type::Bytes:
      out += "<" + std::to_string(v.as_bytes().size()) + " bytes>";
      break;
    case Variant::Type::Array: {
      out += "[";
      bool first = true;
      for (const Variant& item : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        append_display(out, item);
      }
      out += "]";
      break;
    }
    case Variant::Type::Dictionary: {
      out += "{";
      bool first = true;
      for (const auto& [key, value] : v.as_dictionary()) {
        if (!first) out += ", ";
        first = false;
        append_display(out, key);
        out += ": ";
        append_display(out, value);
      }
      out += "}";
      break;
    }
  }
}

}  // namespace

}  // namespace engine
