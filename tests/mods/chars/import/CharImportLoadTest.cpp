// The import through the load queue, over the example fighter: a first load builds the cache, a
// later run mounts it and writes nothing, a changed package rebuilds it and the scan removes the old.

#include <gtest/gtest.h>

#include "mods/ModsTestSupport.h"
#include "mods/chars/ExampleFighterFixture.h"
#include "mods/chars/import/CharImport.h"
#include "mods/chars/import/CacheFiles.h"
#include "mods/chars/import/CharImportStep.h"

namespace {

using namespace mods::chars;
namespace fs = std::filesystem;

// The example's files with an import file beside every asset.
chars_test::Files example_with_import_files(const std::string& extra = "") {
  chars_test::Files files = example_fighter_files();
  chars_test::Files out = files;
  for (const auto& [name, bytes] : files) {
    const std::string ext = name.substr(name.find_last_of('.') + 1);
    if ((ext == "png" || ext == "wav" || ext == "ogg") && !files.count(name + std::string(IMPORT_SUFFIX)))
      out[name + std::string(IMPORT_SUFFIX)] = import_file_text(default_destination("res://" + name));
  }
  if (!extra.empty()) out[std::string(EXAMPLE_FOLDER) + "/notes.txt"] = extra;
  return out;
}

class CharImportLoadTest : public mods_test::TempDirTest {
 protected:
  fs::path user() const { return root_ / "user"; }

  // One run of the game: the package mounted, scanned, the example registered and loaded.
  std::unique_ptr<chars_test::CharWorld> run(const fs::path& package) {
    auto world = std::make_unique<chars_test::CharWorld>(user());
    world->add_package(package);
    ImportConfig config;
    config.user_dir = user();
    // Stands in for the game's decoder: the size of each texture file, no pixels.
    config.texture_decoder = [](const std::vector<std::string>& files, int) {
      std::vector<std::optional<DecodedTexture>> out;
      for (const std::string& f : files) {
        auto t = read_texture_file(f);
        out.push_back(t ? std::optional(DecodedTexture{t->width, t->height, 0, {}, 0}) : std::nullopt);
      }
      return out;
    };
    world->scan_and_register(make_import_step(config));
    world->registry->on_finish = [this](const CharLoadFinish& finish) { preloaded = finish.preloaded; };
    world->register_example();
    EXPECT_EQ(world->registry->charList.size(), 1u);
    world->registry->start_char_load(0);
    world->settle();
    return world;
  }
  std::vector<std::string> caches() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(user() / "char_cache", ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::shared_ptr<const PreloadedTextures> preloaded;
};

TEST_F(CharImportLoadTest, TheFirstLoadBuildsTheCacheAndALaterRunOnlyMountsIt) {
  const fs::path package = root_ / "mods" / "example.zip";
  chars_test::write_package(package, example_with_import_files());
  {
    auto first = run(package);
    const auto errors = first->registry->errorMessage();
    ASSERT_TRUE(errors.empty()) << errors.begin()->second;
    ASSERT_EQ(first->registry->loadedChars.size(), 1u);
    ASSERT_EQ(first->registry->charPackages().size(), 1u);
    EXPECT_TRUE(first->registry->importWarnings().empty());
    ASSERT_EQ(caches().size(), 1u);
    // The main tree serves the converted frames once the job is published.
    EXPECT_TRUE(read_imported_file(first->tree, "res://ExampleFighter/sprites/portrait.png"));
    // The portrait and the sprite's ten frames were decoded ahead and handed over with the job.
    ASSERT_TRUE(preloaded);
    EXPECT_EQ(preloaded->by_path.size(), 11u);
    EXPECT_TRUE(preloaded->by_path.count("res://ExampleFighter/sprites/RayBeam/2.png"));
  }
  fs::remove_all(user() / "mod_temp_packs");  // the next start's clean-up
  const auto before = files_below_root();
  auto second = run(package);
  ASSERT_TRUE(second->registry->errorMessage().empty());
  EXPECT_EQ(second->registry->loadedChars.size(), 1u);
  EXPECT_EQ(files_below_root(), before);
}

TEST_F(CharImportLoadTest, AChangedPackageRebuildsTheCacheAndTheScanDeletesTheOldOne) {
  const fs::path package = root_ / "mods" / "example.zip";
  chars_test::write_package(package, example_with_import_files());
  run(package);
  const std::vector<std::string> old = caches();
  ASSERT_EQ(old.size(), 1u);

  chars_test::write_package(package, example_with_import_files("a new build"));
  auto rebuilt = run(package);
  ASSERT_TRUE(rebuilt->registry->errorMessage().empty());
  const std::vector<std::string> now = caches();
  ASSERT_EQ(now.size(), 1u);  // the scan of this run deleted the stale pack
  EXPECT_NE(now, old);
  EXPECT_EQ(rebuilt->results._files_to_delete.size(), 0u);  // emptied once deleted
}

TEST_F(CharImportLoadTest, TheSecondFighterOfAModInOneRunMountsTheFirstsPackAndWritesNothing) {
  chars_test::Files files = example_with_import_files();
  const std::string scene = std::string(EXAMPLE_FOLDER) + "/DrRay.json";
  files[std::string(EXAMPLE_FOLDER) + "/DrRayTwo.json"] = files.at(scene);
  const fs::path package = root_ / "mods" / "example.zip";
  chars_test::write_package(package, files);
  auto world = run(package);
  ASSERT_TRUE(world->registry->errorMessage().empty());
  world->registry->addCustomChar("Ray Two", "res://" + std::string(EXAMPLE_FOLDER) + "/DrRayTwo");
  ASSERT_EQ(world->registry->charList.size(), 2u);
  const auto before = files_below_root();
  world->registry->start_char_load(1);
  world->settle();
  EXPECT_TRUE(world->registry->errorMessage().empty());
  EXPECT_EQ(world->registry->loadedChars.size(), 2u);
  EXPECT_EQ(files_below_root(), before);
}

TEST_F(CharImportLoadTest, AnAssetWithoutItsImportFileFailsTheLoadWithTheMissingList) {
  chars_test::Files files = example_with_import_files();
  files.erase(std::string(EXAMPLE_FOLDER) + "/sprites/portrait.png" + std::string(IMPORT_SUFFIX));
  const fs::path package = root_ / "mods" / "example.zip";
  chars_test::write_package(package, files);
  auto world = run(package);
  const auto errors = world->registry->errorMessage();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.begin()->second,
            "ERROR - these files are missing:\nres://ExampleFighter/sprites/portrait.png.import");
  EXPECT_TRUE(world->registry->loadedChars.empty());
  EXPECT_TRUE(caches().empty());
}

}  // namespace
