#pragma once
// The order of the browser's rows: by date (newest first), by name (ignoring case) or ticked first,
// ties by name, optionally inverted; always in three blocks, "manual", then "autosave", then "backup",
// whatever the inversion. Each row's keys are computed once per sort, never inside a comparison.

#include <cstddef>
#include <string>
#include <vector>

#include "app/screens/replays/ReplayEntry.h"

namespace app {

enum class SortMode { NAME = 0, DATE = 1, ACTIVE = 2 };

// DATE -> NAME -> ACTIVE -> DATE.
SortMode next_sort_mode(SortMode mode);
// "Sort: Date", "Sort: Name", "Sort: Active".
std::string sort_label(SortMode mode);

struct ReplaySortItem {
  std::size_t index = 0;  // the entry's index in the list
  bool active = false;    // its tick box is ticked
};

// The items in display order. Entries are looked up by each item's index.
std::vector<ReplaySortItem> sort_replays(const std::vector<ReplayEntry>& entries,
                                         std::vector<ReplaySortItem> items, SortMode mode, bool inverted);

}  // namespace app
