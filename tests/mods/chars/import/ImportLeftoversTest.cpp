// The start's clean-up of the import folders: the packs and work files of earlier runs go, nothing
// else does, inside or outside the two folders.
#include "mods/chars/import/ImportLeftovers.h"

#include <gtest/gtest.h>

#include "mods/ModsTestSupport.h"

namespace {

using namespace mods::chars;
namespace fs = std::filesystem;

class ImportLeftoversTest : public mods_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    user_ = root_ / "user";
    fs::create_directories(user_);
  }
  bool exists(const fs::path& path) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
  }
  fs::path user_;
};

TEST_F(ImportLeftoversTest, PacksAndWorkFilesGoAndWhatIsNotOursStays) {
  write(user_ / "mod_temp_packs" / "Ray-abc-123-410c-1500.pck", "pack");
  write(user_ / "mod_temp_packs" / "deep" / "old.zip", "pack");
  write(user_ / "mod_temp_packs" / "notes.txt", "kept");
  write(user_ / "mod_temp" / "part.bin", "x");
  write(user_ / "mod_temp" / "import_index.json", "{}");
  write(user_ / "kept.pck", "not in a temp folder");
  EXPECT_TRUE(clear_import_leftovers(user_).empty());
  EXPECT_FALSE(exists(user_ / "mod_temp_packs" / "Ray-abc-123-410c-1500.pck"));
  EXPECT_FALSE(exists(user_ / "mod_temp_packs" / "deep" / "old.zip"));
  EXPECT_EQ(read(user_ / "mod_temp_packs" / "notes.txt"), "kept") << "only packs go from the packs folder";
  EXPECT_TRUE(fs::is_directory(user_ / "mod_temp_packs")) << "the packs folder stays";
  EXPECT_FALSE(exists(user_ / "mod_temp"));
  EXPECT_EQ(read(user_ / "kept.pck"), "not in a temp folder");

  // A work folder with a subfolder left is emptied of files, and stays.
  write(user_ / "mod_temp" / "sub" / "part.bin", "x");
  EXPECT_TRUE(clear_import_leftovers(user_).empty());
  EXPECT_FALSE(exists(user_ / "mod_temp" / "sub" / "part.bin"));
  EXPECT_TRUE(fs::is_directory(user_ / "mod_temp" / "sub"));
}

// Whatever stands where a temp folder should be, or inside one, nothing outside the two folders goes.
TEST_F(ImportLeftoversTest, NothingOutsideTheTempFoldersIsTouched) {
  const fs::path outside = root_ / "outside";
  write(outside / "precious.pck", "keep");
  write(outside / "deep" / "precious.bin", "keep");
  const auto outside_intact = [&] {
    return read(outside / "precious.pck") == "keep" && read(outside / "deep" / "precious.bin") == "keep";
  };
  const char* const folders[] = {"mod_temp_packs", "mod_temp"};
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    // A link in the folder's place goes as a link.
    fs::create_directory_symlink(outside, user_ / folder);
    EXPECT_EQ(clear_import_leftovers(user_), std::vector<fs::path>{user_ / folder});
    EXPECT_TRUE(outside_intact());
    EXPECT_FALSE(exists(user_ / folder));
    // A file in the folder's place is not ours to delete.
    write(user_ / folder, "a file of the player's");
    EXPECT_EQ(clear_import_leftovers(user_), std::vector<fs::path>{user_ / folder});
    EXPECT_EQ(read(user_ / folder), "a file of the player's");
    fs::remove(user_ / folder);
    // Links inside a real folder go as links.
    fs::create_directories(user_ / folder);
    fs::create_directory_symlink(outside, user_ / folder / "dir-link");
    fs::create_symlink(outside / "precious.pck", user_ / folder / "file-link.pck");
    EXPECT_TRUE(clear_import_leftovers(user_).empty());
    EXPECT_TRUE(outside_intact());
    EXPECT_FALSE(exists(user_ / folder / "file-link.pck"));
    fs::remove_all(user_ / folder);
  }
}

}  // namespace
