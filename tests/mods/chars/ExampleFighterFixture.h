#pragma once
// The example custom fighter for tests: its package written (as is or changed), mounted over the
// game's data, scanned, and a registry over it, as the character select would have them.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "mods/ZipMount.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/ExampleFighter.h"
#include "mods/chars/ModArchiveScan.h"
#include "mods/gdzip.h"
#include "sim/SimLibrary.h"
#include "sim/match/CharacterRegistry.h"

namespace chars_test {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

inline engine::ClassRegistry& sim_registry() {
  engine::ClassRegistry& classes = engine::ClassRegistry::global();
  sim::register_all_sim_classes(classes);
  return classes;
}

// The example's files, the manifest first, into a package at path.
inline void write_package(const fs::path& path, const Files& files) {
  fs::create_directories(path.parent_path());
  mods::gdzip zip;
  ASSERT_EQ(zip.open(path.string()), mods::ZipError::OK) << zip.error();
  for (const auto& [name, bytes] : files)
    if (name.find("/_metadata") != std::string::npos) {
      ASSERT_EQ(zip.add_file(name, bytes), mods::ZipError::OK);
    }
  for (const auto& [name, bytes] : files)
    if (name.find("/_metadata") == std::string::npos) {
      ASSERT_EQ(zip.add_file(name, bytes), mods::ZipError::OK);
    }
  ASSERT_EQ(zip.close(), mods::ZipError::OK) << zip.error();
}

inline std::string example_scene_entry() { return std::string(mods::chars::EXAMPLE_FOLDER) + "/DrRay.json"; }

// The game's data with packages mounted, their scan, and the registry the select screen keeps.
class CharWorld {
 public:
  explicit CharWorld(fs::path user_dir) : user_dir_(std::move(user_dir)), scenes(tree, sim_registry()) {
    tree.set_data_dir(STILLFRAME_DATA_DIR);
  }

  // Mounts the package and adds it to the scan's list.
  void add_package(const fs::path& path) {
    auto mount = mods::ZipMount::open(path.string());
    ASSERT_TRUE(mount) << mount.error();
    tree.mount(*mount);
    packages.push_back(path.string());
  }

  // Runs the archive scan to its end and makes the registry from it.
  void scan_and_register(mods::chars::ImportStep import = {}) {
    mods::chars::ModArchiveScan scan;
    mods::chars::ScanConfig config;
    config.zip_files = packages;
    config.cache_dir = user_dir_ / "char_cache";
    scan.start(config);
    while (!scan.poll() || !scan.joined()) std::this_thread::yield();
    results = scan.results();
    mods::chars::CustomCharactersConfig c;
    c.tree = &tree;
    c.scenes = &scenes;
    c.characters = &characters;
    c.classes = &sim_registry();
    c.import = std::move(import);
    registry = std::make_unique<mods::chars::CustomCharacters>(std::move(c));
    registry->set_scan_results(results);
  }

  // The example fighter's registration, as its entry script makes it.
  void register_example() {
    registry->addCustomChar(std::string(mods::chars::EXAMPLE_NAME), std::string(mods::chars::EXAMPLE_SCENE),
                            "Dr. Ray");
  }

  // Waits for the worker and runs the finish steps, as frames would.
  void settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!registry->loads_settled() && std::chrono::steady_clock::now() < give_up) {
      registry->drain_finish_steps();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    registry->drain_finish_steps();
  }

  fs::path user_dir_;
  engine::ResourceTree tree;
  engine::SceneLoader scenes;
  sim::CharacterRegistry characters;
  std::vector<std::string> packages;
  mods::chars::ScanResults results;
  std::unique_ptr<mods::chars::CustomCharacters> registry;
};

}  // namespace chars_test
