/*
 * Text over the limit is cut on a character boundary and gains its full byte count.
 */
#include "engine/Excerpt.h"

#include "engine/Files.h"

namespace engine {

std::string excerpt(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  return cut_utf8_bytes(text, max_bytes) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace engine
