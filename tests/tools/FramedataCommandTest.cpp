/*
 * Checks the tab-separated frame table printed for a fighter scene. Most tests call the command
 * in-process through a fixture that mounts small in-memory scenes over the real data folder, so
 * exact rows can be compared without depending on the game's own characters. Others check the base
 * character's states, the refusals and the help text, and the last one starts the real binary.
 */
#include "tools/FramedataCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimLibrary.h"

namespace tools {
namespace {

// The nine columns in printed order, line break included. The help test splits this same string,
// so a column added here must also be described in the help.
constexpr const char* HEADER =
    "state\tclass\tcategories\tlength\thitboxes\tdamage\ton_block\tiasa\tinterrupt_frames\n";

// A separator at the very end adds no empty item, so text ending in a line break gives no blank
// last row, and empty text gives no items. An empty last cell would be lost the same way; the rows
// print "-" for a missing value, which keeps the cell count at nine.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

// The game's data folder with a few scenes of our own mounted over it.
class FramedataCommandTest : public ::testing::Test {
 protected:
  // The overlay is mounted while still empty and filled afterwards; the scenes added below are
  // found through the mount already in place.
  FramedataCommandTest() : resources(STILLFRAME_DATA_DIR), overlay(std::make_shared<engine::MemoryMount>()) {
    resources.mount(overlay);
    // Each state covers a different way of filling a row: an endless state, a state with four
    // kinds of hitbox timing, a throw with its own damage and no hitboxes, and a plain object
    // state. Jab's categories have stray spaces and a blank line on purpose.
    overlay->add("characters/Tiny.json", R"({"type": "Fighter", "name": "Tiny", "children": [
        {"type": "StateMachine", "name": "StateMachine", "props": {"starting_state": "Wait"}, "children": [
          {"type": "CharacterState", "name": "Wait", "props": {"endless": true,
            "interrupt_from_string": "Wait", "interrupt_into_string": "Grounded"}},
          {"type": "CharacterState", "name": "Jab", "props": {"anim_length": 12, "iasa_at": -2,
            "interrupt_frames": [6, 8], "interrupt_from_string": " Grounded\n\nGroundedNormal "},
           "children": [
            {"type": "Hitbox", "name": "Fist", "props": {"start_tick": 3, "active_ticks": 2, "damage": 40,
              "plus_frames": 2}},
            {"type": "Hitbox", "name": "Elbow", "props": {"start_tick": 6, "active_ticks": 1, "damage": 25,
              "plus_frames": -3}},
            {"type": "Hitbox", "name": "Aura", "props": {"always_on": true, "damage": 5}},
            {"type": "Hitbox", "name": "Manual", "props": {"damage": 7}}]},
          {"type": "ThrowState", "name": "Toss", "props": {"anim_length": 20, "iasa_at": 15, "damage": 70,
            "selectable": false, "interrupt_from_string": "Grounded"}},
          {"type": "ObjectState", "name": "Idle", "props": {"anim_length": 5}}]}]})");
    // Inherits Tiny and changes only Jab's length to a string, so loading fails on a wrong value
    // type inside an inherited state.
    overlay->add("characters/Broken.json", R"({"inherits": "res://characters/Tiny", "children": [
        {"name": "StateMachine", "children": [{"name": "Jab", "props": {"anim_length": "twelve"}}]}]})");
    // A valid scene whose root is not a fighter, so it gets past loading and is refused by the
    // command's own check.
    overlay->add("objects/Rock.json", R"({"type": "BaseObj", "name": "Rock"})");
  }

  struct Run {
    int code;
    std::string out;
    std::string err;
  };
  Run run(const Args& args) {
    std::ostringstream out, err;
    const int code = run_framedata_command(args, resources, out, err);
    return {code, out.str(), err.str()};
  }

  engine::ResourceTree resources;
  std::shared_ptr<engine::MemoryMount> overlay;
};

