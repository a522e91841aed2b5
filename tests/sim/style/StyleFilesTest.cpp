/*
 * Saves, loads and lists style files in a temporary folder and checks names, contents and
 * refusals. The fixture points the user data directory at that folder, so calls without a folder
 * argument work under its "custom" subfolder. Valid styles are mostly written through save_style,
 * while write_raw puts down encoded values that save_style would not produce, such as arrays or
 * odd file names. Two name rules meet here: style_file_stem turns a typed name into a file name,
 * and get_style_name turns a file name into the name used for listing.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Files.h"
#include "engine/MsgPack.h"
#include "sim/match/GameFixture.h"
#include "sim/match/MatchData.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/style/StyleFiles.h"
#include "sim/style/StyleTestSupport.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Gives each test an empty user data directory of its own and removes it afterwards.
class StyleFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders. A folder left by an earlier run with the same id is cleared first.
    dir_ = fs::temp_directory_path() / ("stillframe-styles-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::set_user_data_dir_override(dir_);
  }
  void TearDown() override {
    // The override is global state, so it is cleared before the folder goes; otherwise later code
    // in this process would still point at a deleted directory.
    engine::set_user_data_dir_override({});
    fs::remove_all(dir_);
  }

  // Goes through sanitize_style first, so the record is already in checked form and can be
  // compared directly with one that was loaded. The name is set after that check and is therefore
  // stored exactly as given.
  static StyleRecord named(const std::string& name) {
    StyleRecord style = *sanitize_style(test::full_style());
    style.style_name = name;
    return style;
  }

  // ASSERT_TRUE returns only from this helper. A failed write is reported, but the calling test
  // carries on.
  static void write_raw(const fs::path& path, const Variant& value) {
    const engine::Bytes bytes = engine::encode_msgpack(value);
    ASSERT_TRUE(engine::write_file_atomic(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  }

  fs::path dir_;
};

TEST_F(StyleFilesTest, AWrittenFileLoadsAndSavesByteForByteTheSame) {
  const engine::Expected<fs::path> path = save_style(named("Red Fox"));
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, dir_ / "custom" / "Red Fox.style");
  const std::optional<std::string> first = engine::read_file(*path);
  ASSERT_TRUE(first);

  const StyleResult loaded = load_style_file(*path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(*loaded, named("Red Fox"));
  // With the first file gone, the bytes compared below can only come from the second save.
  fs::remove(*path);
  ASSERT_TRUE(save_style(*loaded));
  EXPECT_EQ(engine::read_file(*path), first);
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "custom"), fs::directory_iterator()), 1);
}

TEST_F(StyleFilesTest, AFilesRecordTravelsThroughMatchDataAndAReplayFileUnchanged) {
  const engine::Expected<fs::path> path = save_style(named("Red Fox"));
  ASSERT_TRUE(path);
  const StyleResult loaded = load_style_file(*path);
  ASSERT_TRUE(loaded) << loaded.error();
  Dictionary record = test::GameWorld::match_data();
  // The style sits on side 2 with nothing on side 1, so a mix-up of sides would show: side 2 is
  // style_records[1] below.
  record.set("selected_styles", Dictionary{{1, Variant()}, {2, style_to_variant(*loaded)}});
  const MatchDataResult match = parse_match_data(record);
  ASSERT_TRUE(match) << match.error();
  EXPECT_EQ(match->style_records[1], *loaded);

  const fs::path replay = dir_ / "m.replay";
  ASSERT_TRUE(write_replay_file(replay, make_replay_dictionary(match->record, empty_replay_frames(), "1", std::nullopt)));
  const ReplayReadResult read = read_replay_file(replay);
  ASSERT_TRUE(read) << read.error();
  // The replay is read back and its style is checked once more. Equality with the loaded record
  // shows that checking an already checked style changes nothing.
  const StyleResult travelled =
      sanitize_style(read->match_data.get("selected_styles").as_dictionary().get(2));
  ASSERT_TRUE(travelled) << travelled.error();
  EXPECT_EQ(*travelled, *loaded);
  // The bytes have to be read before the file is removed, since the save below writes to the same
  // path.
  const std::optional<std::string> before = engine::read_file(*path);
  fs::remove(*path);
  ASSERT_TRUE(save_style(*travelled));
  EXPECT_EQ(engine::read_file(*path), before);
}

TEST_F(StyleFilesTest, NamesNeverLeaveTheFolder) {
  struct Case {
    const char* name;
    const char* stem;
  };
  // Separators, colons and control characters each become an underscore, and so does every dot in
  // a leading run; later dots stay. For "..\..\x" the two leading dots and the backslash give
  // three underscores, then ".." is kept, the next backslash gives one more, and x ends it. Names
  // that are empty or only spaces become "untitled".
  for (const Case& c :
       {Case{"..", "__"}, Case{".", "_"}, Case{".hidden", "_hidden"}, Case{"a/../../b", "a_.._.._b"},
        Case{"..\\..\\x", "___.._x"}, Case{"C:evil", "C_evil"}, Case{"", "untitled"}, Case{"   ", "untitled"},
        Case{"tab\there", "tab_here"}, Case{"a.b", "a.b"}, Case{"Red Fox", "Red Fox"}}) {
    EXPECT_EQ(style_file_stem(c.name), c.stem) << c.name;
    const engine::Expected<fs::path> path = save_style(named(c.name));
    ASSERT_TRUE(path) << c.name << ": " << path.error();
    EXPECT_EQ(path->parent_path(), dir_ / "custom") << c.name;
  }
  // The limit counts bytes, not characters, and a longer name is cut to it rather than refused.
  EXPECT_EQ(style_file_stem(std::string(300, 'n')).size(), MAX_STYLE_NAME_BYTES);
}

// The file a style is written to is the file looked up by its name, and a list's name for that file
// (the file name without ".style") is the name the writers give the record: the customization screen
// and the pause menu turn a typed name into that name, look for its file, and then write the record.
TEST_F(StyleFilesTest, TheFileWrittenIsTheFileLookedUpByName) {
  const fs::path folder = custom_folder();
  // One single-byte letter followed by three-byte characters puts the character boundaries at 1,
  // 4, 7 and so on. The name grows to at least twice the limit, so it has to be shortened, and the
  // cut may fall inside a character.
  std::string long_unicode = "a";
  while (long_unicode.size() < 2 * MAX_STYLE_NAME_BYTES) long_unicode += "\u72d0";
  std::vector<fs::path> written_paths;
  for (const std::string& name :
       {std::string("Red Fox"), std::string("  padded  "), std::string("CAPITALS"),
        std::string("\u00fcn\u00efc\u00f8d\u00e9 \u72d0"), std::string("a<b>c:d/e\\f|g?h*i\"j"),
        std::string(), std::string("tab\there"), std::string("v1.2"), long_unicode}) {
    SCOPED_TRACE(name);
    const fs::path looked_up = style_file_path(folder, name);
    EXPECT_EQ(looked_up.parent_path(), folder);
    const std::string stem = style_file_stem(name);
    EXPECT_EQ(looked_up.stem().string(), stem);
    // A stem put through the naming rule again must stay the same. If it did not, a name taken
    // from the listing would lead to a different file.
    EXPECT_EQ(style_file_path(folder, stem), looked_up);
    const engine::Expected<fs::path> written = save_style(named(name), folder);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, looked_up);
    // This second save replaces the file just written, so the record on disk now carries the stem
    // as its name.
    const engine::Expected<fs::path> under_stem = save_style(named(stem), folder);
    ASSERT_TRUE(under_stem) << under_stem.error();
    EXPECT_EQ(*under_stem, looked_up);
    written_paths.push_back(looked_up);
  }
  // And the listing of all styles finds each of them.
  const LoadedStyles all = load_all_styles(folder);
  for (const fs::path& path : written_paths)
    EXPECT_NE(std::find(all.paths.begin(), all.paths.end(), path), all.paths.end()) << path;
}

TEST_F(StyleFilesTest, LoadingAllKeepsOneFilePerNameSortedAndAligned) {
  const fs::path folder = custom_folder();
  ASSERT_TRUE(save_style(named("apple")));
  ASSERT_TRUE(save_style(named("Zebra")));
  ASSERT_TRUE(save_style(named("x")));
  // The record's name differs from its file's name, so the list below shows which of the two files
  // was kept.
  write_raw(folder / "x.old.style", style_to_variant(named("x old")));
  write_raw(folder / "list.style", Array{1, 2});
  ASSERT_TRUE(engine::write_file_atomic(folder / "broken.style", "\xc1\xc1 not a value"));
  write_raw(folder / ".hidden.style", style_to_variant(named("hidden")));
  // The ending is matched by exact case, so this file is not listed. Neither are the hidden file
  // above and the directory below, although its name ends in .style.
  write_raw(folder / "other.STYLE", style_to_variant(named("other")));
  fs::create_directories(folder / "dir.style");
  // A file without mod_data comes back with an empty one.
  Dictionary bare = style_to_variant(named("bare"));
  bare.erase("mod_data");
  write_raw(folder / "bare.style", bare);

  const LoadedStyles all = load_all_styles();
  // records and paths run in parallel: the path at an index is the file that the record at that
  // index came from.
  ASSERT_EQ(all.records.size(), all.paths.size());
  std::vector<std::string> names;
  for (const StyleRecord& record : all.records) names.push_back(record.style_name);
  // x.old.style and x.style both hold the style x: the first by file name stays.
  EXPECT_EQ(names, (std::vector<std::string>{"Zebra", "apple", "bare", "x old"}));
  EXPECT_EQ(all.paths[3].filename(), "x.old.style");
  EXPECT_TRUE(all.records[2].mod_data.empty());
}

// Subscribed Workshop items' styles are listed from their own folders, ahead of the local ones: one of
// the same name hides the player's local style (which stays as it is on disk), the first item listed
// wins between two items, and a link in an item's folder is passed over.
TEST_F(StyleFilesTest, WorkshopStylesAreListedFromTheirItemFoldersAndHideLocalOnesOfTheirName) {
  const fs::path folder = custom_folder();
  ASSERT_TRUE(save_style(named("Fox")));
  ASSERT_TRUE(save_style(named("Local")));
  const fs::path first = dir_ / "workshop" / "101";
  const fs::path second = dir_ / "workshop" / "102";
  fs::create_directories(first);
  fs::create_directories(second);
  // The record name differs from the file name on purpose. Hiding goes by the file's name, so this
  // file replaces the local Fox even though its record says "Workshop Fox".
  write_raw(first / "Fox.style", style_to_variant(named("Workshop Fox")));
  write_raw(second / "Fox.style", style_to_variant(named("Second Fox")));
  write_raw(second / "Wolf.style", style_to_variant(named("Wolf")));
  write_raw(dir_ / "elsewhere.style", style_to_variant(named("Elsewhere")));
  // The target holds a well-formed style, so its absence from the list comes from the link and not
  // from its contents.
  fs::create_symlink(dir_ / "elsewhere.style", second / "Linked.style");

  // The last folder does not exist; it adds nothing and does not stop the others from being
  // listed.
  const LoadedStyles all = load_all_styles(folder, {first, second, dir_ / "workshop" / "missing"});
  std::vector<std::string> names;
  for (const StyleRecord& record : all.records) names.push_back(record.style_name);
  // Fox, Local and Wolf are the file names in order, so styles from items and local ones are
  // sorted together. The Fox of the second item loses to the first item's.
  EXPECT_EQ(names, (std::vector<std::string>{"Workshop Fox", "Local", "Wolf"}));
  EXPECT_EQ(all.paths[0], first / "Fox.style");
  EXPECT_EQ(load_style_file(folder / "Fox.style").value().style_name, "Fox");
  // Without a Workshop only the local styles are listed.
  names.clear();
  for (const StyleRecord& record : load_all_styles(folder).records) names.push_back(record.style_name);
  EXPECT_EQ(names, (std::vector<std::string>{"Fox", "Local"}));
}

TEST_F(StyleFilesTest, HostileFilesAreRefusedWithTheReason) {
  const fs::path folder = custom_folder();
  // One byte over the limit is enough for a refusal.
  ASSERT_TRUE(engine::write_file_atomic(folder / "big.style", std::string(MAX_STYLE_BYTES + 1, '\xc0')));
  write_raw(folder / "list.style", Array{1});
  EXPECT_NE(load_style_file(folder / "big.style").error().find("too large"), std::string::npos);
  EXPECT_NE(load_style_file(folder / "list.style").error().find("must be a dictionary"), std::string::npos);
  EXPECT_NE(load_style_file(folder / "missing.style").error().find("cannot be read"), std::string::npos);
  // The listing passes over the files that load_style_file refuses and gives no error, so an empty
  // result does not mean that the folder is empty.
  EXPECT_TRUE(load_all_styles().records.empty());
}

TEST_F(StyleFilesTest, StyleNameOfAPath) {
  EXPECT_EQ(get_style_name("custom/Red Fox.style"), "Red Fox");
  // The name ends at the first dot, not at the extension, so "a.b.style" gives "a".
  // style_file_stem keeps such dots, which is why "x.old.style" and "x.style" count as one style
  // in the listing.
  EXPECT_EQ(get_style_name("custom/a.b.style"), "a");
  // Spaces around the name are trimmed after the ending is cut off.
  EXPECT_EQ(get_style_name(" spaced .style"), "spaced");
}

}  // namespace
}  // namespace sim
