/*
 * Connects a store lobby's chat to the records and signals a chat view works from. An incoming
 * line runs through on_lobby_message(), which checks and unpacks it, then record(), which files it
 * under the lobby or a match, and last the signal. An outgoing line is wrapped by
 * send_chat_message() and is not filed until it arrives as a lobby message itself. The histories
 * and the muted set live in the lobby object, while the blocked set and the line counter live
 * here. The lobby is held by reference and must outlive this object, whose destructor still uses
 * it.
 */
#include "app/ui/chat/StoreChat.h"

#include <algorithm>

#include "engine/Json.h"
#include "engine/Log.h"
#include "net/Network.h"
#include "store/Steam.h"
#include "store/lobby/LobbyMember.h"
#include "store/lobby/SteamLobby.h"

namespace app {

namespace {

constexpr std::string_view LOG = "Chat";
// A lobby line's text is small: an envelope of one chat line and its ids.
constexpr std::size_t MAX_ENVELOPE_BYTES = 8192;

// A missing field and one of the wrong type both read as empty, so callers need only one check.
std::string text_of(const engine::Dictionary& d, const char* key) {
  const engine::Variant* v = d.find(key);
  return v && v->is_string() ? v->as_string() : std::string();
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  // For "  hi " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

StoreChat::StoreChat(store::SteamLobby& lobby) : lobby_(lobby) {
  if (store::StoreSignal* s = lobby_.steam().signal("lobby_message"))
    message_connection_ = s->connect([this](const engine::Array& a) { on_lobby_message(a); });
}

StoreChat::~StoreChat() {
  // The slot captures this, so it must be gone before the object is.
  if (store::StoreSignal* s = lobby_.steam().signal("lobby_message")) s->disconnect(message_connection_);
}

std::int64_t StoreChat::own_id() const { return lobby_.own_id(); }

bool StoreChat::in_lobby() const { return lobby_.LOBBY_ID != 0; }

std::string StoreChat::member_data(std::int64_t steam_id, const char* key) const {
  // Without a lobby or a member the answer is empty, which the readers built on this function then
  // treat like a field that was not set.
  if (!in_lobby() || steam_id == 0) return std::string();
  return lobby_.steam().getLobbyMemberData(lobby_.LOBBY_ID, steam_id, key);
}

std::string StoreChat::status_of(std::int64_t steam_id) const {
  return store::checked_member_status(member_data(steam_id, "status"));
}

std::int64_t StoreChat::side_of(std::int64_t steam_id) const {
  return store::checked_member_side(member_data(steam_id, "player_id"));
}

std::string StoreChat::name_of(std::int64_t steam_id) const {
  // The lobby's own member entry comes first; the store's persona name stands in when there is no
  // entry or its name is empty.
  if (const store::LobbyMember* m = lobby_.get_lobby_member(steam_id); m && !m->steam_name.empty())
    return m->steam_name;
  return lobby_.steam().getFriendPersonaName(steam_id);
}

std::string StoreChat::name_color_of(std::int64_t steam_id) const {
  const std::string color =
      steam_id == own_id() ? lobby_.hooks().name_color() : member_data(steam_id, "name_color");
  // The same check covers the user's own colour and a member's published one.
  return net::Network::is_name_color(color) ? color : std::string();
}

std::string StoreChat::match_key_for_user(std::int64_t steam_id) const {
  const std::string status = status_of(steam_id);
  if (status == store::STATUS_FIGHTING)
    return store::SteamLobby::match_key_for(steam_id,
                                            store::checked_member_id(member_data(steam_id, "opponent_id")));
  if (status == store::STATUS_SPECTATING) {
    // A spectator's match takes two steps: whom they watch, then whom that fighter faces. If
    // member 30 watches 10, and 10 names 20 as opponent, the key is made from 10 and 20, just as
    // it is for fighter 10.
    const std::int64_t fighter = store::checked_member_id(member_data(steam_id, "spectating_id"));
    if (fighter == 0) return std::string();
    return store::SteamLobby::match_key_for(fighter,
                                            store::checked_member_id(member_data(fighter, "opponent_id")));
  }
  return std::string();
}

std::string StoreChat::current_match_key() const { return lobby_.current_match_key(); }

// The user's own status picks the rule. Idle or busy users hear others who are idle or busy,
// fighters and spectators hear those around their match, and with any other status only the user's
// own lines count. Mute and block are not looked at here.
bool StoreChat::can_get_messages_from_user(std::int64_t steam_id) const {
  const std::int64_t me = own_id();
  if (steam_id == me) return true;
  const std::string own = status_of(me);
  const std::string theirs = status_of(steam_id);
  const auto idle = [](const std::string& s) { return s == store::STATUS_IDLE || s == store::STATUS_BUSY; };
  if (idle(own)) return idle(theirs);
  // True when the member's own data says they are spectating this fighter.
  const auto watches = [&](std::int64_t fighter) {
    return theirs == store::STATUS_SPECTATING &&
           store::checked_member_id(member_data(steam_id, "spectating_id")) == fighter;
  };
  // Spectators are found in two ways, by the lobby's list or by their own member data, so either
  // one is enough.
  if (own == store::STATUS_FIGHTING) {
    const std::int64_t opponent = lobby_.OPPONENT_ID;
    return steam_id == opponent ||
           std::find(lobby_.SPECTATORS.begin(), lobby_.SPECTATORS.end(), steam_id) != lobby_.SPECTATORS.end() ||
           (opponent != 0 && watches(opponent)) || watches(me);
  }
  if (own == store::STATUS_SPECTATING) {
    const std::int64_t fighter = lobby_.SPECTATING_ID;
    // The second fighter is known only through the first one's member data. Each id is tested
    // against 0 before use, so an unset id matches nobody.
    const std::int64_t other = store::checked_member_id(member_data(fighter, "opponent_id"));
    return (fighter != 0 && (steam_id == fighter || watches(fighter))) ||
           (other != 0 && (steam_id == other || watches(other)));
  }
  return false;
}

bool StoreChat::is_muted(std::int64_t steam_id) const { return lobby_.muted_users.contains(steam_id); }

bool StoreChat::is_blocked(std::int64_t steam_id) const {
  return blocked_.contains(steam_id) || lobby_.hooks().is_blocked(steam_id);
}

void StoreChat::set_muted(std::int64_t steam_id, bool on) {
  if (on)
    lobby_.muted_users.insert(steam_id);
  else
    lobby_.muted_users.erase(steam_id);
  user_block_state_changed.emit(steam_id);
}

// Blocking takes the member out of the muted set; is_silenced() still covers them through the
// block. Lifting the block therefore does not bring an earlier mute back. Only this object's set
// changes, so a member the lobby's hooks report as blocked stays blocked.
void StoreChat::set_blocked(std::int64_t steam_id, bool on) {
  if (on) {
    blocked_.insert(steam_id);
    lobby_.muted_users.erase(steam_id);
  } else {
    blocked_.erase(steam_id);
  }
  user_block_state_changed.emit(steam_id);
}

void StoreChat::open_profile(std::int64_t steam_id) {
  lobby_.steam().activateGameOverlayToUser("steamid", steam_id);
}

void StoreChat::send_chat_message(const std::string& message, const std::string& scope) {
  const std::string text = trimmed(message);
  if (text.empty() || !in_lobby()) return;
  // Every link carries one limit; the chat input refuses longer lines before they get here.
  if (!net::fits_chat_limit(text)) return engine::log_info(LOG, "not sending a lobby line over the limit");
  engine::Dictionary envelope;
  envelope.set("v", 1);
  envelope.set("text", text);
  envelope.set("scope", scope);
  // Sender, session token and a counter that starts at 1: user 42 with token "ab" sends a third
  // line as "42-ab-3". The receiving side checks the part before the first dash against the real
  // sender.
  envelope.set("id", std::to_string(own_id()) + "-" + lobby_.chat_session_token + "-" +
                         std::to_string(++sequence_));
  // The sender stamps the key so that receivers can file the line without working the match out
  // from member data, which may have changed by then.
  if (scope == "match") envelope.set("match_key", current_match_key());
  if (!lobby_.steam().sendLobbyChatMsg(lobby_.LOBBY_ID, engine::to_json_text(envelope)))
    engine::log_info(LOG, "ERROR: Chat message failed to send.");
}

void StoreChat::on_lobby_message(const engine::Array& a) {
  // (lobby, sender as the store stamps it, text, entry type)
  if (a.size() < 3 || !a[0].is_int() || !a[1].is_int() || !a[2].is_string()) return;
  const std::int64_t sender = a[1].as_int();
  if (!in_lobby() || a[0].as_int() != lobby_.LOBBY_ID) return;
  // The sender is the one given by the store, not one claimed in the text, and must be the user or
  // a member of the lobby.
  if (sender != own_id() && !lobby_.is_store_member(sender)) return;
  const std::string& raw = a[2].as_string();
  if (raw.size() > MAX_ENVELOPE_BYTES) return;
  // Text that is no version 1 envelope is kept whole as the message. A bare "hello" gets an empty
  // scope, and record() then files it by the sender's status.
  std::string text = raw, scope, match_key, id;
  if (engine::JsonResult parsed = engine::parse_json(raw, MAX_ENVELOPE_BYTES, 4);
      parsed && parsed->is_dictionary()) {
    const engine::Dictionary& d = parsed->as_dictionary();
    const engine::Variant* v = d.find("v");
    if (v && v->is_int() && v->as_int() == 1) {
      text = text_of(d, "text");
      scope = text_of(d, "scope");
      match_key = text_of(d, "match_key");
      id = text_of(d, "id");
      // An id names its sender: one that names another cannot stand against duplicates.
      if (!id.starts_with(std::to_string(sender) + "-")) id.clear();
    }
  }
  // Over the one limit the line was not made by this game's input: refused whole.
  if (text.empty() || !net::fits_chat_limit(text)) return;
  // Filed before the signal, so a listener that reads the history already finds the line there.
  record(sender, text, scope, match_key, id);
  chat_message_received.emit(sender, text, scope, match_key);
}

void StoreChat::record(std::int64_t sender, const std::string& text, const std::string& scope,
                       const std::string& match_key, const std::string& id) {
  const bool own = sender == own_id();
  // Only the filing is skipped for a silenced sender; the signal still goes out, and its listeners
  // have to check for themselves.
  if (!own && is_silenced(sender)) return;
  std::string key;
  bool to_match = false;
  if (scope == "lobby") {
  } else if (scope == "match") {
    to_match = true;
    // The stamped key wins; without one, the user's own line takes the current match and another's
    // line takes the match their member data points to.
    key = !match_key.empty() ? match_key : own ? current_match_key() : match_key_for_user(sender);
  } else {
    // With no known scope the sender's status decides: fighting or spectating files the line under
    // a match, anything else under the lobby.
    const std::string status = own ? lobby_.get_status() : status_of(sender);
    if (status == store::STATUS_FIGHTING || status == store::STATUS_SPECTATING) {
      to_match = true;
      key = own ? current_match_key() : match_key_for_user(sender);
    }
  }
  engine::Dictionary entry;
  entry.set("steam_id", sender);
  entry.set("message", text);
  entry.set("id", id);
  if (!to_match) {
    lobby_.lobby_chat_history.push_back(std::move(entry));
    while (lobby_.lobby_chat_history.size() > CHAT_HISTORY_LOBBY_MAX) lobby_.lobby_chat_history.erase_at(0);
    return;
  }
  // A match line whose match cannot be told is left out of the records rather than put in the
  // lobby's.
  if (key.empty()) return;
  if (!lobby_.match_chat_history.has(key)) lobby_.match_chat_history.set(key, engine::Array());
  engine::Variant* list = lobby_.match_chat_history.find(key);
  // as_array() below needs an array, so any other value found under the key is replaced by an
  // empty one.
  if (!list->is_array()) *list = engine::Array();
  engine::Array& entries = list->as_array();
  entries.push_back(std::move(entry));
  while (entries.size() > CHAT_HISTORY_MATCH_MAX) entries.erase_at(0);
}

const engine::Array& StoreChat::lobby_history() const { return lobby_.lobby_chat_history; }

// The result points into the lobby's own record, not to a copy, so it should be read at once
// rather than kept while new lines are filed.
const engine::Array* StoreChat::match_history(const std::string& match_key) const {
  if (match_key.empty()) return nullptr;
  const engine::Variant* v = lobby_.match_chat_history.find(match_key);
  return v && v->is_array() ? &v->as_array() : nullptr;
}

}  // namespace app
