/*
 * Tests packs, single files that carry mods, styles and replays from one user folder to another.
 * Two formats are read: a stream of length-prefixed entries behind the QVRPACK marker, and an
 * older MessagePack dictionary. Export writes the stream form; import takes it entry by entry,
 * cleans the name, checks category and extension, and writes into the folder of that category.
 * Damage therefore stops an import at the broken entry while finished files stay. Results are
 * judged by the return value, the recorded signals and the files on disk.
 */
#include <gtest/gtest.h>

#include "engine/MsgPack.h"
#include "files/FileManager.h"
#include "CommaLocale.h"
#include "files/FilesTestSupport.h"

namespace {

using files::FileManager;
using files_test::PackBuilder;
using files_test::UserDirTest;
namespace fs = std::filesystem;

// Gives each test a manager on a fresh user folder and records what its signals say, so that a
// test can check messages and files together.
class PackTest : public UserDirTest {
 protected:
  void SetUp() override {
    // The base class has to run first, because it sets the folder paths that the manager is built
    // with.
    UserDirTest::SetUp();
    manager_ = std::make_unique<FileManager>(user_, user_ / "mods");
    manager_->status_message.connect([this](const std::string& text) { statuses_.push_back(text); });
    manager_->file_copied.connect([this](const std::string& path, const std::string& category) {
      // Stored as "category:path", in the order in which the files arrived.
      copied_.push_back(category + ":" + path);
    });
    manager_->pack_import_failed.connect(
        [this](const std::string&, const std::string& reason) { reasons_.push_back(reason); });
  }
  // Searches all messages and not just the last, since an import may report a skipped entry before
  // its closing summary.
  bool said(const std::string& fragment) const {
    for (const auto& s : statuses_) {
      if (s.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  // The pack lies outside the user folder but under the test root, so tree() lists it as well.
  fs::path pack_file(const std::string& bytes, const std::string& name = "in.qvrpack") {
    const fs::path path = root_ / "downloads" / name;
    write(path, bytes);
    return path;
  }

  std::unique_ptr<FileManager> manager_;
  // In order of arrival, so back() is the final word of an operation.
  std::vector<std::string> statuses_;
  std::vector<std::string> copied_;
  // Holds the reason alone; the path that the signal also carries is dropped.
  std::vector<std::string> reasons_;
};

TEST_F(PackTest, ThreeCategoriesRoundTripIntoAFreshUserFolder) {
  // 716813 bytes. The odd 13 at the end leaves a last piece that is not full.
  std::string big(700 * 1024 + 13, '\0');  // more than two copy pieces
  // 31 is odd, so the pattern runs through all 256 byte values before it repeats, zero and line
  // breaks included.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  const fs::path src = root_ / "src";
  write(src / "robo.zip", big);
  // The explicit length of 12 keeps the zero byte and the 0xff after it, where a plain literal
  // would stop at the zero. The content must travel as bytes, not as text.
  write(src / "red.style", std::string("\x82\xa4name\xa3red\0\xff", 12));
  write(src / "match 1.replay", "replay bytes");
  write(src / "empty.style", "");
  ASSERT_TRUE(manager_->export_pack({{src / "robo.zip", "mods"},
                                     {src / "red.style", "custom"},
                                     {src / "empty.style", "custom"},
                                     {src / "match 1.replay", "replay"}},
                                    root_ / "out", "my set"));
  const fs::path pack = root_ / "out" / "my set.qvrpack";
  EXPECT_EQ(statuses_.back(), "Exported 4 file(s) to: " + pack.string());
  EXPECT_TRUE(FileManager::_is_qvrpack(pack));

  // Nobody creates this folder beforehand; the second manager and its import have to.
  const fs::path fresh = root_ / "fresh";
  FileManager other(fresh, fresh / "mods");
  std::string status;
  other.status_message.connect([&](const std::string& text) { status = text; });
  ASSERT_TRUE(other.import_pack(pack));
  // The counts come in alphabetical order of category and not in the order of export, where mods
  // was first.
  EXPECT_EQ(status, "Package imported 4 file(s): " + pack.string() + " (custom: 2, mods: 1, replay: 1)");
  EXPECT_EQ(read(fresh / "mods" / "robo.zip"), big);
  EXPECT_EQ(read(fresh / "custom" / "red.style"), read(src / "red.style"));
  EXPECT_EQ(read(fresh / "custom" / "empty.style"), "");
  EXPECT_EQ(read(fresh / "replay" / "match 1.replay"), "replay bytes");
  // Importing again replaces and counts the same.
  ASSERT_TRUE(other.import_pack(pack));
  EXPECT_EQ(status, "Package imported 4 file(s): " + pack.string() + " (custom: 2, mods: 1, replay: 1)");
  // Still two styles after the second import, so a file of the same name was replaced and not
  // stored beside the old one.
  EXPECT_EQ(FileManager::scan_directory_for_files(fresh / "custom", {}, true).size(), 2u);
}

TEST_F(PackTest, ExportFailuresLeaveNothingBehind) {
  const fs::path src = root_ / "src";
  write(src / "a.style", "a");
  write(src / "mod.zip", "m");
  EXPECT_FALSE(manager_->export_pack({}, root_ / "out", "x"));
  EXPECT_EQ(statuses_.back(), "Failed to export, no files given");
  // The first file is fine and the second is missing: the whole export is refused rather than
  // written without it.
  EXPECT_FALSE(manager_->export_pack({{src / "a.style", "custom"}, {src / "gone.style", "custom"}},
                                     root_ / "out", "x"));
  EXPECT_EQ(statuses_.back(), "Failed to export, file does not exist: " + (src / "gone.style").string());
  // A mod handed over as a style would be refused by every import: it is not packed.
  EXPECT_FALSE(manager_->export_pack({{src / "mod.zip", "custom"}}, root_ / "out", "x"));
  EXPECT_EQ(statuses_.back(),
            "Failed to export, file doesn't belong to category 'custom': " + (src / "mod.zip").string());
  // is_empty throws when the folder does not exist, so this expects the refused exports to have
  // created it and left nothing in it.
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
  // Without a name the pack is called "export".
  ASSERT_TRUE(manager_->export_pack({{src / "a.style", "custom"}}, root_ / "out", ""));
  EXPECT_TRUE(fs::exists(root_ / "out" / "export.qvrpack"));
  EXPECT_EQ(manager_->last_export_path(), root_ / "out" / "export.qvrpack");
}

TEST_F(PackTest, LegacyPackReadBack) {
  // The version is a Variant so that a case below can pass the text "1" and check that it is not
  // taken for the number 1.
  const auto legacy = [](engine::Array entries, engine::Variant version = 1) {
    const engine::Bytes bytes = engine::encode_msgpack(
        engine::Dictionary{{"type", "QVRPACK"}, {"version", version}, {"entries", std::move(entries)}});
    return std::string(bytes.begin(), bytes.end());
  };
  const engine::Bytes payload{0, 1, 2, 255, 'x'};
  // Two of the four entries can be imported. A text in place of bytes is reported by its file
  // name, the bare 5 is no entry at all, and an empty payload is valid and gives an empty file.
  const fs::path pack = pack_file(legacy(engine::Array{
      engine::Dictionary{{"file_name", "old.style"}, {"category", "custom"}, {"payload", payload}},
      engine::Dictionary{{"file_name", "bad.style"}, {"category", "custom"}, {"payload", "text"}},
      engine::Variant(5),
      engine::Dictionary{
          {"file_name", "old.replay"}, {"category", "replay"}, {"payload", engine::Bytes{}}}}));
  ASSERT_TRUE(manager_->import_pack(pack));
  EXPECT_EQ(read(user_ / "custom" / "old.style"), std::string(payload.begin(), payload.end()));
  EXPECT_TRUE(fs::exists(user_ / "replay" / "old.replay"));
  EXPECT_TRUE(said("Skipped entry with invalid payload: bad.style"));
  EXPECT_TRUE(said("Package imported 2 file(s): "));

  struct Case {
    std::string bytes;
    std::string reason;
  };
  const engine::Bytes wrong_type =
      engine::encode_msgpack(engine::Dictionary{{"type", "ZIP"}, {"version", 1}});
  const engine::Bytes list = engine::encode_msgpack(engine::Array{"QVRPACK"});
  // In the last MessagePack row the string claims 2147483647 bytes and three follow. Its literal
  // is split because "abc" directly after \xff would be read as more hex digits. A reader must
  // compare such a length with what is left before it reserves memory.
  const Case cases[] = {
      {legacy(engine::Array{}, 1), "no entries"},
      {legacy(engine::Array{engine::Dictionary{}}, 2), "unsupported package version"},
      {legacy(engine::Array{engine::Dictionary{}}, "1"), "unsupported package version"},
      {std::string(wrong_type.begin(), wrong_type.end()), "not a valid package"},
      {std::string(list.begin(), list.end()), "not a valid package"},
      // A map header declaring four billion entries, and a string past the end.
      {std::string("\xdf\xff\xff\xff\xff", 5), "not a valid package"},
      {std::string("\x81\xdb\x7f\xff\xff\xff"
                   "abc",
                   9),
       "not a valid package"},
      {"", "not a valid package"},
  };
  for (const Case& c : cases) {
    // Emptied each round, so the size check below proves one failure signal per refused pack.
    reasons_.clear();
    EXPECT_FALSE(manager_->import_pack(pack_file(c.bytes)));
    ASSERT_EQ(reasons_.size(), 1u);
    EXPECT_EQ(reasons_[0], c.reason);
  }
}

// Every hostile pack: refused or partly refused, with nothing written outside the category folders.
TEST_F(PackTest, HostilePacksAreRefusedAndTouchNothingOutside) {
  // These three files stand for what a hostile pack might change; any difference in them shows in
  // the comparison of the whole tree.
  write(user_ / "custom" / "keep.style", "original");
  write(user_ / "settings.json", "{}");
  write(root_ / "outside.style", "outside");
  const std::string ok = "ok";
  struct Case {
    std::string label;
    std::string bytes;
    // What import_pack returns. It is false as soon as the pack breaks off, even if earlier
    // entries were kept, and true when at least one entry arrived and the others were merely
    // skipped.
    bool imported;
    std::string status;                  // a fragment of one status text
    std::vector<std::string> new_files;  // relative to the root, with content "ok"
  };
  // Two cuts are worth tracing. "cut in header" keeps 20 bytes: 7 of marker, 4 of count, 4 of name
  // length and 5 of the 7 name bytes. "second cut short" keeps the 46 bytes up to the end of the
  // first entry and 30 more, which ends after 6 of the 8 size bytes, so keep.style must not have
  // been opened for writing by then.
  std::vector<Case> cases = {
      {"folder in name",
       PackBuilder(1).entry("sub/evil.style", "custom", ok).bytes(),
       true,
       "imported 1",
       {"user/custom/sub_evil.style"}},
      {"dot dot",
       PackBuilder(1).entry("../x.style", "custom", ok).bytes(),
       true,
       "imported 1",
       {"user/custom/_x.style"}},
      {"dot dot only",
       PackBuilder(1).entry("..", "custom", ok).bytes(),
       false,
       "Skipped file with unsafe name: ..",
       {}},
      {"absolute",
       PackBuilder(1).entry("/etc/x.style", "custom", ok).bytes(),
       true,
       "imported 1",
       {"user/custom/_etc_x.style"}},
      {"leading dot",
       PackBuilder(1).entry(".bashrc.style", "custom", ok).bytes(),
       true,
       "imported 1",
       {"user/custom/bashrc.style"}},
      {"control chars",
       PackBuilder(1).entry("\x1b[2Ja\x07.style", "custom", ok).bytes(),
       true,
       "imported 1",
       {"user/custom/[2Ja.style"}},
      {"drive letter",
       PackBuilder(1).entry("C:\\x.style", "custom", ok).bytes(),
       true,
       "imported 1",
       {"user/custom/C__x.style"}},
      {"reserved name",
       PackBuilder(1).entry("con.style", "custom", ok).bytes(),
       false,
       "Skipped file with unsafe name: con.style",
       {}},
      {"unknown category",
       PackBuilder(1).entry("a.style", "../..", ok).bytes(),
       false,
       "Skipped file with unknown category '../..': a.style",
       {}},
      {"wrong extension",
       PackBuilder(2).entry("code.zip", "custom", ok).entry("b.style", "custom", ok).bytes(),
       true,
       "Skipped file of the wrong type for category 'custom': code.zip",
       {"user/custom/b.style"}},
      {"no extension",
       PackBuilder(1).entry("mod", "mods", ok).bytes(),
       false,
       "wrong type for category 'mods'",
       {}},
      {"count past limit", PackBuilder(100001).bytes(), false, "Package is invalid: ", {}},
      {"zero entries", PackBuilder(0).bytes(), false, "Package imported nothing: ", {}},
      {"count past end",
       PackBuilder(3).entry("a.style", "custom", ok).bytes(),
       false,
       "(kept the 1 file(s) before it)",
       {"user/custom/a.style"}},
      {"name length past limit", PackBuilder(1).u32(0xFFFFFFFFu).bytes(), false, "Package is invalid: ", {}},
      {"name length past end",
       PackBuilder(1).u32(200).raw("abc").bytes(),
       false,
       "Package is truncated: ",
       {}},
      {"category length past limit",
       PackBuilder(1).u32(1).raw("a").u32(1u << 30).bytes(),
       false,
       "Package is invalid: ",
       {}},
      {"size past end",
       PackBuilder(1).u32(7).raw("a.style").u32(6).raw("custom").u64(~0ull).raw("x").bytes(),
       false,
       "Package is truncated: ",
       {}},
      {"cut in header",
       PackBuilder(1).entry("a.style", "custom", ok).bytes().substr(0, 20),
       false,
       "Package is truncated: ",
       {}},
      {"only magic", "QVRPACK", false, "Package is truncated: ", {}},
      {"not a pack", "hello world", false, "Package is invalid: ", {}},
      // The damage is in the second entry: the first stays complete, the old keep.style stays whole.
      {"second cut short",
       PackBuilder(2)
           .entry("first.style", "custom", ok)
           .entry("keep.style", "custom", "NEW CONTENT")
           .bytes()
           .substr(0, PackBuilder(2).entry("first.style", "custom", ok).bytes().size() + 30),
       false,
       "(kept the 1 file(s) before it)",
       {"user/custom/first.style"}},
  };
  // A flipped bit in a size turns the rest into a truncation; in a length, into an invalid pack.
  std::string flipped =
      PackBuilder(2).entry("f1.style", "custom", ok).entry("f2.style", "custom", ok).bytes();
  // The terms add up to 40: marker, count, name length, the 8 bytes of "f1.style", category
  // length, "custom" and 7 size bytes. Sizes are stored lowest byte first, so this is the top one,
  // and a size of 2 becomes 2^62 + 2.
  flipped[7 + 4 + 4 + 8 + 4 + 6 + 7] ^= 0x40;  // top byte of the first entry's size
  cases.push_back({"bit-flipped size", flipped, false, "Package is truncated: ", {}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    statuses_.clear();
    const fs::path pack = pack_file(c.bytes);
    // Taken after the pack was written, so the pack file itself belongs to the expected state.
    std::map<std::string, std::string> expected = tree();
    for (const std::string& f : c.new_files) expected[f] = ok;
    EXPECT_EQ(manager_->import_pack(pack), c.imported);
    EXPECT_TRUE(said(c.status)) << (statuses_.empty() ? "(none)" : statuses_.back());
    // Compares every file under the root with its content, which catches stray temporary files as
    // well as writes outside.
    EXPECT_EQ(tree(), expected);
    // Removes what this case added, so the next one starts from the same three files.
    for (const std::string& f : c.new_files) fs::remove(root_ / f);
  }
}

TEST_F(PackTest, OversizedEntryIsPassedOverAndTheRestImported) {
  // The size is said with a point, also under a comma-decimal locale where the machine has one.
  test_support::CommaLocale comma;
  // 600 MiB of a sparse file: skipped, never read into memory.
  const std::string head =
      PackBuilder(2).u32(9).raw("big.style").u32(6).raw("custom").u64(600ull << 20).bytes();
  const fs::path pack = pack_file(head);
  // Growing the file fills the gap with zeros without writing them, which puts the end of the 600
  // MiB entry exactly where the next entry must begin.
  fs::resize_file(pack, head.size() + (600ull << 20));
  {
    // Append mode adds after the gap, and the inner scope closes the stream so that the import
    // sees the bytes.
    std::ofstream out(pack, std::ios::binary | std::ios::app);
    // Builds a small pack and drops its first 11 bytes, 7 of marker and 4 of count, which leaves a
    // bare entry to append.
    const std::string tail = PackBuilder(0).entry("small.style", "custom", "s").bytes().substr(11);
    out << tail;
  }
  ASSERT_TRUE(manager_->import_pack(pack));
  EXPECT_TRUE(said("Skipped oversized file (600.0 MB): big.style"));
  // This file can arrive only if the import moved past the large entry by its declared size.
  EXPECT_EQ(read(user_ / "custom" / "small.style"), "s");
  EXPECT_FALSE(fs::exists(user_ / "custom" / "big.style"));
}

TEST_F(PackTest, ImportOverwritesInPlaceAndEntriesGoToTheirOwnCategory) {
  write(user_ / "custom" / "a.style", "old");
  // a.style occurs twice on purpose: within one pack the later entry wins, so "newer" must remain.
  const fs::path pack = pack_file(PackBuilder(3)
                                      .entry("a.style", "custom", "new")
                                      .entry("r.replay", "replay", "r")
                                      .entry("a.style", "custom", "newer")
                                      .bytes(),
                                  "set.zip");
  // Picked in the mods window under a ".zip" name: recognised by content, unpacked by category.
  ASSERT_TRUE(manager_->copy_file_to_directory(pack, user_ / "mods", {".zip"}, "mods"));
  EXPECT_EQ(read(user_ / "custom" / "a.style"), "newer");
  EXPECT_EQ(read(user_ / "replay" / "r.replay"), "r");
  EXPECT_TRUE(said("Package imported 3 file(s)"));
  // One signal per entry written, so the repeated a.style is announced twice.
  EXPECT_EQ(copied_.size(), 3u);
  EXPECT_EQ(copied_[1], "replay:" + (user_ / "replay" / "r.replay").string());
  // A recognised pack is unpacked and not also kept as if it were a mod.
  EXPECT_FALSE(fs::exists(user_ / "mods" / "set.zip"));
}

TEST_F(PackTest, AnEntryWithALongMultiByteNameIsImportedWhole) {
  std::string name;
  for (int i = 0; i < 80; ++i) name += "\xE3\x81\x82";
  // 80 characters of three bytes and six for the extension. The name itself fits a file name, but
  // a temporary name built by adding to it might not, which would make the write fail.
  name += ".style";  // 246 bytes
  const fs::path pack = pack_file(PackBuilder(1).entry(name, "custom", "s").bytes());
  ASSERT_TRUE(manager_->import_pack(pack));
  EXPECT_EQ(read(user_ / "custom" / name), "s");
  // The target folder must hold no temporary file once the import has returned.
  for (const auto& entry : fs::directory_iterator(user_ / "custom"))
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

TEST_F(PackTest, AnEntryReplacesALinkInsteadOfWritingThroughIt) {
  write(root_ / "outside.style", "outside");
  fs::create_directories(user_ / "custom");
  // Opening this path for writing would follow the link and change the file outside the user
  // folder.
  fs::create_symlink(root_ / "outside.style", user_ / "custom" / "link.style");
  ASSERT_TRUE(manager_->import_pack(pack_file(PackBuilder(1).entry("link.style", "custom", "new").bytes())));
  EXPECT_EQ(read(root_ / "outside.style"), "outside");
  // The name now belongs to a regular file; the link is gone and its former target keeps its
  // content.
  EXPECT_FALSE(fs::is_symlink(user_ / "custom" / "link.style"));
  EXPECT_EQ(read(user_ / "custom" / "link.style"), "new");
}

TEST_F(PackTest, CopyFileToDirectorySaysWhatHappened) {
  write(root_ / "pick" / "m.zip", "zip");
  write(root_ / "pick" / "m.txt", "txt");
  EXPECT_FALSE(
      manager_->copy_file_to_directory(root_ / "pick" / "m.txt", user_ / "mods", {".zip", ".pck"}, "mods"));
  // The message lists the accepted extensions in the order in which they were given.
  EXPECT_EQ(statuses_.back(), "Failed to copy file, it doesn't match the extensions: .zip, .pck");
  ASSERT_TRUE(manager_->copy_file_to_directory(root_ / "pick" / "m.zip", user_ / "mods", {".zip"}, "mods"));
  EXPECT_EQ(statuses_.back(), "File copied and verified: " + (user_ / "mods" / "m.zip").string());
  EXPECT_EQ(read(user_ / "mods" / "m.zip"), "zip");
  // A destination that cannot be written (a folder holds its name) falls back to the exports folder,
  // and says so.
  fs::create_directories(root_ / "target" / "m.zip");
  // The successful copy above was recorded, so the list is emptied before the check that nothing
  // is announced.
  copied_.clear();
  // The fallback counts as success for the caller; the status text is what tells the two outcomes
  // apart.
  EXPECT_TRUE(manager_->copy_file_to_directory(root_ / "pick" / "m.zip", root_ / "target", {".zip"}, "mods"));
  EXPECT_EQ(statuses_.back(),
            "Couldn't copy into " + (root_ / "target").string() +
                ", copied to the exports folder instead: " + (user_ / "exports" / "m.zip").string());
  EXPECT_EQ(read(user_ / "exports" / "m.zip"), "zip");
  // No file_copied signal is sent for the fallback, since the file did not reach the folder that
  // was asked for.
  EXPECT_TRUE(copied_.empty());
  EXPECT_EQ(statuses_.back().find("File copied and verified"), std::string::npos);
}

}  // namespace
