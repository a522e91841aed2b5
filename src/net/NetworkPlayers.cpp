// Who plays which side: each machine registers with its name and its version (or its mods record) and
// is admitted only when the two agree; the host then shuffles the two registered players onto the
// sides, and its match data locks the match in on both machines.

#include <algorithm>

#include "engine/Log.h"
#include "net/ModCheck.h"
#include "net/Network.h"
#include "net/NetworkLog.h"
#include "sim/replay/Version.h"
#include "sim/style/SelectedStyles.h"

namespace net {

using namespace network_log;

const std::string* Network::registered_name(std::int64_t id) const {
  for (const auto& [player, name] : players)
    if (player == id) return &name;
  return nullptr;
}

void Network::register_player(const engine::Array& args) {
  const engine::Variant& name = args[0];
  const engine::Variant& id = args[1];
  const engine::Variant& their_version = args[2];
  if (!name.is_string() || name.as_string().size() > MAX_PLAYER_NAME_BYTES || !id.is_int()) {
    refuse("register_player with a bad name or id");
    return;
  }
  // A peer registers itself only, and a direct host admits one.
  if (from_wire() && id.as_int() != sender_id_) {
    refuse("register_player of id " + std::to_string(id.as_int()) + " from " + std::to_string(sender_id_));
    return;
  }
  if (!registered_name(id.as_int()) && players.size() >= static_cast<std::size_t>(MAX_PEERS) + 1) {
    refuse("register_player beyond two players");
    return;
  }
  // Names are unique in a direct or LAN session: none may take one another player (the host too)
  // holds. The guest's player is told, whichever of the two registrations came second there. (Relay
  // rooms and store lobbies name their members by the server's and the store's records.)
  if (direct_connect)
    for (const auto& [player, held] : players)
      if (player != id.as_int() && held == name.as_string()) {
        refuse("register_player under the name of player " + std::to_string(player));
        if (!is_host()) game_error.emit(std::string(NAME_TAKEN_TEXT));
        return;
      }
  const bool both_texts = their_version.is_string() && version.is_string();
  const bool both_records = their_version.is_dictionary() && version.is_dictionary();
  if (!both_texts && !both_records && !plain_machine_agrees(their_version)) return;
  if (both_texts && sim::base_version(their_version.as_string()) != sim::base_version(version.as_string())) {
    game_error.emit("Mismatched game versions. You: " + version.as_string() + ", Opponent: " +
                    their_version.as_string() + ". You or your opponent must update to the newest version.");
    return;
  }
  if (both_records && !mods_agree(their_version)) return;
  if (!take_char_lists(id.as_int(), their_version)) {
    refuse("register_player with bad character packages");
    return;
  }
  // The other side plays with the host's custom character setting.
  if (from_wire() && !is_host() && their_version.is_dictionary())
    if (const engine::Variant* enabled = their_version.as_dictionary().find("charloader_enabled"))
      charloader_enabled = !enabled->is_bool() || enabled->as_bool();
  isSteamGame = steam;
  bool replaced = false;
  for (auto& [player, player_name_] : players)
    if (player == id.as_int()) {
      player_name_ = name.as_string();
      replaced = true;
    }
  if (!replaced) players.emplace_back(id.as_int(), name.as_string());
  sync_player_chars();
  console("registering player: " + std::to_string(id.as_int()));
  player_list_changed.emit();
}

bool Network::mods_agree(const engine::Variant& their_record) {
  const engine::Expected<ModPayload> theirs = read_mod_payload(their_record);
  if (!theirs) {
    refuse("register_player: " + theirs.error());
    return false;
  }
  const engine::Expected<ModPayload> mine = read_mod_payload(version);
  if (!mine) {
    engine::log_warning(LOG, "the own mods record: " + mine.error());
    return false;
  }
  // Every package of a mod that changes the match, by its bytes: two versions of one mod do not meet.
  if (!_compare_checksum(*mine, *theirs)) {
    game_error.emit(std::string(MODS_DIFFER_TEXT) + update_diffList(*mine, *theirs));
    return false;
  }
  if (sim::base_version(theirs->version) != sim::base_version(mine->version)) {
    std::string text(MOD_RECORD_VERSIONS_TEXT);
    text.replace(text.find("%s"), 2, mine->version);
    text.replace(text.find("%s"), 2, theirs->version);
    game_error.emit(text);
    return false;
  }
  return true;
}

void Network::unregister_player(std::int64_t id) {
  std::erase_if(players, [id](const auto& entry) { return entry.first == id; });
  sync_player_chars();
  console("unregistering player: " + std::to_string(id));
  player_list_changed.emit();
}

std::vector<std::string> Network::get_player_list() const {
  std::vector<std::string> names;
  for (const auto& [id, name] : players) names.push_back(name);
  return names;
}

std::string Network::pid_to_username(std::int64_t pid) const {
  if (!is_side(pid)) return "";
  const auto side = network_ids.find(pid);
  if (side != network_ids.end())
    if (const std::string* name = registered_name(side->second)) return *name;
  if (!game && pid == player_id) return player_name;
  return "";
}

void Network::assign_players() {
  console("assigning players");
  if (!is_host()) return;
  if (players.size() == 2) {
    finish_assign(0);
    return;
  }
  assign_waits_.push_back({});
}

void Network::finish_assign(std::int64_t /*checks_done*/) {
  if (players.size() != 2) {
    console("assign_players: only " + std::to_string(players.size()) + " player(s) registered");
    game_error.emit("Your opponent disconnected or never finished joining. Please try again.");
    return;
  }
  std::vector<std::int64_t> ids{players[0].first, players[1].first};
  std::shuffle(ids.begin(), ids.end(), shuffle_rng_);
  rpc_("sync_ids", {engine::Dictionary{{1, ids[0]}, {2, ids[1]}}});
}

void Network::sync_ids(const engine::Array& args) {
  // Only the host chooses the sides.
  if (from_wire() && (is_host() || sender_id_ != server_network_id())) {
    refuse("sync_ids from " + std::to_string(sender_id_));
    return;
  }
  const engine::Variant& table = args[0];
  if (!table.is_dictionary() || table.as_dictionary().size() != 2) {
    refuse("sync_ids with a table that is not two sides");
    return;
  }
  std::map<std::int64_t, std::int64_t> sides;
  for (const auto& [key, value] : table.as_dictionary()) {
    if (!key.is_int() || !is_side(key.as_int()) || !value.is_int() || !registered_name(value.as_int())) {
      refuse("sync_ids with a side or id that is not registered");
      return;
    }
    sides[key.as_int()] = value.as_int();
  }
  if (sides.size() != 2 || sides[1] == sides[2]) {
    refuse("sync_ids with one id on both sides");
    return;
  }
  network_ids = sides;
  for (const auto& [side, id] : network_ids)
    if (id == get_self_id()) player_id = side;
  ids_synced = true;
  player_ids_synced.emit();
}

void Network::send_match_data(const engine::Array& args) {
  // The match is the host's to choose, and only while the character select waits for it.
  if (from_wire() && (is_host() || sender_id_ != server_network_id() || !character_select_open)) {
    refuse("send_match_data from " + std::to_string(sender_id_));
    return;
  }
  if (!args[0].is_dictionary()) {
    refuse("send_match_data of " + describe(args[0]));
    return;
  }
  sides_chosen_.clear();
  match_data_wait_ms_ = -1;
  // A match without this side's own pick would not be the one its player chose.
  if (from_wire() && !match_holds_own_pick(args[0].as_dictionary())) {
    refuse("send_match_data without the own pick");
    match_refused.emit(std::string(PICK_MISMATCH_TEXT));
    stop_multiplayer();
    return;
  }
  locked_in_ = true;
  own_ready_ = guest_ready_ = lacks_characters_ = false;
  engine::Dictionary match_data = args[0].as_dictionary().duplicate(true);
  sim::check_record_styles(match_data, LOG);
  match_locked_in.emit(match_data);
}

}  // namespace net
