// The fighter ids, the registry's lookups and the load queue with its worker.
#include "mods/chars/CustomCharacters.h"

#include <gtest/gtest.h>

#include "engine/Node.h"
#include "mods/ModsTestSupport.h"
#include "mods/chars/ExampleFighterFixture.h"
#include "mods/chars/import/CharImportStep.h"

namespace {

using mods::chars::CustomCharacters;
using mods::chars::ScanResults;

constexpr const char* MD5_A = "0123456789abcdef0123456789abcdef";
constexpr const char* MD5_B = "fedcba9876543210fedcba9876543210";

TEST(FighterIdTest, IdsAndDisplayNames) {
  struct Case {
    const char* md5;
    const char* name;
    const char* id;
    const char* shown;
  };
  const Case cases[] = {
      {MD5_A, "Ray", "F-0123456789abcdef0123456789abcdef__Ray", "Ray"},
      {MD5_A, "Dr. Ray", "F-0123456789abcdef0123456789abcdef__Dr Ray", "Dr Ray"},
      {MD5_A, "a/b:c@d\"e%f.g", "F-0123456789abcdef0123456789abcdef__abcdefg", "abcdefg"},
      {MD5_A, "Two__Parts", "F-0123456789abcdef0123456789abcdef__Two__Parts", "Two"},
  };
  for (const Case& c : cases) {
    const std::string id = mods::chars::fighter_id(c.md5, c.name);
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(mods::chars::getCharName(id), c.shown) << c.name;
    EXPECT_TRUE(mods::chars::isCustomChar(id));
  }
  EXPECT_EQ(mods::chars::getCharName("Ninja"), "Ninja");
  EXPECT_FALSE(mods::chars::isCustomChar("Ninja"));
  EXPECT_FALSE(mods::chars::isCustomChar("f-lower"));
  EXPECT_EQ(mods::chars::mod_folder_of("res://Mod/chars/Ray"), "res://Mod");
  EXPECT_EQ(mods::chars::mod_folder_of("res://Mod"), "res://Mod");
  EXPECT_EQ(mods::chars::mod_folder_of("no scheme"), "");
}

// A registry over a scan by hand: package A holds folders Mod and Extra, package B holds Other.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScanResults scan;
    scan.hash_order = {MD5_A, MD5_B};
    scan.hash_to_folder = {{MD5_A, "res://Mod"}, {MD5_B, "res://Other"}};
    scan.hash_folders = {{MD5_A, {"res://Mod", "res://Extra"}}, {MD5_B, {"res://Other"}}};
    mods::chars::CustomCharactersConfig config;
    config.add_character_folder = [this](const std::string& folder) { character_folders.push_back(folder); };
    registry = std::make_unique<CustomCharacters>(std::move(config));
    // Registered before the scan ended: kept until it has.
    registry->addCustomChar("Early", "res://Mod/Early", "");
    EXPECT_TRUE(registry->charList.empty());
    registry->set_scan_results(scan);
  }
  std::vector<std::string> character_folders;
  std::unique_ptr<CustomCharacters> registry;
};

