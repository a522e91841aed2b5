/*
 * Runs single fighter moves inside a small two-fighter match and checks how a move's settings turn
 * into behaviour. Settings given in a setup function are in place before the fighter is
 * initialised, so lists built at init reflect them, while values written later test what is read
 * live. Tests then enter a move, tick the world, or call one method directly, and look at three
 * places: the move's own flags, the fighter's flags and the state machine's pending change. A
 * move's counter reads 0 after the first tick that follows entry, and the tick numbers below rest
 * on that. Order matters, because entering a move resets its hit flags and leaving it clears flags
 * on the fighter.
 */
#include "sim/states/CharacterState.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Variant.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/CharacterStateFixture.h"

namespace sim::test {
namespace {

using Strings = std::vector<std::string>;
using AirType = CharacterState::AirType;

// ---- Category texts and the lists built at init ----

TEST(CharacterStateCategories, EachNonBlankLineIsOneTrimmedEntry) {
  // The text has five lines, two of them blank, so three entries remain. Spaces and tabs go from
  // the ends only; the space inside "Grounded Super" stays.
  EXPECT_EQ(CharacterState::get_categories("  Normal \n\n\tSpecial\n  \nGrounded Super  "),
            (Strings{"Normal", "Special", "Grounded Super"}));
  // Empty or blank text must give an empty list, not a list with one empty name in it.
  EXPECT_TRUE(CharacterState::get_categories("").empty());
  EXPECT_TRUE(CharacterState::get_categories(" \n \n").empty());
}

// Each list gets a different text, so a list built from the wrong one would show up as a mismatch.
TEST(CharacterStateCategories, InitBuildsEveryListFromItsText) {
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.interrupt_from_string = "Normal\nAttack";
                     s.interrupt_into_string = "Neutral";
                     s.hit_cancel_into_string = "Special";
                     s.interrupt_exceptions_string = "Jab";
                     s.hit_cancel_exceptions_string = "Super";
                     s.allowed_stances_string = "Normal\nCrouch";
                   }}});
  const CharacterState& s = MoveFighters::move(*m.p1, "Move");
  EXPECT_EQ(s.get_interrupt_from(), (Strings{"Normal", "Attack"}));
  EXPECT_EQ(s.get_interrupt_into(), (Strings{"Neutral"}));
  // The move's own entry comes first, then the burst and instant cancel entries, then six fixed
  // ones: nine in total. Vectors compare in order, so a changed order fails here too.
  EXPECT_EQ(s.get_hit_cancel_into(),
            (Strings{"Special", "OffensiveBurst", "InstantCancel", "GroundedDefense", "AerialDefense",
                     "GroundedGrab", "AerialGrab", "Wait", "Fall"}));
  EXPECT_EQ(s.get_interrupt_exceptions(), (Strings{"Jab"}));
  EXPECT_EQ(s.get_hit_cancel_exceptions(), (Strings{"Super"}));
  EXPECT_EQ(s.get_allowed_stances(), (Strings{"Normal", "Crouch"}));
  // The setup leaves the busy type alone, so this is the list for the default type.
  EXPECT_EQ(s.get_busy_interrupt_into(), (Strings{"BusyNormal"}));
  // No title was given, so the move's name serves as its title.
  EXPECT_EQ(s.title, "Move");
  // The fighter files the move under its categories.
  ASSERT_TRUE(m.p1->action_cancels.find("Attack"));
  // The lookup yields a pointer that is null for an unknown category, so the ASSERT before this
  // must stop the test first.
  EXPECT_TRUE(m.p1->action_cancels.find("Attack")->as_array().has("Move"));
}

// With no text of its own and both switches off, the list is just the six fixed entries; this
// separates the optional entries from the fixed ones.
TEST(CharacterStateCategories, SwitchedOffBurstAndInstantCancelLeaveOnlyTheFixedTail) {
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.burst_cancellable = false;
                     s.instant_cancellable = false;
                   }}});
  EXPECT_EQ(MoveFighters::move(*m.p1, "Move").get_hit_cancel_into(),
            (Strings{"GroundedDefense", "AerialDefense", "GroundedGrab", "AerialGrab", "Wait", "Fall"}));
}

// Wait is filed under "Wait" only, so Hidden is the one move that could have created a "Normal"
// category. The null lookup shows that not even an empty category is left behind.
TEST(CharacterStateCategories, AMoveThatIsNotSelectableFilesUnderNoCategory) {
  MoveFighters m({{"Hidden", [](CharacterState& s) {
                     s.selectable = false;
                     s.interrupt_from_string = "Normal";
                   }}});
  EXPECT_TRUE(MoveFighters::move(*m.p1, "Hidden").get_interrupt_from().empty());
  EXPECT_EQ(m.p1->action_cancels.find("Normal"), nullptr);
}

// Burstable makes a difference only for the Hurt type: Normal lists BusyNormal with it on or off,
// while Hurt loses BusyHurt when it is off. None stays empty even for a burstable move.
TEST(CharacterStateCategories, TheBusyListFollowsTheBusyTypeAndBurstable) {
  struct Case {
    CharacterState::BusyInterrupt type;
    bool burstable;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {CharacterState::BusyInterrupt::Normal, true, {"BusyNormal"}},
      {CharacterState::BusyInterrupt::Normal, false, {"BusyNormal"}},
      {CharacterState::BusyInterrupt::Hurt, true, {"BusyHurt"}},
      {CharacterState::BusyInterrupt::Hurt, false, {}},
      {CharacterState::BusyInterrupt::None, true, {}},
  };
  for (const Case& c : cases) {
    // Capturing the case by reference is fine because the setup runs inside the constructor, while
    // the loop variable is still alive.
    MoveFighters m({{"Move", [&c](CharacterState& s) {
                       s.busy_interrupt_type = c.type;
                       s.burstable = c.burstable;
                     }}});
    EXPECT_EQ(MoveFighters::move(*m.p1, "Move").get_busy_interrupt_into(), c.expected)
        << static_cast<int>(c.type) << " " << c.burstable;
  }
}

