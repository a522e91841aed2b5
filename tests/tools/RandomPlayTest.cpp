// Move data and random play through the real tool: the base fighter's moves take the data of their
// panels, and `--random SEED` plays matches that repeat exactly and reach every move and option.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "characters/stickman/Ninja.h"
#include "engine/Json.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/states/CharacterState.h"
#include "tools/MatchCommandTestSupport.h"
#include "tools/MatchScript.h"
#include "tools/RandomPlay.h"

namespace tools::test {
namespace {

// Checks what the data sent with a move does and what random play chooses, partly by running the
// binary on written action files and partly by playing matches inside the test process. Runs of
// the binary are judged by their JSON lines, from which fighter_at takes one side's state. The
// in-process matches give access to the fighters, so the coverage test can note the moves offered
// before each submission and then read the choices back from the replay frames. There,
// record_choice and expected_values have to write values as the same texts, since the two are
// compared as strings.
engine::Dictionary fighter_at(const engine::Dictionary& line, const char* side) {
  return line.get(side).as_dictionary();
}

bool any_refused(const std::vector<engine::Dictionary>& lines) {
  for (const engine::Dictionary& line : lines) {
    if (line.has("refused")) return true;
  }
  return false;
}

TEST(MoveDataTest, AnAimedJumpRisesAndADashGoesAsFarAsItsDistance) {
  ScratchFolder folder("move-data");
  const std::string match = folder.write("match.json", base_match_json(120, 150));
  // Plays one script and returns the second turn line. The first line is the turn that opens
  // before anything has moved, so the second is the earliest that shows what the actions did.
  // Fewer than two lines give an empty dictionary, which the assertions on full and half catch.
  const auto first_turn_after = [&](const std::string& actions) {
    const SimRun run = folder.run("run " + match + " --actions " + folder.write("actions.json", actions));
    EXPECT_EQ(run.code, 0) << run.err;
    const std::vector<engine::Dictionary> lines = run.lines();
    EXPECT_FALSE(any_refused(lines)) << run.out;
    return lines.size() >= 2 ? lines[1] : engine::Dictionary();
  };
  const engine::Dictionary full =
      first_turn_after(R"({"1": [{"action": "Jump", "data": {"x": 50, "y": -100}}],
                                                       "2": [{"action": "DashForward", "data": {"x": 100}}]})");
  // Side 2 dashes again from the same start, this time with 0, so the two end positions can be
  // compared.
  const engine::Dictionary half = first_turn_after(R"({"2": [{"action": "DashForward", "data": {"x": 0}}]})");
  ASSERT_FALSE(full.empty());
  ASSERT_FALSE(half.empty());
  // Up is negative y.
  EXPECT_LT(int_of(fighter_at(full, "p1"), "y"), -20);  // up, and forward as aimed
  // Side 1 starts at -150, so any larger x is movement toward the opponent.
  EXPECT_GT(int_of(fighter_at(full, "p1"), "x"), -150);
  // Side 2 stands at +150: toward the opponent is toward smaller x, the full dash furthest.
  const std::int64_t full_x = int_of(fighter_at(full, "p2"), "x");
  const std::int64_t half_x = int_of(fighter_at(half, "p2"), "x");
  // Even a dash with 0 covers some ground, and the one with 100 has to go further.
  EXPECT_LT(half_x, 150);
  EXPECT_LT(full_x, half_x);
}

// The grab's direction chooses the throw: toward the opponent forward, away from it back.
TEST(MoveDataTest, AGrabThrowsTheWayItsDirectionPoints) {
  ScratchFolder folder("move-data-grab");
  // The fighters stand at -10 and +10, close enough for the grab to connect.
  const std::string match = folder.write("match.json", base_match_json(120, 10));
  // Side 1 stands on the left, so x = 1 points at the opponent and x = -1 away from it.
  for (const auto& [x, thrown] : {std::pair{1, "ForwardThrow"}, {-1, "BackThrow"}}) {
    const std::string grab = R"({"1": [{"action": "Grab", "data": {"Direction": {"x": )" + std::to_string(x) +
                             R"(, "y": 0}, "Dash": false, "Jump": false}}]})";
    const SimRun run = folder.run("run " + match + " --trace --actions " + folder.write("grab.json", grab));
    ASSERT_EQ(run.code, 0) << run.err;
    // Gathers every state side 1 shows in the traced lines, so the throw is found wherever in the
    // match it happens.
    std::set<std::string> states;
    for (const engine::Dictionary& line : run.lines()) {
      if (line.has("p1")) states.insert(fighter_at(line, "p1").get("state").as_string());
    }
    EXPECT_TRUE(states.count(thrown)) << thrown;
    // The opposite throw must not appear at all; seeing only that the right one occurred would
    // miss a grab that produced both.
    EXPECT_EQ(states.count(x > 0 ? "BackThrow" : "ForwardThrow"), 0u) << thrown;
  }
}

TEST(MoveDataTest, DataOfTheWrongShapeIsRefusedWithItsReason) {
  ScratchFolder folder("move-data-refused");
  const std::string match = folder.write("match.json", base_match_json(60, 150));
  struct Case {
    const char* record;
    const char* reason;
  };
  // Several records sit just past a limit, such as 101 for a range that ends at 100 or 2 for one
  // that ends at 1. Others have a missing part, an extra part or the wrong type. Each reason is a
  // fragment that the printed text must contain.
  const Case cases[] = {
      {R"({"action": "Jump", "data": {"x": 50}})", "\"Jump\": data must be {\"x\", \"y\"}"},
      {R"({"action": "Jump", "data": {"x": 0, "y": 40}})", "y from -100 to 0"},
      {R"({"action": "Jump", "data": "homing"})", "\"Jump\": data must be"},
      {R"({"action": "DashForward", "data": {"x": 101}})", "with n from 0 to 100"},
      {R"({"action": "DashForward", "data": {"x": 50, "y": 0}})", "{\"x\": n}"},
      {R"({"action": "DashBackward", "data": {"x": 50}})", "has no options"},
      {R"({"action": "Roll", "data": {"x": 2}})", "from -1 to 1"},
      {R"({"action": "ParryHigh", "data": {"Melee Parry Timing": {"count": 3}}})",
       "lacks its option \"Block Height\""},
      {R"({"action": "ParryHigh", "data": {"Melee Parry Timing": {"count": 3}, "Block Height": {"x": 0, "y": 2}}})",
       "data.Block Height"},
      {R"({"action": "Grab", "data": {"Direction": {"x": 1, "y": 1}, "Dash": false, "Jump": false}})",
       "does not offer"},
      {R"({"action": "Taunt", "data": true})", "has no options"},
  };
  for (const Case& c : cases) {
    const SimRun run = folder.run("run " + match + " --actions " +
                                  folder.write("actions.json", std::string(R"({"1": [)") + c.record + "]}"));
    // A refused action does not fail the run: the refusal is reported in the output and the exit
    // code stays 0.
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<engine::Dictionary> lines = run.lines();
    ASSERT_GE(lines.size(), 2u) << c.record;
    // The first line is the opening turn, so the refusal of side 1's action is expected right
    // after it.
    EXPECT_EQ(int_of(lines[1], "side"), 1) << c.record;
    // A line without a reason becomes an empty string, so the check below fails with the record in
    // its message.
    const std::string reason = lines[1].get("reason").is_string() ? lines[1].get("reason").as_string() : "";
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.record << ": " << reason;
  }
}

TEST(RandomPlayTest, TheSameSeedPlaysTheSameMatch) {
  ScratchFolder folder("random-same");
  const std::string match = folder.write("match.json", base_match_json(600, 150));
  const SimRun first = folder.run("run " + match + " --random 7");
  const SimRun again = folder.run("run " + match + " --random 7");
  // A second seed, because two equal runs alone would also pass if the seed were ignored.
  const SimRun other = folder.run("run " + match + " --random 8");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, other.out);
  const std::vector<engine::Dictionary> lines = first.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines.back().has("end"));
  EXPECT_FALSE(any_refused(lines)) << first.out;
  // A scripted side plays its script first; the seed takes over where it runs out.
  const std::string script = folder.write("actions.json", R"({"1": [{"action": "Taunt"}]})");
  const SimRun scripted = folder.run("run " + match + " --actions " + script + " --random 7");
  ASSERT_EQ(scripted.code, 0) << scripted.err;
  // The second turn line shows side 1 in the scripted Taunt, so the script was played before the
  // seed's choices.
  EXPECT_EQ(fighter_at(scripted.lines()[1], "p1").get("state"), engine::Variant("Taunt"));
}

