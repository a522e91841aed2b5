#pragma once
// The rooms of the lobby screen's list as plain records: the relay's room list entries and the LAN
// rooms made into one shape, the text a row shows, and the filters and orders the screen applies.
// Entries come from the relay server or from the network, so every key is read by type and a value
// of the wrong type counts as missing.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Variant.h"

namespace app::room_list {

// A copy with `players` filled from `started` (2 or 1), `max_players` 2 and `version` text when missing.
engine::Dictionary normalize(const engine::Dictionary& entry);
// The dictionary entries of a relay room list, normalised; anything else in it is dropped.
std::vector<engine::Dictionary> from_relay_list(const engine::Array& list);
// The rooms discovery heard, as entries keyed "address:port"; rooms without an address or a port
// above 0 are left out.
std::vector<engine::Dictionary> from_lan_rooms(const engine::Array& rooms);
bool is_full(const engine::Dictionary& entry);
// What a row shows: name (or "<host>'s room"), version (or "unknown"), counts and the code as `id`.
engine::Dictionary row_data(const engine::Dictionary& entry);

// The version text without a last dash-separated part of 1 to 10 hexadecimal digits.
std::string base_version(const std::string& version);

struct Filter {
  bool include_full = false;
  bool same_version = false;
  bool show_custom = true;
  bool show_vanilla = true;
  std::string search;        // as typed; trimmed and lower-cased here
  std::string game_version;  // the running game's version
  bool by_name = false;      // else by player count
};
std::vector<engine::Dictionary> filter_and_sort(const std::vector<engine::Dictionary>& entries,
                                                const Filter& filter);

// "Connected players: N"'s colour as #rrggbb: green up to 200, then green-yellow, yellow, orange, red
// past each further 200.
std::string player_count_color(std::int64_t count);

}  // namespace app::room_list