// A negative value is added to the length: 30 - 1 = 29 and 30 - 3 = 27. Zero and positive values
// pass through, so 0 and 12 are unchanged.
TEST(CharacterStateCategories, ANegativeIasaCountsBackFromTheLength) {
  for (const auto& [given, expected] :
       std::vector<std::pair<std::int64_t, std::int64_t>>{{-1, 29}, {-3, 27}, {0, 0}, {12, 12}}) {
    // The init capture makes a real variable out of a structured binding, which C++17 does not let
    // a lambda capture by name.
    MoveFighters m({{"Move", [given = given](CharacterState& s) {
                       s.anim_length = 30;
                       s.iasa_at = given;
                     }}});
    const CharacterState& s = MoveFighters::move(*m.p1, "Move");
    EXPECT_EQ(s.iasa_at, expected) << given;
    // The resolved value is stored as the starting one as well, so it reads 29 and not -1.
    EXPECT_EQ(s.starting_iasa_at, expected) << given;
  }
}

// set() takes a property name and a loosely typed value, converts it to the field's type and
// returns whether that worked. Here it is called on a move that is already initialised.
TEST(CharacterStateCategories, SettingsComeFromSceneProperties) {
  MoveFighters m({{"Move"}});
  CharacterState& s = MoveFighters::move(*m.p1, "Move");
  // An enum may be given by its name as text.
  EXPECT_TRUE(s.set("air_type", "Aerial"));
  EXPECT_EQ(s.air_type, AirType::Aerial);
  EXPECT_TRUE(s.set("type", "Defense"));
  EXPECT_EQ(s.get_ui_category(), "Defense");
  // An enum may also be given as a number; 1 selects Hurt.
  EXPECT_TRUE(s.set("busy_interrupt_type", 1));
  EXPECT_EQ(s.busy_interrupt_type, CharacterState::BusyInterrupt::Hurt);
  EXPECT_TRUE(s.set("interrupt_frames", engine::Array{3, 7}));
  EXPECT_EQ(s.interrupt_frames, (std::vector<std::int64_t>{3, 7}));
  // The text is compared with a Fixed parsed from the same text, so no floating-point rounding
  // enters the check.
  EXPECT_TRUE(s.set("whiff_meter_gain_multiplier", "1.5"));
  EXPECT_EQ(s.whiff_meter_gain_multiplier, Fixed::from_text("1.5"));
  // Bad values are refused with the setting left as it was.
  EXPECT_FALSE(s.set("air_type", "Sideways"));
  // One bad element rejects the whole array: the list stays {3, 7} and is not cut down to the
  // valid 3.
  EXPECT_FALSE(s.set("interrupt_frames", engine::Array{3, "x"}));
  EXPECT_EQ(s.air_type, AirType::Aerial);
  EXPECT_EQ(s.interrupt_frames, (std::vector<std::int64_t>{3, 7}));
}

// ---- Usability ----

class CharacterStateUsability : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the match must come before the two references taken
  // from it. Each test gets its own instance, and changes made in one do not reach the next.
  MoveFighters m{{{"Move"}}};
  Fighter& f = *m.p1;
  CharacterState& s = MoveFighters::move(*m.p1, "Move");
};

// Each row changes live fields after init, then asks once. Rows come in pairs where possible, so
// the same setting is seen both allowing and refusing the move.
TEST_F(CharacterStateUsability, AirOptionsComboAndMeterDecideUsability) {
  struct Case {
    const char* what;
    std::function<void(CharacterState&, Fighter&)> set;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"plain", [](CharacterState&, Fighter&) {}, true},
      {"air option needed, none left",
       [](CharacterState& s, Fighter& f) {
         s.uses_air_movement = true;
         f.air_movements_left = 0;
       },
       false},
      {"air option needed, one left",
       [](CharacterState& s, Fighter& f) {
         s.uses_air_movement = true;
         f.air_movements_left = 1;
       },
       true},
      {"no air option needed in own combo",
       [](CharacterState& s, Fighter& f) {
         s.uses_air_movement = true;
         // A combo count of 1 means P1 has a combo running, and this flag then waives the need for
         // an air option, so zero left is still enough.
         s.ignore_air_option_use_in_combos = true;
         f.air_movements_left = 0;
         f.combo_count = 1;
       },
       true},
      {"defence in sadness",
       [](CharacterState& s, Fighter& f) {
         // A penalty tick count above zero bars defensive moves; the next row shows that attacks
         // pass under the same count.
         s.type = CharacterState::ActionType::Defense;
         f.penalty_ticks = 1;
       },
       false},
      {"attack in sadness",
       [](CharacterState& s, Fighter& f) {
         s.type = CharacterState::ActionType::Attack;
         f.penalty_ticks = 1;
       },
       true},
      {"combo only, no combo", [](CharacterState& s, Fighter&) { s.combo_only = true; }, false},
      {"combo only, in combo",
       [](CharacterState& s, Fighter& f) {
         s.combo_only = true;
         f.combo_count = 1;
       },
       true},
      {"neutral only, in combo",
       [](CharacterState& s, Fighter& f) {
         s.neutral_only = true;
         f.combo_count = 1;
       },
       false},
      {"two bars needed, one held",
       [](CharacterState& s, Fighter& f) {
         // The level is compared with whole bars held: 1 is below 2, so the move is refused, and
         // the next row meets it exactly.
         s.super_level_ = 2;
         f.supers_available = 1;
       },
       false},
      {"two bars needed, two held",
       [](CharacterState& s, Fighter& f) {
         s.super_level_ = 2;
         f.supers_available = 2;
       },
       true},
      {"no bars needed, none held",
       [](CharacterState& s, Fighter& f) {
         s.super_level_ = 0;
         f.supers_available = 0;
       },
       true},
  };
  for (const Case& c : cases) {
    // A new match per row keeps settings from leaking. Reusing one would carry, for example,
    // combo_only from one row into the rows after it.
    MoveFighters fresh({{"Move"}});
    CharacterState& move = MoveFighters::move(*fresh.p1, "Move");
    c.set(move, *fresh.p1);
    EXPECT_EQ(move.is_usable(), c.usable) << c.what;
  }
}