TEST(RandomPlayTest, RandomMatchesStayInSyncWithTheirClonesAndGhosts) {
  ScratchFolder folder("random-sync");
  for (const int seed : {3, 11}) {
    // Distances 123 and 131, so the two seeds also differ in their starting positions.
    const std::string match = folder.write("match.json", base_match_json(180, 120 + seed, seed));
    const SimRun run = folder.run("sync-test " + match + " --random " + std::to_string(seed));
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<engine::Dictionary> lines = run.lines();
    // sync-test prints a single summary line instead of one per turn.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(int_of(lines[0], "mismatches"), 0) << run.out;
    // A game length of 180 gives 182 checked ticks for both seeds. The exact number keeps a run
    // that stopped early from passing with 0 mismatches.
    EXPECT_EQ(int_of(lines[0], "ticks"), 182) << run.out;
  }
}

TEST(RandomPlayTest, BadSeedsGetExitCode2) {
  ScratchFolder folder("random-bad");
  const std::string match = folder.write("match.json", base_match_json(60, 150));
  for (const char* command : {"run", "sync-test"}) {
    // No value, a word, digits followed by a letter, and a number too large for 64 bits.
    for (const char* seed : {"", "seven", "7x", "99999999999999999999"}) {
      // For the empty seed the space is left out as well, so --random is the last word of the
      // command.
      const std::string args = std::string(command) + " " + match + " --random" + (*seed ? " " : "") + seed;
      const SimRun run = folder.run(args);
      EXPECT_EQ(run.code, 2) << args;
      // Nothing on stdout: the seed has to be rejected before any line of a match is printed.
      EXPECT_EQ(run.out, "") << args;
      EXPECT_NE(run.err.find("--random"), std::string::npos) << args << "\n" << run.err;
    }
  }
}

