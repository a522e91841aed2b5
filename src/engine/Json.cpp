#include "engine/Json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

using nlohmann::ordered_json;

// JSON readers hand out integers above the int64 range as unsigned; a real keeps their size, while
// clamping would silently give a different number.
Variant from_unsigned(std::uint64_t u) {
  if (u <= static_cast<std::uint64_t>(INT64_MAX)) return Variant(static_cast<std::int64_t>(u));
  return Variant(static_cast<double>(u));
}

std::string dump(const ordered_json& json, int indent) {
  // Replacing bad UTF-8 instead of throwing: a stray byte in a name must not lose the whole file.
  return json.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
}

// Builds the Variant tree straight from the parser's events, with the depth bounded; containers are
// attached to their parent when they open (shared storage), so only the open ones are kept here.
class VariantSax : public nlohmann::json_sax<ordered_json> {
 public:
  VariantSax(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

  std::optional<Variant>& root() { return root_; }
  const std::string& error() const { return error_; }

  bool null() override { return add(Variant()); }
  bool boolean(bool b) override { return add(Variant(b)); }
  bool number_integer(number_integer_t n) override { return add(Variant(static_cast<std::int64_t>(n))); }
  bool number_unsigned(number_unsigned_t n) override { return add(from_unsigned(n)); }
  bool number_float(number_float_t d, const string_t& /*text*/) override { return add(Variant(d)); }
  bool string(string_t& s) override { return add(Variant(std::move(s))); }
  bool binary(binary_t& b) override { return add(Variant(Bytes(b.begin(), b.end()))); }
  bool start_object(std::size_t /*elements*/) override { return open(Variant(Dictionary())); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t /*elements*/) override { return open(Variant(Array())); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) override {
    std::string message = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag; keep its "parse error at line .." text.
    if (!message.empty() && message.front() == '[') {
      const std::size_t end = message.find("] ");
      if (end != std::string::npos) message.erase(0, end + 2);
    }
    if (message.rfind("parse error", 0) != 0) message = "parse error at " + where(position) + ": " + message;
    // The library quotes the raw bytes it last read; keep the message printable whatever the input was.
    for (char& c : message) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7f) c = '?';
    }
    error_ = std::move(message);
    return false;
  }

 private:
  std::string where(std::size_t position) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    const std::size_t end = std::min(position, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - line_start);
  }

  bool open(Variant container) {
    if (frames_.size() >= static_cast<std::size_t>(std::max(max_depth_, 0))) {
      error_ = "nesting deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    add(container);
    frames_.push_back(std::move(container));
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  bool add(Variant v) {
    if (frames_.empty()) {
      root_ = std::move(v);
    } else if (frames_.back().is_array()) {
      frames_.back().as_array().push_back(std::move(v));
    } else {
      // A repeated key keeps its first position and takes the later value.
      frames_.back().as_dictionary().set(Variant(std::move(key_)), std::move(v));
      key_.clear();
    }
    return true;
  }

  std::string_view text_;
  int max_depth_;
  std::vector<Variant> frames_;
  std::string key_;
  std::optional<Variant> root_;
  std::string error_;
};

std::string key_text(const Variant& key) {
  if (key.is_string()) return key.as_string();
  if (key.is_int()) return std::to_string(key.as_int());
  return dump(to_json(key), -1);
}

std::optional<std::int64_t> decimal_key(const std::string& text) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // Only the canonical text: "01", "-0" and "+1" stay texts, so converting back gives the same key.
  if (std::to_string(n) != text) return std::nullopt;
  return n;
}

}  // namespace

JsonResult parse_json(std::string_view text, std::size_t max_bytes, int max_depth) {
  if (text.size() > max_bytes) {
    return fail("input of " + std::to_string(text.size()) + " bytes is larger than the limit of " +
                std::to_string(max_bytes));
  }
  VariantSax sax(text, max_depth);
  bool parsed = false;
  try {
    parsed = ordered_json::sax_parse(text.data(), text.data() + text.size(), &sax);
  } catch (const std::exception& e) {
    return fail(std::string("parse error: ") + e.what());
  }
  if (!parsed) {
    return fail(sax.error().empty() ? "parse error" : sax.error());
  }
  if (!sax.root()) return fail("parse error");
  return std::move(*sax.root());
}

std::string to_json_text(const Variant& value, int indent) { return dump(to_json(value), indent); }

Variant from_json(const ordered_json& json) {
  switch (json.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
      return Variant();
    case ordered_json::value_t::boolean:
      return Variant(json.get<bool>());
    case ordered_json::value_t::number_integer:
      return Variant(json.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
      return from_unsigned(json.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
      return Variant(json.get<double>());
    case ordered_json::value_t::string:
      return Variant(json.get_ref<const std::string&>());
    case ordered_json::value_t::binary: {
      const auto& b = json.get_binary();
      return Variant(Bytes(b.begin(), b.end()));
    }
    case ordered_json::value_t::array: {
      Array out;
      for (const ordered_json& item : json) out.push_back(from_json(item));
      return Variant(out);
    }
    case ordered_json::value_t::object: {
      Dictionary out;
      for (auto it = json.begin(); it != json.end(); ++it) out.set(Variant(it.key()), from_json(it.value()));
      return Variant(out);
    }
  }
  return Variant();
}

ordered_json to_json(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Nil:
      return nullptr;
    case Variant::Type::Bool:
      return value.as_bool();
    case Variant::Type::Int:
      return value.as_int();
    // Non-finite reals stay number_float here; the writer prints them as null.
    case Variant::Type::Real:
      return value.as_real();
    case Variant::Type::String:
      return value.as_string();
    case Variant::Type::Color: {
      const Color& c = value.as_color();
      return ordered_json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    }
    case Variant::Type::Vector2:
      return ordered_json{{"x", value.as_vector2().x}, {"y", value.as_vector2().y}};
    case Variant::Type::Bytes: {
      ordered_json out = ordered_json::array();
      for (std::uint8_t b : value.as_bytes()) out.push_back(b);
      return out;
    }
    case Variant::Type::Array: {
      ordered_json out = ordered_json::array();
      for (const Variant& item : value.as_array()) out.push_back(to_json(item));
      return out;
    }
    case Variant::Type::Dictionary: {
      ordered_json out = ordered_json::object();
      auto& entries = out.get_ref<ordered_json::object_t&>();
      // The ordered object looks keys up one by one; a set keeps big dictionaries linear.
      std::unordered_set<std::string> seen;
      for (const auto& [key, item] : value.as_dictionary()) {
        std::string text = key_text(key);
        if (seen.insert(text).second) {
          entries.emplace_back(std::move(text), to_json(item));
        } else {
          log_warning("Json", "two dictionary keys are written as \"" + text + "\"; the later entry is kept");
          entries[text] = to_json(item);
        }
      }
      return out;
    }
  }
  return nullptr;
}

Dictionary keys_to_ints(const Dictionary& dict) {
  Dictionary out;
  for (const auto& [key, item] : dict) {
    if (key.is_string()) {
      const std::optional<std::int64_t> n = decimal_key(key.as_string());
      if (n && !dict.has(Variant(*n))) {
        out.set(Variant(*n), item);
        continue;
      }
    }
    out.set(key, item);
  }
  return out;
}

}  // namespace engine
