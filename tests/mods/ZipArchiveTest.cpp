/*
 * Checks that archives written by gdzip read back unchanged through gdunzip, and that broken or
 * hostile ones are refused. Archives come from write_zip where the game's writer will do, from
 * libzip directly where it would not, and from patch() where finished bytes must be damaged. The
 * reader works in two stages: load() judges the archive as a whole and leaves an empty table on
 * refusal, while damage to an entry's data shows only when uncompress() reads it. Limits go in
 * through the reader's constructor or ZipMount::open().
 */
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include <gtest/gtest.h>

#include "mods/ModsTestSupport.h"
#include "mods/ZipMount.h"
#include "mods/gdunzip.h"
#include "mods/gdzip.h"

namespace {

using mods::gdunzip;
using mods::gdzip;
using mods::ZipError;
using mods::ZipLimits;
using mods_test::Entry;
using mods_test::RawEntry;
using mods_test::TempDirTest;
using mods_test::write_raw_zip;
using mods_test::write_zip;
namespace fs = std::filesystem;

class ZipArchiveTest : public TempDirTest {
 protected:
  fs::path path(const std::string& name) const { return root_ / name; }
  // Replaces every occurrence of `from` in the file by `to` (of the same length).
  static void patch(const fs::path& file, const std::string& from, const std::string& to) {
    // Equal lengths keep the offsets and sizes in the zip records true. An entry's name stands in
    // its local header and again in the central directory, so all occurrences are replaced. The
    // search goes on behind the new text, so a `to` that contains `from` is not matched again.
    // Text inside a deflated entry is not found this way.
    std::string bytes = read(file);
    for (auto pos = bytes.find(from); pos != std::string::npos; pos = bytes.find(from, pos + to.size())) {
      bytes.replace(pos, from.size(), to);
    }
    write(file, bytes);
  }
};

TEST_F(ZipArchiveTest, WrittenArchivesReadBackEntryForEntry) {
  std::string binary;
  // 7919 is odd, so the low byte runs through all 256 values before it repeats: 0, 239, 222 and so
  // on. The stored entry thus holds zero bytes and bytes above 127 as well.
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919) & 0xff);
  const std::vector<Entry> entries = {
      {"mod/", ""},
      {"mod/ModMain.lua", "print('hi')\n"},
      {"mod/data/big.json", std::string(20000, 'x') + "end", true},
      {"mod/stored.bin", binary, false},
      {"mod/empty.txt", "", true},
      {"mod/caf\xC3\xA9.txt", "unicode name"},
  };
  write_zip(path("a.zip"), entries);

  gdunzip reader;
  ASSERT_TRUE(reader.load(path("a.zip").string())) << reader.error();
  ASSERT_EQ(reader.files().size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    const mods::ZipEntry& entry = reader.files()[i];
    EXPECT_EQ(entry.file_name, entries[i].name);  // the table keeps the writer's order
    EXPECT_EQ(entry.uncompressed_size, entries[i].data.size());
    auto bytes = reader.uncompress(entries[i].name);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, entries[i].data);
  }
  const mods::ZipEntry* stored = reader.find("mod/stored.bin");
  ASSERT_NE(stored, nullptr);
  // The reader reports a stored entry as -1, not as zip's method number 0; deflate keeps its
  // number 8. The raw bytes of a stored entry are its data.
  EXPECT_EQ(stored->compression_method, -1);
  EXPECT_EQ(*reader.get_compressed("mod/stored.bin"), binary);
  const mods::ZipEntry* deflated = reader.find("mod/data/big.json");
  ASSERT_NE(deflated, nullptr);
  EXPECT_EQ(deflated->compression_method, 8);
  auto raw = reader.get_compressed("mod/data/big.json");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->size(), deflated->compressed_size);
  // 20003 bytes come back as fewer than 1000, so this is the packed form and not the unpacked
  // data.
  EXPECT_LT(raw->size(), 1000u);

  auto missing = reader.uncompress("mod/nothing.txt");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("no entry \"mod/nothing.txt\""), std::string::npos);
  EXPECT_FALSE(reader.get_compressed("nothing"));
}

