// The browser's list model without widgets: which folders a build lists, what the data pass reads
// (and how little per batch, or on its worker), and the filter and sort rules over real replay files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/screens/replays/ReplayEntry.h"
#include "app/screens/replays/ReplayFiles.h"
#include "app/screens/replays/ReplayFilter.h"
#include "app/screens/replays/ReplayList.h"
#include "app/screens/replays/ReplaySort.h"
#include "sim/match/CharacterRegistry.h"
#include "sim/replay/ReplayManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using test::replay_match_data;
using test::write_bytes;
using test::write_replay;

// Tests the replay list from the inside out. First come the plain functions that turn a path, a
// character name or a decoded record into what a row shows, then ReplayList over files in a
// temporary folder, then the filter and sort rules over entries made in memory. A list test writes
// its files before build(), which makes one unread entry per file; the entries are then read one
// at a time, in batches or by a worker. Indexes returned by the reads refer to the order of the
// latest build, so they mean nothing after another one.
TEST(ReplayEntryTest, CategoryFollowsTheFileFolder) {
  struct Case {
    // No file is made for these paths, so the category has to come from the path text alone.
    const char* path;
    const char* category;
  } cases[] = {
      {"/u/replay/a.replay", "manual"},
      {"/u/replay/autosave/a.replay", "autosave"},
      {"/u/replay/backup/backup_a.replay", "backup"},
      {"/u/replay/my_autosave/a.replay", "autosave"},
      // Only the folder counts, not the name or a folder further up.
      {"/u/backup/replay/autosave.replay", "manual"},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_category(c.path), c.category) << c.path;
}

TEST(ReplayEntryTest, ShownNamesOfCharacters) {
  EXPECT_EQ(shown_character_name(std::nullopt), "?");
  EXPECT_EQ(shown_character_name("Ninja"), "Ninja");
  EXPECT_EQ(shown_character_name("F-1a2b__Gunner"), "Gunner");
  // With a second "__" the name is the middle part: "F-1a2b__Gunner__v2" gives "Gunner", so
  // neither everything after the first "__" nor the last piece would do.
  EXPECT_EQ(shown_character_name("F-1a2b__Gunner__v2"), "Gunner");
  EXPECT_EQ(shown_character_name(sim::CharacterRegistry().character_path("Ninja")), "Ninja");
  EXPECT_EQ(shown_character_name("res://characters/BaseChar"), "BaseChar");
}

TEST(ReplayEntryTest, TheRecordGivesVersionMatchupAndMissingCharacters) {
  // Stands in for the installed characters, so the test depends on no real ones: "Ninja" and
  // "Robot" exist, anything else is missing.
  const CharacterInstalled installed = [](std::string_view name) {
    return name == "Ninja" || name == "Robot";
  };
  // The same entry takes three records in a row, so each call must also clear what the last one
  // left: the version goes from "1.10.0" to "", the missing flag from true to false, and the
  // matchup from "Robot vs ?" to "".
  ReplayEntry entry;
  engine::Dictionary data = replay_match_data("Ninja", "F-9f__Gunner");
  data.set("version", "1.10.0");
  apply_replay_record(entry, data, installed);
  EXPECT_EQ(entry.state, ReplayEntry::State::Read);
  EXPECT_EQ(entry.version, "1.10.0");
  // The matchup uses the shortened name, "Gunner" for "F-9f__Gunner", and names a missing
  // character like any other.
  EXPECT_EQ(entry.matchup, "Ninja vs Gunner");
  EXPECT_TRUE(entry.has_missing_character);

  // A side without a name is no missing character; a version that is not a scalar is no version.
  data = replay_match_data("Robot", "");
  data.set("version", engine::Array{1, 2});
  apply_replay_record(entry, data, installed);
  EXPECT_EQ(entry.matchup, "Robot vs ?");
  EXPECT_FALSE(entry.has_missing_character);
  EXPECT_EQ(entry.version, "");

  // Without stored characters there is no matchup at all.
  apply_replay_record(entry, engine::Dictionary{{"version", "1.11.1"}}, installed);
  EXPECT_EQ(entry.matchup, "");
  EXPECT_EQ(entry.version, "1.11.1");
}

