#pragma once
// The match settings a store lobby shares, as the match settings panel writes them: its setting keys,
// each with its kind, and "charloader_enabled", which the panel adds to published settings. The same
// record the relay and LAN rooms carry.
//
// Settings come from other machines (lobby data, packets, challenges), so every read goes through
// check_lobby_match_settings: unknown keys, values of the wrong kind and numbers outside the panel's
// range are dropped, one log line each, and what is left is what the lobby keeps.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Variant.h"

namespace store {

enum class LobbySettingKind { Toggle, Whole, Decimal, Menu };

struct LobbySettingRule {
  const char* key;
  LobbySettingKind kind;
  // The range of a whole or decimal setting, as the settings panel's control holds it (decimals in
  // their own units: "0.85", not hundredths).
  double min = 0;
  double max = 0;
};

// The panel's keys in its order, then "charloader_enabled".
const std::vector<LobbySettingRule>& lobby_match_setting_rules();
// The texts the menu key ("timer_mode") takes.
const std::vector<std::string>& lobby_timer_modes();
// Decimal settings travel as text ("0.85"); longer texts are refused.
inline constexpr std::size_t MAX_DECIMAL_SETTING_BYTES = 24;

struct CheckedLobbySettings {
  engine::Dictionary settings;
  // "<key>: <reason>", one per dropped key.
  std::vector<std::string> refused;
};

// Keeps the whitelisted keys whose values have their kind and lie in their range; whole reals count as
// whole numbers and are kept as such.
CheckedLobbySettings check_lobby_match_settings(const engine::Dictionary& settings);

}  // namespace store
