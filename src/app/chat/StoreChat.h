#pragma once
// What the chat window reads and sends of a store lobby's chat, over the lobby's own chat part
// (records, envelope, mute and block): the members, their status, sides, names and colours as the
// window draws them, each read checked where it is made (statuses, sides and ids through
// LobbyMember's readers; a colour only as six hex digits). The lobby's chat signals are passed on,
// and given back when the window goes, since the lobby outlives every screen.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Signal.h"
#include "engine/Variant.h"

namespace store {
class SteamLobby;
}

namespace app {

class StoreChat {
 public:
  explicit StoreChat(store::SteamLobby& lobby);
  ~StoreChat();
  StoreChat(const StoreChat&) = delete;
  StoreChat& operator=(const StoreChat&) = delete;

  store::SteamLobby& lobby() const { return lobby_; }
  std::int64_t own_id() const;
  bool in_lobby() const;
  // A member's status as its member data says; "" when unknown.
  std::string status_of(std::int64_t steam_id) const;
  // A member's side from its member data ("player_id"): 1, 2 or 0.
  std::int64_t side_of(std::int64_t steam_id) const;
  std::string name_of(std::int64_t steam_id) const;
  // The member's published name colour (six hex digits), the own chosen one for the user; else "".
  std::string name_color_of(std::int64_t steam_id) const;
  std::string match_key_for_user(std::int64_t steam_id) const;
  std::string current_match_key() const;
  bool can_get_messages_from_user(std::int64_t steam_id) const;

  bool is_muted(std::int64_t steam_id) const;
  bool is_blocked(std::int64_t steam_id) const;
  bool is_silenced(std::int64_t steam_id) const { return is_muted(steam_id) || is_blocked(steam_id); }
  void set_muted(std::int64_t steam_id, bool on);
  void set_blocked(std::int64_t steam_id, bool on);
  void open_profile(std::int64_t steam_id);

  // One line to the lobby; it shows when the store hands it back.
  void send_chat_message(const std::string& message, const std::string& scope = "");
  const engine::Array& lobby_history() const;
  // The match record of a key, or null.
  const engine::Array* match_history(const std::string& match_key) const;
  bool loading_lobby_history() const;
  bool loading_match_history() const;

  // The lobby's: (sender, text, scope, match key) for every accepted lobby line, silenced senders too.
  engine::Signal<std::int64_t, std::string, std::string, std::string> chat_message_received;
  engine::Signal<std::int64_t> user_block_state_changed;
  engine::Signal<> chat_history_synced;
  engine::Signal<> chat_history_loading_changed;
  // A member muted for flooding the chat.
  engine::Signal<std::int64_t> chat_flood_muted;

 private:
  std::string member_data(std::int64_t steam_id, const char* key) const;

  store::SteamLobby& lobby_;
  std::vector<std::function<void()>> disconnects_;
};

}  // namespace app
