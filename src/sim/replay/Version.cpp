#include "sim/replay/Version.h"

namespace sim {

namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string_view current_base_version(std::string_view running_version) {
  return running_version.substr(0, running_version.find('-'));
}

std::string_view base_version(std::string_view version) {
  // Splitting at every "-" and joining again without the last piece is the prefix before the last "-".
  const std::size_t dash = version.rfind('-');
  if (dash == std::string_view::npos) return version;
  const std::string_view last = version.substr(dash + 1);
  if (last.empty() || last.size() > 10) return version;
  for (char c : last) {
    if (!is_hex_digit(c)) return version;
  }
  return version.substr(0, dash);
}

}  // namespace sim
