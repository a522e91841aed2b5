// The lobby's match settings: the owner publishes them in the lobby data and sends them to members; a
// member reads them from the lobby data or else asks the owner, and takes them only from the owner.
// While a challenge holds the settings (SETTINGS_LOCKED) new ones are parked until they thaw.

#include "engine/Json.h"
#include "engine/Log.h"
#include "store/Steam.h"
#include "store/lobby/LobbyMatchSettings.h"
#include "store/lobby/SteamLobby.h"

namespace store {

using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG = "SteamLobby";
// The lobby data value that holds the settings is bounded by the store; this is above it.
constexpr std::size_t MAX_SETTINGS_JSON_BYTES = 16384;

void log(const std::string& message) { engine::log_info(LOG, message); }

}  // namespace

std::optional<Dictionary> SteamLobby::read_lobby_settings() {
  const std::string text = steam_.getLobbyData(LOBBY_ID, "match_settings_json");
  if (text.empty()) return std::nullopt;
  engine::JsonResult parsed = engine::parse_json(text, MAX_SETTINGS_JSON_BYTES, 8);
  if (!parsed || !parsed.value().is_dictionary()) {
    log("the lobby's match settings are unreadable; asking the owner");
    return std::nullopt;
  }
  return check_lobby_match_settings(parsed.value().as_dictionary()).settings;
}

void SteamLobby::request_match_settings() {
  if (LOBBY_ID == 0) return;
  if (std::optional<Dictionary> settings = read_lobby_settings()) {
    MATCH_SETTINGS = *settings;
    settings_wait_ms_ = -1;
    // The caller starts waiting for the signal after this returns.
    defer([this, copy = *settings, lobby = LOBBY_ID] {
      if (LOBBY_ID == lobby) received_match_settings.emit(copy);
    });
    return;
  }
  send_packet(LOBBY_OWNER, Dictionary{{"request_match_settings", own_id()}});
  settings_wait_ms_ = 0;
}

void SteamLobby::_on_request_match_settings(std::int64_t sender, const Variant& value) {
  if (LOBBY_ID == 0 || !value.is_int() || value.as_int() != sender || !is_lobby_member(sender)) return;
  send_packet(sender, Dictionary{{"match_settings_updated", MATCH_SETTINGS.duplicate(true)}});
}

void SteamLobby::_on_match_settings_updated(std::int64_t sender, const Variant& value) {
  if (LOBBY_ID == 0 || LOBBY_OWNER == 0 || sender != LOBBY_OWNER) {
    log("ignored match settings from " + std::to_string(sender) + ", who does not own the lobby");
    return;
  }
  if (!value.is_dictionary()) return;
  const Dictionary settings = check_lobby_match_settings(value.as_dictionary()).settings;
  settings_wait_ms_ = -1;
  if (SETTINGS_LOCKED)
    NEW_MATCH_SETTINGS = settings;
  else
    MATCH_SETTINGS = settings;
  received_match_settings.emit(settings);
}

void SteamLobby::update_match_settings(const Dictionary& match_settings, std::int64_t id) {
  if (is_lobby_settings_locked() || !lobby_data_synced || LOBBY_ID == 0) return;
  MATCH_SETTINGS = check_lobby_match_settings(match_settings).settings;
  bool changed = false;
  if (am_i_lobby_owner()) {
    const std::string text = engine::to_json_text(Variant(MATCH_SETTINGS));
    // Each lobby data write is a data update on every member, and the owner's panel republishes on each:
    // only a new text is written and sent to everyone.
    if (text != _last_published_match_settings_json &&
        steam_.setLobbyData(LOBBY_ID, "match_settings_json", text)) {
      _last_published_match_settings_json = text;
      changed = true;
    }
  }
  if (id != 0 || changed)
    send_packet(id, Dictionary{{"match_settings_updated", MATCH_SETTINGS.duplicate(true)}});
}

bool SteamLobby::is_lobby_settings_locked() {
  if (LOBBY_ID == 0) return false;
  // An empty read never unlocks: the store can briefly answer empty for a key that is set.
  if (steam_.getLobbyData(LOBBY_ID, "settings_locked") == "true") _cached_lock_state = true;
  return _cached_lock_state;
}

void SteamLobby::lock_lobby_settings() {
  if (LOBBY_ID == 0 || !am_i_lobby_owner()) return;
  steam_.setLobbyData(LOBBY_ID, "settings_locked", "true");
}

}  // namespace store
