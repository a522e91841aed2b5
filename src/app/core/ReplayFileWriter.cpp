/*
 * Hands encoded replays to one worker thread through a queue. write_backup and write_autosave
 * differ only in the write function and log text they put in the job; queue starts the worker when
 * needed, and run takes jobs from the front. One mutex guards the queue, the watch and both flags.
 */
#include "app/core/ReplayFileWriter.h"

#include <string>
#include <utility>

#include "engine/Log.h"

namespace app {

ReplayFileWriter::~ReplayFileWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  // The thread empties the queue before it ends: the last backup of a quitting game is kept.
  if (thread_.joinable()) thread_.join();
}

void ReplayFileWriter::write_backup(sim::EncodedReplay backup) {
  queue({std::move(backup), &sim::ReplayManager::write_replay_backup, "could not write the replay backup: "});
}

void ReplayFileWriter::write_autosave(sim::EncodedReplay replay) {
  queue({std::move(replay), &sim::ReplayManager::write_autosave, "could not autosave the replay: "});
}

void ReplayFileWriter::queue(Job job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  queued_.notify_one();
}

void ReplayFileWriter::finish() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, because run removes a job before writing it.
  done_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void ReplayFileWriter::set_watch(Watch watch) {
  std::lock_guard lock(mutex_);
  watch_ = std::move(watch);
}

void ReplayFileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Empty here means that stopping_ is set; with jobs left, the loop goes on.
    if (queue_.empty()) return;
    const Job job = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // Copied under the lock, since set_watch may replace it once the lock is released for the slow
    // write.
    const Watch watch = watch_;
    lock.unlock();
    if (watch) watch(job.file);
    const sim::ReplaySaveResult saved = job.write(job.file);
    if (!saved) engine::log_error("Main", std::string(job.failure) + saved.error());
    lock.lock();
    writing_ = false;
    done_.notify_all();
  }
}

}  // namespace app