// Three states are needed: the one being left, a move without hitboxes and a move with one.
TEST_F(CharacterStateUsability, OutOfAWhiffInstantCancelOnlyMovesWithHitboxesAreUsable) {
  MoveFighters w({{"WhiffInstantCancel"}, {"Grab"}, {"Punch", [](CharacterState&) {}, 1}});
  // The result depends on the fighter's current state, so the state must be entered before asking.
  MoveFighters::enter(*w.p1, "WhiffInstantCancel");
  EXPECT_FALSE(MoveFighters::move(*w.p1, "Grab").is_usable());
  CharacterState& punch = MoveFighters::move(*w.p1, "Punch");
  EXPECT_TRUE(punch.is_usable());
  // Having a hitbox is not enough by itself; the move must also permit this route.
  punch.usable_from_whiff_cancel_if_possible = false;
  EXPECT_FALSE(punch.is_usable());
  // Anywhere else the missing hitboxes do not matter.
  MoveFighters::enter(*w.p1, "Wait");
  EXPECT_TRUE(MoveFighters::move(*w.p1, "Grab").is_usable());
}

// A forced type replaces the real place of the fighter in the check. An Aerial move on the ground
// passes when aerial is forced, and the same move in the air fails when grounded is forced. Moves
// of type Both pass in every row.
TEST_F(CharacterStateUsability, WhereTheFighterIsAndTheForcedAirTypeDecideByPlace) {
  struct Case {
    AirType air;
    bool airborne;
    bool force_aerial;
    bool force_grounded;
    bool usable;
  };
  const std::vector<Case> cases = {
      {AirType::Aerial, false, false, false, false},  {AirType::Aerial, false, true, false, true},
      {AirType::Aerial, true, false, false, true},    {AirType::Aerial, true, false, true, false},
      {AirType::Grounded, true, false, false, false}, {AirType::Grounded, true, false, true, true},
      {AirType::Grounded, false, false, false, true}, {AirType::Grounded, false, true, false, false},
      {AirType::Both, true, false, false, true},      {AirType::Both, false, true, true, true},
  };
  for (const Case& c : cases) {
    // Up is negative y, so -50 is airborne and 0 is on the ground. The helper also refreshes the
    // grounded state, which setting the position alone is not relied on to do.
    MoveFighters::lift(f, c.airborne ? -50 : 0);
    s.air_type = c.air;
    EXPECT_EQ(s.is_usable_with_grounded_check(c.force_aerial, c.force_grounded), c.usable)
        << static_cast<int>(c.air) << " airborne " << c.airborne << " forced " << c.force_aerial
        << c.force_grounded;
  }
  // An unusable move is unusable everywhere.
  s.air_type = AirType::Both;
  // P1 has no combo here, so combo_only makes the move unusable even though type Both fits every
  // place.
  s.combo_only = true;
  EXPECT_FALSE(s.is_usable_with_grounded_check());
}

// The check looks for the fighter's stance in the move's list and also accepts the entry "All", so
// "Other" passes in the last step without being listed.
TEST_F(CharacterStateUsability, TheStanceListAllowsItsStancesOrAllOfThem) {
  EXPECT_TRUE(s.allowed_in_stance());  // "Normal" by default
  f.stance = "Crouch";
  EXPECT_FALSE(s.allowed_in_stance());
  s.allowed_stances = {"Crouch"};
  EXPECT_TRUE(s.allowed_in_stance());
  f.stance = "Other";
  s.allowed_stances = {"Crouch", "All"};
  EXPECT_TRUE(s.allowed_in_stance());
}

// Truth table for the two moves: without meter the answer is false, so Super (false against false)
// fails and Calm (false against true) holds. With meter the answer is true and both results flip.
TEST(CharacterStateRequirements, ARequirementHoldsWhenTheOperationAnswerDiffersFromInverse) {
  MoveFighters m({{"Super",
                   [](CharacterState& s) {
                     // The requirement is added as a child during setup, so it is there when the
                     // fighter is initialised and ends up in the move's list of requirements.
                     auto& need = s.create_child<UsableRequirement>("NeedsMeter");
                     need.method = "has_super_meter";
                   }},
                  {"Calm", [](CharacterState& s) {
                     auto& need = s.create_child<UsableRequirement>("NoMeter");
                     need.method = "has_super_meter";
                     need.inverse = true;
                   }}});
  CharacterState& super = MoveFighters::move(*m.p1, "Super");
  CharacterState& calm = MoveFighters::move(*m.p1, "Calm");
  // A requirement that was not collected would let Super pass unchecked, so this count is
  // confirmed before the usability checks.
  ASSERT_EQ(super.usable_requirement_nodes.size(), 1u);
  m.p1->super_meter = 0;
  m.p1->supers_available = 0;
  EXPECT_FALSE(super.is_usable());
  EXPECT_TRUE(calm.is_usable());
  // Ten meter with no bar available is already enough for has_super_meter to answer true.
  m.p1->super_meter = 10;
  EXPECT_TRUE(super.is_usable());
  EXPECT_FALSE(calm.is_usable());
}

