/*
 * Checks which moves a fighter may go into next, asked in two ways: offered_moves returns the
 * whole list and is_move_offered answers for a single name. The fixture puts the first of two
 * fighters into "Attack" with its interrupt open, so a test starts from that situation and then
 * changes flags on the fighter or lists on the state. Queries are repeated after a change without
 * entering the state again, so the rule has to read the live fields at the time of the call.
 * Expected lists are compared element by element, in name order. The tests at the end build their
 * own fighters, because they need other moves or a fighter standing in "Wait".
 */
#include "sim/fighter/OfferedMoves.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/states/CharacterStateFixture.h"

namespace sim::test {
namespace {

using Strings = std::vector<std::string>;
using AirType = CharacterState::AirType;

// The returned callback captures its arguments by value, so the definition stays good after this
// call has returned. Categories are separated by newlines: "Normal\nKicks" files a move under both
// "Normal" and "Kicks".
MoveDef move_in(const std::string& name, const std::string& categories, AirType air = AirType::Grounded) {
  return {name, [categories, air](CharacterState& s) {
            s.anim_length = 20;
            s.interrupt_from_string = categories;
            s.air_type = air;
          }};
}

// The current state "Attack" interrupts into "Normal" and hit-cancels into "Special"; the other moves
// are filed under those and the fixed categories.
class OfferedMovesRule : public ::testing::Test {
 protected:
  // Returns a fresh list on each call; the fixture calls it twice, once for each fighter.
  static std::vector<MoveDef> moves() {
    return {{"Attack",
             [](CharacterState& s) {
               s.anim_length = 20;
               // Filing the attack under the category it also interrupts into makes it a candidate
               // for its own follow-up. The tests of the self-interrupt switches depend on that.
               s.interrupt_from_string = "Normal";
               s.interrupt_into_string = "Normal";
               s.hit_cancel_into_string = "Special";
               // The hit-cancel test needs "Burst" to be absent until it adds "OffensiveBurst" to
               // the list by hand.
               s.burst_cancellable = false;
             }},
            move_in("Jab", "Normal"),
            move_in("Kick", "Normal\nKicks"),
            move_in("Fireball", "Special"),
            move_in("AirJab", "AerialNormal", AirType::Aerial),
            move_in("GroundJab", "GroundedNormal"),
            move_in("Block", "GroundedDefense"),
            move_in("Burst", "OffensiveBurst", AirType::Both),
            move_in("Hidden", "Normal"),
            {"Reel", [](CharacterState& s) {
               // No list that the attack starts with reaches this category, so "Reel" turns up in
               // a list-based offer just where a test names "BusyHurt" itself.
               s.interrupt_from_string = "BusyHurt";
               s.air_type = AirType::Both;
             }}};
  }

  // Declared ahead of the two references below, which are bound to objects inside it; members are
  // initialised in the order of declaration.
  MoveFighters m{moves(), moves()};
  Fighter& f = *m.p1;
  CharacterState& attack = MoveFighters::move(*m.p1, "Attack");

