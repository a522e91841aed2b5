// The sign-in token file: sealed round trips, files that must not open, its mode, and the log.
#include <sys/stat.h>

#include <functional>

#include "engine/Log.h"
#include "mods/ModsTestSupport.h"
#include "mods/repository/TokenStore.h"

namespace {

using mods::repository::AuthTokens;
using mods::repository::TokenRead;
using mods::repository::TokenStore;
using mods_test::TempDirTest;
namespace fs = std::filesystem;

// Both token strings begin with "secret-", so a single search of a file or log line finds either
// of them.
const AuthTokens TOKENS{"secret-access-7f3a", "secret-refresh-91bc", 1900000000, 4242};

// Each store() call returns a new object with the same folder, device id and name. A write and a
// later read therefore share nothing but the files, and the key has to be derived again from the
// salt on disk.
class TokenStoreTest : public TempDirTest {
 protected:
  TokenStore store() { return TokenStore(root_, "machine-a", "Stillframe"); }
};

TEST_F(TokenStoreTest, RoundTripKeepsEveryFieldAndNeverStoresTheClearText) {
  ASSERT_TRUE(store().write(TOKENS));
  const auto result = store().read();
  EXPECT_EQ(result.status, TokenRead::Ok);
  EXPECT_EQ(result.tokens, TOKENS);
  const std::string raw = read(root_ / "modio_auth.cfg");
  EXPECT_EQ(raw.find("secret-access"), std::string::npos);
  // Looks for the field name as well as the value, so a file that hid the token but left the JSON
  // around it readable would fail too.
  EXPECT_EQ(raw.find("access_token"), std::string::npos);
}

TEST_F(TokenStoreTest, EachWriteTakesAFreshNonceAndTheSaltStays) {
  ASSERT_TRUE(store().write(TOKENS));
  const std::string first = read(root_ / "modio_auth.cfg");
  const std::string salt = read(root_ / "modio_auth.salt");
  // The same tokens under the same key: with a repeated nonce the second file would match the
  // first byte for byte.
  ASSERT_TRUE(store().write(TOKENS));
  EXPECT_NE(read(root_ / "modio_auth.cfg"), first);
  EXPECT_EQ(read(root_ / "modio_auth.salt"), salt);
}

TEST_F(TokenStoreTest, FileAndSaltAreOwnerOnly) {
  // Clears the process-wide mask so that it cannot tighten the mode; 0600 then has to come from
  // the store. It is put back before ASSERT_TRUE, which leaves the test on failure and would
  // otherwise pass the open mask on to later tests.
  const mode_t old_mask = ::umask(0);
  const bool written = store().write(TOKENS);
  ::umask(old_mask);
  ASSERT_TRUE(written);
  for (const char* name : {"modio_auth.cfg", "modio_auth.salt"}) {
    struct stat info {};
    ASSERT_EQ(::stat((root_ / name).c_str(), &info), 0) << name;
    // st_mode also holds the file type, so it is masked down to the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  // No temporary is left behind.
  EXPECT_EQ(files_below_root().size(), 2u);
}

TEST_F(TokenStoreTest, AnEmptyDeviceIdStillGivesAKeyOfItsOwnPerInstall) {
  // With no device id and equal names, the salt is all that differs between the two keys.
  const auto a = TokenStore::derive_key("", "Sframe", std::string(16, 'a'));
  const auto b = TokenStore::derive_key("", "Sframe", std::string(16, 'b'));
  EXPECT_NE(a, b);
}

// Every way a file can fail to open: it is deleted, nothing of it is used, and the next write works.
TEST_F(TokenStoreTest, AFileThatFailsToOpenIsSignedOutAndReplaced) {
  // Each case writes a good file, applies damage to it or its salt, then opens it with the store
  // that reader builds. "another device" damages nothing and changes just the reader.
  struct Case {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& salt)> damage;
    std::function<TokenStore(const fs::path&)> reader;
  };
  const auto same = [](const fs::path& root) { return TokenStore(root, "machine-a", "Stillframe"); };
  // Counts back from the end, so 1 is the last byte. XOR with 0x01 changes any byte value, so the
  // damage can never leave the file as it was; the file must hold at least from_end bytes.
  const auto flip = [](std::size_t from_end) {
    return [from_end](const fs::path& file, const fs::path&) {
      std::string raw = read(file);
      raw[raw.size() - from_end] ^= 0x01;
      write(file, raw);
    };
  };
  const std::vector<Case> cases = {
      {"tag byte flipped", flip(1), same},
      {"cipher text byte flipped", flip(20), same},
      {"header changed", [](const fs::path& file, const fs::path&) {
         std::string raw = read(file);
         raw[3] = '2';
         write(file, raw);
       }, same},
      {"cut short", [](const fs::path& file, const fs::path&) { write(file, read(file).substr(0, 30)); }, same},
      {"empty file", [](const fs::path& file, const fs::path&) { write(file, ""); }, same},
      {"clear JSON", [](const fs::path& file, const fs::path&) { write(file, R"({"access_token":"x"})"); }, same},
      {"another device", [](const fs::path&, const fs::path&) {},
       [](const fs::path& root) { return TokenStore(root, "machine-b", "Stillframe"); }},
      {"another salt", [](const fs::path&, const fs::path& salt) { write(salt, std::string(16, 'z')); }, same},
      {"salt missing", [](const fs::path&, const fs::path& salt) { fs::remove(salt); }, same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps a replaced or missing salt from affecting the next one. It does not
    // exist yet, so the first write has to create it.
    const fs::path root = root_ / c.name;
    ASSERT_TRUE(same(root).write(TOKENS));
    c.damage(root / "modio_auth.cfg", root / "modio_auth.salt");
    const auto result = c.reader(root).read();
    EXPECT_EQ(result.status, TokenRead::Unreadable);
    EXPECT_EQ(result.tokens, AuthTokens{});
    EXPECT_FALSE(fs::exists(root / "modio_auth.cfg"));
    // Uses the case's own reader, so signing in again must work with whatever salt and device id
    // it now has, including when the salt was deleted.
    ASSERT_TRUE(c.reader(root).write(TOKENS));
    EXPECT_EQ(c.reader(root).read().tokens, TOKENS);
  }
}

TEST_F(TokenStoreTest, ATextThatIsNoObjectSignsOutButKeepsTheFile) {
  // Sealed correctly, but not a JSON object: the key matched, so the file is ours and stays.
  ASSERT_TRUE(store().write(TOKENS));
  const std::string salt = read(root_ / "modio_auth.salt");
  // Must use the same device id and name as store(), and the salt already on disk. Otherwise the
  // file would fail to open, and the test would see Unreadable instead of NotObject.
  const auto key = TokenStore::derive_key("machine-a", "Stillframe", salt);
  write(root_ / "modio_auth.cfg", TokenStore::seal(key, "[1, 2]"));
  const auto result = store().read();
  EXPECT_EQ(result.status, TokenRead::NotObject);
  EXPECT_EQ(result.tokens, AuthTokens{});
  EXPECT_TRUE(fs::exists(root_ / "modio_auth.cfg"));
}

TEST_F(TokenStoreTest, NoFileIsSignedOut) { EXPECT_EQ(store().read().status, TokenRead::Missing); }

TEST_F(TokenStoreTest, AFolderThatCannotBeWrittenWarnsWithoutTheToken) {
  engine::LogCapture log;
  // A regular file in place of the folder stops the write even for a user whom permission bits
  // would not hold back.
  write(root_ / "blocked", "a file where the folder should be");
  TokenStore blocked(root_ / "blocked", "machine-a");
  EXPECT_FALSE(blocked.write(TOKENS));
  EXPECT_TRUE(log.contains("ModIOAuth: could not open "));
  EXPECT_TRUE(log.contains(" for writing"));
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text().find("secret-"), std::string::npos) << line.text();
  }
}

TEST_F(TokenStoreTest, TheTokenNeverReachesTheLog) {
  engine::LogCapture log;
  ASSERT_TRUE(store().write(TOKENS));
  store().read();
  // Comes last because a failed open deletes the token file, which would leave the read before it
  // nothing to open.
  TokenStore(root_, "machine-b").read();  // the failing open logs a warning
  // Without at least one captured line the loop below would pass without checking anything.
  ASSERT_FALSE(log.lines().empty());
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text().find("secret-"), std::string::npos) << line.text();
  }
}

}  // namespace
