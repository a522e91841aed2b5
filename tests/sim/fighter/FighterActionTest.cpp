/*
 * Puts action choices to a fighter and checks that a refusal leaves it as it was, while an
 * acceptance queues the action, closes the turn and announces it by signal. The shared fixture
 * opens the turn by hand and records what P1 emits, so a test can compare queue, flags and signals
 * after a call. Live choices go through on_action_selected, which weighs action, data and extra
 * against their source. Recorded ones go through check_action_record, which takes the whole record
 * as one value and asks less of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/FighterFixture.h"

namespace sim::test {
namespace {

using engine::Dictionary;
using engine::Variant;

// P1 stands in "Idle" and may choose "Punch" or "Aim" (which has a direction widget); "Secret" is
// a state of its machine that nothing offers from "Idle", and "Super" needs a bar it lacks.
void add_checked_moves(StateMachine& machine, std::int64_t side) {
  add_basic_moves(machine, side);
  // The scene is what lets "Aim" take x and y as data; "Punch" sets none here and is refused when
  // data comes with it.
  add_move(machine, "Aim").data_ui_scene = "res://ui/XYPlot";
  // "Secret" exists but cannot be reached from "Idle", which keeps the "not offered now" refusal
  // apart from "unknown state" and lets the replay test accept the same name.
  add_move(machine, "Secret").interrupt_from_string = "Aerial";
  add_move(machine, "Super").super_level_ = 1;
}

class FighterActionCheck : public ::testing::Test {
 protected:
  FighterActionCheck() {
    // Only the action name is kept. Capturing this is sound because the fighter belongs to a
    // member of the same fixture.
    p1.action_selected.connect([this](const Variant& action, const Variant&, const Variant&) {
      announced.push_back(action.as_string());
    });
    p1.undo.connect([this] { ++undos; });
    p1.state_interruptable = true;  // the turn is open
  }

  // Must stay above p1: members are initialised in declaration order, and the reference below is
  // bound through this one.
  FighterPair pair{{}, add_checked_moves};
  Fighter& p1 = *pair.p1;
  std::vector<std::string> announced;
  int undos = 0;
};

// Takes Variants rather than integers so that a case can also pass a fraction or text as a
// coordinate.
Dictionary di(Variant x, Variant y) { return Dictionary{{"x", x}, {"y", y}}; }

TEST_F(FighterActionCheck, RefusedActionsChangeNothing) {
  struct Case {
    const char* what;
    std::string action;
    Variant data;
    Variant extra;
    // Part of the rule, not just a label: "Undo" is refused from Peer and Replay but accepted in a
    // later test that names no source.
    ActionSource source;
  };
  // Rows aim just past a limit where there is one: 101 and -101 lie one step outside the -100 to
  // 100 that the acceptance test uses, and -2 lies one below the lowest prediction.
  const Case cases[] = {
      {"unknown state", "Fireball", {}, {}, ActionSource::Peer},
      {"state not offered now", "Secret", {}, {}, ActionSource::Peer},
      {"undo from the peer", "Undo", {}, {}, ActionSource::Peer},
      {"undo from a replay", "Undo", {}, {}, ActionSource::Replay},
      {"data for a move without options", "Punch", Dictionary{{"x", 1}}, {}, ActionSource::Peer},
      {"data of the wrong kind", "Aim", "far", {}, ActionSource::Peer},
      {"direction out of range", "Aim", di(101, 0), {}, ActionSource::Peer},
      {"direction not whole", "Aim", di(Variant(0.5), 0), {}, ActionSource::Peer},
      {"data nested too deeply",
       "Aim",
       Dictionary{{"a", Dictionary{{"b", Dictionary{{"c", 1}}}}}},
       {},
       ActionSource::Peer},
      {"extra not a dictionary", "Punch", {}, engine::Array{1}, ActionSource::Peer},
      {"steering out of range", "Punch", {}, Dictionary{{"DI", di(0, -101)}}, ActionSource::Peer},
      {"steering without y", "Punch", {}, Dictionary{{"DI", Dictionary{{"x", 3}}}}, ActionSource::Peer},
      {"steering as text", "Punch", {}, Dictionary{{"DI", di("1", 0)}}, ActionSource::Peer},
      {"reverse not a flag", "Punch", {}, Dictionary{{"reverse", 1}}, ActionSource::Peer},
      {"feint not a flag", "Punch", {}, Dictionary{{"feint", "yes"}}, ActionSource::Peer},
      {"prediction below -1", "Punch", {}, Dictionary{{"prediction", -2}}, ActionSource::Peer},
      {"character option of the wrong kind", "Punch", {}, Dictionary{{"Charge", "max"}}, ActionSource::Peer},
  };
  for (const Case& c : cases) {
    // Both hashes are taken anew for each row because the rows share one fighter. A change leaked
    // by one refusal is then reported under its own row and not under the next.
    const std::int64_t hash = p1.get_state_hash();
    const std::uint32_t object_hash = p1.state_hash();
    const ActionCheck check = p1.on_action_selected(c.action, c.data, c.extra, c.source);
    EXPECT_FALSE(check) << c.what;
    // A refusal must also say why; an empty reason fails the test even though the action was
    // turned down.
    EXPECT_FALSE(check.reason.empty()) << c.what;
    EXPECT_EQ(p1.get_state_hash(), hash) << c.what;
    EXPECT_EQ(p1.state_hash(), object_hash) << c.what;
    EXPECT_TRUE(p1.queued_action.empty()) << c.what;
    EXPECT_TRUE(p1.state_interruptable) << c.what;
    EXPECT_FALSE(p1.style_aura_manual_action_pending) << c.what;
  }
  // Checked once after the loop, because the lists only grow: a single signal from any row would
  // still show here.
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(undos, 0);
}

TEST_F(FighterActionCheck, AcceptsWhatThePanelSends) {
  // Sits on the edges that the refusal table steps over: -100 and 100 for steering, -1 for
  // prediction. "Charge" is a character option, which passes as a dictionary but is refused as
  // text.
  const Dictionary extra{{"DI", di(-100, 100)},
                         {"reverse", true},
                         {"feint", false},
                         {"prediction", -1},
                         {"Charge", Dictionary{{"x", 3}}}};
  EXPECT_TRUE(p1.on_action_selected("Aim", di(40, -70), extra, ActionSource::Peer));
  EXPECT_EQ(p1.queued_action, "Aim");
  // Accepting an action uses up the opening that the fixture set, the reverse of what a refusal
  // must do.
  EXPECT_FALSE(p1.state_interruptable);
  EXPECT_TRUE(p1.style_aura_manual_action_pending);
  EXPECT_EQ(announced, std::vector<std::string>{"Aim"});
  // The queue holds its own copy: the sender may reuse its dictionaries.
  EXPECT_FALSE(p1.queued_extra.as_dictionary().same_storage(extra));

  // These words pass although the "Aim" above has already closed the turn, and the empty word is
  // accepted with them.
  for (const char* word : {"Continue", "ContinueAuto", "Forfeit", ""}) {
    EXPECT_TRUE(p1.on_action_selected(word, {}, {}, ActionSource::Peer)) << word;
  }
}

TEST_F(FighterActionCheck, UndoFromOurOwnPanelAsksTheMatch) {
  // Data, extra and source are left to their defaults, and the default source is allowed to undo.
  EXPECT_TRUE(p1.on_action_selected("Undo"));
  EXPECT_EQ(undos, 1);
  // The undo signal does not replace queueing: the word is stored as well.
  EXPECT_EQ(p1.queued_action, "Undo");
}

TEST_F(FighterActionCheck, AReplayRecordNeedsAnExistingStateButNoTurnOpening) {
  p1.state_interruptable = false;  // the match opens no turns in playback
  // The live check refuses "Secret" from "Idle", but a record only needs the state to exist, so it
  // passes with the turn closed.
  EXPECT_TRUE(check_action_record(p1, Dictionary{{"action", "Secret"}, {"data", {}}, {"extra", {}}},
                                  ActionSource::Replay));
  // The refusals from here on cover an unknown state, an action that is a number, a key outside
  // action, data and extra, and a record that is an array instead of a dictionary.
  EXPECT_FALSE(check_action_record(p1, Dictionary{{"action", "Fireball"}}, ActionSource::Replay));
  EXPECT_FALSE(check_action_record(p1, Dictionary{{"action", 3}}, ActionSource::Replay));
  EXPECT_FALSE(check_action_record(p1, Dictionary{{"action", "Punch"}, {"hp", 1}}, ActionSource::Replay));
  EXPECT_FALSE(check_action_record(p1, engine::Array{"Punch"}, ActionSource::Replay));
}

// Stands outside the fixture because the mode has to be in the match options when the pair is
// built.
TEST(FighterActionUsability, AnOfferedMoveThatIsNotUsableIsQueuedButAnnouncedAsForfeit) {
  // Extremely turbo mode offers every move with a button, usable or not.
  FighterPair pair(Dictionary{{"extremely_turbo_mode", true}}, add_checked_moves);
  Fighter& p1 = *pair.p1;
  std::vector<std::string> announced;
  p1.action_selected.connect([&announced](const Variant& action, const Variant&, const Variant&) {
    announced.push_back(action.as_string());
  });
  // Guards the premise: "Super" asks for one bar, so with any in stock the move would be usable
  // and the check below would prove nothing.
  ASSERT_EQ(p1.supers_available, 0);
  EXPECT_TRUE(p1.on_action_selected("Super"));
  // Listeners are told "Forfeit" while the queue keeps the real name, so the two must not be
  // assumed equal.
  EXPECT_EQ(announced, std::vector<std::string>{"Forfeit"});
  EXPECT_EQ(p1.queued_action, "Super");
}

}  // namespace
}  // namespace sim::test