// What random matches chose, as the fighters recorded it in the replay frames.
struct Reached {
  std::set<std::string> offered;
  std::set<std::string> picked;
  // Per move and widget, every value text the widget gave.
  std::map<std::string, std::map<std::string, std::set<std::string>>> values;
  // Per key of a record's "extra", the JSON text of every value seen.
  std::map<std::string, std::set<std::string>> extras;
};

// Adds one replay record to the tally: the move, each entry of its extra, and the value each of
// the move's widgets gave. Moves without widgets stop after the first two.
void record_choice(const sim::Fighter& fighter, const engine::Dictionary& record, Reached& reached) {
  const std::string action = record.get("action").as_string();
  reached.picked.insert(action);
  const engine::Variant extra = record.get("extra");
  if (extra.is_dictionary()) {
    for (const auto& [key, value] : extra.as_dictionary())
      reached.extras[key.as_string()].insert(engine::to_json_text(value));
  }
  // Null if the action has no state of this type; such an action still counts as picked.
  const auto* move = dynamic_cast<const sim::CharacterState*>(fighter.get_state(action));
  if (!move || move->data_options.empty()) return;
  const std::vector<sim::MoveOption>& widgets = move->data_options.widgets();
  const engine::Variant data = record.get("data");
  if (widgets.size() > 1 && !data.is_dictionary()) return;
  for (const sim::MoveOption& option : widgets) {
    // A single widget's value is the data itself; with several, data is a dictionary keyed by
    // widget name. This is why data of any other type is skipped above when there are several.
    const engine::Variant value = widgets.size() == 1 ? data : data.as_dictionary().get(option.name);
    std::set<std::string>& seen = reached.values[action][option.name];
    // Splits a value into its parts: {"x":1,"y":0} is noted as "x=1" and "y=0". Each axis is then
    // checked separately, without needing every combination.
    if (value.is_dictionary()) {
      for (const auto& [part, n] : value.as_dictionary())
        seen.insert(part.as_string() + "=" + engine::to_json_text(n));
    } else {
      seen.insert(engine::to_json_text(value));
    }
  }
}