TEST_F(FramedataCommandTest, PrintsOneRowPerStateInChildOrder) {
  const Run r = run({"res://characters/Tiny"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Jab's iasa_at of -2 counts back from its length: 12 - 2 = 10, while Toss's 15 is printed as it
  // stands. Fist starts at tick 3 for 2 ticks, giving 3+2; a hitbox with no start tick prints
  // "code", and one without plus_frames counts as 0 on block. Toss is not selectable, so its
  // category is left out, and its damage of 70 comes from the state itself.
  EXPECT_EQ(r.out, std::string(HEADER) +
                       "Wait\tCharacterState\tWait\tendless\t-\t-\t-\t-\t-\n"
                       "Jab\tCharacterState\tGrounded,GroundedNormal\t12\t"
                       "Fist@3+2 Elbow@6+1 Aura@always Manual@code\t40 25 5 7\t+2 -3 0 0\t10\t6,8\n"
                       "Toss\tThrowState\t-\t20\t-\t70\t-\t15\t-\n"
                       "Idle\tObjectState\t-\t5\t-\t-\t-\t-\t-\n");
}

TEST_F(FramedataCommandTest, ListsEveryStateTheSharedCodeEntersByName) {
  const Run r = run({"res://characters/BaseChar"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = split(r.out, '\n');
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0] + "\n", HEADER);
  std::set<std::string> names;
  // Starts at 1 to skip the header, which was compared above.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i], '\t');
    ASSERT_EQ(cells.size(), 9u) << lines[i];
    names.insert(cells[0]);
  }
  // Only presence is checked: the scene may hold more states, in any order, but removing or
  // renaming one of these fails the test.
  for (const char* name : {"Wait",
                           "Fall",
                           "Landing",
                           "DashForward",
                           "DashBackward",
                           "Jump",
                           "DoubleJump",
                           "SuperJump",
                           "ParryHigh",
                           "ParryAfterWhiff",
                           "ParryAuto",
                           "BlockHigh",
                           "ParryAir",
                           "Burst",
                           "OffensiveBurst",
                           "InstantCancel",
                           "WhiffInstantCancel",
                           "Taunt",
                           "Forfeit",
                           "ForfeitExplosion",
                           "Grab",
                           "JumpGrab",
                           "ForwardThrow",
                           "BackThrow",
                           "AirDownThrow",
                           "ThrowTech",
                           "Grabbed",
                           "HurtGrounded",
                           "HurtAerial",
                           "HurtDizzy",
                           "Knockdown",
                           "HardKnockdown",
                           "Getup",
                           "WallSlam"})
    EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(FramedataCommandTest, BadUsageAndBadScenesExitWithTwo) {
  // The loader's own message, word for word.
  engine::SceneLoader loader(resources, engine::ClassRegistry::global());
  // This test calls the loader directly, so it registers the simulation classes itself before
  // loading.
  sim::register_all_sim_classes(engine::ClassRegistry::global());
  // The expected text is taken from the loader at run time, so rewording its message does not
  // break this test. The check that it names Jab makes sure the load failed for the intended
  // reason.
  const std::string broken = loader.load("res://characters/Broken").error();
  ASSERT_NE(broken.find("Jab"), std::string::npos) << broken;

  struct Case {
    Args args;
    std::string err;  // a fragment of stderr
  };
  // --data-dir is refused here although the binary accepts it after the command name: this
  // function is handed its resource tree ready-made. The missing scene is reported with the .json
  // ending that the argument did not have.
  const Case cases[] = {
      {{}, "expected one SCENE, got 0"},
      {{"res://characters/Tiny", "res://characters/Tiny"}, "expected one SCENE, got 2"},
      {{"--frames"}, "unknown option \"--frames\""},
      {{"--data-dir", "/tmp", "res://characters/Tiny"}, "unknown option \"--data-dir\""},
      {{"NoSuchGuy"}, "unknown character \"NoSuchGuy\""},
      {{"res://characters/Broken"}, broken + "\n"},
      {{"res://characters/Missing"}, "res://characters/Missing.json"},
      {{"res://objects/Rock"}, "is not a fighter scene"},
  };
  for (const Case& c : cases) {
    const Run r = run(c.args);
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    EXPECT_EQ(r.code, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << what << "\nstderr: " << r.err;
  }
  // The loop only looks for a fragment; this demands that stderr holds the loader's message and a
  // line break, with no usage text around it.
  EXPECT_EQ(run({"res://characters/Broken"}).err, broken + "\n");
  // A registered character reaches the loader under its scene path.
  const Run ninja = run({"Ninja"});
  EXPECT_EQ(ninja.code, 0) << ninja.err;
  // The leading line break ties the match to the start of a row, so the state name and class must
  // be its first two cells.
  EXPECT_NE(ninja.out.find("\nQuickSlash\tQuickSlash\t"), std::string::npos);
}

TEST_F(FramedataCommandTest, HelpDescribesEveryColumn) {
  const Run r = run({"--help"});
  EXPECT_EQ(r.code, 0);
  // The header's line break is cut off first, or the last column would be searched for as
  // "interrupt_frames" plus a line break. The four spaces before and one after match an indented
  // entry, not a mention of the word in running text.
  for (const std::string& column : split(std::string(HEADER).substr(0, std::string(HEADER).size() - 1), '\t'))
    EXPECT_NE(r.out.find("    " + column + " "), std::string::npos) << column;
}

// The real binary finds the game's data folder, or the one it is given.
TEST(FramedataCommandLineTest, RunsOverTheDataFolder) {
  // Run once with the default data folder and once with the folder named by option; both must give
  // a table.
  for (const std::string& args :
       {std::string(" framedata res://characters/BaseChar"),
        std::string(" framedata --data-dir " STILLFRAME_DATA_DIR " res://characters/BaseChar")}) {
    FILE* pipe = ::popen((STILLFRAME_SIM_BINARY + args).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    // The table can be longer than the buffer, so it is read in pieces until fread returns 0.
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    EXPECT_EQ(::pclose(pipe), 0) << args;
    // Searching backwards from position 0 can only match at the start, so this passes only when
    // the output begins with the header.
    EXPECT_EQ(out.rfind(HEADER, 0), 0u) << args;
    EXPECT_NE(out.find("\nWait\t"), std::string::npos) << args;
  }
}

}  // namespace
}  // namespace tools
