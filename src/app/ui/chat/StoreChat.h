#pragma once
// What the chat window reads and sends of a store lobby's chat: the lobby's members, their status and
// match keys, the chat records, mute and block, and one signal per accepted lobby line. Every read is
// checked where it is made: statuses, sides and ids go through LobbyMember's readers, and a member's
// colour counts only as six hex digits.
//
// The lobby keeps the records; this side only reads them, except for the lines it files itself as
// they arrive (the envelope {"v": 1, "text", "scope", "id", "match_key"} of lobby chat), since the
// lobby's service has no chat filing of its own yet.

#include <cstdint>
#include <set>
#include <string>

#include "engine/Signal.h"
#include "engine/Variant.h"

namespace store {
class SteamLobby;
}

namespace app {

class StoreChat {
 public:
  static constexpr std::size_t CHAT_HISTORY_LOBBY_MAX = 1000;
  static constexpr std::size_t CHAT_HISTORY_MATCH_MAX = 300;

  explicit StoreChat(store::SteamLobby& lobby);
  ~StoreChat();
  StoreChat(const StoreChat&) = delete;
  StoreChat& operator=(const StoreChat&) = delete;

  store::SteamLobby& lobby() const { return lobby_; }
  std::int64_t own_id() const;
  bool in_lobby() const;
  // A member's status as its member data says (the own one as the lobby keeps it); "" when unknown.
  std::string status_of(std::int64_t steam_id) const;
  // A member's side from its member data ("player_id"): 1, 2 or 0.
  std::int64_t side_of(std::int64_t steam_id) const;
  std::string name_of(std::int64_t steam_id) const;
  // The member's published name colour (six hex digits), the own chosen one for the user; else "".
  std::string name_color_of(std::int64_t steam_id) const;
  // The match a member fights or watches, from member data; "" when idle, busy or without one.
  std::string match_key_for_user(std::int64_t steam_id) const;
  std::string current_match_key() const;
  // Whether the member's lines belong to the user's own conversation, by the user's status.
  bool can_get_messages_from_user(std::int64_t steam_id) const;

  bool is_muted(std::int64_t steam_id) const;
  bool is_blocked(std::int64_t steam_id) const;
  bool is_silenced(std::int64_t steam_id) const { return is_muted(steam_id) || is_blocked(steam_id); }
  void set_muted(std::int64_t steam_id, bool on);
  // A block includes a mute.
  void set_blocked(std::int64_t steam_id, bool on);
  void open_profile(std::int64_t steam_id);

  // One line to the lobby, in its envelope; the line shows when the store hands it back.
  void send_chat_message(const std::string& message, const std::string& scope = "");
  const engine::Array& lobby_history() const;
  // The match record of a key, or null.
  const engine::Array* match_history(const std::string& match_key) const;
  bool loading_lobby_history() const { return false; }
  bool loading_match_history() const { return false; }

  // (sender, text, scope, the sender's stamped match key) for every accepted lobby line, silenced
  // senders included.
  engine::Signal<std::int64_t, std::string, std::string, std::string> chat_message_received;
  engine::Signal<std::int64_t> user_block_state_changed;
  engine::Signal<> chat_history_synced;
  engine::Signal<> chat_history_loading_changed;

 private:
  void on_lobby_message(const engine::Array& args);
  void record(std::int64_t sender, const std::string& text, const std::string& scope,
              const std::string& match_key, const std::string& id);
  std::string member_data(std::int64_t steam_id, const char* key) const;

  store::SteamLobby& lobby_;
  engine::ConnectionId message_connection_ = 0;
  std::set<std::int64_t> blocked_;
  std::int64_t sequence_ = 0;
};

}  // namespace app
