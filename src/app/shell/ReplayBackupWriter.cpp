/*
 * Callers push backups onto a queue, and one worker thread takes them off and writes them. One
 * mutex guards the queue, the flags and the write function.
 */
#include "app/shell/ReplayBackupWriter.h"

#include <utility>

#include "engine/Log.h"

namespace app {

ReplayBackupWriter::~ReplayBackupWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  // The thread empties the queue before it ends: the last backup of a quitting game is kept.
  if (thread_.joinable()) thread_.join();
}

void ReplayBackupWriter::write(sim::ReplayBackup backup) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(backup));
    // Tested and started under the lock, so two first calls cannot both start a thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  queued_.notify_one();
}

void ReplayBackupWriter::finish() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the backup being written has already been taken off it.
  done_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void ReplayBackupWriter::set_write(Write write) {
  std::lock_guard lock(mutex_);
  write_ = std::move(write);
}

void ReplayBackupWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // An empty queue here means stopping, since the wait ends for nothing else.
    if (queue_.empty()) return;
    const sim::ReplayBackup backup = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // Copied under the lock, so set_write can replace the function while this write runs unlocked.
    const Write write = write_;
    lock.unlock();
    const sim::ReplaySaveResult saved = write(backup);
    if (!saved) engine::log_error("Main", "could not write the replay backup: " + saved.error());
    lock.lock();
    writing_ = false;
    done_.notify_all();
  }
}

}  // namespace app
