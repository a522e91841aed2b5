/*
 * Runs style records through the aura code and compares the limb names that come out. The helpers
 * build a record from slots, and limbs() takes it through style_auras, expand_aura_entries and
 * resolve_attach_limb, so most cases check that whole path at once. The order of the resulting
 * names matters as much as the names themselves.
 */
#include <gtest/gtest.h>

#include "sim/style/AuraEntries.h"

namespace sim {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// The result is dereferenced unchecked, which relies on a dictionary input being accepted.
ParticleSettings attached(const char* limb) {
  return *sanitize_particle_settings(Dictionary{{"attach_limb", limb}});
}

StyleRecord with_slots(std::vector<AuraSlot> slots) {
  StyleRecord style;
  style.auras = std::move(slots);
  return style;
}

std::vector<std::string> limbs(const StyleRecord& style) {
  const std::vector<AuraSlot> slots = style_auras(style);
  std::vector<std::string> out;
  for (const AuraEntry& entry : expand_aura_entries(slots)) out.push_back(resolve_attach_limb(entry));
  return out;
}

// A pair slot gives its left emitter before its right one. Eyes is a pair too, but both of its
// emitters resolve to Head.
TEST(AuraEntriesTest, PairsMakeTwoEmittersInSlotOrder) {
  const StyleRecord style =
      with_slots({{true, attached("Hands")}, {true, attached("Feet")}, {true, attached("Eyes")}});
  EXPECT_EQ(limbs(style),
            (std::vector<std::string>{"LeftHand", "RightHand", "LeftFoot", "RightFoot", "Head", "Head"}));
}

TEST(AuraEntriesTest, SinglesAreCappedButALaterPairStillFits) {
  // Head, the empty limb and LeftFoot use up the room for singles, so the fourth single,
  // RightFoot, is dropped. Hands comes after it and still adds two emitters, which makes five.
  const StyleRecord style = with_slots({{true, attached("Head")},
                                        {true, attached("")},
                                        {true, attached("LeftFoot")},
                                        {true, attached("RightFoot")},
                                        {true, attached("Hands")}});
  EXPECT_EQ(limbs(style), (std::vector<std::string>{"Head", "", "LeftFoot", "LeftHand", "RightHand"}));
}

TEST(AuraEntriesTest, OlderLimbNamesAreReadAsTheirNewOnes) {
  const StyleRecord style = with_slots({{true, attached("LeftArm")}, {true, attached("Body")}});
  EXPECT_EQ(limbs(style), (std::vector<std::string>{"LeftHand", ""}));
  // The old name is translated only when the limb is resolved; the record keeps what it was given.
  EXPECT_EQ((*style.auras)[0].settings->text("attach_limb"), "LeftArm");
}

TEST(AuraEntriesTest, HiddenOrEmptySlotsMakeNoEmitter) {
  EXPECT_TRUE(limbs(with_slots({{false, attached("Head")}, {true, std::nullopt}})).empty());
  // An empty "auras" hides the legacy keys.
  StyleRecord style = with_slots({});
  style.show_aura = true;
  style.aura_settings = attached("Head");
  EXPECT_TRUE(limbs(style).empty());
  // reset() makes the list absent rather than empty, and only then do show_aura and aura_settings
  // supply a slot.
  style.auras.reset();
  EXPECT_EQ(limbs(style), (std::vector<std::string>{"Head"}));
  // A legacy slot with empty settings is no slot.
  style.aura_settings = ParticleSettings{};
  EXPECT_TRUE(style_auras(style).empty());
}

TEST(AuraEntriesTest, LimbVocabulary) {
  EXPECT_EQ(swap_left_right_limb("LeftFoot"), "RightFoot");
  EXPECT_EQ(swap_left_right_limb("RightHand"), "LeftHand");
  EXPECT_EQ(swap_left_right_limb("Head"), "Head");
  // Limb names are matched by exact case, so this one comes back unswapped.
  EXPECT_EQ(swap_left_right_limb("leftHand"), "leftHand");
  EXPECT_FALSE(pair_limbs("Head"));
  EXPECT_TRUE(is_pair_attach("Eyes"));
  EXPECT_EQ(migrate_attach_limb("RightLeg"), "RightFoot");
  EXPECT_EQ(migrate_attach_limb("Tail"), "Tail");
}

}  // namespace
}  // namespace sim