// A method name that the fighter does not know makes the check return false, so a misspelt name
// blocks the move instead of freeing it.
TEST(CharacterStateRequirements, AnUnknownOperationFailsTheRequirement) {
  UsableRequirement need;
  need.method = "no_such_operation";
  MoveFighters m;
  EXPECT_FALSE(need.check(*m.p1));
}

// ---- Interrupts ----

TEST(CharacterStateInterrupt, AMoveBecomesInterruptibleOnTheTickBeforeItsLastAndThenEnds) {
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.anim_length = 20;
                     s.interrupt_into_string = "Neutral";
                   }}});
  // With a length of 20 the counter runs from 0 to 19. At 18 the interrupt is still shut, the next
  // tick reaches 19 and opens it, and the tick after that falls back to Wait.
  m.run_to(*m.p1, "Move", 18);
  EXPECT_FALSE(m.p1->state_interruptable);
  m.world.tick();
  EXPECT_EQ(MoveFighters::move(*m.p1, "Move").current_tick, 19);
  EXPECT_TRUE(m.p1->state_interruptable);
  EXPECT_TRUE(MoveFighters::move(*m.p1, "Move").interruptible_on_opponent_turn);
  m.world.tick();
  EXPECT_EQ(m.p1->current_state()->get_name(), "Wait");
}

// Three chances would otherwise come up: the interrupt frame at 5, iasa_at at 3 and the last tick
// at 9. The ten ticks cover counters 0 to 9, so all three are passed, and the empty interrupt_into
// text keeps each of them shut.
TEST(CharacterStateInterrupt, AMoveWithoutInterruptCategoriesNeverBecomesInterruptible) {
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.anim_length = 10;
                     s.iasa_at = 3;
                     s.interrupt_frames = {5};
                   }}});
  MoveFighters::enter(*m.p1, "Move");
  for (int i = 0; i < 10; ++i) {
    m.world.tick();
    EXPECT_FALSE(m.p1->state_interruptable) << i;
  }
}

TEST(CharacterStateInterrupt, IasaAndInterruptFramesOpenTheInterrupt) {
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.anim_length = 30;
                     s.iasa_at = 12;
                     s.interrupt_frames = {4};
                     s.interrupt_into_string = "Neutral";
                   }}});
  CharacterState& s = MoveFighters::move(*m.p1, "Move");
  std::vector<std::int64_t> open;
  // The counter is written by hand and the question asked for each value, so no tick runs and the
  // move cannot end early. The open ticks are 4 from the interrupt frames, 12 from iasa_at and 29
  // from length minus one.
  for (std::int64_t t = 0; t < 30; ++t) {
    s.current_tick = t;
    if (s.can_interrupt()) open.push_back(t);
  }
  EXPECT_EQ(open, (std::vector<std::int64_t>{4, 12, 29}));
}

// A fighter hit or a cancellable projectile hit is enough by itself. A block counts only while
// iasa_on_hit_on_block is set, as the last two rows show.
TEST(CharacterStateInterrupt, IasaOnHitNeedsAHitOrABlock) {
  struct Case {
    const char* what;
    bool hit_fighter;
    bool projectile;
    bool blocked;
    bool on_block;
    bool open;
  };
  const std::vector<Case> cases = {
      {"whiff", false, false, false, true, false},
      {"hit", true, false, false, true, true},
      {"hit-cancellable projectile", false, true, false, true, true},
      {"blocked", false, false, true, true, true},
      {"blocked, not on block", false, false, true, false, false},
  };
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.anim_length = 30;
                     s.iasa_on_hit = 8;
                   }}});
  CharacterState& s = MoveFighters::move(*m.p1, "Move");
  for (const Case& c : cases) {
    s.hit_fighter = c.hit_fighter;
    s.hit_hit_cancellable_projectile = c.projectile;
    s.character_state_was_blocked = c.blocked;
    s.iasa_on_hit_on_block = c.on_block;
    s.current_tick = 8;
    EXPECT_EQ(s.can_interrupt(), c.open) << c.what;
    // The match is exact: tick 9 is shut again even after a hit. The last tick, 29, is far enough
    // away not to interfere.
    s.current_tick = 9;
    EXPECT_FALSE(s.can_interrupt()) << c.what;
  }
}

TEST(CharacterStateInterrupt, AnInterruptAfterAHitEndsTheMoveUnlessItFramecheats) {
  for (bool framecheat : {false, true}) {
    MoveFighters m({{"Move", [framecheat](CharacterState& s) {
                       s.anim_length = 30;
                       s.iasa_on_hit = 8;
                       s.allow_framecheat = framecheat;
                       s.interrupt_into_string = "Neutral";
                     }}});
    CharacterState& s = MoveFighters::move(*m.p1, "Move");
    // Entering clears the hit flags, so the hit has to be set after the move is under way. Three
    // ticks from 5 then land on 8, the iasa_on_hit tick.
    m.run_to(*m.p1, "Move", 5);
    s.hit_fighter = true;
    m.world.tick(3);
    EXPECT_EQ(s.current_tick, 8);
    EXPECT_TRUE(m.p1->state_interruptable);
    m.world.tick();
    // Opening the interrupt normally ends the move on the next tick, long before its length of 30.
    // With allow_framecheat it carries on as the current state.
    EXPECT_EQ(m.p1->current_state()->get_name(), framecheat ? "Move" : "Wait") << framecheat;
  }
}

