/*
 * Writes and reads real files through the engine's file functions, and checks the user folder
 * option and log capture. The file tests share a fixture that makes an empty folder before a test
 * and removes it afterwards. The log test needs no folder and uses nested captures instead.
 */
#include "engine/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("stillframe-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The folder applied in UserDirOption outlives the call that set it, so it is cleared here
    // before the directory behind it is deleted.
    set_user_data_dir_override({});
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporary) {
  fs::path file = dir_ / "data.json";
  ASSERT_TRUE(write_file_atomic(file, "old"));
  ASSERT_TRUE(write_file_atomic(file, "new content"));
  EXPECT_EQ(read_file(file).value(), "new content");
  int entries = 0;
  // A temporary left beside data.json would make this count 2.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  fs::path file = dir_ / "keep.json";
  ASSERT_TRUE(write_file_atomic(file, "precious"));
  // A temporary in a folder that does not exist cannot be created.
  FileResult r = write_file_atomic(file, "lost?", dir_ / "missing" / "x.tmp");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error().find("cannot create"), std::string::npos);
  EXPECT_EQ(read_file(file).value(), "precious");
}

TEST_F(FilesTest, ReadFileRefusesMissingAndOversized) {
  EXPECT_FALSE(read_file(dir_ / "nope").has_value());
  ASSERT_TRUE(write_file_atomic(dir_ / "big", std::string(100, 'x')));
  EXPECT_FALSE(read_file(dir_ / "big", 99).has_value());
  // The size limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99.
  EXPECT_EQ(read_file(dir_ / "big", 100)->size(), 100u);
}

TEST_F(FilesTest, UserDirOption) {
  std::string target = (dir_ / "user").string();
  std::string flag = "--user-dir";
  char prog[] = "prog";
  std::vector<char*> argv = {prog, flag.data(), target.data()};
  const Expected<void> applied = apply_user_dir_option(3, argv.data());
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(user_data_dir(), fs::path(target));
  EXPECT_TRUE(fs::is_directory(target));

  std::vector<char*> missing = {prog, flag.data()};
  const Expected<void> refused = apply_user_dir_option(2, missing.data());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), "--user-dir needs a folder");
}

TEST(LogTest, CaptureSeesPrefixedLinesAndRestores) {
  {
    LogCapture outer;
    {
      LogCapture inner;
      log_warning("LanDiscovery", "could not listen on port 52451");
      EXPECT_TRUE(inner.contains("LanDiscovery: could not listen"));
    }
    log_info("Global", "saved");
    // One line here also shows that the warning went to the inner capture alone, and that the
    // outer one took over again once the inner was gone.
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].text(), "Global: saved");
  }
}

}  // namespace
}  // namespace engine