  void SetUp() override {
    // "Hidden" is filed under "Normal" exactly as "Jab" is, so its absence from the expected lists
    // comes from this flag and not from a missing category.
    MoveFighters::move(f, "Hidden").show_in_menu = false;
    MoveFighters::enter(f, "Attack");
    f.state_interruptable = true;
  }
};

// The single questions cover four outcomes: filed under the list, filed under another category,
// filed but hidden, and a name that no state has. The last must answer false instead of failing.
TEST_F(OfferedMovesRule, AnInterruptOffersTheMovesFiledUnderTheInterruptList) {
  EXPECT_EQ(offered_moves(f), (Strings{"Attack", "Jab", "Kick"}));
  EXPECT_TRUE(is_move_offered(f, "Jab"));
  EXPECT_FALSE(is_move_offered(f, "Fireball"));
  EXPECT_FALSE(is_move_offered(f, "Hidden"));
  EXPECT_FALSE(is_move_offered(f, "NoSuchMove"));
}

// The interrupt flag from SetUp is still raised here, yet "Attack", "Jab" and "Kick" drop out: a
// hit cancel replaces the interrupt list instead of adding to it. "Block" and "Wait" appear
// although the attack's hit-cancel string names just "Special"; they come from the fixed
// categories.
TEST_F(OfferedMovesRule, AHitCancelOffersTheHitCancelListWithItsFixedCategories) {
  f.state_hit_cancellable = true;
  EXPECT_EQ(offered_moves(f), (Strings{"Block", "Fireball", "Wait"}));
  // By now the fighter is built, so the test extends the split list and not the string it was set
  // up from. "Burst" must then land between "Block" and "Fireball", by name and not by order of
  // adding.
  attack.hit_cancel_into.emplace_back("OffensiveBurst");
  EXPECT_EQ(offered_moves(f), (Strings{"Block", "Burst", "Fireball", "Wait"}));
}

TEST_F(OfferedMovesRule, ABusyFighterIsOfferedOnlyTheBusyList) {
  // Being busy overrides the open interrupt: state_interruptable is still true, but "Normal" is no
  // longer consulted.
  f.busy_interrupt = true;
  EXPECT_TRUE(offered_moves(f).empty());  // "BusyNormal": nothing filed there
  attack.busy_interrupt_into = {"BusyHurt"};
  EXPECT_EQ(offered_moves(f), (Strings{"Reel"}));
  attack.busy_interrupt_into.clear();  // busy type Hurt without burstable
  EXPECT_TRUE(offered_moves(f).empty());
}

TEST_F(OfferedMovesRule, TheMoveItselfIsBarredWhenItMayNotCancelIntoItselfUnlessInTurboMode) {
  // "Attack" is filed under "Normal" and would be offered like "Jab"; turning this off removes
  // that one name and leaves the others. Turbo mode lifts the bar again.
  attack.self_interruptable = false;
  EXPECT_EQ(offered_moves(f), (Strings{"Jab", "Kick"}));
  f.turbo_mode = true;
  EXPECT_TRUE(is_move_offered(f, "Attack"));
  f.turbo_mode = false;
  // Hit cancels ask the other switch.
  attack.hit_cancel_into.emplace_back("Normal");
  // self_interruptable is still false at this point, so the offer shows that a hit cancel does not
  // look at it. Adding "Normal" to the hit-cancel list was needed first, or "Attack" would be
  // missing for want of a category.
  f.state_hit_cancellable = true;
  EXPECT_TRUE(is_move_offered(f, "Attack"));
  attack.self_hit_cancellable = false;
  EXPECT_FALSE(is_move_offered(f, "Attack"));
}

TEST_F(OfferedMovesRule, ExceptionsBarMovesByNameOrByCategory) {
  // One list holds both kinds of entry. "Jab" matches a move's name, while "Kicks" matches the
  // second category of "Kick", which bars it even though its first category, "Normal", is offered.
  attack.interrupt_exceptions = {"Jab", "Kicks"};
  EXPECT_EQ(offered_moves(f), (Strings{"Attack"}));
  // The hit-cancel exceptions apply only while the fighter is hit-cancellable.
  attack.interrupt_exceptions.clear();
  // Has no effect yet: without the hit-cancel flag "Kick" stays in the list.
  attack.hit_cancel_exceptions = {"Kick"};
  EXPECT_EQ(offered_moves(f), (Strings{"Attack", "Jab", "Kick"}));
  // Gives "Kick" a way into the hit-cancel offer, so that its absence from the next list can be
  // put down to the exception.
  attack.hit_cancel_into.emplace_back("Normal");
  f.state_hit_cancellable = true;
  EXPECT_EQ(offered_moves(f), (Strings{"Attack", "Block", "Fireball", "Jab", "Wait"}));
  // A hit-cancellable fighter whose turn opened is interruptable too: both lists bar.
  attack.interrupt_exceptions = {"Fireball", "Wait"};
  EXPECT_EQ(offered_moves(f), (Strings{"Attack", "Block", "Jab"}));
  // With the turn closed the interrupt exceptions stop counting, so "Fireball" and "Wait" return.
  // "Kick" stays out, since the hit-cancel exception still holds.
  f.state_interruptable = false;
  EXPECT_EQ(offered_moves(f), (Strings{"Attack", "Block", "Fireball", "Jab", "Wait"}));
}

TEST_F(OfferedMovesRule, UnusableMovesAndMovesOfAnotherStanceAreNotOffered) {
  MoveFighters::move(f, "Jab").combo_only = true;
  MoveFighters::move(f, "Kick").allowed_stances = {"Crouch"};
  EXPECT_EQ(offered_moves(f), (Strings{"Attack"}));
  // One hit is enough for a combo_only move: "Jab" is missing at 0 and present at 1. "Kick" is
  // still held back by its stance.
  f.combo_count = 1;
  EXPECT_EQ(offered_moves(f), (Strings{"Attack", "Jab"}));
  // The stance filter works in both directions. "Kick" comes in, while "Attack" and "Jab", whose
  // stances were left as they were, drop out.
  f.stance = "Crouch";
  EXPECT_EQ(offered_moves(f), (Strings{"Kick"}));
}

TEST_F(OfferedMovesRule, TheForcedAirTypeSwapsTheWordsInCategoryNames) {
  attack.interrupt_into = {"GroundedNormal"};
  EXPECT_EQ(offered_moves(f), (Strings{"GroundJab"}));
  // The option turns "GroundedNormal" into "AerialNormal" before the lookup and also stands in for
  // the real air state. "AirJab" is therefore offered although the fighter is on the ground.
  EXPECT_EQ(offered_moves(f, {.force_aerial = true}), (Strings{"AirJab"}));
  attack.interrupt_into = {"AerialNormal"};
  EXPECT_TRUE(offered_moves(f).empty());  // on the ground the aerial move is not usable
  EXPECT_EQ(offered_moves(f, {.force_grounded = true}), (Strings{"GroundJab"}));
  EXPECT_TRUE(is_move_offered(f, "GroundJab", {.force_grounded = true}));
}

TEST_F(OfferedMovesRule, TurboModeAddsWhereTheFighterIsAndAFeintAddsBoth) {
  // With the attack's own list empty, whatever is offered below was added by turbo mode or by the
  // feint.
  attack.interrupt_into.clear();
  MoveFighters::move(f, "Jab").interrupt_from = {"Grounded"};
  MoveFighters::move(f, "Burst").interrupt_from = {"Aerial"};
  f.action_cancels["Grounded"] = engine::Array{"Jab"};
  f.action_cancels["Aerial"] = engine::Array{"Burst"};
  EXPECT_TRUE(offered_moves(f).empty());
  f.turbo_mode = true;
  // The fighter is on the ground, so turbo mode adds the "Grounded" entry and leaves "Burst",
  // listed under "Aerial", out.
  EXPECT_EQ(offered_moves(f), (Strings{"Jab"}));
  MoveFighters::enter(*m.p2, "Reel");
  MoveFighters::move(*m.p2, "Reel").busy_interrupt_type = CharacterState::BusyInterrupt::Hurt;
  // Switched off so that the feint is tested by itself.
  f.turbo_mode = false;
  f.feinting = true;
  EXPECT_TRUE(offered_moves(f).empty());  // the opponent is in a hurt-type state
  MoveFighters::enter(*m.p2, "Wait");
  // A feint adds both keys wherever the fighter stands. "Burst" passes on the ground because its
  // air type is Both.
  EXPECT_EQ(offered_moves(f), (Strings{"Burst", "Jab"}));
}

TEST_F(OfferedMovesRule, ExtremelyTurboModeOffersEveryMoveWithAButtonUnlessBusy) {
  f.extremely_turbo_mode = true;
  // Categories and air type are set aside here: "AirJab" is listed for a grounded fighter and
  // "Reel" without any list naming "BusyHurt". "Hidden" is still left out.
  EXPECT_EQ(offered_moves(f), (Strings{"AirJab", "Attack", "Block", "Burst", "Fireball", "GroundJab", "Jab",
                                       "Kick", "Reel", "Wait"}));
  f.busy_interrupt = true;
  EXPECT_TRUE(offered_moves(f).empty());
}

// The one-move question answers as the whole list does, in every situation the rule tells apart.
TEST_F(OfferedMovesRule, OneMoveIsOfferedExactlyWhenTheListHasIt) {
  using Set = void (*)(Fighter&, CharacterState&);
  // Captureless lambdas convert to the plain function pointer type, so a situation gets the
  // fighter and its attack as arguments and can run against a new pair.
  const std::pair<const char*, Set> situations[] = {
      {"interrupt", [](Fighter&, CharacterState&) {}},
      {"hit cancel", [](Fighter& f, CharacterState&) { f.state_hit_cancellable = true; }},
      {"busy",
       [](Fighter& f, CharacterState& attack) {
         f.busy_interrupt = true;
         attack.busy_interrupt_into = {"BusyHurt"};
       }},
      {"not self-interruptable", [](Fighter&, CharacterState& attack) { attack.self_interruptable = false; }},
      {"exceptions",
       [](Fighter& f, CharacterState& attack) {
         attack.interrupt_exceptions = {"Jab", "Kicks"};
         attack.hit_cancel_exceptions = {"Fireball"};
         attack.hit_cancel_into.emplace_back("Normal");
         f.state_hit_cancellable = true;
       }},
      {"stance and combo",
       [](Fighter& f, CharacterState&) {
         MoveFighters::move(f, "Jab").combo_only = true;
         MoveFighters::move(f, "Kick").allowed_stances = {"Crouch"};
       }},
      {"air types",
       [](Fighter&, CharacterState& attack) { attack.interrupt_into = {"GroundedNormal", "AerialNormal"}; }},
      {"turbo",
       [](Fighter& f, CharacterState&) {
         f.turbo_mode = true;
         // The 7 is not a string and "NotAState" names no state. Both queries have to pass over
         // such entries, and "AirJab" tests an aerial move listed for a grounded fighter.
         f.action_cancels["Grounded"] = engine::Array{"Jab", "AirJab", 7, "NotAState"};
       }},
      {"feint",
       [](Fighter& f, CharacterState&) {
         f.feinting = true;
         f.action_cancels["Aerial"] = engine::Array{"Burst", "AirJab"};
       }},
      {"extremely turbo", [](Fighter& f, CharacterState&) { f.extremely_turbo_mode = true; }},
      {"extremely turbo but busy",
       [](Fighter& f, CharacterState&) {
         f.extremely_turbo_mode = true;
         f.busy_interrupt = true;
       }},
  };
  const MoveOfferOptions options[] = {{}, {.force_aerial = true}, {.force_grounded = true}};
  for (const auto& [situation, set] : situations) {
    // Each situation gets its own pair, so flags set by one cannot leak into the next. The lines
    // after this repeat the steps of SetUp for the new fighter.
    MoveFighters world{moves(), moves()};
    Fighter& fighter = *world.p1;
    MoveFighters::move(fighter, "Hidden").show_in_menu = false;
    MoveFighters::enter(fighter, "Attack");
    fighter.state_interruptable = true;
    set(fighter, MoveFighters::move(fighter, "Attack"));
    for (const MoveOfferOptions& option : options) {
      const Strings offered = offered_moves(fighter, option);
      // Starts with an unknown name, so the two queries are also compared where there is no state
      // to find. The rest come from the state machine, including hidden moves and states the
      // fixture adds, such as "Wait".
      Strings names = {"NoSuchMove"};
      for (const auto& [name, state] : fighter.state_machine->states_map()) names.push_back(name);
      for (const std::string& name : names) {
        const bool listed = std::find(offered.begin(), offered.end(), name) != offered.end();
        EXPECT_EQ(is_move_offered(fighter, name, option), listed)
            << situation << ", " << name << (option.force_aerial ? ", forced aerial" : "")
            << (option.force_grounded ? ", forced grounded" : "");
      }
    }
  }
}

TEST(OfferedMovesStates, AFighterOutsideAMoveStateIsOfferedNothing) {
  MoveFighters m({move_in("Jab", "Normal")});
  MoveFighters::enter(*m.p1, "Wait");
  EXPECT_TRUE(offered_moves(*m.p1).empty());  // Wait interrupts into "Neutral", where nothing is filed
  // The key matches the category that "Wait" interrupts into, so "Jab" is offered although it is
  // filed under "Normal". The entry without a state is skipped.
  m.p1->action_cancels["Neutral"] = engine::Array{"Jab", "NotAState"};
  EXPECT_EQ(offered_moves(*m.p1), (Strings{"Jab"}));
}

// Names alike in their first eight letters, shorter and longer, filed under both categories offered:
// each comes once, in the order of the names.
TEST(OfferedMovesStates, MovesFiledTwiceComeOnceInTheOrderOfTheirNames) {
  // The definitions are deliberately out of name order, and some list "Extra" before "Normal", so
  // neither order can produce the expected result by chance.
  MoveFighters m({{"Attack",
                   [](CharacterState& s) {
                     s.anim_length = 20;
                     s.interrupt_into_string = "Normal\nExtra";
                   }},
                  move_in("OrbTeleportNeutral", "Normal\nExtra"), move_in("OrbTeleport", "Extra\nNormal"),
                  move_in("OrbTele", "Normal"), move_in("OrbTelf", "Extra"), move_in("Orb", "Extra\nNormal"),
                  move_in("OrbTeleporB", "Normal"), move_in("A", "Extra")});
  MoveFighters::enter(*m.p1, "Attack");
  m.p1->state_interruptable = true;
  // Plain character order: a name that is the start of another comes first, "OrbTeleporB" precedes
  // "OrbTeleport" because capitals sort before small letters, and "OrbTelf" comes last because f
  // follows e. "Attack" is missing since this version of it is filed under no category.
  EXPECT_EQ(offered_moves(*m.p1),
            (Strings{"A", "Orb", "OrbTele", "OrbTeleporB", "OrbTeleport", "OrbTeleportNeutral", "OrbTelf"}));
}

}  // namespace
}  // namespace sim::test