TEST(CharacterStateInterrupt, ARetreatStaysBusyWhileTheOpponentBeatsRetreats) {
  MoveFighters m({{"Back",
                   [](CharacterState& s) {
                     s.anim_length = 10;
                     s.backdash_iasa = true;
                     s.interrupt_into_string = "Neutral";
                   }}},
                 {{"Rush", [](CharacterState& s) {
                     s.endless = true;
                     s.beats_backdash = true;
                   }}});
  // The opponent's current state decides the outcome, so Rush must be running on P2 before P1 asks
  // for the interrupt.
  MoveFighters::enter(*m.p2, "Rush");
  CharacterState& back = MoveFighters::move(*m.p1, "Back");
  MoveFighters::enter(*m.p1, "Back");
  // Called directly instead of waiting for the last tick. The call must leave no trace: no
  // interrupt flag and no state change waiting.
  back.enable_interrupt();
  EXPECT_FALSE(m.p1->state_interruptable);
  EXPECT_FALSE(m.p1->state_machine->has_pending_change());
}

TEST(CharacterStateInterrupt, AForwardMoveMeetingARetreatSendsBothToTheirFallbacks) {
  for (bool framecheat : {false, true}) {
    MoveFighters m({{"Rush",
                     [framecheat](CharacterState& s) {
                       s.anim_length = 10;
                       s.beats_backdash = true;
                       s.allow_framecheat = framecheat;
                       s.interrupt_into_string = "Neutral";
                     }}},
                   {{"Back", [](CharacterState& s) {
                       s.endless = true;
                       s.backdash_iasa = true;
                     }}});
    // This time P1 has the forward move and P2 the retreat, the reverse of the test before.
    MoveFighters::enter(*m.p2, "Back");
    MoveFighters::enter(*m.p1, "Rush");
    MoveFighters::move(*m.p1, "Rush").enable_interrupt();
    EXPECT_TRUE(m.p1->state_interruptable);
    // P2's Back is endless and no tick runs, so this pending change can only come from P1's call.
    EXPECT_TRUE(m.p2->state_machine->has_pending_change());
    // Framecheat spares only the move that owns it: P1 stays in Rush, while P2 is sent off in both
    // passes.
    EXPECT_EQ(m.p1->state_machine->has_pending_change(), !framecheat);
  }
}

TEST(CharacterStateInterrupt, TwoMovesThatBeatRetreatsOpenBothInterruptsAndTheFirstEnds) {
  auto rush = [](CharacterState& s) {
    // Being endless, the moves cannot run out by themselves, so a pending change must come from
    // the interrupt.
    s.endless = true;
    s.beats_backdash = true;
  };
  MoveFighters m({{"Rush", rush}}, {{"Rush", rush}});
  MoveFighters::enter(*m.p1, "Rush");
  MoveFighters::enter(*m.p2, "Rush");
  MoveFighters::move(*m.p1, "Rush").enable_interrupt();
  EXPECT_TRUE(m.p1->state_interruptable);
  EXPECT_TRUE(m.p2->state_interruptable);
  EXPECT_TRUE(m.p1->state_machine->has_pending_change());
  // Both fighters may act, but only the one whose move opened the interrupt leaves its state.
  EXPECT_FALSE(m.p2->state_machine->has_pending_change());
}

// ---- Entering and the start of the move ----

TEST(CharacterStateEntry, AnAirMoveSpendsOneAirOptionUnlessResourcesAreFree) {
  auto air = [](CharacterState& s) {
    s.air_type = AirType::Aerial;
    s.uses_air_movement = true;
    s.ignore_air_option_use_in_combos = true;
  };
  MoveFighters m({{"AirDash", air}});
  // Starting from 2, the first entry costs one. The three later entries keep it at 1, each for a
  // different reason: a running combo, infinite resources and gravity switched off.
  m.p1->air_movements_left = 2;
  MoveFighters::enter(*m.p1, "AirDash");
  EXPECT_EQ(m.p1->air_movements_left, 1);
  // True although the test never lifts P1 off the ground; compare the Crouch test, where a move of
  // the default type leaves the flag false.
  EXPECT_TRUE(MoveFighters::move(*m.p1, "AirDash").started_in_air);
  m.p1->combo_count = 1;
  MoveFighters::enter(*m.p1, "AirDash");
  EXPECT_EQ(m.p1->air_movements_left, 1);
  m.p1->combo_count = 0;
  m.p1->infinite_resources = true;
  MoveFighters::enter(*m.p1, "AirDash");
  EXPECT_EQ(m.p1->air_movements_left, 1);
  // Switched off again so that gravity is the only thing left that can make the next entry free.
  m.p1->infinite_resources = false;
  m.p1->gravity_enabled = false;
  MoveFighters::enter(*m.p1, "AirDash");
  EXPECT_EQ(m.p1->air_movements_left, 1);
}

