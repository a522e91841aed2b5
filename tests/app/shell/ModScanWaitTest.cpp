// The main scene's wait for the mod-archive scan: its progress on screen, a forced end past 20 s,
// and the launch counted clean only once the scan has ended.
#include "app/shell/ModScanWait.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <atomic>
#include <chrono>
#include <thread>

#include "mods/ModsTestSupport.h"
#include "mods/chars/ModArchiveScan.h"

namespace app {
namespace {

// The fixture runs a real scan and steers it by two means: the atomics hold and release its hash
// callback, and now_ is the clock that the wait reads through a lambda. Each test starts the stuck
// scan before it builds the wait, so the wait meets a scan already busy with its archive.
class ModScanWaitTest : public mods_test::TempDirTest {
 protected:
  // A scan whose worker stays on its one archive until `release_`.
  void start_stuck_scan() {
    mods_test::write_zip(root_ / "mods" / "slow.zip", mods_test::mod_entries({{"Slow", mods_test::manifest("Slow")}}));
    mods::chars::ScanConfig config;
    config.zip_files = {(root_ / "mods" / "slow.zip").string()};
    config.cache_dir = root_ / "user" / "char_cache";
    config.hash_file = [this](const std::filesystem::path&) -> engine::Expected<std::string> {
      entered_ = true;
      while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return std::string(32, 'a');
    };
    scan_.start(config);
    while (!entered_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // Release comes first, since a worker still held in the hash callback could not finish and the
    // loop would never end. The join matters because that callback reads members of this fixture.
    release_ = true;
    while (!scan_.joined()) {
      scan_.poll();
      scan_._join_mod_thread();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TempDirTest::TearDown();
  }

  // Atomic because the test's thread and the scan's worker both use them.
  std::atomic<bool> entered_{false}, release_{false};
  mods::chars::ModArchiveScan scan_;
  std::int64_t now_ = 1000;
  int ended_ = 0;
};

TEST_F(ModScanWaitTest, ShowsTheArchiveAndEndsAStuckScanAfterTwentySeconds) {
  start_stuck_scan();
  QLabel label;
  ModScanWait wait(scan_, &label, [this] { return now_; }, [this] { ++ended_; });
  EXPECT_FALSE(wait.over());
  EXPECT_EQ(label.text(), "Loading mods: slow.zip (1 / 1)");
  EXPECT_FALSE(label.isHidden());
  now_ += ModScanWait::FORCE_AFTER_MS;
  EXPECT_FALSE(wait.frame()) << "20 s exactly is still waited";
  EXPECT_EQ(ended_, 0) << "the launch is not clean while the scan runs";
  now_ += 1;
  EXPECT_TRUE(wait.frame());
  // release_ is still false here, so the scan counts as finished while its worker is held in the
  // callback.
  EXPECT_TRUE(scan_.mods_finished());
  EXPECT_EQ(ended_, 1);
  EXPECT_TRUE(label.isHidden());
  EXPECT_TRUE(wait.frame());
  EXPECT_EQ(ended_, 1) << "once";
}

TEST_F(ModScanWaitTest, AScanThatEndsOnItsOwnEndsTheWait) {
  start_stuck_scan();
  // now_ stays at 1000 in this test, so the time limit cannot be what ends the wait.
  ModScanWait wait(scan_, nullptr, [this] { return now_; }, [this] { ++ended_; });
  release_ = true;
  while (!scan_.poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(wait.frame());
  EXPECT_EQ(ended_, 1);
}

}  // namespace
}  // namespace app
