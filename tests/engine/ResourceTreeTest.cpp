/*
 * Checks that resource path text is either brought to one canonical form or refused with an exact
 * reason, and that reads, existence checks and listings resolve against a data folder, a user
 * folder and the mounts laid over the data folder. The fixture builds real folders on disk, points
 * its tree at one and the user folder override at the other, and undoes this after the test.
 * Content is mostly read through a helper that turns success and failure into one string, so a
 * single comparison covers both.
 */
#include "engine/ResourceTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/FolderMount.h"
#include "engine/MemoryMount.h"
#include "engine/ResourcePath.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(ResourcePathTest, OutsideNamesCannotLeaveTheirFolder) {
  struct Case {
    const char* text;
    const char* canonical;  // null: refused
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"res://characters/BaseChar.json", "res://characters/BaseChar.json", nullptr},
      {"user://replays/a.replay", "user://replays/a.replay", nullptr},
      {"res://characters//./robot/", "res://characters/robot", nullptr},
      {"res://", "res://", nullptr},
      {"res://characters/../../etc/passwd", nullptr, "\"..\" is not allowed in a resource path"},
      {"res://..", nullptr, "\"..\" is not allowed in a resource path"},
      {"user://../.ssh/id_rsa", nullptr, "\"..\" is not allowed in a resource path"},
      {"res:///etc/passwd", nullptr, "absolute paths are not allowed"},
      {"res://characters\\..\\x", nullptr, "backslashes are not allowed in a resource path"},
      {"res://C:/Windows", nullptr, "\":\" is not allowed in a resource path"},
      {"res://a\nb", nullptr, "control characters are not allowed in a resource path"},
      {"/etc/passwd", nullptr, "a resource path starts with res:// or user://"},
      {"characters/BaseChar.json", nullptr, "a resource path starts with res:// or user://"},
      {"file://x", nullptr, "a resource path starts with res:// or user://"},
  };
  for (const Case& c : cases) {
    Expected<ResourcePath> path = ResourcePath::parse(c.text);
    if (c.canonical) {
      ASSERT_TRUE(path) << c.text << ": " << path.error();
      EXPECT_EQ(path->text(), c.canonical);
    } else {
      EXPECT_FALSE(path) << c.text << " was accepted";
      EXPECT_EQ(path.error(), c.reason) << c.text;
    }
  }
  EXPECT_EQ(ResourcePath::parse("res://fx/HitSpark.json")->file_name(), "HitSpark.json");
}

class ResourceTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name in the folder name keep test processes that run side by
    // side from deleting each other's files. Removing the folder first clears what an interrupted
    // run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("stillframe-resources-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data" / "characters" / "robot");
    fs::create_directories(dir_ / "user");
    write("data/characters/BaseChar.json", "base");
    write("data/characters/robot/Robot.json", "robot");
    write("data/readme.txt", "data readme");
    // This file really exists one level above the data folder, so a path that climbed out would
    // read its content, and a refusal cannot be mistaken for a missing file.
    write("secret.txt", "outside the data folder");
    set_user_data_dir_override(dir_ / "user");
    tree_.set_data_dir(dir_ / "data");
  }
  void TearDown() override {
    // The override is held outside the fixture and would outlast it, so it is replaced before the
    // folder it points to is deleted.
    set_user_data_dir_override({});
    fs::remove_all(dir_);
  }
  void write(const std::string& relative, const std::string& content) {
    // ASSERT_TRUE returns from this helper alone: a failed write marks the test as failed, but the
    // caller runs on.
    ASSERT_TRUE(write_file_atomic(dir_ / relative, content));
  }
  std::string text(std::string_view path) {
    ResourceData data = tree_.read(path);
    return data ? *data : "error: " + data.error();
  }

  fs::path dir_;
  ResourceTree tree_;
};

