#pragma once
// The one limit of a chat line (or emote) that every link carries whole: the direct and LAN links,
// the relay (which cuts its chat at this many characters) and the store lobby's chat. Counted in
// characters (code points) of UTF-8, so a line of the limit is at most four bytes a character.

#include <cstddef>
#include <string_view>

namespace engine {

inline constexpr std::size_t MAX_CHAT_MESSAGE_CHARS = 300;
inline constexpr std::size_t MAX_CHAT_MESSAGE_BYTES = 4 * MAX_CHAT_MESSAGE_CHARS;

// Characters (code points) of a UTF-8 text: the bytes that start one.
inline std::size_t utf8_chars(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

inline bool fits_chat_limit(std::string_view text) {
  return text.size() <= MAX_CHAT_MESSAGE_BYTES && utf8_chars(text) <= MAX_CHAT_MESSAGE_CHARS;
}

}  // namespace engine