// The values a widget must have given at least once: both ends of every range, every choice.
std::set<std::string> expected_values(const sim::MoveOption& option) {
  using Kind = sim::MoveOption::Kind;
  // Builds the same "x=-100" text that record_choice stores for a part.
  const auto n = [](const char* part, std::int64_t v) { return std::string(part) + "=" + std::to_string(v); };
  switch (option.kind) {
    case Kind::Check:
      return {"true", "false"};
    case Kind::Height:
      return {"y=0", "y=1"};
    case Kind::Direction: {
      std::set<std::string> out;
      // Goes through the nine directions and keeps the enabled ones. x and y are noted apart, so
      // an enabled diagonal can be covered by two different picks.
      for (std::size_t i = 0; i < 9; ++i) {
        const std::int64_t x = sim::MoveOption::direction_x(i), y = sim::MoveOption::direction_y(i);
        if (option.direction_enabled(x, y)) out.insert({n("x", x), n("y", y)});
      }
      return out;
    }
    case Kind::Vector:
      // A homing vector must have given the string "homing"; the quotes belong to it because the
      // seen values are JSON texts.
      if (option.homing) return {"\"homing\""};
      return {n("x", option.x_min), n("x", option.x_max), n("y", option.y_min), n("y", option.y_max)};
    case Kind::Slider:
      return {n("x", option.min), n("x", option.max)};
    case Kind::Count:
      return {n("count", option.min), n("count", option.max)};
    case Kind::Number:
      // A bare number has no part name, so the text is only the number.
      return {std::to_string(option.min), std::to_string(option.max)};
    case Kind::Semicircle:
      // Nothing is required of this kind: with an empty set, the loop over expected values checks
      // nothing.
      return {};
  }
  return {};
}

TEST(RandomPlayTest, ReachesEveryOfferedMoveAndEveryOption) {
  Reached reached;
  // Enough matches that the rarely offered moves (an offensive burst) come up and are picked too.
  for (int seed = 1; seed <= 48; ++seed) {
    HeadlessMatch match;
    const engine::JsonResult json = engine::parse_json(base_match_json(900, 100 + 10 * seed, seed));
    ASSERT_TRUE(json);
    ASSERT_TRUE(match.start(match_record_from_json(json->as_dictionary())));
    RandomPlay random(seed);
    sim::GameTurnLoop loop;
    PlayOptions options;
    options.random = &random;
    // Notes what both fighters are offered at each turn, before the choices go in. It has to
    // happen during play, because the replay frames read afterwards tell only what was picked.
    options.before_submit = [&](const std::array<engine::Dictionary, 2>&) {
      for (const sim::Fighter* fighter : {match.game().p1(), match.game().p2()})
        for (const std::string& name : sim::offered_moves(*fighter)) reached.offered.insert(name);
    };
    std::ostringstream out, err;
    ASSERT_EQ(play_match(match, loop, options, out, err), 0) << err.str();
    EXPECT_EQ(out.str().find("refused"), std::string::npos) << out.str();
    // Reads both sides' choices from the finished match while it still exists; match and its
    // fighters are gone at the end of each round of the loop.
    for (std::int64_t side = 1; side <= 2; ++side) {
      const engine::Dictionary* actions =
          sim::side_actions(match.game().replay_frames, static_cast<int>(side));
      ASSERT_NE(actions, nullptr);
      for (const auto& [tick, record] : *actions)
        record_choice(*match.game().get_player(side), record.as_dictionary(), reached);
    }
  }
  // A forfeit ends the match; it is picked too rarely to count here.
  reached.offered.erase("Forfeit");
  // Only moves that came up can fail here.
  for (const std::string& name : reached.offered)
    EXPECT_TRUE(reached.picked.count(name)) << name << " never picked";
  // These moves are named outright, since one that was never offered would slip through the loop
  // above unnoticed.
  for (const char* move : {"Jump", "DashForward", "AirDash", "Roll", "ParryHigh", "Grab", "AirGrab"})
    EXPECT_TRUE(reached.picked.count(move)) << move;

  // A fresh match that is never played. It only supplies a fighter whose states tell which widgets
  // each picked move has.
  HeadlessMatch scene;
  const engine::JsonResult json = engine::parse_json(base_match_json(60, 150));
  ASSERT_TRUE(scene.start(match_record_from_json(json->as_dictionary())));
  for (const std::string& name : reached.picked) {
    const auto* move = dynamic_cast<const sim::CharacterState*>(scene.game().p1()->get_state(name));
    if (!move) continue;
    for (const sim::MoveOption& option : move->data_options.widgets()) {
      // Indexing creates an empty set for a move or widget without records, so a gap shows up as
      // values never given.
      const std::set<std::string>& seen = reached.values[name][option.name];
      for (const std::string& value : expected_values(option))
        EXPECT_TRUE(seen.count(value)) << name << "." << option.name << " never gave " << value;
    }
  }
  // Comparing whole sets also fails on a value that should not occur, such as a prediction of 5.
  EXPECT_EQ(reached.extras["reverse"], (std::set<std::string>{"false", "true"}));
  EXPECT_EQ(reached.extras["feint"], (std::set<std::string>{"false", "true"}));
  EXPECT_EQ(reached.extras["prediction"], (std::set<std::string>{"-1", "0", "1", "2", "3", "4"}));
  EXPECT_TRUE(reached.extras["DI"].count(R"({"x":0,"y":0})"));
  // DI has too many possible values to list, so a spread of more than 20 different ones stands for
  // variety.
  EXPECT_GT(reached.extras["DI"].size(), 20u);
}