TEST_F(RegistryTest, RegistersOnceByIdAndLooksUpByFolderAndName) {
  CustomCharacters& r = *registry;
  ASSERT_EQ(r.charList.size(), 1u);  // the early one ran when the scan ended
  r.addCustomChar("Ray", "res://Mod/Ray", "Fourteen chars");
  r.addCustomChar("Ray", "res://Mod/Ray", "again");  // the same call: one registration
  r.addCustomChar("Ray", "res://Other/Ray", "");     // another package: another fighter
  r.addCustomChar("Lost", "res://Nowhere/Lost", "");  // a folder no package holds
  r.addCustomChar("Deep", "res://Extra/Deep", "");
  ASSERT_EQ(r.charList.size(), 4u);
  ASSERT_EQ(r.charIds.size(), 4u);
  const std::string ray_a = mods::chars::fighter_id(MD5_A, "Ray");
  const std::string ray_b = mods::chars::fighter_id(MD5_B, "Ray");
  EXPECT_EQ(r.charIds[1], ray_a);
  EXPECT_EQ(r.charIds[2], ray_b);
  EXPECT_EQ(r.charIds[3], mods::chars::fighter_id(MD5_A, "Deep"));
  EXPECT_EQ(r.name_to_folder.at(ray_b), "res://Other");
  EXPECT_EQ(r.name_to_index.at(ray_b), 2u);
  EXPECT_EQ(character_folders, (std::vector<std::string>{"res://Mod", "res://Mod", "res://Other", "res://Extra"}));

  EXPECT_EQ(r.folder_to_hash("res://Extra"), std::optional<std::string>(MD5_A));
  EXPECT_EQ(r.folder_to_hash("res://Nowhere"), std::nullopt);
  EXPECT_TRUE(r._hash_has_folder(MD5_A, "res://Extra"));
  EXPECT_FALSE(r._hash_has_folder(MD5_B, "res://Mod"));
  EXPECT_EQ(r.folder_to_name("res://Mod"), std::optional<std::string>(r.charIds[0]));
  EXPECT_EQ(r.folder_to_name("res://Nowhere"), std::nullopt);

  // Another build of the mod (another MD5) finds the local fighter by display name.
  const std::string foreign = mods::chars::fighter_id("99999999999999999999999999999999", "Deep");
  EXPECT_EQ(r.retro_charName(foreign), r.charIds[3]);
  EXPECT_EQ(r.char_index_for(foreign), std::optional<std::size_t>(3));
  EXPECT_EQ(r.retro_charName(ray_b), ray_b);
  EXPECT_EQ(r.char_index_for(ray_b), std::optional<std::size_t>(2));
  EXPECT_EQ(r.retro_charName("F-x__Nobody"), "");
  EXPECT_EQ(r.char_index_for("F-x__Nobody"), std::nullopt);
}

TEST_F(RegistryTest, ButtonTextIsCutToTenCharacters) {
  CustomCharacters& r = *registry;
  r.update_fighter_vars("Ray", "res://Mod/Ray", "Fourteen chars");
  EXPECT_EQ(r.curBttName, "Fourteen c");
  r.update_fighter_vars("Ray", "res://Mod/Ray", "Ünïcödé letters");
  EXPECT_EQ(r.curBttName, "Ünïcödé le");
  r.update_fighter_vars("A rather long name", "res://Mod/Ray", "");
  EXPECT_EQ(r.curBttName, "A rather long name");
  EXPECT_EQ(r.curModFolder, "res://Mod");
  EXPECT_EQ(r.curFighter, mods::chars::fighter_id(MD5_A, "A rather long name"));
  r.update_fighter_vars("Lost", "res://Nowhere/Lost", "");
  EXPECT_EQ(r.curFighter, "");
}

class LoadQueueTest : public mods_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    package = root_ / "mods" / "example.zip";
    chars_test::write_package(package, mods::chars::example_fighter_files());
    world = std::make_unique<chars_test::CharWorld>(root_ / "user");
    world->add_package(package);
    world->scan_and_register();
    world->register_example();
    ASSERT_EQ(world->registry->charIds.size(), 1u);
    id = world->registry->charIds[0];
  }
  std::filesystem::path package;
  std::unique_ptr<chars_test::CharWorld> world;
  std::string id;
};

TEST_F(LoadQueueTest, LoadsOnTheWorkerAndPublishesInTheFinishStep) {
  CustomCharacters& r = *world->registry;
  std::vector<mods::chars::CharLoadFinish> finished;
  r.on_finish = [&](const mods::chars::CharLoadFinish& f) { finished.push_back(f); };
  EXPECT_TRUE(r.loads_settled());
  r.start_char_load(0, false, id);
  EXPECT_FALSE(r.loads_settled());  // also before the worker has started
  // Nothing is published before the main thread runs the finish step.
  r.join_loader();
  EXPECT_TRUE(world->characters.character_path(id).empty());
  EXPECT_FALSE(r.loads_settled());
  EXPECT_EQ(r.load_finishes_pending(), 1);
  world->settle();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(finished[0].missing.empty());
  EXPECT_TRUE(finished[0].selected);
  ASSERT_TRUE(finished[0].scene);
  EXPECT_EQ(finished[0].scene->root().get_name(), id);
  EXPECT_EQ(world->characters.character_path(id), std::string(mods::chars::EXAMPLE_SCENE));
  EXPECT_EQ(r.loadedChars, std::vector<std::string>{id});
  EXPECT_EQ(r.loadingText(), "Dr Ray Loaded");
  EXPECT_FALSE(r.currentlyLoading());
  // The main loader finds the fighter scene at its path, root named by the id.
  engine::InstanceResult made = world->scenes.instance(mods::chars::EXAMPLE_SCENE);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ((*made)->get_name(), id);
  EXPECT_TRUE((*made)->is_class("Fighter"));
}