TEST_F(ResourceTreeTest, ReadsTheDataAndUserFolders) {
  write("user/replays/one.replay", "replay bytes");
  EXPECT_EQ(text("res://characters/BaseChar.json"), "base");
  EXPECT_EQ(text("user://replays/one.replay"), "replay bytes");
  EXPECT_EQ(text("res://characters/Nobody.json"), "error: no such file");
  // A folder is not readable as a file and gives the same error as a missing one, although
  // exists() accepts folders.
  EXPECT_EQ(text("res://characters"), "error: no such file");
  EXPECT_EQ(text("res://../secret.txt"), "error: \"..\" is not allowed in a resource path");

  EXPECT_TRUE(tree_.exists("res://characters/robot"));
  EXPECT_TRUE(tree_.exists("res://characters/robot/Robot.json"));
  EXPECT_FALSE(tree_.exists("res://characters/robot/Missing.json"));
  EXPECT_FALSE(tree_.exists("res://../secret.txt"));
  EXPECT_TRUE(tree_.exists("user://replays"));

  // Folders are listed with a trailing slash and files without, by plain names instead of full
  // paths. A missing folder and a refused path both give an empty list, so list() alone does not
  // tell them apart.
  EXPECT_EQ(tree_.list("res://"), (std::vector<std::string>{"characters/", "readme.txt"}));
  EXPECT_EQ(tree_.list("res://characters/"), (std::vector<std::string>{"BaseChar.json", "robot/"}));
  EXPECT_TRUE(tree_.list("res://nothing").empty());
  EXPECT_TRUE(tree_.list("res://..").empty());
}

TEST_F(ResourceTreeTest, LaterMountsReplaceEarlierFilesAtTheSamePath) {
  auto first = std::make_shared<MemoryMount>();
  ASSERT_TRUE(first->add("characters/BaseChar.json", "first mod"));
  ASSERT_TRUE(first->add("characters/ninja/Ninja.json", "ninja"));
  auto second = std::make_shared<MemoryMount>();
  ASSERT_TRUE(second->add("characters/BaseChar.json", "second mod"));
  // Names in a memory mount are relative and are normalised like resource paths, so this file is
  // found below as "characters/Wizard.json". Climbing and absolute names make add() return false.
  ASSERT_TRUE(second->add("./characters//Wizard.json", "wizard"));
  EXPECT_FALSE(second->add("../escape.json", "x"));
  EXPECT_FALSE(second->add("/abs.json", "x"));

  tree_.mount(first);
  EXPECT_EQ(text("res://characters/BaseChar.json"), "first mod");
  tree_.mount(second);
  EXPECT_EQ(text("res://characters/BaseChar.json"), "second mod");
  EXPECT_EQ(text("res://characters/ninja/Ninja.json"), "ninja");
  EXPECT_EQ(text("res://characters/Wizard.json"), "wizard");
  EXPECT_EQ(text("res://characters/robot/Robot.json"), "robot")
      << "files no mount has still come from the folder";
  EXPECT_TRUE(tree_.exists("res://characters/ninja"));
  // The listing merges the folder with both mounts: BaseChar.json exists in three places but
  // appears once. Names sort by character code, which puts "Wizard.json" before "ninja/".
  EXPECT_EQ(tree_.list("res://characters"),
            (std::vector<std::string>{"BaseChar.json", "Wizard.json", "ninja/", "robot/"}));
  // Mounts cover res:// only.
  EXPECT_EQ(text("user://characters/BaseChar.json"), "error: no such file");

  tree_.clear_mounts();
  EXPECT_EQ(text("res://characters/BaseChar.json"), "base");
}

TEST_F(ResourceTreeTest, FolderMountsRefuseFilesAboveTheirSizeLimit) {
  FolderMount small(dir_ / "data", 3);
  EXPECT_EQ(small.read("characters/BaseChar.json").error(), "larger than 3 bytes");
  write("data/tiny.txt", "123");
  EXPECT_EQ(small.read("tiny.txt").value(), "123");
}

}  // namespace
}  // namespace engine
