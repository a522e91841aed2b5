// The lobby's members as the store lists them, their member data checked where it is read, and the
// player's own member data and status.
//
// A refresh announces the list only when something in it changed, and at most once a frame, at its end.

#include <algorithm>
#include <cctype>

#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/SteamLobby.h"

namespace store {

namespace {

// Six digits and no leading mark: "ff8800" passes, "#ff8800" has seven characters and fails. The
// unsigned char parameter matters, because isxdigit is undefined for negative values, which bytes
// above 127 can become as plain char.
bool is_hex_color(const std::string& text) {
  return text.size() == 6 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

}  // namespace

// ---- Members ----

std::int64_t SteamLobby::own_id() const { return kestro_.STEAM_ID; }

// Both ids can be 0 before they are known, so the zero test keeps two unknown ids from counting as
// ownership.
bool SteamLobby::am_i_lobby_owner() const { return LOBBY_OWNER != 0 && LOBBY_OWNER == own_id(); }

// Answers from LOBBY_MEMBERS as the last refresh left it, so someone who joined since is not a
// member here until _get_Lobby_Members runs again.
bool SteamLobby::is_lobby_member(std::int64_t steam_id) const {
  return LOBBY_ID != 0 && steam_id != 0 && get_lobby_member(steam_id) != nullptr;
}

// Falls back to the store's own list when the cached one lacks the id, so a stale cache alone does
// not make a present member look gone. The spectator timer relies on this before it ends a watch.
bool SteamLobby::is_store_member(std::int64_t steam_id) const {
  if (is_lobby_member(steam_id)) return true;
  if (LOBBY_ID == 0 || steam_id == 0) return false;
  const std::int64_t count = steam_.getNumLobbyMembers(LOBBY_ID);
  for (std::int64_t i = 0; i < count; ++i)
    if (steam_.getLobbyMemberByIndex(LOBBY_ID, i) == steam_id) return true;
  return false;
}

// The pointer leads into LOBBY_MEMBERS, which the next refresh clears and refills, so use it at
// once and never keep it.
const LobbyMember* SteamLobby::get_lobby_member(std::int64_t steam_id) const {
  for (const LobbyMember& m : LOBBY_MEMBERS)
    if (m.steam_id == steam_id) return &m;
  return nullptr;
}

std::string SteamLobby::get_player_id(std::int64_t steam_id) {
  if (LOBBY_ID == 0) return std::string();
  const std::int64_t side = checked_member_side(steam_.getLobbyMemberData(LOBBY_ID, steam_id, "player_id"));
  return side == 0 ? std::string() : std::to_string(side);
}

std::string SteamLobby::get_opponent(std::int64_t steam_id) {
  if (LOBBY_ID == 0) return std::string();
  const std::int64_t id = checked_member_id(steam_.getLobbyMemberData(LOBBY_ID, steam_id, "opponent_id"));
  return id == 0 ? std::string() : std::to_string(id);
}

std::optional<std::int64_t> SteamLobby::get_member_hp_pct(std::int64_t steam_id) {
  if (LOBBY_ID == 0) return std::nullopt;
  return checked_member_hp_pct(steam_.getLobbyMemberData(LOBBY_ID, steam_id, "hp_pct"));
}

// While watching, sides are told apart by what the watched fighter published: if its side reads as
// 1, asking for 1 gives the fighter and asking for any other number gives its opponent. Otherwise
// the local player's own side decides between own_id and OPPONENT_ID. A result of 0 means nobody
// is known.
std::int64_t SteamLobby::steam_id_for_match_side(std::int64_t player_id) {
  if (LOBBY_ID == 0) return 0;
  if (SPECTATING && SPECTATING_ID != 0) {
    if (get_player_id(SPECTATING_ID) == std::to_string(player_id)) return SPECTATING_ID;
    return checked_member_id(steam_.getLobbyMemberData(LOBBY_ID, SPECTATING_ID, "opponent_id"));
  }
  return player_id == hooks_.network_player_id() ? own_id() : OPPONENT_ID;
}

void SteamLobby::_get_Lobby_Members() {
  if (LOBBY_ID == 0) return;
  LOBBY_MEMBERS.clear();
  std::vector<std::string> signature;
  const std::int64_t count = steam_.getNumLobbyMembers(LOBBY_ID);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t id = steam_.getLobbyMemberByIndex(LOBBY_ID, i);
    // get_lobby_member searches the list being built, so an id the store lists twice is taken
    // once. This works only because the list was cleared first.
    if (id == 0 || get_lobby_member(id)) continue;
    const auto read = [&](const char* key) { return steam_.getLobbyMemberData(LOBBY_ID, id, key); };
    LobbyMember m;
    m.steam_id = id;
    m.steam_name = steam_.getFriendPersonaName(id);
    m.status = checked_member_status(read("status"));
    m.character = checked_member_character(read("character"));
    m.player_id = checked_member_side(read("player_id"));
    m.opponent_id = checked_member_id(read("opponent_id"));
    m.spectating_id = checked_member_id(read("spectating_id"));
    m.game_started = read("game_started") == "true";
    std::string color = read("name_color");
    // The colour goes into the signature but not into the member, so a change of colour alone
    // still announces the list.
    if (!is_hex_color(color)) color.clear();
    // Nine entries per member in a fixed order, with an id of 0 as empty text. A field left out
    // here could change without listeners being told.
    signature.push_back(std::to_string(id));
    signature.push_back(m.steam_name);
    signature.push_back(m.status);
    signature.push_back(m.character);
    signature.push_back(m.player_id == 0 ? std::string() : std::to_string(m.player_id));
    signature.push_back(m.opponent_id == 0 ? std::string() : std::to_string(m.opponent_id));
    signature.push_back(m.spectating_id == 0 ? std::string() : std::to_string(m.spectating_id));
    signature.push_back(m.game_started ? "true" : "false");
    signature.push_back(color);
    // The move empties m, so it has to come after the signature has read its fields.
    LOBBY_MEMBERS.push_back(std::move(m));
  }
  // Spectators are made only by an accepted request, never by what a member writes about itself; the
  // refresh only drops those that left the lobby or were blocked since.
  std::erase_if(SPECTATORS,
                [this](std::int64_t id) { return !get_lobby_member(id) || hooks_.is_blocked(id); });
  std::string joined;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (i) joined += '|';
    joined += signature[i];
  }
  // Member order is part of the text, so a mere reordering also counts as a change. Spectators
  // were pruned above, before this return, so someone newly blocked is dropped even when the list
  // is unchanged.
  if (joined == _last_member_signature) return;
  _last_member_signature = std::move(joined);
  // An emit already queued reads LOBBY_MEMBERS when it runs, so it carries this newer list as
  // well. The flag is cleared before the emit, which lets a refresh made by a listener queue
  // another.
  if (_member_refresh_emit_queued) return;
  _member_refresh_emit_queued = true;
  defer([this] {
    _member_refresh_emit_queued = false;
    retrieved_lobby_members.emit(LOBBY_MEMBERS);
  });
}

