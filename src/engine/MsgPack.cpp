/*
 * Turns Variant trees into MessagePack bytes and back. Encoding walks the value recursively and
 * sends it through one msgpack packer into a sink that appends to the caller's vector; reals skip
 * the packer and go to the sink directly. Decoding lets msgpack's parser send events to a builder,
 * which checks each value against the limits and attaches it to the innermost open container. An
 * event that returns false stops the parse. The decoder then turns the builder's error, a parser
 * exception or leftover input into a failure text.
 */
#include "engine/MsgPack.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include <msgpack.hpp>

namespace engine {

// The lead byte fixes the length, then each continuation byte adds six bits to the code point, so
// range checks can work on the finished number. For e2 82 ac the code point goes 0x02, 0x82,
// 0x20ac. An empty view is valid.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
      cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3;
      cp = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      cp = c & 0x07u;
    } else {
      return false;  // stray continuation byte, overlong lead (0xc0, 0xc1) or beyond U+10FFFF
    }
    // Must come before the continuation bytes are read, or a cut-off sequence would read past the
    // end. Since i < n here, the subtraction cannot wrap.
    if (n - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0u) != 0x80u) return false;
      cp = (cp << 6) | (cc & 0x3fu);
    }
    // e0 80 80 would decode to 0, which fits a shorter form, so it is refused. Two-byte sequences
    // need no such test: their smallest lead, 0xc2, already starts at 0x80.
    if (len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) return false;
    // The lead 0xf4 alone does not keep the value in range: f4 90 80 80 gives 0x110000, one past
    // the end.
    if (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) return false;
    i += len;
  }
  return true;
}

namespace {

// ---- Writing ----

// The stream msgpack's packer writes into: appends straight to our byte vector.
class ByteSink {
 public:
  explicit ByteSink(Bytes& out) : out_(out) {}
  void write(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }

 private:
  // Held by reference, so the vector must outlive the sink. Bytes already in it stay in front of
  // the new ones.
  Bytes& out_;
};

using Packer = msgpack::packer<ByteSink>;

// Shifts instead of copying memory, so the most significant byte comes first whatever the host's
// byte order: 1.0 is stored as 3f f0 followed by six zero bytes.
void store_be64(char* out, double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (56 - 8 * i));
}

// Inverse of store_be64. The cast to uint8_t matters where char is signed: a byte of 0x80 or more
// would otherwise be sign-extended and overwrite the bits gathered so far.
double load_be64(const char* in) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<std::uint8_t>(in[i]);
  return std::bit_cast<double>(bits);
}

// Colour and vector components compare with ==, so both zeros must give the same bytes.
double component(double d) { return d == 0.0 ? 0.0 : d; }

