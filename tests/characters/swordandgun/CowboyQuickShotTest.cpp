// The cowboy's quick shots through real turns: the holster choice decides what the shot cancels into,
// the dodging shot rolls away invulnerable and can order the temporal round, and the records the
// panels send (and the older ones without the newer keys) pass the action check.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/NewBullet.h"
#include "characters/swordandgun/NewShoot.h"
#include "sim/fighter/OfferedMoves.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using engine::Variant;
using sim::Fixed;
using swordandgun::Bullet;
using swordandgun::Cowboy;
using swordandgun::NewBullet;
using swordandgun::NewShoot;

// Builds the flat record of a quick shot. A nil holster leaves the key out altogether instead of
// storing nil, which is how the tests get the shape of an older record. The parameter is a Variant
// and not a bool so that a wrongly typed value, such as a string, can be passed in as well.
Dictionary shot(std::int64_t x, std::int64_t y, Variant holster) {
  Dictionary data{{"x", x}, {"y", y}};
  if (!holster.is_nil()) data.set("holster", holster);
  return data;
}

// A quick shot with data, then frames until its cancel turn opens.
void shoot_to_cancel(CowboyMatch& match, const Dictionary& data) {
  // A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop the test itself.
  ASSERT_TRUE(match.submit("Shoot2", data));
  // This tick moves the match off the turn in which the shot was chosen, so that the wait below
  // ends on the next turn, the one inside the shot.
  match.ticks(1);
  ASSERT_TRUE(match.until_turns());
  ASSERT_EQ(match.cowboy().current_state_name(), "Shoot2") << "the turn opens inside the shot";
}

TEST(CowboyQuickShot, HolsteringChoosesWhatTheShotCancelsInto) {
  struct Case {
    const char* label;
    Variant holster;  // nil: a record from before the choice existed
    std::vector<std::string> offered;
    std::vector<std::string> not_offered;
  };
  const std::vector<std::string> gunplay = {"Shoot2",     "PointBlank", "Shoot",
                                            "ShootDodge", "Teleport",   "GrandSlash"};
  // The first two cases expect the same lists, so a missing key must be read as holstering.
  // Shoot2, Teleport and HopDash are offered in all three; the sword moves and the full Shoot are
  // what the choice switches.
  const Case cases[] = {
      {"holstered", true, {"HSlash", "Lasso", "Shoot2", "Teleport", "HopDash"}, {"Shoot", "ShootTemporal"}},
      {"no choice",
       Variant(),
       {"HSlash", "Lasso", "Shoot2", "Teleport", "HopDash"},
       {"Shoot", "ShootTemporal"}},
      {"drawn",
       false,
       {"Shoot2", "PointBlank", "Shoot", "ShootDodge", "Teleport", "GrandSlash", "HopDash"},
       {"HSlash", "Lasso", "Stinger"}},
  };
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    // With bars in hand, the super Shoot can be missing from the holstered case only because of
    // the shot's cancel lists, not for want of meter.
    match.cowboy().supers_available = 2;
    ASSERT_NO_FATAL_FAILURE(shoot_to_cancel(match, shot(100, 0, c.holster)));
    const std::vector<std::string> offered = sim::offered_moves(match.cowboy());
    // The lists are samples, not the full offer: a move that is offered but named in neither list
    // goes unnoticed.
    for (const std::string& move : c.offered)
      EXPECT_NE(std::find(offered.begin(), offered.end(), move), offered.end()) << c.label << ": " << move;
    for (const std::string& move : c.not_offered)
      EXPECT_EQ(std::find(offered.begin(), offered.end(), move), offered.end()) << c.label << ": " << move;
  }
}

