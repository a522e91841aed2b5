// The loader's file operations as a mod's entry script calls them: lists of res:// (the game's data
// with the started packages), never of anything outside it.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModSession.h"
#include "mods/ModsTestSupport.h"

namespace {

namespace fs = std::filesystem;

class ModLoaderOperationsTest : public mods_test::TempDirTest {
 protected:
  // Starts one mod with `script`; its error, or "" when it started.
  std::string start(const std::string& script) {
    fs::remove_all(root_ / "mods");
    fs::create_directories(root_ / "mods");
    fs::create_directories(root_ / "user");
    write(root_ / "data" / "art" / "b.png", "b");
    write(root_ / "data" / "art" / "deep" / "a.png", "a");
    write(root_ / "data" / "art" / "notes.txt", "n");
    write(root_ / "outside" / "secret.lua", "--");
    mods_test::write_zip(root_ / "mods" / "ops.zip",
                         {{"Ops/_metadata", engine::to_json_text(mods_test::manifest("Ops"))},
                          {"Ops/ModMain.lua", script},
                          {"Ops/scripts/one.lua", "--"},
                          {"Ops/scripts/.hidden.lua", "--"},
                          {"Ops/scripts/two.txt", "--"}});
    tree_.clear_mounts();
    tree_.set_data_dir(root_ / "data");
    mods::ModSessionOptions options;
    options.mods_dir = root_ / "mods";
    options.user_dir = root_ / "user";
    options.tree = &tree_;
    session_ = std::make_unique<mods::ModSession>(std::move(options));
    session_->load();
    const auto& errors = session_->loader().mods_w_load_errors;
    return errors.count("Ops") ? errors.at("Ops") : "";
  }
  engine::ResourceTree tree_;
  std::unique_ptr<mods::ModSession> session_;
};

TEST_F(ModLoaderOperationsTest, ListFilesAndScriptsOfTheResourceTree) {
  EXPECT_EQ(start(R"(
    local name, loader = ...
    local all = loader._get_all_files("res://art")
    assert(table.concat(all, ",") == "res://art/deep/a.png,res://art/b.png,res://art/notes.txt", table.concat(all, ","))
    local pngs = loader._get_all_files("res://art", "png", {"kept"}, false)
    assert(table.concat(pngs, ",") == "kept,a.png,b.png", table.concat(pngs, ","))
    local scripts = loader.get_scripts("res://Ops/scripts")
    assert(#scripts == 1 and scripts[1] == "one.lua")
    assert(loader._dir_accessible("res://Ops/scripts"))
    assert(loader._dir_accessible("res://art/deep/"))
    assert(not loader._dir_accessible("res://art/b.png"))
  )"),
            "");
}

// Outside res:// nothing is listed: the user folder, a path that climbs out, a missing folder.
TEST_F(ModLoaderOperationsTest, NothingOutsideTheResourceTreeIsListed) {
  engine::LogCapture log;
  EXPECT_EQ(start(R"(
    local name, loader = ...
    for _, folder in ipairs({"user://", "res://../outside", "/", "res://missing"}) do
      assert(#loader._get_all_files(folder) == 0, folder)
      assert(loader.get_scripts(folder) == nil, folder)
      assert(not loader._dir_accessible(folder), folder)
    end
  )"),
            "");
  EXPECT_TRUE(log.contains("ModLoader: Ops: An error occurred when trying to access res://../outside."));
  EXPECT_TRUE(log.contains("ModLoader: Ops: FAILED TO LOAD SCRIPTS"));
}

}  // namespace
