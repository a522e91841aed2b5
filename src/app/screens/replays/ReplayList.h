#pragma once
// The browser's list model and its data pass. A build lists the replay files of the chosen categories
// at once (names and times only, no file is opened), so the window fills immediately; the data pass
// then reads the files one by one through the bounded replay reader, a batch at a time.
//
// The window reads on a worker (start_background_pass): a long match's replay takes milliseconds to
// decode, more than a frame can spare. The worker reads the pending entries in build order and keeps
// only each file's match record (its frames are freed there too); the UI thread takes what is ready
// once a frame (take_background_reads), so the entries, the character check and the widgets stay on
// one thread, and a record handed over is no one else's. A rebuild or the list's end stops the worker
// and waits for the file it is reading. read_batch does the same reads on the calling thread, a batch
// at a time within a budget; read_entry reads one entry at once (a row pressed before the pass).
//
// Reading here never touches the replay frames held in memory: opening a replay reads its file again.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/screens/replays/ReplayEntry.h"

namespace sim {
class ReplayManager;
}

namespace app {

// The reader's error without the path it starts with, for a row that already names its file.
std::string reason_of(const std::string& error, const std::filesystem::path& path);

class ReplayList {
 public:
  static constexpr std::size_t ROWS_PER_FRAME = 10;
  static constexpr std::chrono::milliseconds FRAME_BUDGET{8};

  // Which folders a build lists: neither toggle lists only "manual", either toggle lists its own
  // category, both list "autosave" and "backup" without "manual".
  struct Categories {
    bool autosave = false;
    bool backup = false;
    bool lists(const std::string& category) const;
  };

  ReplayList(const sim::ReplayManager& replays, CharacterInstalled installed);
  ~ReplayList();
  ReplayList(const ReplayList&) = delete;
  ReplayList& operator=(const ReplayList&) = delete;

  // Replaces every entry with the files of the categories, in the manager's order, and restarts the
  // data pass. Entries of earlier builds are gone; their indices mean nothing any more.
  void build(Categories categories);

  const std::vector<ReplayEntry>& entries() const { return entries_; }
  const ReplayEntry& entry(std::size_t index) const { return entries_.at(index); }
  std::size_t size() const { return entries_.size(); }
  // Counts builds, so a pass that outlives its build can tell.
  std::size_t generation() const { return generation_; }
  Categories categories() const { return categories_; }

  // ---- Data pass ----
  bool pass_done() const { return cursor_ >= entries_.size(); }
  std::size_t rows_read() const { return cursor_; }
  // Reads up to max_rows entries that are still pending, in build order, stopping early once the
  // budget is spent (always at least one). Returns the indices read.
  std::vector<std::size_t> read_batch(std::size_t max_rows,
                                      std::chrono::steady_clock::duration budget = FRAME_BUDGET);
  // Reads one entry now, out of turn (a row pressed before the pass reached it, a file replaced).
  void read_entry(std::size_t index);

  // ---- Data pass on a worker ----
  // Starts reading the pending entries on a worker, in build order (a running one is stopped first).
  void start_background_pass();
  // Stops the worker, waiting for the file it is reading; what it read and nobody took is dropped.
  void stop_background_pass();
  // Takes up to max_rows of the worker's reads, in build order, on the calling thread. An entry read
  // out of turn meanwhile keeps its own data. Returns the indices filled.
  std::vector<std::size_t> take_background_reads(std::size_t max_rows = ROWS_PER_FRAME);

 private:
  // One file's read as the worker hands it over.
  struct BackgroundRead {
    std::size_t index = 0;
    std::optional<engine::Dictionary> match_data;  // none: unreadable, for `error`
    std::string error;
  };
  struct BackgroundPass {
    std::mutex mutex;
    std::vector<BackgroundRead> done;  // guarded by mutex
    std::atomic<bool> stop{false};
    std::thread thread;
  };
  void skip_read_entries();

  const sim::ReplayManager& replays_;
  CharacterInstalled installed_;
  std::vector<ReplayEntry> entries_;
  Categories categories_;
  std::size_t generation_ = 0;
  std::size_t cursor_ = 0;  // entries before it have been read (or were read out of turn)
  std::unique_ptr<BackgroundPass> background_;
  std::size_t taken_ = 0;  // the worker's reads already taken
};

}  // namespace app
