// What the overwrite pass reads from the mods' "Overwrites" folders: frames, portraits, sounds and
// button images of the built-in fighters, stacked in overwrite order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "mods/ModOverwrites.h"

namespace {

// gtest builds a new fixture for each test, so tree_ starts empty. A test puts paths in with
// files() and then runs the pass over the same tree with collect().
class ModOverwritesTest : public ::testing::Test {
 protected:
  // Every file holds the same one byte, so only its path can decide a result. A failed ASSERT_TRUE
  // leaves this helper before the mount is added, but does not end the calling test.
  void files(const std::vector<std::string>& paths) {
    auto mount = std::make_shared<engine::MemoryMount>();
    for (const std::string& path : paths) ASSERT_TRUE(mount->add(path, "x")) << path;
    tree_.mount(mount);
  }
  mods::Overwrites collect(std::vector<mods::OverwriteRecord> records) {
    return mods::collect_overwrites(tree_, std::move(records));
  }
  engine::ResourceTree tree_;
};

TEST_F(ModOverwritesTest, TwoModsStackOnTheSameFighterInPriorityThenFolderOrder) {
  files({"B/Overwrites/Robot/A/0.png", "B/Overwrites/Robot/A/1.png", "A/Overwrites/Robot/A/1.png",
         "A/Overwrites/Robot/Run/Deep/Run/frame12.png", "C/Overwrites/Robot/A/0.png"});
  // C has the highest priority, so it goes last; A and B share one, and A sorts first.
  const mods::Overwrites overwrites =
      collect({{"C", engine::Variant(2), "c"}, {"B", engine::Variant(1), "b"}, {"A", engine::Variant(1), "a"}});
  // The records come in as C, B, A, so the pass has to sort them itself. Applied as A, B, C, frame
  // 0 goes from B to C and frame 1 from A to B; frame 12 is in A alone and stays.
  ASSERT_EQ(overwrites.count("Robot"), 1u);
  const auto& frames = overwrites.at("Robot").frames.at(mods::MAIN_SPRITE);
  EXPECT_EQ(frames.at("A").at(0), "res://C/Overwrites/Robot/A/0.png");
  EXPECT_EQ(frames.at("A").at(1), "res://B/Overwrites/Robot/A/1.png");
  EXPECT_EQ(frames.at("Run").at(12), "res://A/Overwrites/Robot/Run/Deep/Run/frame12.png");
  EXPECT_EQ(overwrites.count("Ninja"), 0u);
}

TEST_F(ModOverwritesTest, SpritesPortraitsButtonsAndEndings) {
  files({"M/Overwrites/Cowboy/ShootingArm/A/3.png", "M/Overwrites/Cowboy/Other/A/3.png",
         "M/Overwrites/Cowboy/WAIT/0.png", "M/Overwrites/Cowboy/Buttons/Jump.png",
         "M/Overwrites/Cowboy/Odd/x.PNG", "M/Overwrites/Cowboy/Sounds/BaseSounds/Hit.b.wav",
         "M/Overwrites/Cowboy/Sounds/BaseSounds/Hit.a.wav", "M/Overwrites/Cowboy/Sounds/BaseSounds/Step.WAV",
         "M/Overwrites/Wizard/LiftoffAir/Up/frame.png"});
  const mods::Overwrites overwrites = collect({{"M", engine::Variant(0), "m"}});
  const mods::FighterOverwrite& cowboy = overwrites.at("Cowboy");
  // ShootingArm has a sprite of its own, while the folder Other falls through to the main sprite.
  // Both hold A/3.png, so mixing up the two would show as a wrong path.
  EXPECT_EQ(cowboy.frames.at("Flip/ShootingArm").at("A").at(3), "res://M/Overwrites/Cowboy/ShootingArm/A/3.png");
  EXPECT_EQ(cowboy.frames.at(mods::MAIN_SPRITE).at("A").at(3), "res://M/Overwrites/Cowboy/Other/A/3.png");
  EXPECT_EQ(cowboy.portrait, "res://M/Overwrites/Cowboy/WAIT/0.png");
  EXPECT_EQ(cowboy.buttons.at("Jump"), "res://M/Overwrites/Cowboy/Buttons/Jump.png");
  EXPECT_EQ(cowboy.frames.at(mods::MAIN_SPRITE).count("Odd"), 0u) << "endings are case-sensitive";
  // The last in code-point order wins; the upper-case ending is no sound.
  EXPECT_EQ(cowboy.base_sounds, (std::map<std::string, std::string>{
                                    {"Hit", "res://M/Overwrites/Cowboy/Sounds/BaseSounds/Hit.b.wav"}}));
  // A frame name without digits counts as frame 0.
  EXPECT_EQ(overwrites.at("Wizard").frames.at("Flip/LiftoffSprite").at("Up").at(0),
            "res://M/Overwrites/Wizard/LiftoffAir/Up/frame.png");
}

TEST_F(ModOverwritesTest, StateSoundsTimedAndEntryBySortedName) {
  struct Case {
    std::vector<std::string> names;
    std::string timed, entry;
  };
  // '.' sorts before '_', so Jump.wav comes ahead of Jump_enter.wav. Jump_enter.wav is the entry
  // sound in the last row but not in the middle one, where Jump_land.wav follows it.
  const Case cases[] = {
      {{"Jump.wav", "Jump_enter.wav"}, "Jump.wav", "Jump_enter.wav"},
      {{"Jump_enter.wav", "Jump_land.wav"}, "Jump_land.wav", ""},
      {{"Jump_enter.wav"}, "", "Jump_enter.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    // The rows share tree_; without this the first row's Jump.wav would still be found in the
    // later ones.
    tree_.clear_mounts();
    std::vector<std::string> paths;
    for (const std::string& name : c.names) paths.push_back("S/Overwrites/Ninja/Sounds/StateSounds/" + name);
    files(paths);
    const mods::Overwrites overwrites = collect({{"S", engine::Variant(0), "s"}});
    const mods::StateSoundOverwrite& jump = overwrites.at("Ninja").state_sounds.at("Jump");
    const std::string folder = "res://S/Overwrites/Ninja/Sounds/StateSounds/";
    EXPECT_EQ(jump.timed, c.timed.empty() ? "" : folder + c.timed);
    EXPECT_EQ(jump.entry, c.entry.empty() ? "" : folder + c.entry);
    EXPECT_TRUE(jump.pitch_doubled);
  }
}

TEST_F(ModOverwritesTest, AModWithoutTheFolderOrWithoutUsableFilesGivesNothing) {
  // Junk has the folder, but only a text file under a known fighter and an image under an unknown
  // one. Neither may leave an empty entry behind.
  files({"Empty/readme.txt", "Junk/Overwrites/Robot/notes.txt", "Junk/Overwrites/Unknown/A/0.png"});
  EXPECT_TRUE(collect({{"Empty", engine::Variant(0), "e"}, {"Junk", engine::Variant(0), "j"}}).empty());
}

}  // namespace
