// The cowboy's variants that his states pick out by name: the spot dodge (an in-place teleport that
// recovers a tick later), the gun trick (a taunt only while the opponent cannot act, two ticks
// shorter) and the after-image left where he stands.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/CowboyTaunt.h"
#include "characters/swordandgun/Teleport.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using swordandgun::Cowboy;
using swordandgun::Teleport;

// Places the fighters 300 px apart on the floor with the cowboy on the left facing right, so that
// a test about standing still cannot be disturbed by contact. Both positions are set before either
// update_data call, so neither fighter refreshes against the other's old place.
void stand_apart(CowboyMatch& match) {
  match.cowboy().set_pos(-150, 0);
  match.opponent().set_pos(150, 0);
  match.cowboy().set_facing(1);
  match.cowboy().update_data();
  match.opponent().update_data();
}

TEST(CowboySpotDodge, StaysInPlaceInvulnerableThroughTheJumpAndRecoversAtTen) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match);
  Cowboy& cowboy = match.cowboy();
  const engine::Vector2i start = cowboy.get_pos();
  ASSERT_TRUE(match.submit("SpotDodge"));
  // A sample is stored only when the state's tick equals the number already stored: with four
  // samples in, only tick 4 is taken. A tick that shows for several frames therefore counts once,
  // and a skipped tick leaves the vector short, which fails the comparison below.
  std::vector<bool> invulnerable;  // by the state's tick, 0..8
  for (int i = 0; i < 20 && invulnerable.size() < 9; ++i) {
    match.ticks(1);
    const auto* state = dynamic_cast<const Teleport*>(cowboy.current_state());
    // The move must stay current for the whole sampled span. The unchecked cast after the loop
    // relies on this too, since no tick runs between the last pass and that line.
    ASSERT_NE(state, nullptr);
    if (state->current_tick == static_cast<std::int64_t>(invulnerable.size()))
      invulnerable.push_back(cowboy.invulnerable);
  }
  // The true entries are ticks 4, 5 and 6, one tick either side of the jump at tick 5.
  EXPECT_EQ(invulnerable, (std::vector<bool>{false, false, false, false, true, true, true, false, false}));
  EXPECT_EQ(cowboy.get_pos(), start);
  EXPECT_EQ(dynamic_cast<const Teleport*>(cowboy.current_state())->iasa_at, 10);
}

TEST(CowboyGunTrick, OnlyWhileTheOpponentCannotActAndTwoTicksShorterThanTheTaunt) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  const auto* trick = dynamic_cast<const sim::CharacterState*>(cowboy.get_state("Guntrick"));
  ASSERT_NE(trick, nullptr);
  EXPECT_FALSE(trick->is_usable()) << "the opponent can act";
  // The flag is set by hand, so no hit has to be staged to make the opponent unable to act. The
  // same state object must change its answer at once, without being entered.
  match.opponent().busy_interrupt = true;
  EXPECT_TRUE(trick->is_usable());
  match.opponent().busy_interrupt = false;

  // Both taunts from the same turn: the trick passes tick 16.
  for (const char* taunt : {"Kestro", "Guntrick"}) {
    // Each taunt gets a fresh match, so both start from the same first turn and their tick numbers
    // can be compared.
    CowboyMatch m("res://characters/BaseChar");
    ASSERT_TRUE(m.until_turns());
    const auto* state = dynamic_cast<const sim::CharacterState*>(m.cowboy().get_state(taunt));
    ASSERT_NE(state, nullptr) << taunt;
    // Only the trick needs this, but both taunts run with it so that the conditions are equal. It
    // has to come before the submit, which would otherwise refuse the trick.
    m.opponent().busy_interrupt = true;
    ASSERT_TRUE(m.submit(taunt)) << taunt;
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 20; ++i) {
      m.ticks(1);
      // Ticks are noted only while the taunt is the current state, so a counter left standing
      // after the move ends adds nothing.
      if (m.cowboy().current_state() == state) seen.push_back(state->current_tick);
    }
    const bool passed_16 = std::find(seen.begin(), seen.end(), 16) != seen.end();
    // One comparison covers both directions: tick 16 must be seen in Kestro and must not be seen
    // in Guntrick.
    EXPECT_EQ(passed_16, std::string(taunt) == "Kestro") << taunt << " " << ::testing::PrintToString(seen);
  }
}

// The taunt is "Kestro"; a record that names it "Taunt", as older replays do, still plays it, but no
// panel or peer is offered that name.
TEST(CowboyTaunt, IsKestroAndOldRecordsNamingTauntStillRead) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  ASSERT_NE(dynamic_cast<const swordandgun::CowboyTaunt*>(cowboy.get_state("Kestro")), nullptr);
  EXPECT_TRUE(sim::is_move_offered(cowboy, "Kestro"));
  EXPECT_FALSE(sim::is_move_offered(cowboy, "Taunt"));
  EXPECT_FALSE(sim::check_action(cowboy, "Taunt", {}, {}, sim::ActionSource::ActionPanel));
  EXPECT_FALSE(sim::check_action(cowboy, "Taunt", {}, {}, sim::ActionSource::Peer));
  // The check only answers whether the record would pass; the next call actually selects the move.
  // The source is the only thing that differs from the two refusals above.
  ASSERT_TRUE(sim::check_action(cowboy, "Taunt", {}, {}, sim::ActionSource::Replay));
  ASSERT_TRUE(cowboy.on_action_selected("Taunt", {}, {}, sim::ActionSource::Replay));
  // The action went in directly, because it had to carry the Replay source, so the opponent's
  // choice has to be made here as well before the frame runs.
  match.opponent().on_action_selected("Continue");
  match.frame();
  match.ticks(2);
  EXPECT_NE(dynamic_cast<const swordandgun::CowboyTaunt*>(cowboy.current_state()), nullptr);
}

TEST(CowboyForesightHere, LeavesTheImageWhereHeStandsAndHidesHindsight) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  stand_apart(match);
  Cowboy& cowboy = match.cowboy();
  cowboy.supers_available = 1;
  const sim::StateInterface* here = cowboy.get_state("ForesightNeutral");
  ASSERT_NE(here, nullptr);
  EXPECT_FALSE(cowboy.extra_option_enabled("hindsight", here, true)) << "the move already leaves one there";
  // HSlash is the control: with the same single bar the option is on, so the refusal above comes
  // from the move and not from an empty meter.
  EXPECT_TRUE(cowboy.extra_option_enabled("hindsight", cowboy.get_state("HSlash"), true));
  const engine::Vector2i start = cowboy.get_pos();
  ASSERT_TRUE(match.submit("ForesightNeutral"));
  match.ticks(8);
  const sim::BaseObj* image = cowboy.after_image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->get_pos(), start);
}

}  // namespace
}  // namespace characters::test
