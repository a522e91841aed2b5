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
    if (first.error.message.empty()) std::abort();
    return 0;
  }
  const engine::JsonResult second = engine::parse_json(engine::to_json_text(*first.value));
  if (!second || !(*second.value == *first.value)) std::abort();
  if (first.value->is_dictionary()) {
    const engine::Dictionary& dict = first.value->as_dictionary();
    if (engine::keys_to_ints(dict).size() != dict.size()) std::abort();
  }
  return 0;
}
