// Hostile or broken custom fighters: each load fails with its error text, publishes nothing, and the
// rest of the game goes on (built-in fighters still load, the queue settles).
#include <gtest/gtest.h>

#include <functional>

#include "mods/ModsTestSupport.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/ExampleFighterFixture.h"
#include "mods/chars/SceneFacts.h"

namespace {

using chars_test::Files;

// Changes the first match only. Text that isn't found is a failure, since the case would otherwise
// load an unchanged fighter; the assertion returns from this function alone, and the caller goes
// on.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The key and its value together, spelled and spaced exactly as in the example's scene, so that
// swapping the pair leaves valid JSON around it.
const std::string PORTRAIT = "\"character_portrait\": \"res://ExampleFighter/sprites/portrait.png\"";

struct Hostile {
  const char* what;
  // Edits a fresh copy of the example's files, so no case sees another's change.
  std::function<void(Files&)> change;
  // The whole error text of the load.
  std::string error;
};

class HostileFightersTest : public mods_test::TempDirTest {};

TEST_F(HostileFightersTest, EachFailsWithItsTextAndNothingIsPublished) {
  const std::string scene = chars_test::example_scene_entry();
  // Two kinds of failure are told apart: files that may not be used or don't exist are listed by
  // path under the first text, while a scene that can't be built gives the second text and the
  // fighter's own scene path.
  const std::string missing = std::string(mods::chars::MISSING_FILES_ERROR);
  const std::string failed = std::string(mods::chars::SCENE_FAILED_ERROR) + "\n" + std::string(mods::chars::EXAMPLE_SCENE);
  const std::vector<Hostile> cases = {
      {"path out of the folder by ..",
       [&](Files& f) { replace(f[scene], PORTRAIT, "\"character_portrait\": \"res://ExampleFighter/../../../etc/passwd\""); },
       missing + "\nres://ExampleFighter/../../../etc/passwd"},
      {"user folder path",
       [&](Files& f) { replace(f[scene], PORTRAIT, "\"character_portrait\": \"user://settings.json\""); },
       missing + "\nuser://settings.json"},
      {"another mod's file",
       [&](Files& f) { replace(f[scene], PORTRAIT, "\"character_portrait\": \"res://SomeoneElse/p.png\""); },
       missing + "\n" + mods::chars::scene_notice("DrRay.json")[0] + "\n" + mods::chars::scene_notice("DrRay.json")[1] +
           "\nres://SomeoneElse/p.png"},
      {"missing sound", [](Files& f) { f.erase("ExampleFighter/sounds/zap.wav"); },
       missing + "\nres://ExampleFighter/sounds/zap.wav"},
      {"missing nested scene",
       [&](Files& f) { replace(f[scene], "\"children\": [", "\"children\": [{\"instance\": \"res://ExampleFighter/Gone\"},"); },
       missing + "\nres://ExampleFighter/Gone"},
      {"unknown class",
       [&](Files& f) { replace(f[scene], "\"type\": \"CharacterState\"", "\"type\": \"NoSuchClass\""); }, failed},
      {"unknown property", [&](Files& f) { replace(f[scene], "\"title\": \"Ray Jab\"", "\"no_such_prop\": 1"); },
       failed},
      {"scene cycle",
       [&](Files& f) {
         // DrRay instances Loop and Loop instances DrRay again. Both files are in the package, so
         // nothing is missing and the load has to fail on the cycle itself.
         replace(f[scene], "\"children\": [", "\"children\": [{\"instance\": \"res://ExampleFighter/Loop\", \"name\": \"L\"},");
         f["ExampleFighter/Loop.json"] = R"({"type": "Node", "name": "Loop", "children": [{"instance": "res://ExampleFighter/DrRay", "name": "Again"}]})";
       },
       failed},
      {"broken JSON", [&](Files& f) { f[scene] = "{\"inherits\": "; }, failed},
      {"top node no fighter", [&](Files& f) { f[scene] = R"({"type": "Node", "name": "Plain"})"; }, failed},
  };
  int n = 0;
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = mods::chars::example_fighter_files();
    c.change(files);
    // The counter gives each case its own folder, h0/pkg.zip, h1/pkg.zip and so on, so no package
    // overwrites an earlier one.
    const std::filesystem::path package = root_ / ("h" + std::to_string(n++)) / "pkg.zip";
    chars_test::write_package(package, files);
    chars_test::CharWorld world(root_ / "user");
    world.add_package(package);
    world.scan_and_register();
    world.register_example();
    // Registering succeeds even for a broken scene; the fault shows only when the fighter is
    // loaded.
    ASSERT_EQ(world.registry->charIds.size(), 1u);
    const std::string id = world.registry->charIds[0];
    std::vector<mods::chars::CharLoadFinish> finished;
    world.registry->on_finish = [&](const mods::chars::CharLoadFinish& f) { finished.push_back(f); };
    // Counted before the load, so that an equal count afterwards proves no path was added for the
    // failed fighter.
    const std::size_t built_in = world.characters.name_paths().size();

    world.registry->start_char_load(0, false, id);
    // Runs the finish steps on this thread, so on_finish has been called by the time it returns,
    // unless the wait gives up first; the size is therefore asserted before indexing.
    world.settle();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished[0].missing.empty());
    // The press passed the fighter's id, which selects it when a load succeeds, so false here
    // comes from the failure.
    EXPECT_FALSE(finished[0].selected);
    EXPECT_FALSE(finished[0].scene);
    EXPECT_EQ(world.registry->errorMessage()[id], c.error);
    EXPECT_TRUE(world.registry->loadedChars.empty());
    EXPECT_EQ(world.characters.name_paths().size(), built_in);
    EXPECT_FALSE(world.registry->currentlyLoading());
    // The game goes on: a built-in fighter loads, the fighter can be pressed again.
    EXPECT_TRUE(world.scenes.instance("res://characters/BaseChar"));
    // A failed fighter isn't in loadedChars, and a second press must still end in a finish step of
    // its own, not be dropped or leave the queue waiting.
    world.registry->start_char_load(0, false, id);
    world.settle();
    EXPECT_EQ(finished.size(), 2u);
  }
}

}  // namespace
