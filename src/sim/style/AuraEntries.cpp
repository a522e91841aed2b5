/*
 * Turns a style record into a flat list of emitters and maps limb names. Slots come from the
 * record's list or its legacy fields, limb names are migrated before the pair test, and each pair
 * becomes two entries that differ only in `pair_index`.
 */
#include "sim/style/AuraEntries.h"

namespace sim {

std::vector<AuraSlot> style_auras(const StyleRecord& style) {
  // A list that is present but empty also wins, so the legacy fields are not consulted.
  if (style.auras) return *style.auras;
  std::vector<AuraSlot> slots;
  const auto legacy = [&slots](bool show, const std::optional<ParticleSettings>& settings) {
    if (show && settings && !settings->values.empty()) slots.push_back({true, settings});
  };
  legacy(style.show_aura, style.aura_settings);
  legacy(style.show_aura_2, style.aura_settings_2);
  return slots;
}

std::vector<AuraEntry> expand_aura_entries(const std::vector<AuraSlot>& slots) {
  std::vector<AuraEntry> entries;
  std::size_t singles = 0;
  for (const AuraSlot& slot : slots) {
    if (!slot.show || !slot.settings) continue;
    const std::string limb = migrate_attach_limb(slot.settings->text("attach_limb"));
    if (is_pair_attach(limb)) {
      // A pair goes in whole or not at all: after three singles and one pair there are 5 entries,
      // so a second pair would make 7 and is skipped.
      if (entries.size() + 2 > MAX_AURA_INTERNAL) continue;
      entries.push_back({&*slot.settings, limb, 0});
      entries.push_back({&*slot.settings, limb, 1});
    } else {
      if (singles >= MAX_AURA_SINGLES || entries.size() + 1 > MAX_AURA_INTERNAL) continue;
      ++singles;
      entries.push_back({&*slot.settings, limb, 0});
    }
  }
  return entries;
}

bool is_pair_attach(std::string_view attach_limb) { return pair_limbs(attach_limb).has_value(); }

std::optional<std::pair<std::string, std::string>> pair_limbs(std::string_view attach_limb) {
  if (attach_limb == "Hands") return std::pair<std::string, std::string>{"LeftHand", "RightHand"};
  if (attach_limb == "Feet") return std::pair<std::string, std::string>{"LeftFoot", "RightFoot"};
  // Both eyes sit on the same limb, so only `pair_index` tells them apart.
  if (attach_limb == "Eyes") return std::pair<std::string, std::string>{"Head", "Head"};
  return std::nullopt;
}

std::string resolve_attach_limb(const AuraEntry& entry) {
  if (const auto limbs = pair_limbs(entry.attach_limb)) {
    return entry.pair_index == 1 ? limbs->second : limbs->first;
  }
  return entry.attach_limb;
}

std::string migrate_attach_limb(std::string_view name) {
  // One lookup, not a chain: "LeftArm" becomes "LeftHand", and unlisted names pass through.
  for (const auto& [old_name, now] : ATTACH_LIMB_MIGRATIONS) {
    if (name == old_name) return std::string(now);
  }
  return std::string(name);
}

std::string swap_left_right_limb(std::string_view name) {
  // Only the prefix changes, so "LeftHand" gives "RightHand" while "Head" and "Hands" stay as they
  // are.
  if (name.starts_with("Left")) return "Right" + std::string(name.substr(4));
  if (name.starts_with("Right")) return "Left" + std::string(name.substr(5));
  return std::string(name);
}

}  // namespace sim