// Calls itself for container contents, so recursion goes as deep as the value is nested. The sink
// must be the one the packer writes into, since the Real case uses it directly and its bytes have
// to land in sequence with the packer's.
void write_value(Packer& packer, ByteSink& sink, const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Nil:
      packer.pack_nil();
      break;
    case Variant::Type::Bool:
      v.as_bool() ? packer.pack_true() : packer.pack_false();
      break;
    case Variant::Type::Int:
      // The packer picks the shortest form by value: 5 becomes the single byte 05, 200 becomes cc
      // c8, and -1 becomes ff.
      packer.pack_int64(v.as_int());
      break;
    case Variant::Type::Real: {
      // Written by hand: the packer turns whole doubles into integers, which would make 1.0 read back as 1.
      char buf[9];
      // 0xcb is MessagePack's type byte for float64. The value does not pass through component(),
      // so -0.0 keeps its sign here, unlike in colours and vectors.
      buf[0] = static_cast<char>(0xcb);
      store_be64(buf + 1, v.as_real());
      sink.write(buf, sizeof buf);
      break;
    }
    case Variant::Type::String: {
      const std::string& s = v.as_string();
      packer.pack_str(static_cast<std::uint32_t>(s.size()));
      packer.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
      break;
    }
    case Variant::Type::Color: {
      const Color& c = v.as_color();
      char body[32];
      store_be64(body, component(c.r));
      store_be64(body + 8, component(c.g));
      store_be64(body + 16, component(c.b));
      store_be64(body + 24, component(c.a));
      packer.pack_ext(sizeof body, MSGPACK_EXT_COLOR);
      packer.pack_ext_body(body, sizeof body);
      break;
    }
    case Variant::Type::Vector2: {
      char body[16];
      store_be64(body, component(v.as_vector2().x));
      store_be64(body + 8, component(v.as_vector2().y));
      packer.pack_ext(sizeof body, MSGPACK_EXT_VECTOR2);
      packer.pack_ext_body(body, sizeof body);
      break;
    }
    case Variant::Type::Bytes: {
      const Bytes& b = v.as_bytes();
      packer.pack_bin(static_cast<std::uint32_t>(b.size()));
      packer.pack_bin_body(reinterpret_cast<const char*>(b.data()), static_cast<std::uint32_t>(b.size()));
      break;
    }
    case Variant::Type::Array: {
      const Array& a = v.as_array();
      packer.pack_array(static_cast<std::uint32_t>(a.size()));
      for (const Variant& item : a) write_value(packer, sink, item);
      break;
    }
    case Variant::Type::Dictionary: {
      const Dictionary& d = v.as_dictionary();
      packer.pack_map(static_cast<std::uint32_t>(d.size()));
      // The map header counts pairs, not values: a dictionary of 2 entries is followed by 4
      // encoded values, each key right before its value.
      for (const auto& [key, value] : d) {
        write_value(packer, sink, key);
        write_value(packer, sink, value);
      }
      break;
    }
  }
}

// ---- Reading ----

