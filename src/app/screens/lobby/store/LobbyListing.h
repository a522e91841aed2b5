#pragma once
// The store's found lobbies as the browser lists them: what each row is given, when a lobby is full,
// and the two orders. The lobby data comes from whoever made the lobby, so every value is taken as text
// and checked here; counts come from the store.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Variant.h"

namespace app::store_lobby {

// One found lobby as read from the store once, before the rows are ordered and built.
struct ListedLobby {
  std::int64_t id = 0;
  std::string name;        // lobby data "name", as read
  std::string version;     // lobby data "version"
  std::string charloader;  // lobby data "charloader"
  std::int64_t player_count = 0;
  std::int64_t max_players = 0;  // 0 when the store does not know it
};

// Full when the limit is above 0 and the count has reached it; a limit of 0 is never full.
bool is_full(const ListedLobby& lobby);
// The row's record: "name" (as read: the row filters it), "version", "player_count", "max_players",
// "charloader_enabled" (true only for "Yes"), "charloader_enabled_text" ("Yes", "No" or "N/A"), "id".
engine::Dictionary row_data(const ListedLobby& lobby);

// Both orders are descending. By count: more members first, then the greater name, then the greater
// id. By name: the greater name, then the greater id. Names compare by character codes, case-sensitive.
bool sort_player_count(const ListedLobby& a, const ListedLobby& b);
bool sort_name(const ListedLobby& a, const ListedLobby& b);
// Sorts in place with the order the sort selector names (1: by name, any other: by count).
void sort_lobbies(std::vector<ListedLobby>& lobbies, int sort_entry);

}  // namespace app::store_lobby
