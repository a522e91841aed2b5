#pragma once
// The one dynamic value type of the game: match data, action records, replays, styles, packets and
// settings are all Variants. Array and Dictionary share their storage on copy (reference semantics);
// duplicate() makes an independent deep copy.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

struct Vector2 {
  double x = 0, y = 0;
  bool operator==(const Vector2&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

class Variant;
class Array;
class Dictionary;

struct VariantHasher {
  std::size_t operator()(const Variant& v) const;
};

// Ordered list with shared storage.
class Array {
 public:
  Array();
  Array(std::initializer_list<Variant> items);
  explicit Array(std::vector<Variant> items);

  std::size_t size() const;
  bool empty() const;
  Variant& operator[](std::size_t i);
  const Variant& operator[](std::size_t i) const;
  void push_back(Variant v);
  void insert(std::size_t i, Variant v);
  void erase_at(std::size_t i);
  void clear();
  void resize(std::size_t n);
  bool has(const Variant& v) const;
  std::optional<std::size_t> find(const Variant& v) const;
  std::vector<Variant>::iterator begin();
  std::vector<Variant>::iterator end();
  std::vector<Variant>::const_iterator begin() const;
  std::vector<Variant>::const_iterator end() const;
  const std::vector<Variant>& items() const;

  Array duplicate(bool deep = true) const;
  bool same_storage(const Array& other) const { return data_ == other.data_; }
  // Structural (type-strict) equality.
  bool operator==(const Array& other) const;

 private:
  std::shared_ptr<std::vector<Variant>> data_;
};

// Dictionary that keeps insertion order, keyed by any Variant (type-strict: 1, 1.0 and "1" are three
// different keys), with shared storage.
class Dictionary {
 public:
  using Entry = std::pair<Variant, Variant>;

  Dictionary();
  Dictionary(std::initializer_list<Entry> entries);

  std::size_t size() const;
  bool empty() const;
  bool has(const Variant& key) const;
  // Returns nullptr when the key is absent.
  const Variant* find(const Variant& key) const;
  Variant* find(const Variant& key);
  // Returns the value or `fallback` when absent.
  Variant get(const Variant& key, const Variant& fallback) const;
  Variant get(const Variant& key) const;
  // Inserts a null value at the end when the key is absent.
  Variant& operator[](const Variant& key);
  void set(const Variant& key, Variant value);
  bool erase(const Variant& key);
  void clear();
  std::vector<Variant> keys() const;
  std::vector<Variant> values() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;
  const std::vector<Entry>& entries() const;

  Dictionary duplicate(bool deep = true) const;
  bool same_storage(const Dictionary& other) const { return data_ == other.data_; }
  // Another handle holds this storage too (a write through this one would reach it).
  bool storage_shared() const { return data_.use_count() > 1; }
  // Structural (type-strict) equality; order matters, since order is observable in encodings.
  bool operator==(const Dictionary& other) const;

 private:
  // Small dictionaries (most of them) are searched in order: cheaper than hashing, and a copy has
  // no index to build. Past SMALL_SIZE entries the index holds every key.
  static constexpr std::size_t SMALL_SIZE = 8;
  struct Storage {
    std::vector<Entry> entries;
    std::unordered_map<Variant, std::size_t, VariantHasher> index;
  };
  std::optional<std::size_t> position(const Variant& key) const;
  void reindex();
  std::shared_ptr<Storage> data_;
};

class Variant {
 public:
  enum class Type { Nil, Bool, Int, Real, String, Color, Vector2, Bytes, Array, Dictionary };

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool b) : value_(b) {}
  Variant(int i) : value_(static_cast<std::int64_t>(i)) {}
  Variant(long i) : value_(static_cast<std::int64_t>(i)) {}
  Variant(long long i) : value_(static_cast<std::int64_t>(i)) {}
  Variant(unsigned i) : value_(static_cast<std::int64_t>(i)) {}
  // Unsigned values above the int64 range saturate; sizes and counts never get there.
  Variant(unsigned long i) : value_(clamp_unsigned(i)) {}
  Variant(unsigned long long i) : value_(clamp_unsigned(i)) {}
  Variant(double d) : value_(d) {}
  Variant(const char* s) : value_(std::string(s)) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(std::string_view s) : value_(std::string(s)) {}
  Variant(Color c) : value_(c) {}
  Variant(Vector2 v) : value_(v) {}
  Variant(Bytes b) : value_(std::move(b)) {}
  Variant(Array a) : value_(std::move(a)) {}
  Variant(Dictionary d) : value_(std::move(d)) {}

  Type type() const { return static_cast<Type>(value_.index()); }
  static const char* type_name(Type t);
  bool is_nil() const { return type() == Type::Nil; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_int() const { return type() == Type::Int; }
  bool is_real() const { return type() == Type::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_string() const { return type() == Type::String; }
  bool is_color() const { return type() == Type::Color; }
  bool is_vector2() const { return type() == Type::Vector2; }
  bool is_bytes() const { return type() == Type::Bytes; }
  bool is_array() const { return type() == Type::Array; }
  bool is_dictionary() const { return type() == Type::Dictionary; }

  // Strict accessors: call only after checking the type.
  bool as_bool() const { return std::get<bool>(value_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(value_); }
  double as_real() const { return std::get<double>(value_); }
  const std::string& as_string() const { return std::get<std::string>(value_); }
  const Color& as_color() const { return std::get<Color>(value_); }
  const Vector2& as_vector2() const { return std::get<Vector2>(value_); }
  const Bytes& as_bytes() const { return std::get<Bytes>(value_); }
  const Array& as_array() const { return std::get<Array>(value_); }
  Array& as_array() { return std::get<Array>(value_); }
  const Dictionary& as_dictionary() const { return std::get<Dictionary>(value_); }
  Dictionary& as_dictionary() { return std::get<Dictionary>(value_); }

  // Lenient conversions for reading settings: numbers and bools convert, reals cut toward zero,
  // numeric texts are parsed; anything else gives the fallback.
  std::int64_t to_int(std::int64_t fallback = 0) const;
  double to_real(double fallback = 0.0) const;
  bool to_bool(bool fallback = false) const;
  // Truthiness as a script would see it: nil, false, 0, 0.0, "" and empty containers are false.
  bool truthy() const;
  // Human-readable text for logs and debug output (not an encoding).
  std::string to_display_string() const;

  Variant duplicate(bool deep = true) const;

  // Type-strict structural equality (1 != 1.0).
  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }

 private:
  template <typename U>
  static std::int64_t clamp_unsigned(U u) {
    return u > static_cast<U>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
  }
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Color, Vector2, Bytes, Array,
               Dictionary>
      value_;
};

}  // namespace engine