TEST_F(ZipArchiveTest, TheSameEntriesGiveTheSameBytesWithAFixedTime) {
  const std::vector<Entry> entries = {{"m/a.txt", "alpha"}, {"m/b.txt", "beta", false}, {"m/", ""}};
  write_zip(path("one.zip"), entries);
  write_zip(path("two.zip"), entries);
  EXPECT_EQ(read(path("one.zip")), read(path("two.zip")));

  // The time is fixed, not the clock's, so an archive made a second later is the same too.
  int error = 0;
  zip_t* archive = zip_open(path("one.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat_index(archive, 0, 0, &st), 0);
  std::tm local{};
  localtime_r(&st.mtime, &local);
  // tm_year counts from 1900 and tm_yday from 0, so this is 1 January 1980, the first day a zip
  // timestamp can hold.
  EXPECT_EQ(local.tm_year, 80);
  EXPECT_EQ(local.tm_yday, 0);
  zip_discard(archive);

  // libzip stores times in local time: the zone the writer runs in must not show in the bytes.
  const char* saved = std::getenv("TZ");
  // Copied because setenv() may invalidate the text getenv() points to. Later, `saved` only tells
  // whether TZ was set at all.
  const std::string saved_tz = saved ? saved : "";
  // POSIX zones count westward: JST-9 is nine hours ahead of UTC, PST8PDT eight behind. One fixed
  // instant would be stored as three different local times.
  for (const char* zone : {"UTC0", "JST-9", "PST8PDT"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    write_zip(path("zone.zip"), entries);
    EXPECT_EQ(read(path("zone.zip")), read(path("one.zip"))) << zone;
  }
  // The environment belongs to the whole process, so later tests would run in the last zone. A TZ
  // that was unset is removed, since an empty one is not the same as none.
  if (saved) {
    ::setenv("TZ", saved_tz.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(ZipArchiveTest, WriterErrors) {
  gdzip writer;
  EXPECT_EQ(writer.add_file("a.txt", "x"), ZipError::ERR_UNCONFIGURED);
  EXPECT_EQ(writer.close(), ZipError::ERR_UNCONFIGURED);
  // A failed open leaves the writer closed: the next open gives OK and not ERR_ALREADY_IN_USE.
  EXPECT_EQ(writer.open((root_ / "no-such-folder" / "a.zip").string()), ZipError::ERR_CANT_OPEN);
  ASSERT_EQ(writer.open(path("w.zip").string()), ZipError::OK);
  EXPECT_EQ(writer.open(path("w.zip").string()), ZipError::ERR_ALREADY_IN_USE);
  // The writer never makes an archive its reader would refuse.
  for (const char* bad : {"../evil.txt", "/abs.txt", "a\\b.txt", "C:/x.txt", "a//b.txt", ""}) {
    EXPECT_EQ(writer.add_file(bad, "x"), ZipError::ERR_INVALID_PARAMETER) << bad;
  }
  // A trailing slash makes the name a folder, which cannot carry data.
  EXPECT_EQ(writer.add_file("folder/", "data"), ZipError::ERR_INVALID_PARAMETER);
  EXPECT_EQ(writer.add_file_from_path("copy.txt", path("missing.txt").string()),
            ZipError::ERR_FILE_CANT_READ);
  write(path("source.txt"), "from disk");
  EXPECT_EQ(writer.add_file_from_path("copy.txt", path("source.txt").string()), ZipError::OK);
  EXPECT_EQ(writer.close(), ZipError::OK);
  EXPECT_FALSE(writer.is_open());

  gdunzip reader;
  ASSERT_TRUE(reader.load(path("w.zip").string())) << reader.error();
  // One entry after all the refused calls: none of them left a trace in the archive or spoiled it
  // for the good one.
  ASSERT_EQ(reader.files().size(), 1u);
  EXPECT_EQ(*reader.uncompress("copy.txt"), "from disk");
  // A closed writer can start another archive.
  EXPECT_EQ(writer.open(path("w2.zip").string()), ZipError::OK);
}

TEST_F(ZipArchiveTest, FilesThatAreNoArchiveAreRefusedBeforeLibzipSeesThem) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* reason;
  };
  // The empty file is reported for its beginning, so that check comes ahead of the length. The
  // second row passes it with a right signature and then fails with 8 bytes, where an end record
  // takes 22. Its text is joined from two pieces because "\x04abcd" would be read as one long hex
  // escape.
  const Case cases[] = {
      {"self-extracting program", "MZ\x90\x00" + std::string(100, '\0'),
       "does not begin with a local file header"},
      {"shorter than an end record", std::string("PK\x03\x04", 4) + "abcd", "too short"},
      {"empty file", "", "does not begin with a local file header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write(path("x.zip"), c.bytes);
    gdunzip reader;
    EXPECT_FALSE(reader.load(path("x.zip").string()));
    EXPECT_NE(reader.error().find(c.reason), std::string::npos) << reader.error();
    EXPECT_TRUE(reader.files().empty());
  }
  gdunzip reader;
  EXPECT_FALSE(reader.load(path("missing.zip").string()));
  EXPECT_EQ(reader.error(), "no such file");
  EXPECT_FALSE(reader.load(""));
}

// An archive whose deflated "packed.bin" (2 MiB, a noise byte every 600) has a ratio between one and
// two times the default limit, beside 4 MiB of stored noise.
void write_entry_between_ratios(const fs::path& file) {
  std::string packed(2u << 20, '\0');
  std::string noise(4u << 20, '\0');
  std::uint32_t x = 1;
  // The top byte of a generator with a fixed seed gives the same noise in every run. 2097152 / 600
  // makes 3496 noise bytes in packed.bin, the rest stays zero.
  for (std::size_t i = 0; i < packed.size(); i += 600)
    packed[i] = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  write_raw_zip(file, {{"packed.bin", packed}, {"noise.bin", noise, false}});
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(archive, "packed.bin", 0, &st), 0);
  zip_close(archive);
  // Checked here because the ratio depends on how well deflate packs. The archive as a whole stays
  // low: 6 MiB unpacked over more than 4 MiB packed is a ratio below 1.5.
  const std::uint64_t ratio = st.size / st.comp_size, limit = ZipLimits{}.max_ratio;
  ASSERT_GT(ratio, limit);
  ASSERT_LT(ratio, 2 * limit);
}

// Every row is an archive a mod package could be; each must be refused whole, with its reason.
TEST_F(ZipArchiveTest, HostileArchivesAreRefusedWithTheirReason) {
  const fs::path file = path("hostile.zip");
  // Gives back a builder with its own copy of the entries. Nothing is written until the loop calls
  // it, so all rows can use the one file name.
  auto raw = [&](std::vector<RawEntry> entries) { return [=] { write_raw_zip(file, entries); }; };
  struct Case {
    Case(const char* label_, std::function<void()> build_, const char* reason_, ZipLimits limits_ = {})
        : label(label_), build(std::move(build_)), reason(reason_), limits(limits_) {}
    const char* label;
    std::function<void()> build;
    const char* reason;
    ZipLimits limits;
  };
  // Each of these lowers a single limit and leaves the others at their defaults, so a row is
  // refused for the rule it names. For the total, two entries of 60 bytes make 120 against 100.
  ZipLimits few;
  few.max_entries = 3;
  ZipLimits small;
  small.max_entry_bytes = 100;
  ZipLimits small_total;
  small_total.max_total_bytes = 100;
  const std::vector<Case> cases = {
      {"zip slip", raw({{"mod/_metadata", "{}"}, {"../../evil.txt", "x"}}), "\"..\" would leave"},
      {"zip slip inside", raw({{"mod/../../evil.txt", "x"}}), "\"..\" would leave"},
      {"absolute", raw({{"/abs.txt", "x"}}), "absolute paths are not allowed"},
      {"drive letter", raw({{"C:/windows/evil.txt", "x"}}), "drive letters"},
      {"backslash", raw({{"mod\\..\\evil.txt", "x"}}), "backslashes are not allowed"},
      {"control character", raw({{"mod/a\x01.txt", "x"}}), "control characters"},
      {"not the plain form", raw({{"mod//a.txt", "x"}}), "empty and \".\" path segments"},
      {"dot segment", raw({{"mod/./a.txt", "x"}}), "empty and \".\" path segments"},
      {"link", raw({{"mod/link", "/etc/passwd", false, S_IFLNK | 0777}}), "is a link"},
      {"too many entries", raw({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}),
       "too many entries (4, at most 3)", few},
      {"entry too large", raw({{"big.txt", std::string(200, 'a')}}), "is too large (200 bytes, at most 100)",
       small},
      {"too large together",
       raw({{"a.txt", std::string(60, 'a'), false}, {"b.txt", std::string(60, 'b'), false}}),
       "too large together", small_total},
      {"bomb ratio", raw({{"bomb.bin", std::string(4u << 20, '\0')}}), "compressed too well"},
      // One entry between one and two times the entry rule's ratio, in an archive that incompressible
      // noise keeps far under the archive rule: only the entry rule can refuse it.
      {"one entry compressed too well", [&] { write_entry_between_ratios(file); },
       "entry \"packed.bin\" is compressed too well"},
      {"other method",
       [&] {
         // bzip2 data must not be inflated as deflate.
         int error = 0;
         zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
         // zip_source_buffer() takes no copy and libzip reads the data in zip_close(), so the text
         // must live until then.
         const std::string text(5000, 'b');
         zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
         const zip_int64_t index = zip_file_add(archive, "a.txt", source, 0);
         zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_BZIP2, 0);
         ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
       },
       "uses compression method 12"},
      {"duplicate name",
       [&] {
         // libzip refuses to add a name twice, so the second name is changed afterwards. The
         // checksum covers the data and not the name, so it still holds.
         write_zip(file, {{"a.txt", "one", false}, {"b.txt", "two", false}});
         patch(file, "b.txt", "a.txt");
       },
       "two entries have the same name"},
      {"truncated",
       [&] {
         write_zip(file, {{"a.txt", "hello"}, {"b.txt", "world"}});
         std::string bytes = read(file);
         // The end record takes the last 22 bytes, so cutting 30 removes it and the tail of the
         // central directory. The beginning stays intact, which gets the file past the first
         // check.
         write(file, bytes.substr(0, bytes.size() - 30));
       },
       "not a readable zip archive"},
      {"corrupt central directory",
       [&] {
         write_zip(file, {{"a.txt", "hello"}});
         patch(file, "PK\x01\x02", "XK\x01\x02");
       },
       "not a readable zip archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row starts without the archive of the row before, so a builder that writes nothing
    // cannot pass on old bytes.
    fs::remove(file);
    c.build();
    // A failed ASSERT inside a builder leaves only the builder, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    gdunzip reader(c.limits);
    EXPECT_FALSE(reader.load(file.string()));
    EXPECT_NE(reader.error().find(c.reason), std::string::npos) << reader.error();
    EXPECT_TRUE(reader.files().empty());
    // Several rows do hold an a.txt, so it is the refused load that makes this fail.
    EXPECT_FALSE(reader.uncompress("a.txt"));
    EXPECT_FALSE(mods::ZipMount::open(file.string(), c.limits));
    // Refusing writes nothing: the archive is all there is.
    EXPECT_EQ(files_below_root().size(), 1u);
  }
}

TEST_F(ZipArchiveTest, DamagedEntryDataIsAnErrorNotWrongBytes) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  std::string noise;
  for (std::uint32_t i = 0, x = 1; i < 100000; ++i)
    noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  // Stored, so that patch() can find "quick" as plain text. "quack" has the same length, which
  // leaves the checksum as the only sign of the change.
  write_zip(path("d.zip"), {{"stored.txt", text, false}, {"noise.bin", noise, false}});
  patch(path("d.zip"), "quick", "quack");
  gdunzip reader;
  ASSERT_TRUE(reader.load(path("d.zip").string())) << reader.error();
  auto bytes = reader.uncompress("stored.txt");
  ASSERT_FALSE(bytes);
  EXPECT_NE(bytes.error().find("is damaged"), std::string::npos) << bytes.error();
  // A file cut short after the load: the other entry fails cleanly too.
  fs::resize_file(path("d.zip"), 60);
  // The first entry alone takes at least 30 + 10 + 43 = 83 bytes for header, name and text, so at
  // 60 bytes nothing of noise.bin is left, though the loaded table still lists it.
  EXPECT_FALSE(reader.uncompress("noise.bin"));
}

TEST_F(ZipArchiveTest, NamesThatAreNotUtf8ReadAsReplacementCharacters) {
  write_raw_zip(path("u.zip"), {{"mod/na\xFFme.txt", "x"}, {"mod/caf\xC3\xA9.txt", "y"}});
  gdunzip reader;
  ASSERT_TRUE(reader.load(path("u.zip").string())) << reader.error();
  ASSERT_EQ(reader.files().size(), 2u);
  EXPECT_EQ(reader.files()[0].file_name, "mod/na\xEF\xBF\xBDme.txt");
  EXPECT_EQ(reader.files()[1].file_name, "mod/caf\xC3\xA9.txt");
  // Lookup goes by the cleaned name, the one that files() shows, and still reaches the entry
  // stored under the raw bytes.
  EXPECT_EQ(*reader.uncompress("mod/na\xEF\xBF\xBDme.txt"), "x");

  struct Case {
    std::string in, out;
  };
  // Each byte that belongs to no valid sequence gets its own U+FFFD, which is EF BF BD: two for C0
  // AF, three for the surrogate. The valid four-byte sequence in the last row passes unchanged.
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},            // cut short
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(mods::sanitize_utf8(c.in), c.out);
}

}  // namespace
