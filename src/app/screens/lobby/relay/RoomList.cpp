/*
 * Brings room records from two sources into one dictionary shape and prepares them for display.
 * Relay entries and LAN rooms both pass through normalize, so the later steps can count on the
 * same keys. filter_and_sort then picks and orders the entries, and row_data turns one entry into
 * the text of a row. The functions keep no state: they read their arguments and return new values.
 */
#include "app/screens/lobby/relay/RoomList.h"

#include <algorithm>
#include <cctype>

#include "net/ProfanityFilter.h"

namespace app::room_list {

namespace {

// A missing key and a value of another type both read as "", so callers need just one empty()
// test.
std::string text(const engine::Dictionary& d, const char* key) {
  const engine::Variant v = d.get(key, {});
  return v.is_string() ? v.as_string() : std::string();
}

// Just a value held as an integer counts; anything else, such as a number kept as text, gives the
// fallback.
std::int64_t whole(const engine::Dictionary& d, const char* key, std::int64_t fallback) {
  const engine::Variant v = d.get(key, {});
  return v.is_int() ? v.as_int() : fallback;
}

bool flag(const engine::Dictionary& d, const char* key, bool fallback) {
  const engine::Variant v = d.get(key, {});
  return v.is_bool() ? v.as_bool() : fallback;
}

// tolower is undefined for negative values other than EOF, so a char goes through unsigned char
// first. The work is done byte by byte, so a letter stored in several bytes is not folded as one
// letter.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  // Blank text must return here, because substr throws when its start is npos. For "  ab " first
  // is 2 and the last kept index is 3, which gives a length of 2.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

}  // namespace

engine::Dictionary normalize(const engine::Dictionary& entry) {
  engine::Dictionary out = entry.duplicate(true);
  // An entry with `started` true and no whole-number `players` gets 2; together with the default
  // maximum of 2 it then counts as full.
  if (!out.get("players", {}).is_int()) out.set("players", flag(entry, "started", false) ? 2 : 1);
  if (!out.get("max_players", {}).is_int()) out.set("max_players", 2);
  const engine::Variant version = entry.get("version", {});
  // Nil is caught before the conversion so that a missing version becomes "" and can later be
  // shown as unknown. Another type, such as a number, is turned into its display text.
  if (!version.is_string())
    out.set("version", version.is_nil() ? std::string() : version.to_display_string());
  return out;
}

std::vector<engine::Dictionary> from_relay_list(const engine::Array& list) {
  std::vector<engine::Dictionary> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].is_dictionary()) out.push_back(normalize(list[i].as_dictionary()));
  return out;
}

std::vector<engine::Dictionary> from_lan_rooms(const engine::Array& rooms) {
  std::vector<engine::Dictionary> out;
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    if (!rooms[i].is_dictionary()) continue;
    const engine::Dictionary& room = rooms[i].as_dictionary();
    const std::string address = text(room, "ip");
    const std::int64_t port = whole(room, "port", 0);
    // Both parts are needed to build the code below. A missing port reads as 0 and so is dropped
    // here too.
    if (address.empty() || port <= 0) continue;
    const std::string host = text(room, "host");
    std::string name = text(room, "name");
    if (name.empty()) name = host + "'s room";
    const std::int64_t players = whole(room, "players", 1);
    // `started` is worked out from the player count: 1 gives false, 2 gives true. A room that does
    // not tell `charloader_enabled` counts as having it on, the same default that row_data and
    // filter_and_sort use.
    engine::Dictionary entry{{"code", address + ":" + std::to_string(port)},
                             {"ip", address},
                             {"port", port},
                             {"name", name},
                             {"host", host},
                             {"started", players >= 2},
                             {"players", players},
                             {"max_players", 2},
                             {"version", text(room, "version")},
                             {"charloader_enabled", flag(room, "charloader_enabled", true)},
                             {"spectators", 0}};
    out.push_back(normalize(entry));
  }
  return out;
}

bool is_full(const engine::Dictionary& entry) {
  const std::int64_t max_players = whole(entry, "max_players", 2);
  // A maximum of 0 or less means no limit, so such a room is never full. With the defaults 1 of 2
  // is open and 2 of 2 is full.
  return max_players > 0 && whole(entry, "players", 1) >= max_players;
}

