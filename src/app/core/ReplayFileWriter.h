#pragma once
// Writes replay files on a thread of its own: each turn's backup and the automatic save at a match's
// end are synced to disk, and the player's frame must not wait for that. Files are written one at a
// time in the order they were given, so an earlier one never lands over a later one, and each goes
// through a temporary and a rename, so after a kill a file is whole or absent. Going away, the writer
// finishes every file given to it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "sim/replay/ReplayManager.h"

namespace app {

class ReplayFileWriter {
 public:
  using Watch = std::function<void(const sim::EncodedReplay&)>;

  ReplayFileWriter() = default;
  ~ReplayFileWriter();
  ReplayFileWriter(const ReplayFileWriter&) = delete;
  ReplayFileWriter& operator=(const ReplayFileWriter&) = delete;

  // Each queues the file and returns at once.
  void write_backup(sim::EncodedReplay backup);
  void write_autosave(sim::EncodedReplay replay);
  // Returns once every file given so far is written (or failed, with its reason in the log).
  void finish();
  // Called on the writer's thread before each write from the next one on (tests hold or watch it there).
  void set_watch(Watch watch);

 private:
  using Write = sim::ReplaySaveResult (*)(const sim::EncodedReplay&);
  struct Job {
    sim::EncodedReplay file;
    Write write;
    std::string_view failure;  // the log line's start when the write fails
  };
  void queue(Job job);
  void run();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Job> queue_;
  Watch watch_;
  bool writing_ = false;
  bool stopping_ = false;
  // Started with the first file: most scenes never write one.
  std::thread thread_;
};

}  // namespace app