// Gives each test an empty user folder with a manager and a list on it. Nothing is listed until
// the test writes files under root() and calls build().
class ReplayListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  fs::path user() const { return fs::path(dir_.path().toStdString()); }
  fs::path root() const { return user() / "replay"; }
  std::vector<std::string> keys(const ReplayList& list) const {
    std::vector<std::string> out;
    for (const ReplayEntry& e : list.entries()) out.push_back(e.key);
    return out;
  }

  // The order of these three members matters: replays_ gets its path from dir_ through user(), and
  // list_ is built on replays_. Members are set up in the order they are declared and destroyed in
  // reverse.
  QTemporaryDir dir_;
  sim::ReplayManager replays_{user()};
  // Every name but "Gone" counts as installed, so a test gets a missing character by writing that
  // name.
  ReplayList list_{replays_, [](std::string_view name) { return name != "Gone"; }};
};

TEST_F(ReplayListTest, TheTogglesChooseTheFolders) {
  const engine::Dictionary data = replay_match_data("Ninja", "Robot");
  write_replay(root() / "m.replay", data, "1.11.1");
  write_replay(root() / "autosave" / "a.replay", data, "1.11.1");
  write_replay(root() / "backup" / "b.replay", data, "1.11.1");
  // The folders do not simply add up. One toggle adds its folder to the main one, but both
  // together leave the main folder out, so the last case expects "a" and "b" without "m".
  struct Case {
    bool autosave, backup;
    std::vector<std::string> keys;
  } cases[] = {
      {false, false, {"m"}},
      {true, false, {"m", "a"}},
      {false, true, {"m", "b"}},
      {true, true, {"a", "b"}},
  };
  for (const Case& c : cases) {
    // The same list is built again for each case, so a build must replace the earlier entries
    // rather than add to them.
    list_.build({c.autosave, c.backup});
    EXPECT_EQ(keys(list_), c.keys) << c.autosave << c.backup;
    for (const ReplayEntry& e : list_.entries()) EXPECT_FALSE(e.read()) << "a build opens no file";
  }
}

TEST_F(ReplayListTest, ThePassReadsInBatchesAndMarksDamagedFilesUnreadable) {
  // The number at the start of the name puts each special file at the index of the same number,
  // which is how the checks below address e[0] to e[5].
  write_replay(root() / "00 good.replay", replay_match_data("Ninja", "Robot"), "1.11.1");
  write_bytes(root() / "01 garbage.replay", "\x01\x02 not a replay");
  write_bytes(root() / "02 empty.replay", "");
  write_bytes(root() / "03 list.replay", "\x92\x01\x02");  // a MessagePack array
  // Two things at once: no version, and the one name the fixture's check rejects. Neither makes
  // the file damaged.
  write_replay(root() / "04 no version.replay", replay_match_data("Gone", "Robot"), std::nullopt);
  {
    // A good file cut short.
    write_replay(root() / "tmp.replay.src", replay_match_data("Ninja", "Robot"), "1.11.1");
    const std::string whole = *engine::read_file(root() / "tmp.replay.src");
    // Half of a file that was written properly, so its beginning is right and only the end is
    // lacking.
    write_bytes(root() / "05 truncated.replay", whole.substr(0, whole.size() / 2));
    // The scratch copy goes before the build, which must find exactly 15 replays.
    fs::remove(root() / "tmp.replay.src");
  }
  // Names "16" to "19" and "110" to "114": nine plain files that sort after "05", whether compared
  // as text or as numbers, and bring the total to 15.
  for (int i = 6; i < 15; ++i)
    write_replay(root() / ("1" + std::to_string(i) + ".replay"), replay_match_data("Ninja", "Robot"),
                 "1.11.1");

  list_.build({});
  ASSERT_EQ(list_.size(), 15u);
  EXPECT_EQ(list_.read_batch(1).size(), 1u);
  EXPECT_EQ(list_.rows_read(), 1u);
  // A generous budget: the row limit is what stops the batch.
  const std::vector<std::size_t> second = list_.read_batch(ReplayList::ROWS_PER_FRAME, std::chrono::hours(1));
  EXPECT_EQ(second.size(), ReplayList::ROWS_PER_FRAME);
  // One row was read before this batch, so the check needs ROWS_PER_FRAME to be below 14: 1 + 13
  // still leaves one of the 15 rows for the zero budget call that follows. Raising the constant
  // further means writing more files here.
  EXPECT_FALSE(list_.pass_done());
  // A spent budget still reads one row, so the pass always moves on.
  EXPECT_EQ(list_.read_batch(ReplayList::ROWS_PER_FRAME, std::chrono::nanoseconds(0)).size(), 1u);
  while (!list_.pass_done()) list_.read_batch(ReplayList::ROWS_PER_FRAME, std::chrono::hours(1));

  const auto& e = list_.entries();
  EXPECT_EQ(e[0].state, ReplayEntry::State::Read);
  EXPECT_EQ(e[0].matchup, "Ninja vs Robot");
  // Index 4 is left out on purpose, as a file without a version is still a readable replay.
  for (int damaged : {1, 2, 3, 5}) {
    EXPECT_TRUE(e[damaged].unreadable()) << e[damaged].key;
    EXPECT_FALSE(e[damaged].error.empty());
    EXPECT_EQ(e[damaged].version, "");
    EXPECT_EQ(e[damaged].matchup, "");
  }
  // No version: read, and the pass went on past it.
  EXPECT_EQ(e[4].state, ReplayEntry::State::Read);
  EXPECT_EQ(e[4].version, "");
  // The character check does not depend on the version: "Gone" is noticed although the file has
  // none.
  EXPECT_TRUE(e[4].has_missing_character);
  EXPECT_EQ(e[14].state, ReplayEntry::State::Read);
  // Reading rows touched nothing in the record held in memory.
  EXPECT_FALSE(replays_.playback);
  // The list works with the same manager that holds the current recording, so a pass that loaded
  // files through it would replace these frames.
  EXPECT_EQ(replays_.frames(), sim::empty_replay_frames());
}

