// The replay files' writer (turn backups, the end's autosave): it returns at once and writes on its own
// thread, one file after another in the order given, finishes what it was given when it goes, says why
// a file failed, and leaves every backup whole or absent when the game is killed in the middle of a write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/ReplayFileWriter.h"
#include "engine/Log.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Holds the writer's thread inside a write until released. A writer that wrote on the caller's thread
// would hold the caller there: the bound only keeps that from hanging the run.
class Gate {
 public:
  void wait_open() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; })) held_caller_ = true;
  }
  bool held_caller() {
    std::lock_guard lock(mutex_);
    return held_caller_;
  }
  void wait_entered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
  bool held_caller_ = false;
};

class ReplayFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  fs::path folder() const { return fs::path(dir_.path().toStdString()) / "replay" / "backup"; }
  // A real backup of `ticks` recorded turns, under the name.
  sim::EncodedReplay backup(const std::string& name, int ticks = 3) const {
    sim::ReplayManager replays(fs::path(dir_.path().toStdString()));
    for (int tick = 0; tick < ticks; ++tick)
      replays.record_action(1, tick, engine::Dictionary{{"action", "DashForward"}});
    sim::EncodedReplay made = replays.make_replay_backup(engine::Dictionary{{"seed", 1}});
    made.file_name = name + ".replay";
    return made;
  }
  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::size_t replays_in_folder() const {
    const std::vector<std::string> names = names_in_folder();
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".replay"); }));
  }
  std::int64_t recorded_ticks(const std::string& name) const {
    const sim::ReplayReadResult read = sim::read_replay_file(folder() / name);
    EXPECT_TRUE(read) << read.error();
    if (!read) return -1;
    return static_cast<std::int64_t>(read->frames.get(1).as_dictionary().size());
  }

  QTemporaryDir dir_;
};

TEST_F(ReplayFileWriterTest, WritesOnItsOwnThreadWhileTheCallerGoesOn) {
  Gate gate;
  std::thread::id writer_thread;
  ReplayFileWriter writer;
  writer.set_watch([&](const sim::EncodedReplay&) {
    writer_thread = std::this_thread::get_id();
    gate.wait_open();
  });
  // Returns with the write held: the caller never waits for the disk.
  writer.write_backup(backup("backup_a"));
  gate.wait_entered();
  EXPECT_FALSE(fs::exists(folder() / "backup_a.replay"));
  gate.open();
  writer.finish();
  EXPECT_FALSE(gate.held_caller()) << "the write held the caller";
  EXPECT_NE(writer_thread, std::this_thread::get_id());
  EXPECT_EQ(recorded_ticks("backup_a.replay"), 3);
}

TEST_F(ReplayFileWriterTest, AnEarlierBackupStillWritingIsNotOvertaken) {
  Gate gate;
  ReplayFileWriter writer;
  bool first = true;
  writer.set_watch([&](const sim::EncodedReplay&) {
    if (first) {
      first = false;
      gate.wait_open();
    }
  });
  // Two backups within one second share their name: the later must be the one that stays.
  writer.write_backup(backup("backup_same", 2));
  gate.wait_entered();
  writer.write_backup(backup("backup_same", 5));
  gate.open();
  writer.finish();
  EXPECT_EQ(recorded_ticks("backup_same.replay"), 5);
}

TEST_F(ReplayFileWriterTest, ManyQuickBackupsEndWithTheNewestKept) {
  std::vector<std::string> expected;
  {
    ReplayFileWriter writer;
    for (int i = 0; i < 70; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "backup_%03d", i);
      writer.write_backup(backup(name, 1 + i % 4));
      if (i >= 70 - static_cast<int>(sim::MAX_BACKUPS)) expected.push_back(std::string(name) + ".replay");
    }
    // Going away finishes the queue: the last backup of a quitting game is kept.
  }
  EXPECT_EQ(names_in_folder(), expected);
  EXPECT_EQ(recorded_ticks("backup_069.replay"), 2);
}

