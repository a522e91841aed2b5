/*
 * Stands between the chat window and one store lobby, keeping no chat state of its own: each read
 * asks the lobby or Steam again at the moment of the call. Lobby events come the other way,
 * through five connections made in the constructor that re-emit on this object's own signals until
 * the destructor cuts them. Raw member data goes through one private reader, and the status, side
 * and colour getters check its text before handing it out.
 */
#include "app/chat/StoreChat.h"

#include "net/Network.h"
#include "store/Steam.h"
#include "store/lobby/LobbyMember.h"
#include "store/lobby/SteamLobby.h"

namespace app {

StoreChat::StoreChat(store::SteamLobby& lobby) : lobby_(lobby) {
  // The handlers capture this, so each connection has to be cut before the object is gone.
  const engine::ConnectionId line = lobby_.chat_message_received.connect(
      [this](std::int64_t id, const std::string& m, const std::string& scope, const std::string& key) {
        chat_message_received.emit(id, m, scope, key);
      });
  const engine::ConnectionId block =
      lobby_.user_block_state_changed.connect([this](std::int64_t id) { user_block_state_changed.emit(id); });
  const engine::ConnectionId synced =
      lobby_.chat_history_synced.connect([this] { chat_history_synced.emit(); });
  const engine::ConnectionId loading =
      lobby_.chat_history_loading_changed.connect([this] { chat_history_loading_changed.emit(); });
  const engine::ConnectionId flood =
      lobby_.chat_flood_muted.connect([this](std::int64_t id) { chat_flood_muted.emit(id); });
  // The connection ids are captured by value because the locals end with the constructor, while
  // this undo step runs only in the destructor. It calls into the lobby, which must still exist
  // then.
  disconnects_.push_back([this, line, block, synced, loading, flood] {
    lobby_.chat_flood_muted.disconnect(flood);
    lobby_.chat_message_received.disconnect(line);
    lobby_.user_block_state_changed.disconnect(block);
    lobby_.chat_history_synced.disconnect(synced);
    lobby_.chat_history_loading_changed.disconnect(loading);
  });
}

StoreChat::~StoreChat() {
  // Runs before the members are destroyed, so no lobby event can reach a signal that is already
  // gone.
  for (const auto& undo : disconnects_) undo();
}

std::int64_t StoreChat::own_id() const { return lobby_.own_id(); }

bool StoreChat::in_lobby() const { return lobby_.LOBBY_ID != 0; }

std::string StoreChat::member_data(std::int64_t steam_id, const char* key) const {
  // With no lobby or a zero id Steam is not asked. The empty text goes on to the callers' checks
  // like any other value.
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
  // The lobby's own member record comes first; an unknown member or one with an empty name falls
  // back to Steam's persona name.
  if (const store::LobbyMember* m = lobby_.get_lobby_member(steam_id); m && !m->steam_name.empty())
    return m->steam_name;
  return lobby_.steam().getFriendPersonaName(steam_id);
}

std::string StoreChat::name_color_of(std::int64_t steam_id) const {
  // The own colour comes from the hooks, not from member data, so it is found outside a lobby too.
  const std::string color =
      steam_id == own_id() ? lobby_.hooks().name_color() : member_data(steam_id, "name_color");
  return net::Network::is_name_color(color) ? color : std::string();
}

std::string StoreChat::match_key_for_user(std::int64_t steam_id) const {
  return lobby_.match_key_for_user(steam_id);
}

std::string StoreChat::current_match_key() const { return lobby_.current_match_key(); }

bool StoreChat::can_get_messages_from_user(std::int64_t steam_id) const {
  return lobby_.can_get_messages_from_user(steam_id);
}

bool StoreChat::is_muted(std::int64_t steam_id) const { return lobby_.is_muted(steam_id); }

bool StoreChat::is_blocked(std::int64_t steam_id) const { return lobby_.is_blocked(steam_id); }

void StoreChat::set_muted(std::int64_t steam_id, bool on) { lobby_.set_muted(steam_id, on); }

void StoreChat::set_blocked(std::int64_t steam_id, bool on) { lobby_.set_blocked(steam_id, on); }

void StoreChat::open_profile(std::int64_t steam_id) {
  lobby_.steam().activateGameOverlayToUser("steamid", steam_id);
}

void StoreChat::send_chat_message(const std::string& message, const std::string& scope) {
  lobby_.send_chat_message(message, scope);
}

const engine::Array& StoreChat::lobby_history() const { return lobby_.lobby_chat_history; }

const engine::Array* StoreChat::match_history(const std::string& match_key) const {
  if (match_key.empty()) return nullptr;
  // Null covers an empty key, an unknown key and a value that is not an array. Otherwise the
  // pointer leads into the lobby's record, so use it at once and don't keep it across changes to
  // that record.
  const engine::Variant* v = lobby_.match_chat_history.find(match_key);
  return v && v->is_array() ? &v->as_array() : nullptr;
}

bool StoreChat::loading_lobby_history() const { return lobby_.loading_lobby_chat_history; }

bool StoreChat::loading_match_history() const { return lobby_.loading_match_chat_history; }

}  // namespace app
