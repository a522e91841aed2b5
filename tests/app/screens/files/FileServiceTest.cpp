// The run's file manager keeps its "mods" category in the folder the mod loader reads: the --mods
// folder when one is given, else the game's own (the per-user one on a mobile device). A mod deleted
// from the mod list is then queued in the folder it was loaded from.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/Global.h"
#include "app/screens/files/FileService.h"
#include "files/FileManager.h"
#include "mods/ModsFolder.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The option is the process's own; each case takes it back.
struct ModsOption {
  explicit ModsOption(const fs::path& folder) {
    std::string program = "stillframe", option = "--mods", value = folder.string();
    char* argv[] = {program.data(), option.data(), value.data()};
    ok = static_cast<bool>(mods::apply_mods_dir_option(3, argv));
  }
  ~ModsOption() { mods::set_mods_folder_override({}); }
  bool ok = false;
};

TEST(FileServiceTest, TheFileManagersModsFolderIsTheOneTheLoaderReads) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root(dir.path().toStdString());
  const fs::path user = root / "user";
  const fs::path given = root / "given mods";
  fs::create_directories(given);
  struct Case {
    bool mods_option;
    bool mobile;
    fs::path expected;
  };
  for (const Case& c : {Case{false, false, mods::install_folder() / "mods"}, Case{false, true, user / "mods"},
                        Case{true, false, given}, Case{true, true, given}}) {
    SCOPED_TRACE(testing::Message() << "--mods " << c.mods_option << ", mobile " << c.mobile);
    std::optional<ModsOption> option;
    if (c.mods_option) {
      ASSERT_TRUE(option.emplace(given).ok);
    }
    Global global(user);
    global.is_mobile_device = c.mobile;
    EXPECT_EQ(file_manager(global).get_category_dir("mods"), c.expected);
    EXPECT_EQ(mods::mods_folder(), c.mods_option ? given : mods::install_folder() / "mods");
  }
}

}  // namespace
}  // namespace app
