#pragma once
// Whether a fighter may be picked and started: a built-in fighter always; a custom fighter (an id
// "F-<package MD5>__<name>") only where custom fighters are allowed and, online, only when both players
// hold a package that, by this machine's own scan, holds the fighter's mod folder. The app's character
// select asks every frame for every button; the session asks again for both picks of a locked-in match,
// so a pick the other machine sent cannot start a fighter one of the two lacks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net::chars {

// What the session needs of the custom fighter registry; the app and the headless tool bind it.
struct CharLoaderHooks {
  // The mod folder of a fighter id registered on this machine; none for an id not registered here.
  std::function<std::optional<std::string>(const std::string& id)> folder_of;
  // The package with this MD5 holds the folder, by this machine's mod scan.
  std::function<bool(const std::string& md5, const std::string& folder)> hash_has_folder;
};

// Where the pick is made.
struct AvailabilityState {
  // The character select plays a match on this machine only.
  bool single_player = true;
  // Inside a store lobby, and that lobby's custom character setting.
  bool in_store_lobby = false;
  bool lobby_charloader_enabled = true;
  // A direct, relay or LAN connection (not a store match), and its host's custom character setting.
  bool connection_active = false;
  bool charloader_enabled = true;
  // Each player's character packages (their "char_mods").
  const std::vector<std::string>* player1_chars = nullptr;
  const std::vector<std::string>* player2_chars = nullptr;
};

// The name is a custom fighter id.
bool is_custom_fighter(std::string_view name);
// The name players see for an id: the text after the first "__" up to the next; other names whole.
std::string custom_display_name(std::string_view name);

// Custom fighters may be shown and picked at all (the lobby's and the connection's settings).
bool custom_fighters_allowed(const AvailabilityState& state);
bool net_isCharacterAvailable(const std::string& name, const AvailabilityState& state,
                              const CharLoaderHooks& hooks);

}  // namespace net::chars
