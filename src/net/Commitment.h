#pragma once
// The turn commitment: a SHA-256 digest over a tagged, canonical text of the action record, mixed with
// a fresh random nonce, so that a side can lock in without showing its choice and cannot change it
// after seeing the other's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Variant.h"

namespace net {

inline constexpr std::size_t COMMIT_NONCE_BYTES = 16;
inline constexpr std::size_t COMMIT_NONCE_HEX_LENGTH = 32;
inline constexpr std::size_t COMMIT_HASH_HEX_LENGTH = 64;
// Heads every hash input; a change of the input format changes it, and both machines must agree.
inline constexpr std::string_view COMMIT_HASH_TAG = "stillframe-c01";
static_assert(COMMIT_HASH_TAG.size() == 14);

// Arrays and dictionaries spelled out (dictionary entries sorted by their text, so insertion order does
// not matter); every other value as the lowercase hex of its MessagePack encoding, so 1 and 1.0 differ.
std::string canonical_value(const engine::Variant& value);

// The commitment of side `pid` to [action, data, extra]: 64 lowercase hex characters.
std::string compute_commit_hash(std::int64_t pid, std::string_view nonce, const engine::Variant& action,
                                const engine::Variant& data, const engine::Variant& extra);

// num_bytes from the cryptographic random source as lowercase hex; "" when the source fails.
std::string generate_nonce(std::size_t num_bytes = COMMIT_NONCE_BYTES);

// Whether text is exactly `length` characters of 0-9 and a-f.
bool is_lower_hex(std::string_view text, std::size_t length);

std::string to_hex(const std::uint8_t* bytes, std::size_t size);

}  // namespace net
