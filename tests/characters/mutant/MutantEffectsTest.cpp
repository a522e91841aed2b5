// What the mutant shows beside its rules: the gas bomb's trail and the effects of the rebirth, the
// poison and the thorns, through the real fighter, its scenes and the match's presentation events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "characters/mutant/CausticThorn.h"
#include "characters/mutant/GasBomb.h"
#include "characters/mutant/MutantMatch.h"
#include "characters/mutant/Poison.h"
#include "characters/mutant/ThornBarrage.h"
#include "sim/object/PresentationEvent.h"
#include "sim/object/TimedState.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using Kind = sim::PresentationEvent::Kind;

// The path is shared by both trail tests, and the dynamic_cast after each spawn checks that the
// scene there really builds the expected class.
constexpr const char* BOMB = "res://characters/mutant/projectiles/GasBomb";
constexpr const char* POISON = "res://characters/mutant/projectiles/Poison";

// Follows one bomb from its spawn until its trail is gone. The trail belongs to the mutant, not to
// the bomb, which is why it can outlive the bomb and be read after the bomb is disabled.
TEST(MutantGasBombTrail, FollowsTheBombThirtyPointsLongAndShrinksAwayAfterIt) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  const engine::Vector2i at = match.opponent().get_pos();
  // Y grows downward, so subtracting 60 puts the bomb 60 units above the opponent.
  auto* bomb = dynamic_cast<mutant::GasBomb*>(m.spawn_object(BOMB, at.x, at.y - 60, false, {}, false));
  ASSERT_NE(bomb, nullptr);
  bomb->set_grounded(false);
  // Set up on its first tick, the bomb starts its trail.
  EXPECT_TRUE(m.gas_bomb_trails.empty());
  match.ticks(1);
  ASSERT_EQ(m.gas_bomb_trails.size(), 1u);
  EXPECT_EQ(m.gas_bomb_trails.front().target(), bomb->obj_name);
  std::size_t longest = 0;
  // The size check inside the loop guards front(), and it also holds on the tick that disables the
  // bomb, so the trail is still there for the checks that follow. The cap of 400 ticks ends the
  // loop if the bomb never goes; the assertion after it tells the two endings apart.
  for (int i = 0; i < 400 && !bomb->disabled; ++i) {
    match.ticks(1);
    ASSERT_EQ(m.gas_bomb_trails.size(), 1u);
    longest = std::max(longest, m.gas_bomb_trails.front().positions().size());
  }
  ASSERT_TRUE(bomb->disabled);
  EXPECT_EQ(longest, static_cast<std::size_t>(mutant::GasBombTrail::TRAIL_LENGTH));
  // The newest point is the bomb; segments fade toward the tail.
  const std::vector<mutant::GasBombTrail::Segment> segments = m.gas_bomb_trails.front().segments();
  ASSERT_FALSE(segments.empty());
  // Segments run from oldest to newest, so the front one is the tail and must be fainter than the
  // back one.
  EXPECT_LT(segments.front().alpha, segments.back().alpha);
  // One point a tick once the bomb is gone, then the trail is dropped.
  std::size_t left = m.gas_bomb_trails.front().positions().size();
  int ticks = 0;
  while (!m.gas_bomb_trails.empty() && ticks < 100) {
    match.ticks(1);
    ++ticks;
    // The tick that removes the last point may drop the whole trail, so front() can't be read any
    // more. A trail of 30 points must be gone within 30 ticks.
    if (m.gas_bomb_trails.empty()) break;
    EXPECT_EQ(m.gas_bomb_trails.front().positions().size(), left - 1);
    left = m.gas_bomb_trails.front().positions().size();
  }
  EXPECT_TRUE(m.gas_bomb_trails.empty());
  EXPECT_LE(ticks, mutant::GasBombTrail::TRAIL_LENGTH);
}

// Only the one tick that sets the bomb up runs with resimulating on. The bomb must still be
// initialized, since that is match state, while the trail is mere display and must not appear.
TEST(MutantGasBombTrail, NoTrailOutsideALiveMatch) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  sim::BaseObj* bomb = match.mutant().spawn_object(BOMB, 0, -60, false, {}, false);
  ASSERT_NE(bomb, nullptr);
  match.game().resimulating = true;
  match.ticks(1);
  match.game().resimulating = false;
  EXPECT_TRUE(bomb->initialized);
  EXPECT_TRUE(match.mutant().gas_bomb_trails.empty());
}

// Matches on the name alone, whatever the event's kind or object, and returns copies, so the
// result stays valid when the match ticks on.
std::vector<sim::PresentationEvent> events_named(MutantMatch& match, const std::string& scene) {
  std::vector<sim::PresentationEvent> found;
  for (const sim::PresentationEvent& e : match.game().events())
    if (e.name == scene) found.push_back(e);
  return found;
}

TEST(MutantEffects, TheRebirthGlowsFromItsStartToFrameEleven) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  ASSERT_TRUE(match.submit("Rebirth"));
  match.game().take_events();
  std::int64_t started = -1, stopped = -1;
  for (int i = 0; i < 40; ++i) {
    match.ticks(1);
    const sim::TimedState* timed = match.mutant().current_timed_state();
    // A state without a timed count gives -1, which is also the value for "not seen yet".
    const std::int64_t tick = timed ? timed->timed_tick() : -1;
    for (const sim::PresentationEvent& e : match.game().take_events()) {
      if (e.object != match.mutant().obj_name) continue;
      if (e.kind == Kind::LimbEffect && e.name == mutant::Mutant::REBIRTH_EFFECT && started < 0)
        started = tick;
      // A stop counts only once the glow has begun, and only the first one is kept, so particles
      // stopped by an earlier state or later in the move don't disturb the result.
      if (e.kind == Kind::StopParticles && stopped < 0 && started >= 0) stopped = tick;
    }
  }
  EXPECT_EQ(started, 0);
  EXPECT_EQ(stopped, 11);
}

TEST(MutantEffects, ThePoisonShowsItsCloudAndThornsThatFizzleShowTheirs) {
  {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    match.game().take_events();
    ASSERT_NE(match.mutant().spawn_object(POISON, 0, 0), nullptr);
    match.ticks(1);
    EXPECT_EQ(events_named(match, mutant::Poison::PARTICLE_EFFECT).size(), 1u);
  }
  {
    // Fired down from the air with the opponent far off, every thorn fizzles on the floor.
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    match.opponent().set_pos(500, 0);
    ASSERT_TRUE(match.submit("Jump", Dictionary{{"x", 0}, {"y", -100}}));
    // The air barrage needs the mutant off the ground, so this waits out the jump's startup before
    // looking for the next turn.
    for (int i = 0; i < 60 && match.mutant().is_grounded(); ++i) match.ticks(1);
    ASSERT_TRUE(match.until_turns());
    ASSERT_TRUE(match.submit("ThornBarrageAir"));
    match.game().take_events();
    std::size_t fizzles = 0;
    for (int i = 0; i < 60; ++i) {
      match.ticks(1);
      // The comparison adds 1 for each matching event, so the total is the number of fizzles over
      // all 60 ticks.
      for (const sim::PresentationEvent& e : match.game().take_events())
        fizzles += e.kind == Kind::Effect && e.name == mutant::CausticThorn::FIZZLE_EFFECT;
    }
    EXPECT_EQ(fizzles, static_cast<std::size_t>(mutant::ThornBarrage::NUM_PROJECTILES));
  }
}

}  // namespace
}  // namespace characters::test