std::string short_display(const Variant& v) {
  // The result is at most 40 bytes: a text of 41 is cut to 37 plus three dots, while one of
  // exactly 40 stays whole.
  std::string text = v.to_display_string();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Builds the Variant tree straight from msgpack's parser events. We do not let msgpack build its own object
// tree first: that reserves room for every element a header declares before the elements arrive, so a few
// nested hostile headers would reserve gigabytes. Containers are attached to their parent as soon as they
// open (Array and Dictionary share storage), so the open frames are all the state there is.
class VariantBuilder {
 public:
  // Keeps a view of the input and a reference to the limits, so both must outlive the builder. The
  // input is used just for error texts; the values arrive through the visit calls.
  VariantBuilder(std::span<const std::uint8_t> input, const DecodeLimits& limits)
      : input_(input), limits_(limits) {}

  const std::string& error() const { return error_; }
  // Tells the builder's own refusals from errors the parser reported. decode_msgpack adds a byte
  // position to the former; the latter already describe where the input went wrong.
  bool stopped_by_check() const { return stopped_by_check_; }
  std::optional<Variant>& root() { return root_; }

  bool visit_nil() { return add(Variant()); }
  bool visit_boolean(bool b) { return add(Variant(b)); }
  // Variant holds whole numbers as int64, so 9223372036854775807 is accepted and the next number
  // up is refused instead of wrapping to a negative one.
  bool visit_positive_integer(std::uint64_t v) {
    if (v > static_cast<std::uint64_t>(INT64_MAX)) {
      return fail("whole number " + std::to_string(v) + " is above the int64 range");
    }
    return add(Variant(static_cast<std::int64_t>(v)));
  }
  bool visit_negative_integer(std::int64_t v) { return add(Variant(v)); }
  bool visit_float32(float f) { return add(Variant(static_cast<double>(f))); }
  bool visit_float64(double d) { return add(Variant(d)); }

  // The length is checked before the UTF-8 scan, so an overlong text costs no scan and no copy.
  bool visit_str(const char* data, std::uint32_t size) {
    if (size > limits_.max_string_bytes) return fail(too_long("text", size));
    const std::string_view text = size == 0 ? std::string_view() : std::string_view(data, size);
    if (!is_valid_utf8(text)) return fail("text is not valid UTF-8");
    return add(Variant(std::string(text)));
  }

  bool visit_bin(const char* data, std::uint32_t size) {
    if (size > limits_.max_string_bytes) return fail(too_long("byte string", size));
    const auto* p = reinterpret_cast<const std::uint8_t*>(data);
    return add(Variant(size == 0 ? Bytes() : Bytes(p, p + size)));
  }

  // `size` counts the type byte in front of the body.
  bool visit_ext(const char* data, std::uint32_t size) {
    // The parser narrows a body of 4 GiB to 0 here; never read the type byte from nothing.
    if (size == 0) return fail("malformed extension");
    // Extension types are signed in MessagePack, so a type byte of 0xff is reported as -1, not
    // 255.
    const auto type = static_cast<std::int8_t>(data[0]);
    const char* body = data + 1;
    const std::size_t body_size = size - 1;
    if (type == MSGPACK_EXT_COLOR) {
      // The exact size must be settled before load_be64 runs, because that function reads eight
      // bytes without knowing where the body ends.
      if (body_size != 32) return fail(wrong_ext_size("colour", body_size, 32));
      return add(
          Variant(Color{load_be64(body), load_be64(body + 8), load_be64(body + 16), load_be64(body + 24)}));
    }
    if (type == MSGPACK_EXT_VECTOR2) {
      if (body_size != 16) return fail(wrong_ext_size("vector", body_size, 16));
      return add(Variant(Vector2{load_be64(body), load_be64(body + 8)}));
    }
    return fail("unknown extension type " + std::to_string(type));
  }

  bool start_array(std::uint32_t count) { return open(count, false); }
  bool start_array_item() { return true; }
  bool end_array_item() { return true; }
  bool end_array() { return close(); }
  bool start_map(std::uint32_t count) { return open(count, true); }
  // The flag tells add() whether the next value is a key or belongs to the stored key. The back
  // frame is this map even after a nested container, because closing that container removed its
  // frame.
  bool start_map_key() {
    frames_.back().expecting_key = true;
    return true;
  }
  bool end_map_key() { return true; }
  bool start_map_value() {
    frames_.back().expecting_key = false;
    return true;
  }
  bool end_map_value() { return true; }
  bool end_map() { return close(); }

  void parse_error(std::size_t /*parsed_offset*/, std::size_t error_offset) {
    char hex[8];
    const unsigned byte = error_offset < input_.size() ? input_[error_offset] : 0;
    std::snprintf(hex, sizeof hex, "0x%02x", byte);
    error_ = std::string("unknown type byte ") + hex + " at byte " + std::to_string(error_offset);
  }
  void insufficient_bytes(std::size_t /*parsed_offset*/, std::size_t /*error_offset*/) {
    error_ = "input ends inside a value (after " + std::to_string(input_.size()) + " bytes)";
  }
  // Texts and byte strings are copied into the tree, so nothing decoded points back into the
  // input.
  bool referenced() const { return false; }
  void set_referenced(bool /*referenced*/) {}

 private:
  // One open array or map. For a map, the key waits here between its own event and that of its
  // value.
  struct Frame {
    Variant container;  // shares storage with the copy already placed in the parent
    bool is_map = false;
    bool expecting_key = false;
    Variant key;
  };

  // Returns false so that a visit method can record the message and stop the parser in one return
  // statement.
  bool fail(std::string message) {
    error_ = std::move(message);
    stopped_by_check_ = true;
    return false;
  }

  static std::string too_long(const char* what, std::size_t size) {
    return std::string(what) + " of " + std::to_string(size) + " bytes is longer than the limit";
  }
  static std::string wrong_ext_size(const char* what, std::size_t size, std::size_t expected) {
    return std::string(what) + " extension holds " + std::to_string(size) + " bytes instead of " +
           std::to_string(expected);
  }

  // Runs its checks before the container is created or attached, so a refused header leaves the
  // tree and the counters as they were.
  bool open(std::uint32_t count, bool is_map) {
    if (!frames_.empty() && frames_.back().is_map && frames_.back().expecting_key) {
      return fail("map key is an array or map");
    }
    // Counts the containers already open: with a limit of 64, the 64th may open and the 65th is
    // refused.
    if (frames_.size() >= limits_.max_depth) {
      return fail("nesting deeper than " + std::to_string(limits_.max_depth) + " levels");
    }
    if (count > limits_.max_container_elements) {
      return fail(std::string(is_map ? "map of " : "array of ") + std::to_string(count) +
                  (is_map ? " entries" : " elements") + " is larger than the limit of " +
                  std::to_string(limits_.max_container_elements));
    }
    // Declared counts are checked before any element is read; a value that passes holds them all anyway.
    if (count > limits_.max_total_elements - total_elements_) {
      return fail("more than " + std::to_string(limits_.max_total_elements) + " elements in total");
    }
    // The total never passes its limit, so the subtraction above cannot wrap. With a limit of 10
    // and 7 counted, a header declaring 4 is refused because 4 > 3. Map entries count once, not as
    // key plus value.
    total_elements_ += count;
    Variant container = is_map ? Variant(Dictionary()) : Variant(Array());
    // Must happen before the new frame is pushed: add() attaches to the back frame, which is still
    // the parent. Items that arrive later go through the frame's copy and show up in the parent's
    // through the shared storage.
    if (!add(container)) return false;
    frames_.push_back(Frame{std::move(container), is_map, false, Variant()});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  // Every finished or newly opened value passes through here. Without an open frame it becomes the
  // root; otherwise it is appended to the array, kept as the pending key, or stored under that
  // key.
  bool add(Variant v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& top = frames_.back();
    if (!top.is_map) {
      top.container.as_array().push_back(std::move(v));
      return true;
    }
    if (top.expecting_key) {
      top.key = std::move(v);
      return true;
    }
    // One lookup does both: a key that is already there leaves the size as it was.
    Dictionary& dict = top.container.as_dictionary();
    const std::size_t before = dict.size();
    Variant& slot = dict[top.key];
    if (dict.size() == before) return fail("duplicate map key " + short_display(top.key));
    slot = std::move(v);
    return true;
  }

  std::span<const std::uint8_t> input_;
  const DecodeLimits& limits_;
  std::vector<Frame> frames_;
  std::optional<Variant> root_;
  std::size_t total_elements_ = 0;
  std::string error_;
  bool stopped_by_check_ = false;
};

DecodeResult failure(std::string message) { return fail(std::move(message)); }

}  // namespace

Bytes encode_msgpack(const Variant& value) {
  Bytes out;
  encode_msgpack_append(value, out);
  return out;
}

void encode_msgpack_append(const Variant& value, Bytes& out) {
  ByteSink sink(out);
  Packer packer(sink);
  write_value(packer, sink, value);
}

DecodeResult decode_msgpack(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() > limits.max_bytes) {
    return failure("input of " + std::to_string(bytes.size()) + " bytes is larger than the limit of " +
                   std::to_string(limits.max_bytes));
  }
  if (bytes.empty()) return failure("empty input");

  VariantBuilder builder(bytes, limits);
  std::size_t offset = 0;
  bool parsed = false;
  try {
    parsed = msgpack::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, builder);
  } catch (const std::bad_alloc&) {
    return failure("out of memory while decoding");
  } catch (const std::exception& e) {
    // The parser throws for a few malformed headers (an ext32 length of 0xffffffff).
    return failure(std::string("malformed input: ") + e.what());
  }
  if (!parsed) {
    if (builder.error().empty()) return failure("malformed input");
    if (builder.stopped_by_check())
      return failure(builder.error() + " (near byte " + std::to_string(offset) + ")");
    return failure(builder.error());
  }
  // The parser stops after one complete value and leaves the offset behind it. The bytes 01 02
  // decode to 1 with the offset at 1, so the input is refused with "1 trailing byte after the
  // value".
  if (offset != bytes.size()) {
    const std::size_t extra = bytes.size() - offset;
    return failure(std::to_string(extra) + (extra == 1 ? " trailing byte" : " trailing bytes") +
                   " after the value");
  }
  if (!builder.root()) return failure("malformed input");
  return std::move(*builder.root());
}

}  // namespace engine