TEST(CharacterStateEntry, StartingAttacksGivesWhiffMeterOncePerTurnAndNoneForHurtStates) {
  MoveFighters m(
      {{"Punch", [](CharacterState& s) { s.whiff_meter_gain_multiplier = Fixed::from_text("1.5"); }, 1},
       {"Kick", [](CharacterState&) {}, 1},
       {"Reel", [](CharacterState& s) { s.is_hurt_state = true; }, 1}});
  // The multiplier of 1.5 gives 15 meter. The fighter's flag is then set and blocks the gain for
  // Kick, which also has a hitbox.
  MoveFighters::enter(*m.p1, "Punch");
  EXPECT_EQ(m.p1->super_meter, 15);
  EXPECT_TRUE(m.p1->gained_whiff_meter);
  MoveFighters::enter(*m.p1, "Kick");
  EXPECT_EQ(m.p1->super_meter, 15);
  // With the flag cleared, only is_hurt_state can stop Reel from gaining meter. Wait, which has no
  // hitboxes, gains nothing with the flag still clear.
  m.p1->gained_whiff_meter = false;
  MoveFighters::enter(*m.p1, "Reel");
  EXPECT_EQ(m.p1->super_meter, 15);
  EXPECT_FALSE(m.p1->gained_whiff_meter);
  MoveFighters::enter(*m.p1, "Wait");
  EXPECT_EQ(m.p1->super_meter, 15);
}

// Standing still and moving toward the opponent both give 30 - 8 = 22. Moving away at -3 leaves
// the penalty at 30.
TEST(CharacterStateEntry, AnAttackStartedStillOrForwardLowersThePenaltyByEight) {
  struct Case {
    std::int64_t vel_x;
    std::int64_t expected;
  };
  // P1 faces P2 on its right: +x is toward the opponent.
  for (const Case& c : std::vector<Case>{{0, 22}, {3, 22}, {-3, 30}}) {
    MoveFighters m({{"Punch", [](CharacterState&) {}, 1}});
    m.p1->sadness_enabled = true;
    m.p1->penalty = 30;
    // Entry looks at the last velocity, so it has to be set before the move is entered.
    m.p1->last_vel = {Fixed::from_int(c.vel_x), Fixed::zero()};
    MoveFighters::enter(*m.p1, "Punch");
    EXPECT_EQ(m.p1->penalty, c.expected) << c.vel_x;
  }
}

TEST(CharacterStateEntry, EnteringTakesTheStanceAndResetsTheRunFlags) {
  MoveFighters m({{"Crouch", [](CharacterState& s) {
                     s.change_stance_to = "Crouched";
                     s.interruptible_on_opponent_turn = false;
                   }}});
  CharacterState& s = MoveFighters::move(*m.p1, "Crouch");
  // The flags are dirtied first, so the checks below prove that entry resets them and do not just
  // see default values.
  s.hit_yet = s.hit_fighter = s.hit_anything = s.character_state_was_blocked = true;
  // Entry puts back the value given at setup, which is false here, and not a fixed default.
  s.interruptible_on_opponent_turn = true;
  m.p1->block_used_air_movement = true;
  MoveFighters::enter(*m.p1, "Crouch");
  EXPECT_EQ(m.p1->stance, "Crouched");
  EXPECT_FALSE(s.hit_yet || s.hit_fighter || s.hit_anything || s.character_state_was_blocked);
  EXPECT_FALSE(s.interruptible_on_opponent_turn);
  EXPECT_FALSE(m.p1->block_used_air_movement);
  EXPECT_FALSE(s.started_in_air);
  EXPECT_FALSE(s.entered_in_air);
}

// The skip comes on the second tick: the counter goes from 0 to 1 + 3 = 4, then on to 5 as usual.
// The fighter's effect flag is cleared in that step, so the skip happens once.
TEST(CharacterStateEntry, InitiativeSkipsStartupTicksAndClearsTheEffectFlag) {
  MoveFighters m({{"Punch", [](CharacterState& s) {
                     s.anim_length = 20;
                     s.initiative_effect_flag = true;
                     s.initiative_startup_reduction_amount = 3;
                   }}});
  CharacterState& s = MoveFighters::move(*m.p1, "Punch");
  m.p1->initiative = true;
  m.p1->initiative_effect_flag = true;
  MoveFighters::enter(*m.p1, "Punch");
  m.world.tick();
  EXPECT_EQ(s.current_tick, 0);
  m.world.tick();
  EXPECT_EQ(s.current_tick, 4);
  EXPECT_FALSE(m.p1->initiative_effect_flag);
  m.world.tick();
  EXPECT_EQ(s.current_tick, 5);
}

// Each pass removes one condition: first the fighter has no initiative, then the move lacks its
// flag. The counter goes from 0 to 1 instead of 4, and the fighter's effect flag stays set because
// nothing used it.
TEST(CharacterStateEntry, WithoutInitiativeOrTheMoveFlagNoStartupIsSkipped) {
  for (bool initiative : {false, true}) {
    MoveFighters m({{"Punch", [initiative](CharacterState& s) {
                       s.anim_length = 20;
                       s.initiative_effect_flag = !initiative;
                       s.initiative_startup_reduction_amount = 3;
                     }}});
    m.p1->initiative = initiative;
    m.p1->initiative_effect_flag = true;
    m.run_to(*m.p1, "Punch", 0);
    m.world.tick();
    EXPECT_EQ(MoveFighters::move(*m.p1, "Punch").current_tick, 1);
    EXPECT_TRUE(m.p1->initiative_effect_flag);
  }
}

