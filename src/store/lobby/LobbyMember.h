#pragma once
// One store lobby member as the last member list refresh saw it: built from the member's data at
// that moment, with every value checked where it is read (a status outside the four the game writes
// reads as empty, ids and sides that are not plain decimals read as 0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace store {

inline constexpr std::string_view STATUS_IDLE = "idle";
inline constexpr std::string_view STATUS_BUSY = "busy";
inline constexpr std::string_view STATUS_FIGHTING = "fighting";
inline constexpr std::string_view STATUS_SPECTATING = "spectating";
// A member's character name as shown; longer texts read as empty.
inline constexpr std::size_t MAX_MEMBER_CHARACTER_BYTES = 128;

struct LobbyMember {
  std::int64_t steam_id = 0;
  std::string steam_name;
  std::string status;
  std::string character;
  std::int64_t player_id = 0;
  std::int64_t opponent_id = 0;
  std::int64_t spectating_id = 0;
  bool game_started = false;

  bool operator==(const LobbyMember&) const = default;
};

// Member data as read: each returns the checked value, or the empty one.
std::string checked_member_status(std::string_view text);
// A store id or side written in decimal: 0 unless it is digits only, without a leading zero, and fits.
std::int64_t checked_member_id(std::string_view text);
// "1" or "2" as the side; anything else 0.
std::int64_t checked_member_side(std::string_view text);
// "hp_pct": a whole percentage 0 to 100 written in decimal; nothing otherwise.
std::optional<std::int64_t> checked_member_hp_pct(std::string_view text);
std::string checked_member_character(std::string_view text);

}  // namespace store