// The shot's lists name the taunt "Kestro" and the short teleport "FastTeleport": a drawn gun keeps
// both out of its cancels while the plain teleport stays in; holstered, both come back.
TEST(CowboyQuickShot, ItsListsReachTheTauntAndTheFastTeleport) {
  struct Case {
    bool holster;
    std::vector<std::string> offered;
    std::vector<std::string> not_offered;
  };
  const Case cases[] = {
      {false, {"Teleport"}, {"Kestro", "FastTeleport", "SpotDodge"}},
      {true, {"Kestro", "FastTeleport", "Teleport"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holster ? "holstered" : "drawn");
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    // Both moves are on offer before the shot, so when they are missing at the cancel turn the
    // shot's own lists are the cause.
    EXPECT_TRUE(sim::is_move_offered(match.cowboy(), "Kestro"));
    EXPECT_TRUE(sim::is_move_offered(match.cowboy(), "FastTeleport"));
    ASSERT_NO_FATAL_FAILURE(shoot_to_cancel(match, shot(100, 0, c.holster)));
    const std::vector<std::string> offered = sim::offered_moves(match.cowboy());
    for (const std::string& move : c.offered)
      EXPECT_NE(std::find(offered.begin(), offered.end(), move), offered.end()) << move;
    for (const std::string& move : c.not_offered)
      EXPECT_EQ(std::find(offered.begin(), offered.end(), move), offered.end()) << move;
  }
}

TEST(CowboyQuickShot, TheBulletStartsAtTheBarrelWhereverTheCowboyStands) {
  struct Case {
    std::int64_t x, y;  // the cowboy
    int facing;
  };
  // The places cover both facings, the ground and the air, and x = 0, where an offset wrongly
  // taken from the origin would go unseen if it were the only case.
  for (const Case c : {Case{-300, 0, 1}, Case{250, -120, -1}, Case{0, 0, 1}}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.set_pos(c.x, c.y);
    // Up is negative y, so the case at -120 is airborne and has to be marked so by hand. The
    // velocity is cleared too, so that he starts the shot from rest.
    cowboy.set_grounded(c.y == 0);
    cowboy.set_vel(0, 0);
    cowboy.set_facing(c.facing);
    // The opponent goes 400 px in front, whichever way that is: for the cowboy at 250 facing left
    // it is 250 - 400 = -150. The aim below is mirrored in the same way.
    match.opponent().set_pos(c.x + 400 * c.facing, 0);
    cowboy.update_data();
    match.opponent().update_data();
    ASSERT_TRUE(match.submit("Shoot2", shot(100 * c.facing, 0, true)));
    NewBullet* bullet = nullptr;
    engine::Vector2i at;
    for (int i = 0; i < 10 && !bullet; ++i) {
      match.ticks(1);
      // Each failed cast sets the pointer back to null, so it is non-null after the scan only if
      // the break was taken, and that also ends the outer loop.
      for (sim::BaseObj* obj : match.game().active_objects())
        if ((bullet = dynamic_cast<NewBullet*>(obj))) break;
      // Read after the scan in the same pass, so it is where the cowboy stood on the tick the
      // bullet turned up, even if he moved during the shot.
      at = cowboy.get_pos();
    }
    ASSERT_NE(bullet, nullptr) << c.x;
    // Found on the tick it is fired, or one step of travel on.
    const sim::FixedVec2 barrel = cowboy.get_barrel_location(Fixed::zero());
    // The barrel offset is given for facing right, so x is multiplied by the facing and y is not.
    // The wide 50 px on x leaves room for one step of flight; the shot is level, so y gets only 4.
    EXPECT_NEAR(bullet->get_pos().x, at.x + barrel.x.to_int_round() * c.facing, 50) << c.x;
    EXPECT_NEAR(bullet->get_pos().y, at.y + barrel.y.to_int_round(), 4) << c.x;
  }
}

TEST(CowboyQuickShot, RepeatedShotsRebuildTheSameCancelLists) {
  // The state keeps its lists between uses: each use must start them over, not add to them.
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  // One state object serves all four shots, so this pointer reads the lists as the latest use left
  // them.
  const auto* state = dynamic_cast<const NewShoot*>(match.cowboy().get_state("Shoot2"));
  ASSERT_NE(state, nullptr);
  std::vector<std::vector<std::string>> holstered_lists;
  // The order takes in a switch from holstered to drawn, drawn twice running, and the switch back,
  // so leftovers from either choice would show.
  for (const bool holster : {true, false, false, true}) {
    ASSERT_NO_FATAL_FAILURE(shoot_to_cancel(match, shot(100, 0, holster)));
    if (holster) holstered_lists.push_back(state->interrupt_into);
    // "Shoot" must sit in exactly one of the two lists, once: holstered gives 0 here and 1 in the
    // exceptions, drawn gives 1 and 0. If the lists were added to, the second drawn shot would
    // count 2.
    EXPECT_EQ(std::count(state->interrupt_into.begin(), state->interrupt_into.end(), "Shoot"),
              holster ? 0 : 1);
    EXPECT_EQ(std::count(state->interrupt_exceptions.begin(), state->interrupt_exceptions.end(), "Shoot"),
              holster ? 1 : 0);
  }
  ASSERT_EQ(holstered_lists.size(), 2u);
  // Comparing the first and the fourth shot's whole lists also catches a change in the other names
  // or in their order.
  EXPECT_EQ(holstered_lists[0], holstered_lists[1]);
}

TEST(CowboyQuickShot, TheDodgingShotSpendsABarRollsAwayInvulnerableAndCanOrderTheRound) {
  for (const bool order : {false, true}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    cowboy.set_pos(-150, 0);
    match.opponent().set_pos(150, 0);
    cowboy.update_data();
    match.opponent().update_data();
    cowboy.supers_available = 2;
    Bullet* round = nullptr;
    if (order) {
      ASSERT_TRUE(match.submit("ShootTemporal", false));
      match.ticks(6);
      round = dynamic_cast<Bullet*>(cowboy.live_object(cowboy.temporal_round));
      ASSERT_NE(round, nullptr);
      // Passes turns until the cowboy is back in Wait, so the dodging shot starts from neutral as
      // it does in the pass without a round. Each pass ends one tick beyond a turn, which is why
      // the next turn is awaited again after the loop.
      for (int i = 0; i < 10 && cowboy.current_state_name() != "Wait"; ++i) {
        ASSERT_TRUE(match.until_turns());
        match.submit("Continue");
        match.ticks(1);
      }
      ASSERT_TRUE(match.until_turns());
    }
    // Read after the round has been set up, so whatever that cost does not enter the check that
    // the dodging shot takes exactly one bar.
    const std::int64_t bars = cowboy.supers_available;
    ASSERT_TRUE(match.submit("ShootDodge", Dictionary{{"x", std::int64_t{100}},
                                                      {"y", std::int64_t{0}},
                                                      {"ActivateTemporal", order},
                                                      {"holster", true}}))
        << order;
    // Past the super's freeze to the shot.
    const auto* state = dynamic_cast<const NewShoot*>(cowboy.get_state("ShootDodge"));
    ASSERT_NE(state, nullptr);
    match.ticks(1);
    // The wait follows the state's own tick, because frames go by during the freeze while the move
    // stands still. The cap of 40 keeps a move that never starts from hanging the test.
    for (int i = 0; i < 40 && state->current_tick < 2; ++i) match.ticks(1);
    EXPECT_FALSE(cowboy.invulnerable) << "not before the shot";
    for (int i = 0; i < 40 && state->current_tick < 3; ++i) match.ticks(1);
    EXPECT_EQ(cowboy.supers_available, bars - 1) << order;
    EXPECT_TRUE(cowboy.invulnerable) << "invulnerable from the shot";
    // The count is 5 in both passes, so having placed a temporal round first makes no difference
    // to it.
    EXPECT_EQ(cowboy.bullets_left, 5);
    for (int i = 0; i < 10 && cowboy.current_state_name() != "TechRoll"; ++i) match.ticks(1);
    EXPECT_EQ(cowboy.current_state_name(), "TechRoll") << "then it rolls away";
    if (order) {
      // Either sign will do: depending on how many ticks the roll took to come, the round may have
      // fired already or still be counting down.
      EXPECT_TRUE(round->shot || round->shoot_timer > 0) << "the order reached the round";
    }
  }
}

TEST(CowboyQuickShot, TheChecksShowOnlyWhereTheyMeanSomething) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  const auto* quick = dynamic_cast<const NewShoot*>(cowboy.get_state("Shoot2"));
  const auto* dodging = dynamic_cast<const NewShoot*>(cowboy.get_state("ShootDodge"));
  ASSERT_TRUE(quick && dodging);
  EXPECT_TRUE(quick->data_option_shown("holster"));
  EXPECT_FALSE(dodging->data_option_shown("holster")) << "the dodging shot always holsters";
  // Asked before any round exists. The same question after ShootTemporal has put one out must give
  // true, so the answer follows the live round and not the move alone.
  EXPECT_FALSE(dodging->data_option_shown("ActivateTemporal")) << "no round to order";
  // ShootTemporal needs the bar; without it the submit below would fail before the second half of
  // the test.
  cowboy.supers_available = 1;
  ASSERT_TRUE(match.submit("ShootTemporal", false));
  match.ticks(6);
  ASSERT_NE(cowboy.live_object(cowboy.temporal_round), nullptr);
  EXPECT_TRUE(dodging->data_option_shown("ActivateTemporal"));
}

