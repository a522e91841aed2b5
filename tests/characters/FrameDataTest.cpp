// Every fighter's block advantage (plus_frames) through its real scene: pokes slightly minus to even,
// heavies, specials and supers punishable, and each fighter's few safe or plus moves as its strengths.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "characters/FighterMatch.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

struct Move {
  std::string name;
  sim::CharacterState::ActionType type;
  std::int64_t damage = 0;  // all its hitboxes together
  std::vector<std::int64_t> plus;
};

// The moves of the fighter's state machine that carry hitboxes.
std::vector<Move> moves_of(sim::Fighter& fighter) {
  std::vector<Move> out;
  for (const engine::Node* node : fighter.state_machine->get_children()) {
    const auto* state = dynamic_cast<const sim::CharacterState*>(node);
    // The bursts are every fighter's shared escape, not its own moves.
    if (!state || state->get_name() == "Burst" || state->get_name() == "OffensiveBurst") continue;
    Move move{state->get_name(), state->type, 0, {}};
    for (const engine::Node* child : state->get_children()) {
      // A throw box catches rather than hits: there is no block to be ahead of.
      if (!child->is_class("Hitbox") || child->is_class("ThrowBox")) continue;
      move.damage += child->get("damage").as_int();
      move.plus.push_back(child->get("plus_frames").as_int());
    }
    if (!move.plus.empty()) out.push_back(move);
  }
  return out;
}

struct Profile {
  const char* fighter;
  // Exact advantages: a poke, a heavy, a special or super, and the fighter's strengths.
  std::map<std::string, std::int64_t> pinned;
  std::vector<std::string> strengths;
  // Hits on a held opponent, which no guard meets.
  std::vector<std::string> unblockable;
};

void check_profile(const Profile& p) {
  FighterMatch match(p.fighter, p.fighter);
  ASSERT_TRUE(match.until_turns());
  const std::vector<Move> moves = moves_of(match.p1());
  ASSERT_FALSE(moves.empty());
  auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
      if (n == name) return true;
    return false;
  };
  std::map<std::string, std::int64_t> seen;
  int safe_strengths = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    // One advantage per move: the last blocked hit decides it.
    for (const std::int64_t v : m.plus) EXPECT_EQ(v, m.plus.front());
    const std::int64_t plus = m.plus.front();
    seen[m.name] = plus;
    if (listed(p.unblockable, m.name)) {
      EXPECT_EQ(plus, 0);
      continue;
    }
    if (listed(p.strengths, m.name)) {
      EXPECT_GE(plus, -3) << "a strength is safe";
      ++safe_strengths;
      continue;
    }
    EXPECT_LE(plus, 0) << "only strengths are plus";
    if (m.type == sim::CharacterState::ActionType::Super) {
      EXPECT_LE(plus, -10);
    } else if (m.type == sim::CharacterState::ActionType::Special) {
      EXPECT_LE(plus, -6);
    } else if (m.damage >= 96) {
      EXPECT_LE(plus, -7) << "a heavy is punishable";
    } else if (m.damage <= 75) {
      EXPECT_GE(plus, -2) << "a poke is about even";
    }
  }
  EXPECT_GE(safe_strengths, 2);
  for (const auto& [name, plus] : p.pinned) {
    ASSERT_TRUE(seen.count(name)) << name;
    EXPECT_EQ(seen[name], plus) << name;
  }
}

TEST(FrameData, Robot) {
  check_profile({"Robot",
                 {{"Jab", 0},
                  {"Backhand", -2},
                  {"HammerFist", -10},
                  {"SawBlade", -6},
                  {"PileDriver", -12},
                  {"DriveForward", 2}},
                 {"Jab", "SideKick", "DriveForward", "Chainsaw"},
                 {"DisembowelGrab", "GroundSlam", "TryCatchGroundSlam", "KillProcessLanding"}});
}

TEST(FrameData, Ninja) {
  check_profile({"Ninja",
                 {{"Jab", -1}, {"AxeKick", -7}, {"NunChukHeavy", -10}, {"QuickSlash", -12}, {"DiveKick", 2}},
                 {"NunChukLight", "NunChukLightHigh", "SlideKick", "DiveKick"},
                 {}});
}

TEST(FrameData, Cowboy) {
  check_profile({"Cowboy",
                 {{"Pommel", -1}, {"Impale", -10}, {"GrandSlash", -12}, {"PistolWhip", 1}, {"Stinger", -2}},
                 {"PistolWhip", "Stinger", "3Combo"},
                 {"IzunaDrop", "HurtAerial"}});
}

TEST(FrameData, Wizard) {
  check_profile(
      {"Wizard",
       {{"TomeSlap", -1}, {"TomeSmash", -7}, {"Combust", -7}, {"ConjureStorm", -12}, {"IceSpike", -2}},
       // The geyser takes its level's advantage (+1 to +4) when it starts.
       {"StaffJab", "IceSpike", "ConfusingTouch", "Geyser"},
       {}});
}

TEST(FrameData, Mutant) {
  check_profile({"Mutant",
                 {{"Swipe", -1}, {"Maul", -10}, {"AcidSlashH", -6}, {"Frenzy", -12}, {"ShredLandCancel", 2}},
                 {"ClawCombo", "AirSwipe", "ShredLandCancel", "TwistAttack"},
                 {"ProjectileGrab"}});
}

// The advantage is what a real block leaves: a blocked heavy puts the attacker behind by its
// plus_frames, a plus strength ahead.
TEST(FrameData, ABlockLeavesTheAttackerItsAdvantage) {
  struct Case {
    const char* fighter;
    const char* move;
    std::int64_t advantage;
  };
  for (const Case c :
       {Case{"Robot", "HammerFist", -10}, Case{"Robot", "Jab", 0}, Case{"Mutant", "Swipe", -1}}) {
    SCOPED_TRACE(c.move);
    FighterMatch match(c.fighter, "res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    match.p1().set_pos(-20, 0);
    match.opponent().set_pos(20, 0);
    match.p1().update_data();
    match.opponent().update_data();
    ASSERT_TRUE(match.p1().on_action_selected(c.move));
    const engine::Dictionary guard{
        {"Melee Parry Timing", engine::Dictionary{{"count", std::int64_t{20}}}},
        {"Block Height", engine::Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{0}}}}};
    ASSERT_TRUE(match.opponent().on_action_selected("BlockHigh", guard));
    bool blocked = false;
    bool opened = true;  // this turn is answered
    for (int i = 0; i < 60 && !blocked; ++i) {
      const bool open = match.game().p1_turn && match.game().p2_turn;
      if (open && !opened) match.submit("Continue");
      opened = open;
      match.frame();
      blocked = match.p1().has_block_advantage;
    }
    ASSERT_TRUE(blocked);
    EXPECT_EQ(match.p1().last_block_advantage, c.advantage);
    EXPECT_EQ(match.opponent().last_block_advantage, -c.advantage);
  }
}

}  // namespace
}  // namespace characters::test