TEST(CharacterStateEntry, AReversibleMoveStartsFacingAwayAndOthersClearTheReverse) {
  MoveFighters m({{"Turn", [](CharacterState& s) { s.anim_length = 10; }}, {"Fixed", [](CharacterState& s) {
                                                                              s.anim_length = 10;
                                                                              s.reversible = false;
                                                                            }}});
  // The turn input sets the reverse and faces the fighter away from the opponent.
  m.p1->reverse_state = true;
  // P1 stands to the left of P2 and would normally face right, so -1 means it is turned away.
  m.p1->update_facing();
  ASSERT_EQ(m.p1->get_facing_int(), -1);
  m.run_to(*m.p1, "Turn", 1);
  EXPECT_EQ(m.p1->get_facing_int(), -1);
  EXPECT_TRUE(m.p1->reverse_state);
  // The reverse is still set from Turn at this point, so it is the entry into Fixed, with
  // reversible off, that clears it.
  m.run_to(*m.p1, "Fixed", 1);
  EXPECT_FALSE(m.p1->reverse_state);
}

// ---- Hits, hit cancels ----

class CharacterStateHits : public ::testing::Test {
 protected:
  MoveFighters m{{{"Punch", [](CharacterState& s) { s.anim_length = 20; }, 1}}};
  CharacterState& punch = MoveFighters::move(*m.p1, "Punch");
  // A loose hitbox, not a child of Punch, so a test can change it without touching the move's own.
  TestHitbox box;

  void SetUp() override {
    m.p1->sadness_enabled = true;
    MoveFighters::enter(*m.p1, "Punch");
    // Set after entering, because starting an attack while standing still takes 8 off the penalty.
    // The tests then begin at exactly 30.
    m.p1->penalty = 30;
  }
};

// The first hit lowers the penalty from 30 to 5 and records Punch once. The second finds
// hit_fighter already set, so neither number moves, which keeps a multi-hit move from counting
// several times.
TEST_F(CharacterStateHits, TheFirstFighterHitCountsInTheComboAndLowersThePenaltyOnce) {
  punch._on_hit_something(*m.p2, box);
  EXPECT_TRUE(punch.hit_yet && punch.hit_fighter && punch.hit_anything);
  EXPECT_EQ(m.p1->penalty, 5);
  ASSERT_TRUE(m.p1->combo_moves_used.find("Punch"));
  EXPECT_EQ(m.p1->combo_moves_used.find("Punch")->as_int(), 1);
  punch._on_hit_something(*m.p2, box);
  EXPECT_EQ(m.p1->penalty, 5);
  EXPECT_EQ(m.p1->combo_moves_used.find("Punch")->as_int(), 1);
}

TEST_F(CharacterStateHits, AHitOnTheOpponentOpensAHitCancel) {
  punch._on_hit_something(*m.p2, box);
  EXPECT_TRUE(m.p1->state_hit_cancellable);
  // The projectile flag stays off because the object hit was the fighter itself.
  EXPECT_FALSE(m.p1->projectile_hit_cancelling);
}

// Each refusal is tried alone, with a passing check before and after the group, so a method that
// refused everything would fail too.
TEST_F(CharacterStateHits, ArmourThrowsFollowUpsAndUncancellableBoxesOpenNoHitCancel) {
  m.p2->has_hyper_armor = true;
  EXPECT_FALSE(punch._can_hit_cancel(*m.p2, box));
  m.p2->has_hyper_armor = false;
  EXPECT_TRUE(punch._can_hit_cancel(*m.p2, box));
  box.throw_box = true;
  EXPECT_FALSE(punch._can_hit_cancel(*m.p2, box));
  // The shared box is still a throw box from here on, so the remaining cases use new hitboxes that
  // differ from the default in one setting.
  Hitbox followup;
  followup.followup_state = "Wait";
  EXPECT_FALSE(punch._can_hit_cancel(*m.p2, followup));
  Hitbox uncancellable;
  uncancellable.cancellable = false;
  EXPECT_FALSE(punch._can_hit_cancel(*m.p2, uncancellable));
  Hitbox plain;
  EXPECT_TRUE(punch._can_hit_cancel(*m.p2, plain));
}

TEST_F(CharacterStateHits, ANonFighterObjectCancelsOnlyThroughItsOwnAnswer) {
  auto other = make_object<BaseObj>({}, "Thing");
  // Ownership moves into the world, and the test keeps the reference it returns.
  BaseObj& thing = m.world.add_object(std::move(other));
  EXPECT_FALSE(punch._can_hit_cancel(thing, box));
  // Objects that are not fighters still mark hit_anything, but neither hit_fighter nor the
  // fighter's hit cancel.
  punch._on_hit_something(thing, box);
  EXPECT_TRUE(punch.hit_anything);
  EXPECT_FALSE(punch.hit_fighter);
  EXPECT_FALSE(m.p1->state_hit_cancellable);
}

TEST_F(CharacterStateHits, LeavingTheStateClearsTheFightersMoveFlags) {
  punch._on_hit_something(*m.p2, box);
  punch.beats_backdash = true;
  m.p1->state_interruptable = true;
  // Flags are forced on to show that leaving the move turns them off, whoever set them.
  m.p1->got_blocked = m.p1->got_parried = m.p1->has_hyper_armor = m.p1->clipping_wall = true;
  // This flag works the other way round: its resting value is true, so leaving the move must
  // switch it back on.
  m.p1->colliding_with_opponent = false;
  MoveFighters::enter(*m.p1, "Wait");
  EXPECT_FALSE(punch.beats_backdash);
  EXPECT_FALSE(m.p1->state_interruptable || m.p1->state_hit_cancellable || m.p1->got_blocked ||
               m.p1->got_parried || m.p1->has_hyper_armor || m.p1->clipping_wall ||
               m.p1->melee_attack_combo_scaling_applied);
  EXPECT_TRUE(m.p1->colliding_with_opponent);
}

