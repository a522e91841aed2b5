// Custom fighters in the session: each registration's character packages, and which fighters both
// machines may play (net/chars).

#include "engine/Log.h"
#include "net/Network.h"
#include "net/ModCheck.h"
#include "net/NetworkLog.h"
#include "net/chars/ModLists.h"
#include "sim/replay/Version.h"
#include "store/lobby/SteamLobby.h"

namespace net {

using namespace network_log;

// Keeps the character package list each registration brings and works out from those lists which
// fighters a match may use. register_player stores a list here before it adds the player, then
// calls sync_player_chars, which drops lists of unregistered ids; syncing before the player is
// added would lose the new list. The availability checks read the two synced lists, and
// ready_locked_in_match uses unavailable_picks to stop a match that one machine cannot play.
bool Network::take_char_lists(std::int64_t id, const engine::Variant& record) {
  std::vector<std::string> packages;
  // A plain version text holds no mods.
  if (record.is_dictionary()) {
    engine::Expected<chars::PeerCharLists> lists = chars::read_peer_char_lists(record.as_dictionary());
    if (!lists) {
      engine::log_warning(LOG, "refused: register_player: " + lists.error());
      return false;
    }
    packages = std::move(lists->char_mods);
  }
  // A plain text stores an empty list, so registering again replaces what the id held before. A
  // refused record returns earlier and leaves the old entry untouched.
  char_lists_by_id_[id] = std::move(packages);
  return true;
}

void Network::sync_player_chars() {
  std::erase_if(char_lists_by_id_, [this](const auto& entry) { return !registered_name(entry.first); });
  player1_chars.clear();
  player2_chars.clear();
  // Slots follow the order of registration, not the sides that sync_ids deals out later. A player
  // without an entry keeps the cleared, empty list.
  for (std::size_t i = 0; i < players.size() && i < 2; ++i) {
    const auto it = char_lists_by_id_.find(players[i].first);
    if (it != char_lists_by_id_.end()) (i == 0 ? player1_chars : player2_chars) = it->second;
  }
}

// Handles a pairing that is neither two texts nor two records. Whichever value is a dictionary
// becomes the record; if neither is, the own version lands there and fails the normal_mods test,
// so the peer is turned away.
bool Network::plain_machine_agrees(const engine::Variant& their_version) {
  const engine::Variant& record = their_version.is_dictionary() ? their_version : version;
  const engine::Variant& text = their_version.is_dictionary() ? version : their_version;
  const engine::Expected<ModPayload> mods = read_mod_payload(record);
  // A record that does not say it holds no server-side mod is taken as holding some.
  const bool lists_servers = record.is_dictionary() && record.as_dictionary().has("normal_mods");
  if (!mods || !lists_servers || !mods->normal_mods.empty() || !text.is_string()) {
    game_error.emit("Failed to make lobby. One player is using mods while the other is not.");
    return false;
  }
  if (sim::base_version(mods->version) != sim::base_version(text.as_string())) {
    const bool mine_is_record = !their_version.is_dictionary();
    std::string message(MOD_RECORD_VERSIONS_TEXT);
    // The first placeholder takes this machine's version and the second the peer's, whichever of
    // them sent the record.
    message.replace(message.find("%s"), 2, mine_is_record ? mods->version : text.as_string());
    message.replace(message.find("%s"), 2, mine_is_record ? text.as_string() : mods->version);
    game_error.emit(message);
    return false;
  }
  return true;
}

chars::AvailabilityState Network::availability_state(bool single_player) const {
  chars::AvailabilityState state;
  state.single_player = single_player;
  // A lobby object with id 0 counts as no lobby, and the lobby fields keep their defaults.
  if (steam_lobby && steam_lobby->LOBBY_ID != 0) {
    state.in_store_lobby = true;
    state.lobby_charloader_enabled = steam_lobby->LOBBY_CHARLOADER_ENABLED;
  }
  state.connection_active = multiplayer_active && !isSteamGame && !steam;
  state.charloader_enabled = charloader_enabled;
  // These point at the session's own lists, so the state must not outlive this object, and a later
  // sync changes what it sees.
  state.player1_chars = &player1_chars;
  state.player2_chars = &player2_chars;
  return state;
}

bool Network::custom_characters_allowed(bool single_player) const {
  return chars::custom_fighters_allowed(availability_state(single_player));
}

bool Network::net_isCharacterAvailable(const std::string& name, bool single_player) const {
  // Until both machines have registered, nothing proves the other one holds a package.
  if (!single_player && players.size() < 2 && chars::is_custom_fighter(name)) return false;
  return chars::net_isCharacterAvailable(name, availability_state(single_player), char_loader);
}

// Each pair is the name to show and whether this machine lacks the fighter. The caller tells the
// peer about names flagged true; if none are, it refuses the match locally.
std::vector<std::pair<std::string, bool>> Network::unavailable_picks(
    const engine::Dictionary& match_data) const {
  std::vector<std::pair<std::string, bool>> out;
  const engine::Variant selected = match_data.get("selected_characters", {});
  if (!selected.is_dictionary()) return out;
  for (const std::int64_t side : {1, 2}) {
    const engine::Variant entry = selected.as_dictionary().get(side, {});
    const engine::Variant name = entry.is_dictionary() ? entry.as_dictionary().get("name", {}) : engine::Variant();
    if (!name.is_string() || net_isCharacterAvailable(name.as_string())) continue;
    // This machine lacks the fighter when it has not registered it or holds its package in no list
    // of its own; otherwise only the other machine does.
    const std::string& id = name.as_string();
    const std::optional<std::string> folder = char_loader.folder_of ? char_loader.folder_of(id) : std::nullopt;
    bool own = false;
    if (folder && char_loader.hash_has_folder) {
      const auto it = char_lists_by_id_.find(get_local_id());
      if (it != char_lists_by_id_.end())
        for (const std::string& md5 : it->second) own = own || char_loader.hash_has_folder(md5, *folder);
    }
    std::string shown = character_display_name ? character_display_name(id) : chars::custom_display_name(id);
    // The cut matters because match_mods_missing refuses a name over this limit on the receiving
    // machine.
    out.emplace_back(shown.substr(0, MAX_CHARACTER_NAME_BYTES), !own);
  }
  return out;
}

}  // namespace net