TEST_F(ReplayListTest, ARowReadOutOfTurnIsNotReadAgain) {
  for (int i = 0; i < 4; ++i)
    write_replay(root() / (std::to_string(i) + ".replay"), replay_match_data("Ninja", "Robot"), "1");
  list_.build({});
  list_.read_entry(1);
  // The limit of 10 is above the three rows left and the budget is an hour, so this one call must
  // finish the pass.
  const std::vector<std::size_t> read = list_.read_batch(10, std::chrono::hours(1));
  // Row 1 was filled by read_entry(), so the batch steps over it and does not report it.
  EXPECT_EQ(read, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_TRUE(list_.pass_done());
}

// The worker's pass fills every entry exactly as reading it on the calling thread does, in build order,
// and leaves alone an entry read out of turn; a rebuild while it runs drops what it read.
TEST_F(ReplayListTest, TheWorkerReadsAsTheCallingThreadDoesAndHandsOverInOrder) {
  for (int i = 0; i < 12; ++i) {
    // 10 + i gives "r10" to "r21", all with two digits, so sorting by text keeps the number order
    // and entry i is file i.
    const fs::path path = root() / ("r" + std::to_string(10 + i) + ".replay");
    // Files 1, 5 and 9 are damaged. Of the others, 0, 3 and 6 name the missing "Gone", and 3, 7
    // and 11 have version "1.11.1", so the comparison covers errors, versions and missing
    // characters.
    if (i % 4 == 1)
      write_bytes(path, "\x01\x02 not a replay");
    else
      write_replay(path, replay_match_data(i % 3 ? "Ninja" : "Gone", "Robot"), i % 2 ? "1.11.1" : "2");
  }
  list_.build({});
  while (!list_.pass_done()) list_.read_batch(ReplayList::ROWS_PER_FRAME, std::chrono::hours(1));
  // A copy, not a reference, because the next build() replaces the list's entries.
  const std::vector<ReplayEntry> expected = list_.entries();

  // Builds afresh, reads one entry on this thread before the worker starts, then gathers the
  // indexes handed over, in the order they arrive.
  const auto run_pass = [this](std::size_t read_first) {
    list_.build({});
    list_.read_entry(read_first);
    list_.start_background_pass();
    std::vector<std::size_t> filled;
    // The limit on spins keeps a stuck worker from hanging the test; the loop then ends early and
    // the pass_done() check after the call fails.
    for (int spins = 0; !list_.pass_done() && spins < 10'000'000; ++spins) {
      for (std::size_t index : list_.take_background_reads()) filled.push_back(index);
      std::this_thread::yield();
    }
    return filled;
  };
  const std::vector<std::size_t> filled = run_pass(3);
  ASSERT_TRUE(list_.pass_done());
  // The indexes of several calls are joined in one vector, so this checks the order from one
  // hand-over to the next as well as within each.
  EXPECT_TRUE(std::is_sorted(filled.begin(), filled.end()));
  EXPECT_EQ(std::count(filled.begin(), filled.end(), 3u), 0) << "read out of turn, not filled again";
  // Twelve files less the one read first: 11 indexes, so together with the checks above none is
  // lost.
  EXPECT_EQ(filled.size(), expected.size() - 1);
  ASSERT_EQ(list_.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ReplayEntry& got = list_.entry(i);
    SCOPED_TRACE(got.key);
    EXPECT_EQ(got.state, expected[i].state);
    EXPECT_EQ(got.version, expected[i].version);
    EXPECT_EQ(got.matchup, expected[i].matchup);
    EXPECT_EQ(got.has_missing_character, expected[i].has_missing_character);
    EXPECT_EQ(got.error, expected[i].error);
  }

  list_.build({});
  list_.start_background_pass();
  // Nothing waits between the start and this build, so the worker may have read no rows, some or
  // all of them. The outcome must be the same in each case.
  list_.build({});
  EXPECT_TRUE(list_.take_background_reads().empty()) << "the old pass's reads are gone with its build";
  EXPECT_EQ(list_.rows_read(), 0u);
}

// Makes an entry that counts as read without any file behind it; the filter tests need just these
// fields.
ReplayEntry entry(std::string key, std::string matchup, std::string version = "", bool missing = false) {
  ReplayEntry e;
  e.key = std::move(key);
  // Takes the name from e.key, because key itself was moved from on the line before.
  e.path = "/u/replay/" + e.key + ".replay";
  e.state = ReplayEntry::State::Read;
  e.matchup = std::move(matchup);
  e.version = std::move(version);
  e.has_missing_character = missing;
  return e;
}

TEST(ReplayFilterTest, SearchesTextIgnoringCaseAndExpressionsAsWritten) {
  const std::vector<ReplayEntry> rows = {entry("123 final", "Ninja vs Robot"),
                                         entry("big win", "Cowboy vs Wizard"),
                                         entry("45 [draft", "Mutant vs Robot")};
  // The flags in shown follow the order of rows. "  ninja " finds the first row by its matchup,
  // once the spaces around it are dropped and case is ignored, while "^12" can only match as an
  // expression, since no row contains that text.
  struct Case {
    const char* query;
    std::vector<bool> shown;
    bool regex_valid;
  } cases[] = {
      {"", {true, true, true}, true},
      {"  ninja ", {true, false, false}, true},
      {"^\\d+", {true, false, true}, true},
      {"^12", {true, false, false}, true},
      // As written, case included: the expression finds nothing, the plain text nothing either.
      {"^BIG", {false, false, false}, true},
      // Does not compile: plain text only, so the bracket is found as a character.
      {"[draft", {false, false, true}, false},
      {"(", {false, false, false}, false},
  };
  ReplayFilter filter;
  for (const Case& c : cases) {
    filter.set_query(c.query);
    std::vector<bool> shown;
    for (const ReplayEntry& e : rows) shown.push_back(filter.shows(e));
    EXPECT_EQ(shown, c.shown) << c.query;
    // An empty query is counted as valid here whatever regex_valid() returns for it, since there
    // is no expression to be wrong.
    EXPECT_EQ(filter.regex_valid() || filter.query().isEmpty(), c.regex_valid) << c.query;
    EXPECT_EQ(filter.regex_error().isEmpty(), c.regex_valid) << c.query;
  }
}

TEST(ReplayFilterTest, VersionModeAndMissingCharactersHideRowsOnceRead) {
  ReplayEntry unread = entry("unread", "");
  unread.state = ReplayEntry::State::Pending;
  const std::vector<ReplayEntry> rows = {entry("same", "a vs b", "1.11.1"), entry("old", "a vs b", "1.9.0"),
                                         entry("missing", "a vs b", "1.11.1", true), unread,
                                         entry("none", "a vs b", "")};
  ReplayFilter filter;
  filter.set_current_version("1.11.1");
  auto shown = [&] {
    std::vector<bool> out;
    for (const ReplayEntry& e : rows) out.push_back(filter.shows(e));
    return out;
  };
  filter.set_version_mode(VersionMode::Same);
  // Only "old" is hidden. "missing" stays because its toggle is still off, and the two rows with
  // an empty version stay because there is no other version to hold against them.
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, true, true}));
  filter.set_version_mode(VersionMode::All);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, true}));
  filter.set_hide_missing_characters(true);
  // The mode is still All from the step before, so "old" is back and the toggle alone hides
  // "missing".
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, true, true}));

  EXPECT_EQ(row_tint(rows[0], "1.11.1"), RowTint::Plain);
  EXPECT_EQ(row_tint(rows[1], "1.11.1"), RowTint::OtherVersion);
  ReplayEntry both = entry("both", "", "1.9.0", true);
  // When both reasons apply, the missing character decides the tint, not the version.
  EXPECT_EQ(row_tint(both, "1.11.1"), RowTint::MissingCharacter);
  EXPECT_EQ(row_tint(rows[4], "1.11.1"), RowTint::Plain);
}

