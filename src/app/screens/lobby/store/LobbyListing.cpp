#include "app/screens/lobby/store/LobbyListing.h"

#include <algorithm>

namespace app::store_lobby {

bool is_full(const ListedLobby& lobby) {
  return lobby.max_players > 0 && lobby.player_count >= lobby.max_players;
}

engine::Dictionary row_data(const ListedLobby& lobby) {
  const bool yes = lobby.charloader == "Yes";
  const bool known = yes || lobby.charloader == "No";
  return engine::Dictionary{{"name", lobby.name},
                            {"version", lobby.version},
                            {"player_count", lobby.player_count},
                            {"max_players", lobby.max_players},
                            {"charloader_enabled", yes},
                            {"charloader_enabled_text", known ? lobby.charloader : std::string("N/A")},
                            {"id", lobby.id}};
}

bool sort_name(const ListedLobby& a, const ListedLobby& b) {
  // std::string compares bytes as unsigned: UTF-8 keeps the order of the character codes.
  if (a.name != b.name) return a.name > b.name;
  return a.id > b.id;
}

bool sort_player_count(const ListedLobby& a, const ListedLobby& b) {
  if (a.player_count != b.player_count) return a.player_count > b.player_count;
  return sort_name(a, b);
}

void sort_lobbies(std::vector<ListedLobby>& lobbies, int sort_entry) {
  // The store is read once per list, before sorting: an order read afresh at each comparison could
  // change under the sort and break it.
  std::sort(lobbies.begin(), lobbies.end(), sort_entry == 1 ? sort_name : sort_player_count);
}

}  // namespace app::store_lobby
