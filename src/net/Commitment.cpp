/*
 * Turns an action record into one fixed text and hashes that text together with the player id and
 * a nonce. The same record gives the same text whatever order its dictionaries were filled in, so
 * a side can recompute the hash from a revealed record and nonce and compare. Failures of the
 * crypto library come back as empty strings, which callers have to check for.
 */
#include "net/Commitment.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <vector>

#include "engine/MsgPack.h"

namespace net {

std::string to_hex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(DIGITS[bytes[i] >> 4]);
    text.push_back(DIGITS[bytes[i] & 0xf]);
  }
  return text;
}

bool is_lower_hex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

namespace {

// Brackets, braces, commas and colons are not hex digits, so the hex of the plain values cannot
// run into the structure around it: [1, [2]] and [[1], 2] give different texts.
void append_canonical(const engine::Variant& value, std::string& out) {
  if (value.is_array()) {
    out.push_back('[');
    const engine::Array& items = value.as_array();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out.push_back(',');
      append_canonical(items[i], out);
    }
    out.push_back(']');
    return;
  }
  if (value.is_dictionary()) {
    std::vector<std::string> entries;
    for (const auto& [key, item] : value.as_dictionary()) {
      std::string entry;
      append_canonical(key, entry);
      entry.push_back(':');
      append_canonical(item, entry);
      entries.push_back(std::move(entry));
    }
    // Plain byte order of UTF-8 is code point order.
    std::sort(entries.begin(), entries.end());
    out.push_back('{');
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) out.push_back(',');
      out += entries[i];
    }
    out.push_back('}');
    return;
  }
  const engine::Bytes bytes = engine::encode_msgpack(value);
  out += to_hex(bytes.data(), bytes.size());
}

}  // namespace

std::string canonical_value(const engine::Variant& value) {
  std::string out;
  append_canonical(value, out);
  return out;
}

std::string compute_commit_hash(std::int64_t pid, std::string_view nonce, const engine::Variant& action,
                                const engine::Variant& data, const engine::Variant& extra) {
  std::string input(COMMIT_HASH_TAG);
  input += '|';
  input += std::to_string(pid);
  input += '|';
  input += nonce;
  input += '|';
  input += canonical_value(engine::Array{action, data, extra});

  std::uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 gives 32 bytes, so 64 characters. The empty text of a failure does not pass
  // is_lower_hex() with COMMIT_HASH_HEX_LENGTH.
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  return to_hex(digest, length);
}

std::string generate_nonce(std::size_t num_bytes) {
  std::vector<std::uint8_t> bytes(num_bytes);
  // The upper bound also keeps the cast to int below in range. The default of 16 bytes gives 32
  // characters.
  if (num_bytes == 0 || num_bytes > 1024) return "";
  if (RAND_bytes(bytes.data(), static_cast<int>(num_bytes)) != 1) return "";
  return to_hex(bytes.data(), bytes.size());
}

}  // namespace net