engine::Dictionary row_data(const engine::Dictionary& entry) {
  // Room and host names are other players' words: the row shows them through the word filter.
  std::string name = net::ProfanityFilter::filter(text(entry, "name"));
  // The test comes after filtering, so a name that the filter leaves empty also falls back to the
  // host.
  if (name.empty()) name = net::ProfanityFilter::filter(text(entry, "host")) + "'s room";
  std::string version = text(entry, "version");
  if (version.empty()) version = "unknown";
  const bool charloader = flag(entry, "charloader_enabled", true);
  return engine::Dictionary{{"name", name},
                            {"version", version},
                            {"player_count", whole(entry, "players", 1)},
                            {"max_players", whole(entry, "max_players", 2)},
                            {"charloader_enabled", charloader},
                            {"charloader_enabled_text", charloader ? "Yes" : "No"},
                            {"id", text(entry, "code")}};
}

// For example "1.4-a1b2c3" gives "1.4", while "1.4-test" stays whole because t and s are not
// hexadecimal. Just the last dash counts: "1.4-beta-a1b2" gives "1.4-beta".
std::string base_version(const std::string& version) {
  const auto dash = version.rfind('-');
  if (dash == std::string::npos) return version;
  const std::string last = version.substr(dash + 1);
  // The empty check matters because all_of is true for an empty range; without it "1.4-" would
  // lose its dash.
  const bool hex =
      !last.empty() && last.size() <= 10 &&
      std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
  return hex ? version.substr(0, dash) : version;
}

std::vector<engine::Dictionary> filter_and_sort(const std::vector<engine::Dictionary>& entries,
                                                const Filter& filter) {
  const std::string search = lower(trimmed(filter.search));
  const std::string game_base = base_version(filter.game_version);
  std::vector<engine::Dictionary> out;
  for (const engine::Dictionary& entry : entries) {
    if (is_full(entry) && !filter.include_full) continue;
    if (filter.same_version) {
      const std::string version = text(entry, "version");
      // A room of unknown version is dropped even when the game's own version is empty, since two
      // empty texts would otherwise match.
      if (version.empty() || base_version(version) != game_base) continue;
    }
    const bool custom = flag(entry, "charloader_enabled", true);
    // Each entry is tested against the one switch for its kind, so turning both off leaves an
    // empty list.
    if (custom ? !filter.show_custom : !filter.show_vanilla) continue;
    if (!search.empty()) {
      // The spaces between the parts stop a search without spaces from matching across the end of
      // one field and the start of the next.
      const std::string haystack = lower(text(entry, "code") + " " + text(entry, "name") + " " +
                                         text(entry, "host") + " " + text(entry, "ip"));
      if (haystack.find(search) == std::string::npos) continue;
    }
    out.push_back(entry);
  }
  // Rooms with equal keys keep their order across refreshes through the last tie-break by code.
  const auto by_name = [](const engine::Dictionary& a, const engine::Dictionary& b) {
    const std::string na = lower(text(a, "name")), nb = lower(text(b, "name"));
    if (na != nb) return na < nb;
    return text(a, "code") < text(b, "code");
  };
  // Open rooms come before full ones, then larger player counts unless sorting by name, then name,
  // then code. Two entries equal in every key compare false both ways, as std::sort requires.
  std::sort(out.begin(), out.end(), [&](const engine::Dictionary& a, const engine::Dictionary& b) {
    const bool fa = is_full(a), fb = is_full(b);
    if (fa != fb) return !fa;
    if (!filter.by_name) {
      const std::int64_t pa = whole(a, "players", 1), pb = whole(b, "players", 1);
      if (pa != pb) return pa > pb;
    }
    return by_name(a, b);
  });
  return out;
}

std::string player_count_color(std::int64_t count) {
  // The limits are tested from the top down and are exclusive: 800 is still orange and 801 is red.
  if (count > 800) return "#ff0000";
  if (count > 600) return "#ffa600";
  if (count > 400) return "#ffff00";
  if (count > 200) return "#adff2e";
  return "#00ff00";
}

}  // namespace app::room_list
