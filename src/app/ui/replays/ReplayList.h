#pragma once
// The browser's list model and its data pass. A build lists the replay files of the chosen categories
// at once (names and times only, no file is opened), so the window fills immediately; the data pass
// then reads the files one by one through the bounded replay reader, a batch at a time.
//
// Why batches on the UI thread rather than a worker: a replay is a small file read by one bounded
// reader, and everything the read produces (the record's dictionaries share storage) is then used by
// the widgets; keeping it on one thread needs no hand-over and no locking, and a rebuild simply starts
// a new generation. The window asks for one row first (so the first row shows its data at once), then
// for up to ROWS_PER_FRAME rows a frame; a batch also stops once it has used its time budget, so a
// folder of large files still never holds a frame up by more than about one file's read.
//
// Reading here never touches the replay frames held in memory: opening a replay reads its file again.

#include <chrono>
#include <cstddef>
#include <vector>

#include "app/ui/replays/ReplayEntry.h"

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

 private:
  const sim::ReplayManager& replays_;
  CharacterInstalled installed_;
  std::vector<ReplayEntry> entries_;
  Categories categories_;
  std::size_t generation_ = 0;
  std::size_t cursor_ = 0;  // entries before it have been read (or were read out of turn)
};

}  // namespace app
