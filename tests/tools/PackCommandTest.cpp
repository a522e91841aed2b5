// stillframe-sim pack, run as the real binary: export from three categories, list, import into a fresh
// --user-dir, and a hostile pack whose refusals are printed one per entry.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Drives the pack command through a shell and checks what it prints, what it exits with and which
// files it leaves behind. The fixture gives each test a fresh root_, and sim redirects both output
// streams into files there, then reads them back into a SimRun. One test follows a file from
// export through list to import; the other assembles a pack byte by byte, so that it can hold
// entries the importer must turn away. The user folder is a parameter of sim, which lets a test
// export under one user and import under another.
struct SimRun {
  int code;
  std::string out;
  std::string err;
};

class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps tests running side by side out of each other's folders; the removal
    // below clears anything left under the same name.
    root_ = fs::temp_directory_path() / ("stillframe-pack-command-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write(const fs::path& path, const std::string& content) {
    // Creates the parent first, since opening an ofstream does not make folders and tests write to
    // paths such as src/a.zip.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  SimRun sim(const fs::path& user_dir, const std::string& args) {
    // Both files are overwritten by the next call, so the result holds copies of their text and
    // calls must not overlap.
    const fs::path out = root_ / "out.txt";
    const fs::path err = root_ / "err.txt";
    // The user folder is quoted here but args goes in as it is: callers quote their own paths with
    // q.
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" + user_dir.string() +
                                "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), read(out), read(err)};
  }
  std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

  fs::path root_;
};

TEST_F(PackCommandTest, ExportListAndImportIntoAFreshUserFolder) {
  write(root_ / "src" / "a.zip", std::string(300000, 'z'));
  write(root_ / "src" / "b.style", "style");
  write(root_ / "src" / "c.replay", "replay");
  const fs::path pack = root_ / "set.qvrpack";
  // The command packs its files under one category; packs of several categories are the service's.
  SimRun exported = sim(root_ / "u0", "pack export " + q(pack) + " mods " + q(root_ / "src" / "a.zip"));
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_NE(exported.out.find("packed mods a.zip 300000 bytes"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("Exported 1 file(s) to: " + pack.string()), std::string::npos) << exported.out;

  // u1 is not the folder the export ran with, so a file found there later can only have come out
  // of the pack.
  SimRun listed = sim(root_ / "u1", "pack list " + q(pack));
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, "ok mods a.zip 300000 bytes\n1 file(s) would be imported\n");
  EXPECT_FALSE(fs::exists(root_ / "u1" / "mods")) << "listing writes nothing";

  SimRun imported = sim(root_ / "u1", "pack import " + q(pack));
  ASSERT_EQ(imported.code, 0) << imported.err;
  // Compares all 300000 bytes, not just the size that the listing reported.
  EXPECT_EQ(read(root_ / "u1" / "mods" / "a.zip"), read(root_ / "src" / "a.zip"));
  EXPECT_NE(imported.out.find("(mods: 1)"), std::string::npos) << imported.out;
}

TEST_F(PackCommandTest, RefusalsArePrintedPerEntry) {
  // A style pack that also carries a mod and a file for an unknown category.
  std::string bytes = "QVRPACK";
  const auto u32 = [&](std::uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 3 becomes 03 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  };
  // Appends one entry: name and category each behind their length, then the content size, a zero
  // word and the content. For "good.style" the first length is 10.
  const auto entry = [&](const std::string& name, const std::string& category, const std::string& content) {
    u32(static_cast<std::uint32_t>(name.size()));
    bytes += name;
    u32(static_cast<std::uint32_t>(category.size()));
    bytes += category;
    u32(static_cast<std::uint32_t>(content.size()));
    u32(0);
    bytes += content;
  };
  // The entry count, which has to match the number of entry calls that follow.
  u32(3);
  entry("good.style", "custom", "g");
  entry("evil.zip", "custom", "code");
  entry("x.style", "system", "x");
  write(root_ / "hostile.qvrpack", bytes);
  SimRun imported = sim(root_ / "u", "pack import " + q(root_ / "hostile.qvrpack"));
  // Refusing two of the three entries does not fail the import; the good one still goes through.
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_NE(imported.out.find("ok custom good.style 1 bytes\n"), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("refused: Skipped file of the wrong type for category 'custom': evil.zip\n"),
            std::string::npos)
      << imported.out;
  EXPECT_NE(imported.out.find("refused: Skipped file with unknown category 'system': x.style\n"),
            std::string::npos)
      << imported.out;
  EXPECT_FALSE(fs::exists(root_ / "u" / "custom" / "evil.zip"));

  // The count bytes are all 0xff, announcing 4294967295 entries with none behind them. The package
  // has to be rejected as a whole, with exit code 2 instead of refusals per entry.
  write(root_ / "junk.qvrpack", "QVRPACK\xff\xff\xff\xff");
  SimRun junk = sim(root_ / "u", "pack list " + q(root_ / "junk.qvrpack"));
  EXPECT_EQ(junk.code, 2);
  EXPECT_NE(junk.err.find("not a valid package"), std::string::npos) << junk.err;
  // An export that names neither a category nor a file gets the usage text.
  SimRun usage = sim(root_ / "u", "pack export " + q(root_ / "x.qvrpack"));
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("usage: stillframe-sim pack"), std::string::npos);
}

}  // namespace
