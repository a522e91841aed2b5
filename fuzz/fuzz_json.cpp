// Parses arbitrary text; whatever parses must read back equal from its own JSON text, and turning
// decimal keys into whole numbers must keep every entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::JsonResult first = engine::parse_json(text);
  if (!first) {
    if (first.error().empty()) std::abort();
    return 0;
  }
  const engine::JsonResult second = engine::parse_json(engine::to_json_text(*first));
  if (!second || !(*second == *first)) std::abort();
  if (first->is_dictionary()) {
    const engine::Dictionary& dict = first->as_dictionary();
    if (engine::keys_to_ints(dict).size() != dict.size()) std::abort();
  }
  return 0;
}
