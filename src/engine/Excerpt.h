#pragma once
// Outside text (a name from a file or a peer) quoted in a reason: cut to a bounded length, so a hostile
// megabyte of name does not become a megabyte of log, screen or standard error.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t MAX_EXCERPT_BYTES = 100;

// The text whole when it fits; else its start, cut at a UTF-8 character boundary within `max_bytes`,
// then "..." and the whole length ("abc... (1000000 bytes)").
std::string excerpt(std::string_view text, std::size_t max_bytes = MAX_EXCERPT_BYTES);

}  // namespace engine