TEST(CowboyQuickShot, TheActionCheckTakesThePanelsRecordsAndOlderOnes) {
  struct Case {
    const char* move;
    Dictionary data;
    bool accepted;
  };
  // The optional keys may be absent but must be real booleans when present: the string "yes" and
  // the integer 1 are both refused. The aim has to lie at the top level, so the nested "Direction"
  // form that Shoot takes fails here. The record aimed at (10, 0) fails on its aim alone, since
  // its holster value passes elsewhere.
  const Case cases[] = {
      {"Shoot2", shot(60, -40, true), true},
      {"Shoot2", shot(60, -40, false), true},
      {"Shoot2", shot(60, -40, Variant()), true},
      {"Shoot2", shot(60, -40, "yes"), false},
      {"Shoot2", Dictionary{{"Direction", shot(60, -40, Variant())}}, false},
      {"Shoot2", shot(10, 0, true), false},
      {"ShootDodge",
       Dictionary{
           {"x", std::int64_t{-100}}, {"y", std::int64_t{0}}, {"ActivateTemporal", true}, {"holster", true}},
       true},
      {"ShootDodge", shot(-100, 0, Variant()), true},
      {"ShootDodge", Dictionary{{"x", std::int64_t{-100}}, {"y", std::int64_t{0}}, {"ActivateTemporal", 1}},
       false},
  };
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    // The dodging shot costs a bar, so without this its valid records would be refused for the
    // meter and not judged on their data.
    match.cowboy().supers_available = 1;
    EXPECT_EQ(static_cast<bool>(match.cowboy().on_action_selected(c.move, c.data, {})), c.accepted)
        << c.move << " " << Variant(c.data).to_display_string();
  }
}

}  // namespace
}  // namespace characters::test
