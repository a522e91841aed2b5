#pragma once
// What the session's files (Network*.cpp) share: the log's tag, a line on the console, a received
// value shown short in a refusal's line, and whether a number names a side.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/Variant.h"

namespace net::network_log {

inline constexpr std::string_view LOG = "Network";

inline void console(const std::string& line) { engine::log_info(LOG, line); }

inline std::string describe(const engine::Variant& v) {
  if (v.is_string()) return v.as_string().substr(0, 80);
  if (v.is_int()) return std::to_string(v.as_int());
  return engine::Variant::type_name(v.type());
}

inline bool is_side(std::int64_t pid) { return pid == 1 || pid == 2; }

}  // namespace net::network_log
