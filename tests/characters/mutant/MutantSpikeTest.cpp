// The caustic spike through the real fighter, its scenes and real records.

#include <gtest/gtest.h>

#include "characters/mutant/CausticSpike.h"
#include "characters/mutant/MutantMatch.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;

// Equal parts forward and up, which is the -pi/4 aim the swing test measures against.
const Dictionary UP_FORWARD{{"x", std::int64_t{100}}, {"y", std::int64_t{-100}}};

// Submits the spike and stops on the tick its name appears, so the callers' tick counts run from
// the spawn. It waits at most 20 ticks, and callers must check the result for null.
mutant::CausticSpike* fire(MutantMatch& match) {
  mutant::Mutant& m = match.mutant();
  EXPECT_TRUE(match.submit("CausticSpike", UP_FORWARD));
  for (int i = 0; i < 20 && m.spike_projectile.empty(); ++i) match.ticks(1);
  return dynamic_cast<mutant::CausticSpike*>(m.obj_from_name(m.spike_projectile));
}

TEST(MutantSpike, SwingsTowardItsAimAndTurnsItsSideHitboxes) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::CausticSpike* spike = fire(match);
  ASSERT_NE(spike, nullptr);
  match.ticks(12);
  auto* flight = dynamic_cast<mutant::CausticSpikeDefault*>(spike->current_state());
  ASSERT_NE(flight, nullptr);
  // From 0 toward -pi/4, most of the way after a dozen fifths.
  EXPECT_LT(flight->angle, Fixed::from_text("-0.6"));
  // Just beyond -pi/4, about -0.785, so overshooting the aim fails, while the bound above demands
  // roughly three quarters of the swing.
  EXPECT_GT(flight->angle, Fixed::from_text("-0.79"));
  const sim::Hitbox* side = flight->side_hitbox(7);
  ASSERT_NE(side, nullptr);
  // (32, -16) turned up by about 43 degrees: near (13, -33).
  EXPECT_GE(side->x, 10);
  EXPECT_LE(side->x, 16);
  EXPECT_LE(side->y, -30);
}

TEST(MutantSpike, TheTurnMayCancelItUntilItSettles) {
  {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    mutant::CausticSpike* spike = fire(match);
    ASSERT_NE(spike, nullptr);
    ASSERT_TRUE(match.until_turns());
    ASSERT_TRUE(spike->can_cancel);
    EXPECT_TRUE(m.extra_option_shown("spike_enabled"));
    // The cancel travels as an extra option on a plain "Continue", and the spike must be gone one
    // tick later.
    ASSERT_TRUE(match.submit("Continue", {}, Dictionary{{"spike_enabled", false}}));
    match.ticks(1);
    EXPECT_TRUE(spike->disabled);
  }
  {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    mutant::CausticSpike* spike = fire(match);
    ASSERT_NE(spike, nullptr);
    // In a fresh match no cancel is sent: after 22 ticks both the spike's flag and the offered
    // option must be off, and 20 ticks later the spike has ended by itself.
    match.ticks(22);
    EXPECT_FALSE(spike->can_cancel);
    EXPECT_FALSE(m.extra_option_shown("spike_enabled"));
    match.ticks(20);
    EXPECT_TRUE(spike->disabled);
  }
}

}  // namespace
}  // namespace characters::test