TEST_F(ReplayFileWriterTest, AFailedFileIsLoggedAsWhatItWasAndTheNextIsWritten) {
  using Queue = void (ReplayFileWriter::*)(sim::EncodedReplay);
  struct Case {
    Queue queue;
    const char* logged;
  };
  for (const Case& c : {Case{&ReplayFileWriter::write_backup, "could not write the replay backup: "},
                        Case{&ReplayFileWriter::write_autosave, "could not autosave the replay: "}}) {
    SCOPED_TRACE(c.logged);
    engine::LogCapture log;
    sim::EncodedReplay blocked = backup("backup_blocked");
    // A file where the folder should be.
    blocked.folder = fs::path(dir_.path().toStdString()) / "not_a_folder";
    std::ofstream(blocked.folder) << "x";
    ReplayFileWriter writer;
    (writer.*c.queue)(blocked);
    writer.write_backup(backup("backup_next"));
    writer.finish();
    EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines()[0].text());
    EXPECT_EQ(recorded_ticks("backup_next.replay"), 3);
  }
}

// The end's autosave waits its turn behind a backup still being written, off the caller's thread, and
// lands in the autosave folder under its own name.
TEST_F(ReplayFileWriterTest, AnAutosaveIsWrittenInTurnIntoItsOwnFolder) {
  const fs::path user(dir_.path().toStdString());
  sim::ReplayManager replays(user);
  for (int tick = 0; tick < 4; ++tick) replays.record_action(2, tick, engine::Dictionary{{"action", "Wait"}});
  const sim::EncodedReplay autosave = replays.make_autosave(engine::Dictionary{{"seed", 2}}, "the end");
  EXPECT_EQ(autosave.folder, user / "replay" / "autosave");
  Gate gate;
  std::mutex mutex;
  std::vector<std::string> written;
  ReplayFileWriter writer;
  writer.set_watch([&](const sim::EncodedReplay& file) {
    bool hold = false;
    {
      std::lock_guard lock(mutex);
      written.push_back(file.file_name);
      hold = written.size() == 1;
    }
    if (hold) gate.wait_open();
  });
  writer.write_backup(backup("backup_first"));
  gate.wait_entered();
  writer.write_autosave(autosave);
  const fs::path landed = autosave.folder / autosave.file_name;
  EXPECT_FALSE(fs::exists(landed));
  gate.open();
  writer.finish();
  EXPECT_FALSE(gate.held_caller()) << "the write held the caller";
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(written, (std::vector<std::string>{"backup_first.replay", autosave.file_name}));
  }
  const sim::ReplayReadResult read = sim::read_replay_file(landed);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->frames.get(2).as_dictionary().size(), 4u);
}

TEST_F(ReplayFileWriterTest, ABackupIsWholeOrAbsentAfterAKill) {
  // Large backups written without pause in a child, killed once the first has landed.
  const sim::EncodedReplay big = backup("backup_big", 20000);
  ASSERT_GT(big.bytes.size(), 200000u);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplayFileWriter writer;
    for (int i = 0;; ++i) {
      sim::EncodedReplay next = big;
      next.file_name = "backup_" + std::to_string(i % 40) + ".replay";
      writer.write_backup(std::move(next));
      writer.finish();
    }
  }
  // Until the backups have landed, or the child has ended (which no writer should).
  int status = 0;
  const auto wait_for_replays = [&](std::size_t count) {
    while (replays_in_folder() < count) {
      if (::waitpid(child, &status, WNOHANG) == child) return false;
      std::this_thread::yield();
    }
    return true;
  };
  // A few backups whole, then the kill lands in the middle of a later one.
  const bool landed = wait_for_replays(4);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(landed) << "the writing child ended by itself";
  std::size_t whole = 0;
  for (const std::string& name : names_in_folder()) {
    if (!name.ends_with(".replay")) continue;
    EXPECT_EQ(recorded_ticks(name), 20000) << name;
    ++whole;
  }
  EXPECT_GT(whole, 0u);
}

}  // namespace
}  // namespace app
