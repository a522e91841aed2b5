// The room after a match: a player who leaves the match but not the room goes back to it with the
// same connection and the same opponent, so the two can start another match (or a replay challenge)
// without meeting again.

#include "net/Network.h"
#include "net/relay/RelayLink.h"

namespace net {

bool Network::leave_match_keep_room() {
  const bool relay_room = !direct_connect && relay_connected() && !relay_room_code.empty();
  const bool lan_session = direct_connect && peer_ != nullptr && multiplayer_active;
  if (!relay_room && !lan_session) return false;
  // The room's spectators are told that the match they watch has ended.
  if (match_live && relay_room && !relay_spectating)
    relay_link()->call_server("relay_to_spectators", {"match_ended_for_spectators", engine::Array{}});
  if (relay_spectating) end_spectate();

  const bool host = multiplayer_host;
  const auto kept_players = players;
  const auto kept_ids = network_ids;
  const auto kept_colors = player_name_colors;
  const auto kept_name_colors = relay_name_colors;
  const auto kept_lan_ready = lan_ready;
  const bool kept_peer_ready = peer_ready;

  _reset_match_state();
  character_select_open = false;
  relay_room_info = {};
  relay_match_chat_history.clear();
  relay_match_settings = {};
  relay_ready = false;
  match_live = false;
  _stop_relay_spectating();
  relay_spectator_frames = {};

  multiplayer_active = true;
  multiplayer_host = host;
  players = kept_players;
  network_ids = kept_ids;
  player_name_colors = kept_colors;
  relay_name_colors = kept_name_colors;
  lan_ready = kept_lan_ready;
  peer_ready = kept_peer_ready;
  return true;
}

}  // namespace net
