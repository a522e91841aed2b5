/*
 * Writes small archives into a temporary folder and checks how their entries read back, through a
 * ResourceTree stacked over a data folder and straight from the mount. The first test covers which
 * source wins for a path and how listings merge; the second covers folders that no entry names.
 * Both rely on one helper that writes an archive and opens it.
 */
#include <gtest/gtest.h>

#include "engine/ResourceTree.h"
#include "mods/ModsTestSupport.h"
#include "mods/ZipMount.h"

namespace {

using mods::ZipMount;
using mods_test::TempDirTest;
using mods_test::write_zip;
namespace fs = std::filesystem;

class ZipMountTest : public TempDirTest {
 protected:
  // A failed open records a failure without stopping the test and yields null, so a test that
  // dereferences the result asserts it first.
  std::shared_ptr<ZipMount> mount(const std::string& name, const std::vector<mods_test::Entry>& entries) {
    write_zip(root_ / name, entries);
    auto opened = ZipMount::open((root_ / name).string());
    EXPECT_TRUE(opened) << opened.error();
    return opened ? *opened : nullptr;
  }
};

TEST_F(ZipMountTest, LaterMountsReplaceEarlierFilesAtTheSamePath) {
  write(root_ / "data" / "characters" / "robo.json", "from the game");
  write(root_ / "data" / "sounds.json", "game sounds");
  engine::ResourceTree tree(root_ / "data");
  tree.mount(mount("first.zip", {{"characters/robo.json", "first"}, {"first/only.txt", "1"}}));
  // An entry name ending in a slash makes an empty folder, which exists and is listed but can't be
  // read.
  tree.mount(mount("second.zip", {{"characters/robo.json", "second"}, {"characters/extra/", ""}}));

  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"res://characters/robo.json", "second"},
      {"res://first/only.txt", "1"},
      {"res://sounds.json", "game sounds"},
  };
  for (const Case& c : cases) {
    auto bytes = tree.read(c.path);
    ASSERT_TRUE(bytes) << c.path << ": " << bytes.error();
    EXPECT_EQ(*bytes, c.expected) << c.path;
  }
  EXPECT_EQ(tree.list("res://characters"), (std::vector<std::string>{"extra/", "robo.json"}));
  EXPECT_EQ(tree.list("res://"), (std::vector<std::string>{"characters/", "first/", "sounds.json"}));
  EXPECT_TRUE(tree.exists("res://characters/extra"));
  EXPECT_FALSE(tree.read("res://characters/extra"));
  // The archives never reach the user's folder.
  EXPECT_FALSE(tree.exists("user://first/only.txt"));
}

TEST_F(ZipMountTest, ImpliedFoldersListTheirEntries) {
  auto zip = mount("m.zip",
                   {{"mod/ModMain.lua", "x"}, {"mod/art/idle/1.png", "png"}, {"mod/art/idle/2.png", "png"}});
  ASSERT_TRUE(zip);
  EXPECT_TRUE(zip->is_folder(""));
  EXPECT_TRUE(zip->is_folder("mod/art"));
  EXPECT_FALSE(zip->is_file("mod/art"));
  EXPECT_TRUE(zip->is_file("mod/art/idle/2.png"));
  // Byte order puts the capital M before the lower-case a, so the file comes ahead of the folder.
  EXPECT_EQ(zip->list("mod"), (std::vector<std::string>{"ModMain.lua", "art/"}));
  EXPECT_EQ(zip->list("mod/art/idle"), (std::vector<std::string>{"1.png", "2.png"}));
  EXPECT_TRUE(zip->list("nothing").empty());
  EXPECT_FALSE(zip->read("mod/missing.png"));
}

}  // namespace
