#pragma once
// The version texts shared by the game and the headless tool. VERSION is the build's own version; once
// mods are loaded the running version is VERSION + "-" + the mod fingerprint, so a modded build never
// compares equal to a plain one. Peers and lobbies compare base versions, which drop that fingerprint.

#include <string_view>

namespace sim {

inline constexpr std::string_view VERSION = "1.11.1";

// The version up to, not including, the first "." at or after its third character ("1.11.1" gives
// "1.11"); the whole text when there is none.
constexpr std::string_view minor_version(std::string_view version) {
  const std::size_t dot = version.find('.', 2);
  return dot == std::string_view::npos ? version : version.substr(0, dot);
}

inline constexpr std::string_view MINOR_VERSION = minor_version(VERSION);

// The running version up to, not including, its first "-" (all of it without one).
std::string_view current_base_version(std::string_view running_version);

// Drops a trailing mod fingerprint: a last "-" piece of 1 to 10 hexadecimal digits (either case).
// "1.11.1-3f2a" gives "1.11.1"; "1.11.1-unstable" and "1.11.1" stay as they are.
std::string_view base_version(std::string_view version);

}  // namespace sim