// The random player sends only what the panel would: a helper that is out withdraws its summon
// directions (with both out the summon is not offered at all).
TEST(RandomPlayTest, DrawsOnlyTheSummonDirectionsTheNinjaOffers) {
  struct Case {
    bool kunai_free;
    bool kick_free;
  };
  // Either helper out, then both; with both free no direction would be withdrawn.
  for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.kunai_free) + std::to_string(c.kick_free));
    HeadlessMatch match;
    const engine::JsonResult json = engine::parse_json(
        R"({"selected_characters": {"1": {"name": "Ninja"}, "2": {"name": "Ninja"}}, "seed": 3,)"
        R"( "stage_width": 1100, "game_length": 600, "char_distance": 100, "char_height": 0})");
    ASSERT_TRUE(json);
    ASSERT_TRUE(match.start(match_record_from_json(json->as_dictionary())));
    auto* ninja = dynamic_cast<characters::stickman::Ninja*>(match.game().p1());
    ASSERT_NE(ninja, nullptr);
    // Set directly on the fighter after the start, which puts the helpers out without playing up
    // to that point.
    ninja->can_summon_kunai = c.kunai_free;
    ninja->can_summon_kick = c.kick_free;
    EXPECT_EQ(sim::is_move_offered(*ninja, "Summon"), c.kunai_free || c.kick_free);
    RandomPlay random(11);
    int summons = 0;
    // No pick is submitted, so all 2000 draws are made from the same position and with the same
    // flags.
    for (int i = 0; i < 2000; ++i) {
      const engine::Dictionary record = random.pick(match.game(), 1);
      if (record.get("action").as_string() != "Summon") continue;
      ++summons;
      // Applies the check for actions that come from the panel, which has to accept every summon
      // drawn.
      EXPECT_TRUE(sim::check_action_record(*ninja, record, sim::ActionSource::ActionPanel))
          << engine::to_json_text(record);
    }
    // Without this, a player that never drew Summon would pass the loop with nothing checked. With
    // both helpers out, the count must be 0.
    EXPECT_EQ(summons > 0, c.kunai_free || c.kick_free);
  }
}

}  // namespace
}  // namespace tools::test
