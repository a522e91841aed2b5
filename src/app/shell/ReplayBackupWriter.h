#pragma once
// Writes the turn backups on a thread of its own: each is synced to disk, and the player's frame must
// not wait for that. Backups are written one at a time in the order they were given, so an earlier one
// never lands over a later one, and each goes through a temporary and a rename, so after a kill a
// backup is whole or absent. Going away, the writer finishes every backup given to it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "sim/replay/ReplayManager.h"

namespace app {

class ReplayBackupWriter {
 public:
  using Write = std::function<sim::ReplaySaveResult(const sim::ReplayBackup&)>;

  ReplayBackupWriter() = default;
  ~ReplayBackupWriter();
  ReplayBackupWriter(const ReplayBackupWriter&) = delete;
  ReplayBackupWriter& operator=(const ReplayBackupWriter&) = delete;

  // Queues the backup and returns at once.
  void write(sim::ReplayBackup backup);
  // Returns once every backup given so far is written (or failed, with its reason in the log).
  void finish();
  // What writes each backup from the next one on, on the writer's thread (tests watch it there).
  void set_write(Write write);

 private:
  void run();

  Write write_ = &sim::ReplayManager::write_replay_backup;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<sim::ReplayBackup> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  // Started with the first backup: most scenes never write one.
  std::thread thread_;
};

}  // namespace app