TEST_F(LoadQueueTest, RepeatedPressesAndAJobForALoadedFighterOnlySelect) {
  CustomCharacters& r = *world->registry;
  std::vector<mods::chars::CharLoadFinish> finished;
  r.on_finish = [&](const mods::chars::CharLoadFinish& f) { finished.push_back(f); };
  for (int i = 0; i < 3; ++i) r.start_char_load(0, false, id);
  world->settle();
  ASSERT_EQ(finished.size(), 3u);
  // The first press loads; the ones queued behind it found it loaded... or loaded it before the
  // first finish step ran; either way one entry, one published scene.
  EXPECT_EQ(r.loadedChars, std::vector<std::string>{id});
  for (const auto& f : finished) {
    EXPECT_TRUE(f.missing.empty());
    EXPECT_TRUE(f.selected);
  }
  const std::size_t count = world->characters.name_paths().size();
  r.start_char_load(0, false, id);
  world->settle();
  ASSERT_EQ(finished.size(), 4u);
  EXPECT_FALSE(finished[3].scene);  // only selected
  EXPECT_TRUE(finished[3].selected);
  EXPECT_EQ(world->characters.name_paths().size(), count);
  // No button: loaded, not selected.
  r.start_char_load(0, true);
  world->settle();
  EXPECT_FALSE(finished.back().selected);
  // An index nobody registered queues nothing.
  r.start_char_load(7);
  EXPECT_TRUE(r.loads_settled());
}

TEST_F(LoadQueueTest, HeadlessLoadTakesTheSameSteps) {
  CustomCharacters& r = *world->registry;
  EXPECT_TRUE(r.load_now(0).empty());
  EXPECT_EQ(world->characters.character_path(id), std::string(mods::chars::EXAMPLE_SCENE));
  EXPECT_TRUE(r.loads_settled());
}

// With the asset import, the worker converts and mounts on its own copy of the tree: the main
// thread's tree gains the pack only in the finish step.
TEST_F(LoadQueueTest, TheImportsPackReachesTheMainTreeOnlyInTheFinishStep) {
  chars_test::CharWorld imported(root_ / "user2");
  imported.add_package(package);
  mods::chars::ImportConfig config;
  config.user_dir = root_ / "user2";
  imported.scan_and_register(mods::chars::make_import_step(config));
  imported.register_example();
  const std::string converted =
      mods::chars::default_destination("res://ExampleFighter/sprites/Wait/0.png");
  ASSERT_FALSE(imported.tree.exists(converted));
  imported.registry->start_char_load(0, false, id);
  imported.registry->join_loader();
  EXPECT_FALSE(imported.tree.exists(converted));
  EXPECT_TRUE(imported.registry->charPackages().empty());
  imported.settle();
  EXPECT_TRUE(imported.tree.exists(converted));
  EXPECT_EQ(imported.registry->charPackages().size(), 1u);
  EXPECT_EQ(imported.registry->errorMessage().count(id), 0u);
  EXPECT_EQ(imported.characters.character_path(id), std::string(mods::chars::EXAMPLE_SCENE));
}

TEST_F(LoadQueueTest, QuittingWithJobsQueuedJoinsTheWorker) {
  for (int i = 0; i < 5; ++i) world->registry->start_char_load(0, false, id);
  world->registry.reset();  // must neither hang nor touch freed state
  SUCCEED();
}

}  // namespace
