// Style files and styles from peers are anyone's bytes: they must be refused with a reason or give a
// record whose every particle number is finite and whose check is a fixed point, never a crash.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/MsgPack.h"
#include "sim/style/AuraEntries.h"
#include "sim/style/StyleRecord.h"

namespace {

void check_settings(const std::optional<sim::ParticleSettings>& settings) {
  if (!settings) return;
  for (const auto& [key, value] : settings->values) {
    if (!key.is_string() || !sim::find_particle_setting(key.as_string())) std::abort();
    if (value.is_real() && !std::isfinite(value.as_real())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::DecodeLimits limits;
  limits.max_bytes = sim::MAX_STYLE_BYTES;
  limits.max_depth = sim::MAX_STYLE_DEPTH;
  const engine::DecodeResult decoded = engine::decode_msgpack(std::span(data, size), limits);
  if (!decoded) return 0;
  const sim::StyleResult style = sim::sanitize_style(*decoded);
  if (!style) {
    if (style.error().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (style->auras && style->auras->size() > sim::MAX_AURA_SLOTS) std::abort();
  if (style->modifiers.size() > sim::MAX_MODIFIERS) std::abort();
  check_settings(style->aura_settings);
  check_settings(style->aura_settings_2);
  if (style->auras)
    for (const sim::AuraSlot& slot : *style->auras) check_settings(slot.settings);
  if (style->custom_hitspark) {
    check_settings(style->custom_hitspark->particles);
    check_settings(style->custom_hitspark->particles_2);
  }
  if (sim::expand_aura_entries(sim::style_auras(*style)).size() > sim::MAX_AURA_INTERNAL) std::abort();
  // Checked once, a record passes again unchanged, byte for byte.
  const engine::Bytes once = engine::encode_msgpack(sim::style_to_variant(*style));
  const sim::StyleResult again = sim::sanitize_style(engine::Variant(sim::style_to_variant(*style)));
  if (!again || engine::encode_msgpack(sim::style_to_variant(*again)) != once) std::abort();
  return 0;
}