TEST(ReplayFilterTest, VersionModesCycleAndUnknownTextIsWarn) {
  EXPECT_EQ(next_version_mode(VersionMode::All), VersionMode::Warn);
  EXPECT_EQ(next_version_mode(VersionMode::Warn), VersionMode::Same);
  EXPECT_EQ(next_version_mode(VersionMode::Same), VersionMode::All);
  for (const char* text : {"all", "warn", "same"})
    EXPECT_EQ(version_mode_text(parse_version_mode(text)), text);
  EXPECT_EQ(parse_version_mode("bogus"), VersionMode::Warn);
}

TEST(ReplaySortTest, BlocksStayInOrderWhateverTheSort) {
  // Builds an entry with its category taken from the made-up path: an empty folder gives "manual",
  // "backup/" gives "backup".
  auto at = [](std::string key, std::string folder, std::int64_t modified) {
    ReplayEntry e;
    e.key = key;
    e.path = "/u/replay/" + folder + key + ".replay";
    e.category = detect_category(e.path);
    e.modified = modified;
    return e;
  };
  const std::vector<ReplayEntry> entries = {at("b", "", 30),         at("A", "", 10),
                                            at("c", "", 20),         at("z", "backup/", 99),
                                            at("y", "autosave/", 5), at("x", "autosave/", 6)};
  // Returns the sorted keys joined into one string, so an expected order reads as a word. Each
  // item holds an index into entries and whether that index is in active.
  auto sorted = [&](SortMode mode, bool inverted, std::vector<std::size_t> active = {}) {
    std::vector<ReplaySortItem> items;
    for (std::size_t i = 0; i < entries.size(); ++i)
      items.push_back({i, std::find(active.begin(), active.end(), i) != active.end()});
    std::string keys;
    for (const ReplaySortItem& item : sort_replays(entries, items, mode, inverted))
      keys += entries[item.index].key;
    return keys;
  };
  // Three blocks stay in place, manual "Abc", autosave "xy", backup "z"; sorting and inverting
  // work inside a block. By date the manual block is b (30), c (20), A (10), and inverted it is
  // "Acb".
  EXPECT_EQ(sorted(SortMode::NAME, false), "Abcxyz");
  EXPECT_EQ(sorted(SortMode::NAME, true), "cbAyxz");
  EXPECT_EQ(sorted(SortMode::DATE, false), "bcAxyz");
  EXPECT_EQ(sorted(SortMode::DATE, true), "Acbyxz");
  // Indexes 2 and 4 are c and y, which move to the front of their own blocks. The inactive rest
  // goes by name: A comes before b although b is both newer and earlier in the input.
  EXPECT_EQ(sorted(SortMode::ACTIVE, false, {2, 4}), "cAbyxz");

  EXPECT_EQ(next_sort_mode(SortMode::DATE), SortMode::NAME);
  EXPECT_EQ(next_sort_mode(SortMode::NAME), SortMode::ACTIVE);
  EXPECT_EQ(next_sort_mode(SortMode::ACTIVE), SortMode::DATE);
  EXPECT_EQ(sort_label(SortMode::DATE), "Sort: Date");
  EXPECT_EQ(sort_label(SortMode::NAME), "Sort: Name");
  EXPECT_EQ(sort_label(SortMode::ACTIVE), "Sort: Active");
}

}  // namespace
}  // namespace app
