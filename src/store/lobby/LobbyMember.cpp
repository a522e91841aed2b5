/*
 * Turns member data texts into checked values; each function stands alone and answers bad input
 * with an empty value instead of an error.
 */
#include "store/lobby/LobbyMember.h"

#include <charconv>

namespace store {

std::string checked_member_status(std::string_view text) {
  for (std::string_view known : {STATUS_IDLE, STATUS_BUSY, STATUS_FIGHTING, STATUS_SPECTATING})
    if (text == known) return std::string(known);
  return std::string();
}

std::int64_t checked_member_id(std::string_view text) {
  if (text.empty() || text.front() == '0') return 0;
  std::int64_t value = 0;
  // Parsing stops at the first non-digit: "12a" yields 12 with ptr at the "a", so the end must be
  // compared too.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading minus; ids never have one.
  if (ec != std::errc() || ptr != text.data() + text.size() || value <= 0) return 0;
  return value;
}

std::int64_t checked_member_side(std::string_view text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  return 0;
}

std::optional<std::int64_t> checked_member_hp_pct(std::string_view text) {
  // "0" and "100" pass; "05" is refused.
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < 0 || value > 100) return std::nullopt;
  return value;
}

std::string checked_member_character(std::string_view text) {
  if (text.size() > MAX_MEMBER_CHARACTER_BYTES) return std::string();
  // Without the cast, UTF-8 bytes from 0x80 up would count as negative where char is signed, and
  // so as control characters.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return std::string();
  return std::string(text);
}

}  // namespace store
