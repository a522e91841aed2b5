/*
 * Covers how named lists are saved, loaded, enumerated and deleted as .qvrlist files in a
 * category's list folder. The name returned by save_list is the one to load with, because the
 * given name may have been changed on the way; an empty result means nothing was saved. The
 * application's current state lives in the same folder under a reserved name, so ordinary saves
 * must not reach it. Failures are also reported through the status_message signal, which the tests
 * listen to.
 */
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "files/FileManager.h"
#include "files/FilesTestSupport.h"

namespace {

using files::FileManager;
using files_test::UserDirTest;
namespace fs = std::filesystem;

TEST_F(UserDirTest, SaveListUsesSafeNamesAndReturnsWhatItSaved) {
  FileManager manager = make_manager();
  const fs::path dir = manager.list_dir("mods");
  // The data brings its own "list_name" to show that the saved file carries the cleaned name
  // instead.
  const engine::Dictionary data{{"active", engine::Array{"a"}}, {"list_name", "ignored"}};
  struct Case {
    std::string given;
    std::string saved;
  };
  // An empty name and the device name "con" both become "default". In "../../escape" the leading
  // dots go and the slashes turn into "_", leaving "_.._escape".
  for (const Case& c : {Case{"", "default"}, Case{"my/list", "my_list"}, Case{"con", "default"},
                        Case{"../../escape", "_.._escape"}}) {
    EXPECT_EQ(manager.save_list(dir, data, c.given), c.saved) << c.given;
    const engine::Dictionary loaded = FileManager::load_list(dir, c.saved);
    EXPECT_EQ(loaded.get("list_name"), engine::Variant(c.saved));
    EXPECT_EQ(loaded.get("active"), data.get("active"));
  }
  // Dictionaries share their storage when copied, so writing the new name into the argument itself
  // would show up here.
  EXPECT_EQ(data.get("list_name"), engine::Variant("ignored")) << "the caller's dictionary stays";
  EXPECT_FALSE(fs::exists(user_ / "escape.qvrlist"));
  // Saving twice keeps the second content, written whole through a temporary file.
  manager.save_list(dir, engine::Dictionary{{"active", engine::Array{"b"}}}, "twice");
  manager.save_list(dir, engine::Dictionary{{"active", engine::Array{"c"}}}, "twice");
  EXPECT_EQ(FileManager::load_list(dir, "twice").get("active"), engine::Variant(engine::Array{"c"}));
  for (const auto& entry : fs::directory_iterator(dir)) EXPECT_FALSE(entry.path().string().ends_with(".tmp"));
}

TEST_F(UserDirTest, NoNameThatComesOutAsTheCurrentStateIsSavedOverIt) {
  FileManager manager = make_manager();
  const fs::path dir = manager.list_dir("mods");
  // The nested "inactive" list is what an accidental save would lose, as every attempt below
  // carries an empty one.
  const engine::Dictionary state{{"selected_list_name", "mine"},
                                 {"data", engine::Dictionary{{"inactive", engine::Array{"off"}}}}};
  ASSERT_TRUE(manager.save_current_state(dir, state));
  std::string status;
  manager.status_message.connect([&](const std::string& text) { status = text; });
  // Each maps to the current state's file only after the safe-name rule (or on a case-blind disk).
  for (const std::string name : {"_current_state", "_current_state ", " _current_state.", "_current_state\t",
                                 "_Current_State", "_current_state\x01"}) {
    // Emptied each round, or the message of an earlier name could hide that this one sent none.
    status.clear();
    EXPECT_EQ(manager.save_list(dir, engine::Dictionary{{"inactive", engine::Array{}}}, name), "") << name;
    // The message repeats the name as it was given, not the cleaned form, so tabs and spaces stay
    // in it.
    EXPECT_EQ(status, "Failed to save list, invalid name: " + name);
  }
  const engine::Dictionary kept = FileManager::load_list(dir, "_current_state");
  EXPECT_EQ(kept.get("selected_list_name"), engine::Variant("mine"));
  EXPECT_EQ(kept.get("data"), state.get("data"));
  // The state was handed over without a "list_name"; saving it added one.
  EXPECT_EQ(kept.get("list_name"), engine::Variant("_current_state"));
  // On a disk that tells case apart, a save under this spelling would have made a second file
  // beside the state.
  EXPECT_FALSE(fs::exists(dir / "_Current_State.qvrlist"));
  // A name that only contains it is an ordinary list.
  EXPECT_EQ(manager.save_list(dir, {}, "_current_state_2"), "_current_state_2");
}

TEST_F(UserDirTest, FailedListSaveSaysSoAndReturnsNoName) {
  FileManager manager = make_manager();
  const fs::path dir = manager.list_dir("custom");
  // A folder where the list's file would go makes the write fail.
  fs::create_directories(dir / "blocked.qvrlist");
  std::string status;
  manager.status_message.connect([&](const std::string& text) { status = text; });
  EXPECT_EQ(manager.save_list(dir, {}, "blocked"), "");
  EXPECT_EQ(status, "Failed to save list: blocked");
}

TEST_F(UserDirTest, LoadAllListsKeepsOnlyReadableObjects) {
  FileManager manager = make_manager();
  const fs::path dir = manager.list_dir("replay");
  // This first call runs before anything is saved, so it meets a folder that may not exist yet.
  EXPECT_TRUE(FileManager::load_all_lists(dir).empty());
  EXPECT_TRUE(fs::is_directory(dir)) << "a missing folder is created";
  manager.save_list(dir, engine::Dictionary{{"selected", engine::Array{"x.replay"}}}, "good");
  // None of the next three can be listed: an array is no object, an empty file holds no value, and
  // the last one breaks off after a colon.
  write(dir / "array.qvrlist", "[1,2]");
  write(dir / "empty.qvrlist", "");
  write(dir / "broken.qvrlist", "{\"list_name\":");
  // This object and nameless.qvrlist both lack a "list_name", yet the result below has room for a
  // single "(none)".
  write(dir / "notes.QVRLIST", "{}");
  write(dir / "nameless.qvrlist", "{\"selected\":[]}");
  // The content is readable, but "con" is no name that a list could be saved or loaded under.
  write(dir / "con.qvrlist", "{\"list_name\":\"con\"}");
  // Names the safe-name rule would read as "good": not listed a second time.
  write(dir / " good.qvrlist", "{\"list_name\":\"good\"}");
  write(dir / "good..qvrlist", "{\"list_name\":\"good\"}");
  const engine::Array lists = FileManager::load_all_lists(dir);
  std::vector<std::string> seen;
  for (const auto& list : lists)
    seen.push_back(list.as_dictionary().get("list_name", "(none)").to_display_string());
  // Sorted because the order in which a directory is read is not fixed.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"(none)", "good"}));
  FileManager::delete_list(dir, "good");
  // Deleting a list that does not exist must pass quietly, and so must a name that tries to climb
  // out of the folder.
  FileManager::delete_list(dir, "missing");
  FileManager::delete_list(dir, "../../lists");
  EXPECT_FALSE(fs::exists(dir / "good.qvrlist"));
  EXPECT_TRUE(fs::exists(dir / "array.qvrlist"));
}

}  // namespace