// The keys are those the refresh reads back, so a member starting from these values shows no
// match, opponent or watch left from before.
std::vector<std::pair<std::string, std::string>> SteamLobby::_get_default_lobby_member_data() const {
  std::string color = hooks_.name_color();
  if (!is_hex_color(color)) color.clear();
  return {{"status", _idle_status()}, {"opponent_id", ""},       {"player_id", ""},    {"spectating_id", ""},
          {"character", ""},          {"game_started", "false"}, {"name_color", color}};
}

void SteamLobby::write_member_data(const std::string& key, const std::string& value) {
  if (LOBBY_ID == 0) return;
  steam_.setLobbyMemberData(LOBBY_ID, key, value);
}

// ---- Status ----

std::string SteamLobby::get_status() {
  if (LOBBY_ID == 0) return std::string();
  return checked_member_status(steam_.getLobbyMemberData(LOBBY_ID, own_id(), "status"));
}

// Only idle is translated, becoming busy while busy mode is on; any other status is written as
// given.
void SteamLobby::set_status(const std::string& status) {
  write_member_data("status", status == STATUS_IDLE ? _idle_status() : status);
}

std::string SteamLobby::_idle_status() const {
  return std::string(hooks_.lobby_busy_mode() ? STATUS_BUSY : STATUS_IDLE);
}

// A challenge, match or watch has its own status, which must not be overwritten. A switch made
// during a watch still takes effect, since _stop_spectating writes _idle_status when it ends.
void SteamLobby::apply_busy_mode() {
  if (LOBBY_ID == 0 || OPPONENT_ID != 0 || SPECTATING) return;
  write_member_data("status", _idle_status());
}

}  // namespace store
