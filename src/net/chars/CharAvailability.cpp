#include "net/chars/CharAvailability.h"

#include <algorithm>

namespace net::chars {

bool is_custom_fighter(std::string_view name) { return name.starts_with("F-"); }

std::string custom_display_name(std::string_view name) {
  const std::size_t first = name.find("__");
  if (first == std::string_view::npos) return std::string(name);
  const std::string_view rest = name.substr(first + 2);
  return std::string(rest.substr(0, rest.find("__")));
}

bool custom_fighters_allowed(const AvailabilityState& state) {
  if (state.in_store_lobby && !state.lobby_charloader_enabled) return false;
  if (state.connection_active && !state.charloader_enabled) return false;
  return true;
}

bool net_isCharacterAvailable(const std::string& name, const AvailabilityState& state,
                              const CharLoaderHooks& hooks) {
  if (!is_custom_fighter(name)) return true;
  if (!custom_fighters_allowed(state)) return false;
  if (state.single_player) return true;
  // Online both players must hold the fighter's package by the same bytes. Two empty lists prove
  // nothing either: a fighter neither list holds would start with one machine lacking it.
  const std::optional<std::string> folder = hooks.folder_of ? hooks.folder_of(name) : std::nullopt;
  if (!folder || !hooks.hash_has_folder || !state.player1_chars || !state.player2_chars) return false;
  const auto holds = [&](const std::vector<std::string>& packages) {
    return std::any_of(packages.begin(), packages.end(),
                       [&](const std::string& md5) { return hooks.hash_has_folder(md5, *folder); });
  };
  return holds(*state.player1_chars) && holds(*state.player2_chars);
}

}  // namespace net::chars
