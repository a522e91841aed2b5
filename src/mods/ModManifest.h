#pragma once
// The manifest "_metadata" of a mod folder: a JSON object with ten mandatory keys. Values are checked
// for type and length too, since the load order sorts on `priority` and dependencies and the disabled
// list match on `name`: a manifest that fails is refused with the reason, and only that mod is skipped.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace mods {

inline constexpr std::array<std::string_view, 10> MANIFEST_KEYS = {
    "name", "friendly_name", "description", "author",  "version", "link",
    "id",   "overwrites",    "requires",    "priority"};
inline constexpr std::size_t MAX_MANIFEST_BYTES = 64u << 10;
inline constexpr std::size_t MAX_NAME_CHARS = 128;
inline constexpr std::size_t MAX_VERSION_CHARS = 64;
inline constexpr std::size_t MAX_LINK_CHARS = 2048;
inline constexpr std::size_t MAX_DESCRIPTION_CHARS = 16384;
inline constexpr std::size_t MAX_REQUIRES = 64;

// Parses the manifest's text: the object, or "Invalid JSON data passed with message: ..." (also for a
// top level that is not an object).
engine::Expected<engine::Dictionary> parse_manifest(std::string_view text);

// Nothing when the manifest passes, else the reason; the first failure wins: "Metadata is missing
// fields" before any type or length problem.
std::optional<std::string> _verifyMetadata(const engine::Dictionary& manifest);

}  // namespace mods
