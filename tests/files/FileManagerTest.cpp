/*
 * Exercises how FileManager names, finds, sorts and deletes files in a user folder. Outside names
 * pass through _safe_name before they become file names, and _path_within judges whether a path
 * belongs to a folder. Constructing a manager already does work: it clears leftover temporary
 * files and carries out the deletion queue that an earlier manager wrote. Tests therefore lay out
 * their files first and create the manager afterwards.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "files/FileManager.h"
#include "files/FilesTestSupport.h"

namespace {

using files::FileManager;
using files_test::UserDirTest;
namespace fs = std::filesystem;

TEST(SafeNameTest, TurnsOutsideNamesIntoSafeFileNames) {
  struct Case {
    std::string raw;
    std::string expected;
  };
  // In the first row the outer spaces and leading dots go and both kinds of slash become "_". The
  // fallback "fb" comes back when nothing is left of a name, as with "...", or when it is a
  // reserved device name, with or without an extension; "con.tar.gz" passes.
  const Case cases[] = {
      {"  ..\\evil/name.txt  ", "_evil_name.txt"},
      {"a<b>c", "a_b_c"},
      {"name. . .", "name"},
      {"...", "fb"},
      {"LPT1.log", "fb"},
      {"CON.txt", "fb"},
      {"Nul", "fb"},
      {"con.tar.gz", "con.tar.gz"},
      {"\x01\x02\x1f\x7f", "fb"},
      {"C:\\Windows\\x.zip", "C__Windows_x.zip"},
      {".hidden.style", "hidden.style"},
      {"a\nb.style", "ab.style"},
      {std::string(130, 'x'), std::string(120, 'x')},
      // Characters, not bytes, are counted.
      {std::string(60, 'x') + std::string(70 * 0 + 1, 'y'), std::string(60, 'x') + "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileManager::_safe_name(c.raw, "fb"), c.expected) << c.raw;
  std::string long_utf8;
  for (int i = 0; i < 130; ++i) long_utf8 += "\xC3\xA9";  // é
  // 130 characters of two bytes each are cut to 120 characters, which is 240 bytes.
  EXPECT_EQ(FileManager::_safe_name(long_utf8).size(), 240u);
}

// A limit on characters is not enough here: 100 characters of three bytes stay under 120
// characters but take 300 bytes, more than a file name may have.
TEST(SafeNameTest, LongMultiByteNamesAreCutByBytesAtACharacterBoundary) {
  const std::string kana = "\xE3\x81\x82";  // three bytes
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += kana;
  // 246 bytes: kept whole, and its temporary name still fits a file name.
  EXPECT_EQ(FileManager::_safe_name(eighty + ".style"), eighty + ".style");
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += kana;
  // 82 characters of three bytes make 246 bytes. A cut at a fixed byte count could land inside the
  // next character.
  const std::string cut = FileManager::_safe_name(hundred);
  EXPECT_EQ(cut.size(), 246u) << "the last whole character under the byte limit";
  EXPECT_EQ(cut, hundred.substr(0, 246));
  // A list's extension is added after the cut, so the cut must leave room for it.
  EXPECT_LE(cut.size() + files::LIST_EXT.size(), engine::MAX_FILE_NAME_BYTES);
  // Names of 246, 255 and 301 bytes. The temporary name adds its own parts around them, so the
  // long ones must be shortened again.
  for (const std::string& name : {eighty + ".style", std::string(255, 'x'), hundred + "x"}) {
    const std::string temp = engine::temp_beside(fs::path("/d") / name).filename().string();
    EXPECT_LE(temp.size(), engine::MAX_FILE_NAME_BYTES) << name;
    // The process id must survive the shortening, because the clean-up at a start tells leftovers
    // from files in use by it.
    EXPECT_GT(engine::temp_file_owner(temp), 0) << temp;
    // The searched text is the first two bytes of a character followed directly by a dot, which is
    // what a cut through its third byte would leave.
    EXPECT_EQ(temp.find("\xE3\x81.") , std::string::npos) << "no character cut in two";
  }
}

TEST_F(UserDirTest, AStartClearsOnlyOurLeftoverTemporaryFilesInCategoryFolders) {
  // An id no process has, one that runs (the parent of this test), and this process's own.
  const std::string gone = "999999990";
  // The parent process waits for this test, so its id belongs to a running process other than this
  // one.
  const std::string running = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  const struct {
    fs::path path;
    bool removed;
  } cases[] = {
      {user_ / "replay" / (".r12.replay." + gone + ".tmp"), true},
      {user_ / "custom" / (".a.style." + gone + ".tmp"), true},
      {user_ / "custom" / ("a.style." + gone + ".tmp"), true},  // what older style saves left
      {user_ / "mods" / (".m.zip." + own + ".tmp"), true},
      {user_ / "replay" / (".r13.replay." + running + ".tmp"), false},  // still being written
      {user_ / "custom" / "notes.tmp", false},
      {user_ / "custom" / "a.style.tmp", false},
      {user_ / "custom" / ".12.tmp", false},
      {user_ / "custom" / ("a.style.12x" + gone + ".tmp"), false},
      {user_ / "custom" / "a.style", false},
      {user_ / "custom" / "sub" / (".a.style." + gone + ".tmp"), false},  // not in the folder itself
      {user_ / (".x." + gone + ".tmp"), false},                          // no category folder
      {user_ / "lists" / (".x.qvrlist." + gone + ".tmp"), false},
  };
  // The files must exist before the manager does, since its constructor does the clearing.
  for (const auto& c : cases) write(c.path, "partial");
  FileManager manager = make_manager();
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(c.path), c.removed) << c.path;
}

TEST_F(UserDirTest, PathWithinComparesCanonicalPaths) {
  const fs::path mods = user_ / "mods";
  fs::create_directories(mods);
  fs::create_directories(user_ / "mods2");
  fs::create_directories(user_ / "other");
  // The link's own path lies in mods while its target does not, so comparing the written paths
  // would wrongly accept what is below it.
  fs::create_directory_symlink(user_ / "other", mods / "link");
  struct Case {
    fs::path base;
    fs::path path;
    bool within;
  };
  // "mods2" begins with the same letters as "mods" and must still count as outside, so a text
  // prefix is no proof. The folder itself counts as inside, and an empty base or path never does.
  const Case cases[] = {
      {mods, mods / ".." / "other" / "x", false},
      {mods, mods, true},
      {mods.string() + "/", mods / "a", true},
      {mods, user_ / "mods2" / "x", false},
      {"", mods / "a", false},
      {mods, "", false},
      // A ".." that climbs out is not dropped: "../mods/a" seen from elsewhere is outside.
      {mods, fs::path("..") / "mods" / "a", false},
      // A link inside the folder that points out of it leads outside.
      {mods, mods / "link" / "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileManager::_path_within(c.base, c.path), c.within) << c.base << " " << c.path;
}

TEST_F(UserDirTest, DeferredDeletionQueuesOnlyFilesInsideCategoryFolders) {
  write(user_ / "mods" / "a.zip", "a");
  write(user_ / "outside.zip", "o");
  fs::create_symlink(user_ / "outside.zip", user_ / "mods" / "link.zip");
  {
    FileManager manager = make_manager();
    engine::LogCapture log;
    // Six paths go in and one is queued. The repeat of a.zip adds nothing, and the others are a
    // file outside, the category folder itself, a path that climbs out and a link that leads out.
    const int queued = manager.mark_for_deletion(
        {(user_ / "mods" / "a.zip").string(), (user_ / "mods" / "a.zip").string(),
         (user_ / "outside.zip").string(), (user_ / "mods").string(),
         (user_ / "mods" / ".." / "outside.zip").string(), (user_ / "mods" / "link.zip").string()});
    EXPECT_EQ(queued, 1);
    EXPECT_TRUE(log.contains("refused to queue unmanaged path for deletion"));
    const auto queue = FileManager::_try_parse_json(read(manager.pending_delete_path()));
    ASSERT_TRUE(queue.is_array());
    EXPECT_EQ(queue.as_array().size(), 1u);
    // The queue already holds a.zip, so the result counts what this call added and not the queue's
    // length.
    EXPECT_EQ(manager.mark_for_deletion({(user_ / "outside.zip").string()}), 0);
  }
  // The next start deletes the queued file, nothing else, and the queue.
  FileManager next = make_manager();
  EXPECT_FALSE(fs::exists(user_ / "mods" / "a.zip"));
  EXPECT_TRUE(fs::exists(user_ / "outside.zip"));
  // The folder was among the refused paths, and a queue that had taken it in could have cost every
  // mod.
  EXPECT_TRUE(fs::is_directory(user_ / "mods"));
  EXPECT_FALSE(fs::exists(next.pending_delete_path()));
}

TEST_F(UserDirTest, PendingDeletionQueueEdgeCases) {
  write(user_ / "custom" / "a.style", "a");
  write(user_ / "custom" / "b.style", "b");
  // Spelled out by hand because the rounds below write the queue directly, past the checks of
  // mark_for_deletion.
  const fs::path queue = user_ / "lists" / "files_to_delete.qvrlist";
  {
    FileManager manager = make_manager();
    manager.mark_for_deletion({(user_ / "custom" / "a.style").string()});
    manager.unmark_for_deletion((user_ / "custom" / "a.style").string());
    EXPECT_FALSE(fs::exists(queue)) << "the last withdrawn path removes the queue";
  }
  // A queue that is no array, or names a path outside every folder, deletes nothing and goes away. The
  // outside file is one the removal could delete, so only the start's own check keeps it.
  write(user_ / "outside.txt", "o");
  // A number, broken JSON, a list with the custom folder itself and a 7 in it, and a list naming
  // the outside file both directly and through "..".
  for (const std::string& content : {std::string("42"), std::string("{not json"),
                                     "[\"" + (user_ / "custom" / ".." / "custom").string() + "\", 7]",
                                     "[\"" + (user_ / "outside.txt").string() + "\", \"" +
                                         (user_ / "custom" / ".." / "outside.txt").string() + "\"]"}) {
    // Each start consumes the queue, so it is written afresh for every round.
    write(queue, content);
    FileManager manager = make_manager();
    EXPECT_FALSE(fs::exists(queue)) << content;
    EXPECT_TRUE(fs::exists(user_ / "custom" / "a.style")) << content;
    EXPECT_TRUE(fs::is_directory(user_ / "custom")) << content;
    EXPECT_TRUE(fs::exists(user_ / "outside.txt")) << content;
  }
}

TEST_F(UserDirTest, ScanListsFilesOfTheGivenExtensions) {
  write(user_ / "d" / "A.ZIP", "");
  write(user_ / "d" / "b.zip", "");
  write(user_ / "d" / "c.style", "");
  write(user_ / "d" / ".hidden.zip", "");
  write(user_ / "d" / "sub.zip" / "x", "");
  write(user_ / "d" / "noext", "");
  // The extension matches in any case, so A.ZIP counts. Hidden files and folders do not, even a
  // folder called sub.zip.
  auto zips = FileManager::scan_directory_for_files(user_ / "d", {".zip"});
  // Directory order is unspecified, so the names are sorted before the comparison.
  std::sort(zips.begin(), zips.end());
  EXPECT_EQ(zips, (std::vector<std::string>{"A.ZIP", "b.zip"}));
  // With the third argument true the extensions are ignored: A.ZIP, b.zip, c.style and noext make
  // four.
  EXPECT_EQ(FileManager::scan_directory_for_files(user_ / "d", {}, true).size(), 4u);
  EXPECT_TRUE(FileManager::scan_directory_for_files(user_ / "missing", {".zip"}).empty());
  // The fourth argument asks for full paths instead of bare names.
  EXPECT_EQ(FileManager::scan_directory_for_files(user_ / "d", {".style"}, false, true),
            std::vector<std::string>{(user_ / "d" / "c.style").string()});
}

// Reduces sorted rows to their names, so that an expected order can be written as a short list.
std::vector<std::string> names(const engine::Array& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.as_dictionary().get("name").as_string());
  return out;
}

// The modified time is stored in the row itself, which lets the tests choose an order without
// touching file times.
engine::Dictionary item(const std::string& name, bool active, std::int64_t modified) {
  return engine::Dictionary{{"name", name}, {"active", active}, {"modified", modified}};
}

TEST_F(UserDirTest, SortsListMenuRows) {
  FileManager manager = make_manager();
  const engine::Array rows{item("b", true, 10), item("A", false, 30), item("c", true, 20)};
  using files::SortMode;
  // Each call gets its own copy because arrays share their storage, and one sort could otherwise
  // hand the next a changed order. Mode 0 compares names without regard to case, so "A" comes
  // before "b".
  EXPECT_EQ(names(manager.sort_items(rows.duplicate(), 0, false)), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(names(manager.sort_items(rows.duplicate(), 0, true)), (std::vector<std::string>{"c", "b", "A"}));
  // Mode 1 puts the newest first: 30, 20, 10.
  EXPECT_EQ(names(manager.sort_items(rows.duplicate(), 1, false)), (std::vector<std::string>{"A", "c", "b"}));
  // Mode 2 puts active rows first and orders by name within each group.
  EXPECT_EQ(names(manager.sort_items(rows.duplicate(), 2, false)), (std::vector<std::string>{"b", "c", "A"}));
  // "modified" -1 reads the file's own time; a missing file gives 0, the oldest.
  write(user_ / "new.replay", "x");
  engine::Array by_file{
      engine::Dictionary{{"name", "gone"}, {"modified", -1}, {"path", (user_ / "nope").string()}},
      engine::Dictionary{{"name", "file"}, {"modified", -1}, {"path", (user_ / "new.replay").string()}}};
  EXPECT_EQ(names(manager.sort_items(by_file, 1, false)), (std::vector<std::string>{"file", "gone"}));
  // The modes do not follow their numbers: name (0) leads to active (2), and date (1) leads back
  // to name. An unknown value such as 7 moves on to date and is also labelled as date.
  EXPECT_EQ(FileManager::next_sort_mode(7), SortMode::DATE);
  EXPECT_EQ(FileManager::next_sort_mode(1), SortMode::NAME);
  EXPECT_EQ(FileManager::next_sort_mode(0), SortMode::ACTIVE);
  EXPECT_EQ(FileManager::sort_label(7), "Sort: Date");
  EXPECT_EQ(FileManager::sort_label(2), "Sort: Active");
}

}  // namespace
