/*
 * Sorts row items by keys worked out beforehand. sort_replays looks up each item's entry, stores
 * its block, lower-cased file name, time, tick and path in a Keyed, sorts those and hands back the
 * bare items.
 */
#include "app/screens/replays/ReplaySort.h"

#include <algorithm>
#include <cstdint>

#include <QString>

namespace app {

namespace {

// A category other than these two falls into the first block, together with "manual".
int block_of(const std::string& category) {
  if (category == "autosave") return 1;
  if (category == "backup") return 2;
  return 0;
}

struct Keyed {
  int block = 0;
  QString name;  // the file name with its extension, lower-cased
  std::int64_t modified = 0;
  bool active = false;
  std::string path;  // last tie-break, so equal rows always come out in the same order
  ReplaySortItem item;
};

bool key_less(const Keyed& a, const Keyed& b, SortMode mode) {
  if (mode == SortMode::DATE && a.modified != b.modified) return a.modified > b.modified;
  if (mode == SortMode::ACTIVE && a.active != b.active) return a.active;
  if (a.name != b.name) return a.name < b.name;
  return a.path < b.path;
}

}  // namespace

SortMode next_sort_mode(SortMode mode) {
  switch (mode) {
    case SortMode::DATE:
      return SortMode::NAME;
    case SortMode::NAME:
      return SortMode::ACTIVE;
    case SortMode::ACTIVE:
      break;
  }
  return SortMode::DATE;
}

std::string sort_label(SortMode mode) {
  switch (mode) {
    case SortMode::NAME:
      return "Sort: Name";
    case SortMode::ACTIVE:
      return "Sort: Active";
    case SortMode::DATE:
      break;
  }
  return "Sort: Date";
}

std::vector<ReplaySortItem> sort_replays(const std::vector<ReplayEntry>& entries,
                                         std::vector<ReplaySortItem> items, SortMode mode, bool inverted) {
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (const ReplaySortItem& item : items) {
    const ReplayEntry& entry = entries.at(item.index);
    // Outside DATE mode key_less does not look at the time, so it is left at 0.
    keyed.push_back({block_of(entry.category),
                     QString::fromStdString(entry.path.filename().string()).toLower(),
                     mode == SortMode::DATE ? entry.modified : 0, item.active, entry.path.string(), item});
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.block != b.block) return a.block < b.block;
    // Inverting swaps the arguments instead of negating the result: !key_less(a, a) would be true,
    // which std::sort does not allow. With times 100 and 200, DATE puts 200 first and the inverted
    // order 100; ties by name turn round as well.
    return inverted ? key_less(b, a, mode) : key_less(a, b, mode);
  });
  std::vector<ReplaySortItem> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.push_back(k.item);
  return sorted;
}

}  // namespace app
