#pragma once
// A style's aura slots expanded into one entry per particle emitter, and the limb vocabulary.
//
// Builders (the fighter's view, the portrait, the editor's preview) call, in this order:
// `style_auras`, `expand_aura_entries`, then per entry `resolve_attach_limb`, and
// `swap_left_right_limb` when the sprite is drawn mirrored and the settings ask for it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/style/StyleRecord.h"

namespace sim {

inline constexpr std::size_t MAX_AURA_SINGLES = 3;
inline constexpr std::size_t MAX_AURA_INTERNAL = 6;

// Older limb names and what they mean now (empty: free-floating).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 7> ATTACH_LIMB_MIGRATIONS = {{
    {"UpperBody", ""},
    {"LowerBody", ""},
    {"Body", ""},
    {"LeftArm", "LeftHand"},
    {"RightArm", "RightHand"},
    {"LeftLeg", "LeftFoot"},
    {"RightLeg", "RightFoot"},
}};

// The attach values an editor offers, after "(none)" (the empty text).
inline constexpr std::array<std::string_view, 8> ATTACH_LIMB_NAMES = {
    "Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot", "Hands", "Feet", "Eyes"};

struct AuraEntry {
  // Both emitters of a pair share the slot's settings.
  const ParticleSettings* settings = nullptr;
  // After ATTACH_LIMB_MIGRATIONS; empty for a free-floating aura.
  std::string attach_limb;
  int pair_index = 0;
};

// The slots of a style: "auras" when the record has it, otherwise the two legacy slots that are on and
// have non-empty settings.
std::vector<AuraSlot> style_auras(const StyleRecord& style);
// One entry per emitter, in slot order: at most MAX_AURA_SINGLES single emitters and MAX_AURA_INTERNAL in
// all; a slot that does not fit is skipped and later ones are still tried. Entries point at the slots'
// settings, so `slots` must outlive them.
std::vector<AuraEntry> expand_aura_entries(const std::vector<AuraSlot>& slots);

bool is_pair_attach(std::string_view attach_limb);
std::optional<std::pair<std::string, std::string>> pair_limbs(std::string_view attach_limb);
std::string resolve_attach_limb(const AuraEntry& entry);
std::string migrate_attach_limb(std::string_view name);
std::string swap_left_right_limb(std::string_view name);

}  // namespace sim