// ---- Land cancels ----

TEST(CharacterStateLandCancel, AnAirMoveTouchingTheGroundGoesToItsLandingState) {
  MoveFighters m({{"AirKick",
                   [](CharacterState& s) {
                     s.anim_length = 30;
                     s.air_type = AirType::Aerial;
                     // Landing needs the counter to be above min_land_cancel_frame. Three ticks
                     // bring it to 2, which is not enough; the fourth brings it to 3 and marks the
                     // move as cancelled, and the fifth makes the state change visible.
                     s.land_cancel = true;
                     s.landing_recovery = 4;
                     s.min_land_cancel_frame = 2;
                   }},
                  {"Landing", [](CharacterState& s) { s.anim_length = 10; }}});
  MoveFighters::enter(*m.p1, "AirKick");
  m.world.tick(3);  // counter 2: not above the minimum
  EXPECT_EQ(m.p1->current_state()->get_name(), "AirKick");
  m.world.tick();
  EXPECT_TRUE(MoveFighters::move(*m.p1, "AirKick").land_cancelled);
  m.world.tick();
  EXPECT_EQ(m.p1->current_state()->get_name(), "Landing");
  // The landing recovery travels as the data of the next state. It must be a 64-bit integer for
  // the variants to compare equal.
  EXPECT_EQ(MoveFighters::move(*m.p1, "Landing").data, engine::Variant(std::int64_t{4}));
}

TEST(CharacterStateLandCancel, AGroundMoveOrARisingFighterDoesNotLandCancel) {
  MoveFighters m({{"Kick",
                   [](CharacterState& s) {
                     s.anim_length = 30;
                     s.land_cancel = true;
                   }},
                  {"Landing"}});
  // Kick keeps the default air type, so land_cancel has no effect while it runs on the ground,
  // even with a Landing state available.
  m.run_to(*m.p1, "Kick", 5);
  EXPECT_EQ(m.p1->current_state()->get_name(), "Kick");
  EXPECT_FALSE(MoveFighters::move(*m.p1, "Kick").land_cancelled);
}

// ---- Feints ----

TEST(CharacterStateFeint, AFeintNeedsHitboxesOrForceAndAFeintOrAFullBar) {
  struct Case {
    const char* what;
    bool hitboxes;
    bool force;
    std::int64_t feints;
    std::int64_t meter;
    bool allowed;
    bool can;
  };
  const std::vector<Case> cases = {
      {"attack with a feint", true, false, 1, 0, true, true},
      {"attack, no feint, bar short by one", true, false, 0, 124, true, false},
      {"attack, no feint, a full bar", true, false, 0, 125, true, true},
      {"no hitboxes", false, false, 1, 0, true, false},
      {"no hitboxes, forced", false, true, 1, 0, true, true},
      {"not feintable at all", true, false, 1, 125, false, false},
  };
  for (const Case& c : cases) {
    MoveFighters m({{"Move",
                     [&c](CharacterState& s) {
                       s.force_feintable = c.force;
                       s.can_feint_if_possible = c.allowed;
                     },
                     c.hitboxes ? 1u : 0u}});
    m.p1->feints = c.feints;
    m.p1->super_meter = c.meter;
    EXPECT_EQ(MoveFighters::move(*m.p1, "Move").can_feint(), c.can) << c.what;
  }
}

TEST(CharacterStateFeint, TheMoveTakesTheFeintAtItsStartAndLeavingEndsIt) {
  MoveFighters m({{"Punch", [](CharacterState& s) { s.anim_length = 20; }, 1}});
  CharacterState& s = MoveFighters::move(*m.p1, "Punch");
  // The request sits on the fighter before the move begins. By counter 1 the move has its own
  // feinting flag, and leaving the move clears the flag on both.
  m.p1->feinting = true;
  m.run_to(*m.p1, "Punch", 1);
  EXPECT_TRUE(s.feinting);
  MoveFighters::enter(*m.p1, "Wait");
  EXPECT_FALSE(s.feinting);
  EXPECT_FALSE(m.p1->feinting);
}

// ---- Copies ----

TEST(CharacterStateClone, ACloneKeepsItsListsAndSignalsReachTheClonesFighter) {
  MoveFighters m({{"Move", [](CharacterState& s) {
                     s.interrupt_into_string = "Neutral";
                     s.interrupt_frames = {2};
                   }}});
  MatchContext& copy = m.world.add_clone();
  // Looked up by name inside the copied match, so this is the clone's own P1 and not the original.
  auto* twin = copy.get_node_as<Fighter>("P1");
  ASSERT_NE(twin, nullptr);
  CharacterState& mine = MoveFighters::move(*m.p1, "Move");
  CharacterState& theirs = MoveFighters::move(*twin, "Move");
  EXPECT_EQ(theirs.get_interrupt_into(), mine.get_interrupt_into());
  EXPECT_EQ(theirs.interrupt_frames, mine.interrupt_frames);
  // Both flags start from false, so a true afterwards can only come from the call on the clone.
  m.p1->state_interruptable = false;
  twin->state_interruptable = false;
  // If the cloned move still reported to the original fighter, the flag would appear on m.p1 and
  // the two matches would drift into each other.
  theirs.enable_interrupt();
  EXPECT_TRUE(twin->state_interruptable);
  EXPECT_FALSE(m.p1->state_interruptable);
}

}  // namespace
}  // namespace sim::test
