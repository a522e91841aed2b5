// The install store: what the next start puts in place, what it refuses, and its files surviving
// damage and a kill during a save.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files/FileManager.h"
#include "mods/ModsTestSupport.h"
#include "mods/repository/InstallStore.h"

namespace {

using mods::repository::apply_pending_installs;
using mods::repository::InstallStore;
using mods_test::TempDirTest;
using nlohmann::json;
namespace fs = std::filesystem;

// Fixture that keeps both folders under one temporary root. Tests play out a run of the game by
// recording downloads or queueing removals, then call apply_pending_installs for the next start
// and look at the folders and lists on disk.
class InstallStoreTest : public TempDirTest {
 protected:
  fs::path user() const { return root_ / "user"; }
  fs::path mods() const { return root_ / "mods"; }
  // Builds a new InstallStore on each call, so what a test reads back through it has come from the
  // files and not from an object's memory. The FileManager is optional here; the removal tests
  // pass one and keep it alive for the whole call.
  InstallStore store(files::FileManager* files = nullptr) const { return InstallStore(user(), mods(), files); }

  // A finished download in the mod's inbox, recorded pending with its real MD5.
  fs::path download(const std::string& id, const std::string& filename, const std::string& content) {
    // The order matters: the store picks the path, the content is written there, and only then is
    // the MD5 taken from the file on disk. Hashing before the write would record a value that the
    // store refuses.
    InstallStore s = store();
    const auto path = s.modio_download_path(id, {{"filename", filename}});
    EXPECT_TRUE(path);
    write(*path, content);
    const json record = {{"id", 77}, {"filehash", {{"md5", InstallStore::file_md5(*path)}}}};
    EXPECT_TRUE(s.modio_record_pending(id, {{"name", "Mod " + id}, {"profile_url", "https://x/" + id}, {"user_id", 5}},
                                       *path, record));
    return *path;
  }
  json read_json(const fs::path& path) { return json::parse(read(path)); }
};

TEST_F(InstallStoreTest, APendingDownloadIsInstalledAtTheNextStart) {
  const fs::path path = download("1234", "Cool Mod.zip", "zip bytes");
  EXPECT_EQ(path, user() / "modio_inbox" / "1234" / "modio_1234_Cool Mod.zip");
  EXPECT_FALSE(fs::exists(mods() / "modio_1234_Cool Mod.zip"));  // never while the game runs

  // Takes just the two folders, so all it knows about the download has to come from what
  // modio_record_pending left on disk.
  apply_pending_installs(user(), mods());
  const fs::path installed = mods() / "modio_1234_Cool Mod.zip";
  EXPECT_EQ(read(installed), "zip bytes");
  // Compares the whole object, so an extra or missing field fails too. file_id comes from the file
  // record (77), while name, profile_url and user_id come from the mod's own data.
  EXPECT_EQ(store().get_installed("1234"), (json{{"file_id", 77},
                                                  {"filename", "modio_1234_Cool Mod.zip"},
                                                  {"name", "Mod 1234"},
                                                  {"path", installed.string()},
                                                  {"profile_url", "https://x/1234"},
                                                  {"user_id", 5}}));
  // Once installed, both halves of the pending state are gone: the list entry and the mod's inbox
  // folder. A leftover entry would be tried again at the following start.
  EXPECT_TRUE(store().modio_pending().empty());
  EXPECT_FALSE(fs::exists(user() / "modio_inbox" / "1234"));
  // Sorted keys, two-space indentation.
  EXPECT_NE(read(user() / "modio_installed.json").find("{\n  \"1234\": {\n    \"file_id\": 77,"), std::string::npos);
}

TEST_F(InstallStoreTest, ANewFileOfAnotherNameReplacesTheOldOneAndTheSamePathIsKept) {
  download("9", "first.zip", "v1");
  apply_pending_installs(user(), mods());
  download("9", "second.zip", "v2");
  apply_pending_installs(user(), mods());
  // The new copy has another name, so it does not overwrite the old one; the store has to delete
  // first.zip itself, or two versions of mod 9 would sit in the mods folder.
  EXPECT_FALSE(fs::exists(mods() / "modio_9_first.zip"));
  EXPECT_EQ(read(mods() / "modio_9_second.zip"), "v2");
  // Now the old path and the new path are the same. Deleting the old copy after putting the new
  // one in place would remove v3, so this guards the clean-up tested just above.
  download("9", "second.zip", "v3");
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "modio_9_second.zip"), "v3");
  EXPECT_EQ(store().get_installed("9")["path"], (mods() / "modio_9_second.zip").string());
}

TEST_F(InstallStoreTest, ARemovalIsQueuedAndDoneAtTheNextStart) {
  download("55", "gone.zip", "bytes");
  apply_pending_installs(user(), mods());
  {
    // The manager lives only for this block. The start below is given no FileManager, so the
    // queued removal has to outlast this one on disk.
    files::FileManager files(user(), mods());
    store(&files).queue_uninstall("55");
  }
  EXPECT_TRUE(fs::exists(mods() / "modio_55_gone.zip"));  // still there while this run lasts
  // The record goes at once although the file stays until the next start, so for the rest of this
  // run the mod already counts as not installed.
  EXPECT_TRUE(store().get_installed("55").empty());
  apply_pending_installs(user(), mods());
  EXPECT_FALSE(fs::exists(mods() / "modio_55_gone.zip"));
}

TEST_F(InstallStoreTest, InstallingAgainTakesThePathOffTheDeletionQueue) {
  download("55", "back.zip", "v1");
  apply_pending_installs(user(), mods());
  {
    files::FileManager files(user(), mods());
    store(&files).queue_uninstall("55");
  }
  // Gives the same target path as the one waiting for deletion, modio_55_back.zip, so the queue
  // and the pending list now both name it.
  download("55", "back.zip", "v2");
  // The start deletes the queued file first, then installs the new one in its place.
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "modio_55_back.zip"), "v2");
  // A second start with nothing pending. If the path were still on the deletion queue, this is
  // where v2 would vanish, which the check after the first start could not show.
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "modio_55_back.zip"), "v2");
}

TEST_F(InstallStoreTest, IdsThatAreNotDigitsAreRefusedAndNeverBecomePaths) {
  // Placed where the id "../victim" would lead: modio_inbox/../victim is user/victim. Using that
  // id as a folder name would therefore reach this file.
  write(user() / "victim" / "keep.txt", "keep");
  // The last id is all digits but 19 long. It would still fit a signed 64-bit integer, so its
  // refusal shows that valid_id limits the length as well as the characters.
  for (const std::string id : {"", "12a", "-1", "+1", "../victim", "1/2", "1 ", "0x1F", "1234567890123456789"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(InstallStore::valid_id(id));
    EXPECT_FALSE(store().modio_download_path(id, {{"filename", "a.zip"}}));
    // Written again in each round, because a refused recording may delete the file it was given.
    // The MD5 passed below is the file's real one, so a mismatch cannot explain the refusal.
    write(user() / "modio_inbox" / "1" / "modio_1_a.zip", "x");
    EXPECT_FALSE(store().modio_record_pending(id, {}, user() / "modio_inbox" / "1" / "modio_1_a.zip",
                                              {{"filehash", {{"md5", InstallStore::file_md5(user() / "modio_inbox" / "1" / "modio_1_a.zip")}}}}));
  }
  EXPECT_TRUE(store().modio_pending().empty());

  // A hand-written list with a hostile key: installed nowhere, dropped, and its "folder" left alone.
  write(user() / "modio_pending.json",
        R"({"../victim": {"filename": "keep.txt", "md5": ")" + InstallStore::file_md5(user() / "victim" / "keep.txt") + R"("}})");
  // The entry's MD5 matches keep.txt, so the hash check would let it through; it is the key that
  // has to stop it.
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(user() / "victim" / "keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(mods() / "keep.txt"));
  EXPECT_TRUE(store().modio_pending().empty());
}

TEST_F(InstallStoreTest, NamesFromTheServiceAreMadeSafe) {
  // The name is held as json and not as a string so that a case can also stand for a record
  // without one.
  struct Case {
    json filename;
    std::string expected;
  };
  // Spaces and dots are stripped from both ends, then separators and reserved characters become
  // underscores: "../../evil.zip" loses its leading dots, leaving "/../evil.zip", which becomes
  // "_.._evil.zip" behind "modio_1_". A name with nothing left becomes "mod.zip". The ending is
  // matched without regard to case, so PACK.ZIP gains no second one. 130 letters are cut to 120
  // before ".zip" is added. Control characters are dropped, not replaced; that literal is split in
  // two because "\x7fb" would be read as one longer hex escape.
  const std::vector<Case> cases = {
      {"  ..a:b?..  ", "modio_1_a_b_.zip"},
      {"../../evil.zip", "modio_1__.._evil.zip"},
      {"..\\..\\evil.zip", "modio_1__.._evil.zip"},
      {"....", "modio_1_mod.zip"},
      {nullptr, "modio_1_mod.zip"},
      {"", "modio_1_mod.zip"},
      {"PACK.ZIP", "modio_1_PACK.ZIP"},
      {"pack", "modio_1_pack.zip"},
      {std::string(130, 'n'), "modio_1_" + std::string(120, 'n') + ".zip"},
      {"a\x01\x7f" "b.zip", "modio_1_ab.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename.dump());
    // The null case leaves the key out altogether, so it tests a record without a filename, not
    // one whose filename is null.
    const json record = c.filename.is_null() ? json::object() : json{{"filename", c.filename}};
    const auto path = store().modio_download_path("1", record);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, user() / "modio_inbox" / "1" / c.expected);
  }

  // A hand-edited pending name with slashes lands in the mods folder under its safe name, never above it.
  write(user() / "modio_inbox" / "2" / "_.._x.zip", "z");
  // By the rules above "../../x.zip" becomes "_.._x.zip", the name the inbox file was given. The
  // install can only succeed if the cleaned name is used both to find the download and to place
  // it.
  write(user() / "modio_pending.json",
        R"({"2": {"filename": "../../x.zip", "md5": ")" + InstallStore::file_md5(user() / "modio_inbox" / "2" / "_.._x.zip") + R"("}})");
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "_.._x.zip"), "z");
  EXPECT_FALSE(fs::exists(root_ / "x.zip"));
}

TEST_F(InstallStoreTest, AFileThatDoesNotMatchItsMd5IsNeverInstalled) {
  InstallStore s = store();
  // Refused when recorded: the download is discarded.
  const auto path = s.modio_download_path("3", {{"filename", "m.zip"}});
  write(*path, "truncated");
  // Three ways to fail: a well-formed hash of other content, a text that is no hash, and no hash
  // at all. A missing MD5 counts as a mismatch, not as permission to skip the check.
  for (const json& hash : {json{{"md5", std::string(32, '0')}}, json{{"md5", "not a hash"}}, json::object()}) {
    SCOPED_TRACE(hash.dump());
    // The refusal in the round before deleted the file, so each round needs it back; otherwise
    // later rounds would be refused for a missing file.
    write(*path, "truncated");
    EXPECT_FALSE(s.modio_record_pending("3", {}, *path, {{"filehash", hash}}));
    EXPECT_FALSE(fs::exists(*path));
  }
  // A path outside the mod's own inbox folder is refused too.
  write(user() / "elsewhere.zip", "e");
  // The MD5 is correct here, so it is not the hash that gets this file refused but where it lies.
  EXPECT_FALSE(s.modio_record_pending(
      "3", {}, user() / "elsewhere.zip", {{"filehash", {{"md5", InstallStore::file_md5(user() / "elsewhere.zip")}}}}));
  EXPECT_TRUE(s.modio_pending().empty());

  // A bad second download of a mod leaves its good pending one alone.
  download("5", "good.zip", "good");
  // Lands in the same inbox folder as good.zip. Discarding it must therefore delete this one file,
  // not the folder, or the good download would go with it.
  const auto bad = s.modio_download_path("5", {{"filename", "bad.zip"}});
  write(*bad, "bad");
  EXPECT_FALSE(s.modio_record_pending("5", {}, *bad, {{"filehash", {{"md5", std::string(32, 'a')}}}}));
  EXPECT_EQ(s.modio_pending()["5"]["filename"], "modio_5_good.zip");
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "modio_5_good.zip"), "good");
  EXPECT_FALSE(fs::exists(mods() / "modio_5_bad.zip"));

  // Changed after it was recorded: dropped at the start, nothing reaches the mods folder.
  const fs::path recorded = download("4", "m.zip", "good");
  // The content no longer matches the MD5 stored in the pending entry, which shows that the start
  // hashes the file again and does not rely on the check made when it was recorded.
  write(recorded, "tampered");
  apply_pending_installs(user(), mods());
  EXPECT_FALSE(fs::exists(mods() / "modio_4_m.zip"));
  // A mismatch drops the entry for good, unlike a failed copy, which stays pending for another
  // try.
  EXPECT_TRUE(store().modio_pending().empty());
  EXPECT_TRUE(store().get_installed("4").empty());
}

TEST_F(InstallStoreTest, ACopyThatFailsLeavesTheDownloadPending) {
  const fs::path path = download("6", "m.zip", "bytes");
  // The mods folder cannot be made: a file is in its way.
  write(mods(), "in the way");
  apply_pending_installs(user(), mods());
  // The entry and the downloaded file both have to stay, since the next start needs the two
  // together to try again.
  EXPECT_TRUE(store().modio_pending().contains("6"));
  EXPECT_TRUE(fs::exists(path));
  // With the obstacle gone, the next start makes the mods folder itself and finishes the install
  // without a new download.
  fs::remove(mods());
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "modio_6_m.zip"), "bytes");
}

TEST_F(InstallStoreTest, ReconcileDropsPendingValuesWhoseFileIsGoneAndRecordsOfDeletedFiles) {
  const fs::path path = download("7", "m.zip", "bytes");
  // Leaves mod 7 with a pending entry and an inbox folder but no file. Mod 8 is complete, so one
  // start has to drop the first and still install the second.
  fs::remove(path);
  download("8", "kept.zip", "bytes");
  apply_pending_installs(user(), mods());
  EXPECT_FALSE(store().modio_pending().contains("7"));
  EXPECT_FALSE(fs::exists(user() / "modio_inbox" / "7"));
  fs::remove(mods() / "modio_8_kept.zip");
  // Called directly, without a start: the installed record of mod 8 goes because the file it
  // points to was deleted by hand.
  store().reconcile();
  EXPECT_TRUE(store().installed().empty());
}

TEST_F(InstallStoreTest, AWorkshopEntryTheTestStagedIsInstalledAndItsOldCopyRemoved) {
  write(user() / "workshop_inbox" / "31" / "31_pack.zip", "pack");
  write(user() / "workshop_inbox" / "31" / "look.style", "style");
  write(mods() / "31_old.zip", "old");
  // In an entry, "files" holds bare names staged in the item's inbox, while "mods" holds full
  // paths of copies already in the mods folder. Item 31 has both, as in an update; item 32 names a
  // file that was not staged.
  write(user() / "workshop_installed.json", json{{"31",
                                                  {{"item_id", 31},
                                                   {"state", "pending"},
                                                   {"mods", {(mods() / "31_old.zip").string()}},
                                                   {"files", {{"mods", {"31_pack.zip"}}, {"styles", {"look.style"}}}}}},
                                                 {"32", {{"item_id", 32}, {"state", "pending"},
                                                         {"files", {{"mods", {"32_gone.zip"}}}}}},
                                                 {"x", {{"state", "pending"}}}}
                                                .dump());
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "31_pack.zip"), "pack");
  EXPECT_FALSE(fs::exists(user() / "custom" / "look.style"));  // item styles are read from their folder
  EXPECT_FALSE(fs::exists(mods() / "31_old.zip"));
  const json db = store().load_db();
  EXPECT_EQ(db["31"]["state"], "installed");
  // The list is replaced, not extended: the old path is gone from it along with its file, so a
  // later uninstall queues the copy that is really there.
  EXPECT_EQ(db["31"]["mods"], json::array({(mods() / "31_pack.zip").string()}));
  EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / "31"));
  // The entry whose inbox is empty and the one with a non-numeric key are dropped.
  EXPECT_FALSE(db.contains("32"));
  EXPECT_FALSE(db.contains("x"));
}

TEST_F(InstallStoreTest, UninstallingAWorkshopItemQueuesItsCopiesAndClearsItsCache) {
  write(mods() / "40_pack.zip", "pack");
  write(user() / "custom" / "look.style", "style");
  // The upper-case ending must be recognised as well. The next file checks the match on the id:
  // "workshop_40_" fits this name but not "workshop_400_1.zip", whereas a bare "workshop_40" would
  // also take item 400's archive.
  write(user() / "workshop_cache" / "workshop_40_1.ZIP", "cached");
  write(user() / "workshop_cache" / "workshop_400_1.zip", "another item");
  write(user() / "workshop_inbox" / "40" / "40_next.zip", "staged");
  write(user() / "workshop_installed.json",
        json{{"40", {{"state", "installed"}, {"mods", {(mods() / "40_pack.zip").string()}},
                     {"styles", {(user() / "custom" / "look.style").string()}}}},
             {"41", {{"state", "installed"}, {"source", "steam"}}}}
            .dump());
  {
    files::FileManager files(user(), mods());
    store(&files).uninstall("40");
    // Entry 41 lists no copies at all, so uninstalling it has to cope with the missing lists and
    // still drop the entry. The id in the call after it is not numeric and must leave everything
    // checked below undisturbed.
    store(&files).uninstall("41");
    store(&files).uninstall("../40");
  }
  EXPECT_TRUE(fs::exists(mods() / "40_pack.zip"));  // until the next start
  EXPECT_FALSE(fs::exists(user() / "workshop_cache" / "workshop_40_1.ZIP"));
  EXPECT_TRUE(fs::exists(user() / "workshop_cache" / "workshop_400_1.zip"));
  // Staged files go at once, unlike the installed copy. Nothing loaded them in this run, and left
  // in place they could be taken for an install still to be done.
  EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / "40"));
  EXPECT_TRUE(store().load_db().empty());
  apply_pending_installs(user(), mods());
  EXPECT_FALSE(fs::exists(mods() / "40_pack.zip"));
  EXPECT_EQ(read(user() / "custom" / "look.style"), "style");  // an earlier version's copy: the player's
}

TEST_F(InstallStoreTest, DiscardingADownloadDropsItsValueAndInbox) {
  download("12", "a.zip", "a");
  download("13", "b.zip", "b");
  // Mod 13 is there to show that the discard rewrites the list without one entry and does not
  // clear it.
  store().modio_discard("12");
  EXPECT_FALSE(store().modio_pending().contains("12"));
  EXPECT_FALSE(fs::exists(user() / "modio_inbox" / "12"));
  EXPECT_TRUE(store().modio_pending().contains("13"));
}

TEST_F(InstallStoreTest, ATornFileReadsAsEmptyAndIsKeptAsideNotWiped) {
  // Cut off in the middle of a key, as a write that stopped halfway would leave it, so it cannot
  // be parsed.
  const std::string torn = R"({"10": {"file_id": 3, "filename": "modio_10_a.zip", "na)";
  write(user() / "modio_pending.json", torn);
  write(user() / "modio_installed.json", torn);
  EXPECT_TRUE(store().modio_pending().empty());
  EXPECT_TRUE(store().installed().empty());
  download("11", "b.zip", "bytes");  // rewrites the pending list
  apply_pending_installs(user(), mods());  // rewrites the installed database
  for (const char* name : {"modio_pending.json", "modio_installed.json"}) {
    // Ten characters are enough to tell the two apart: the torn text starts with {"10": {"f on one
    // line, while a list saved by the store breaks the line after its first brace.
    EXPECT_EQ(read(user() / (std::string(name) + ".damaged")).substr(0, 10), R"({"10": {"f)") << name;
  }
  EXPECT_TRUE(store().installed().contains("11"));
}

// A child saves two full versions of the lists again and again and is killed at a random moment: what
// is left is always one whole version, never a torn or empty file.
TEST_F(InstallStoreTest, AKillDuringASaveLeavesTheOldOrTheNewList) {
  // Makes a list big enough for a save to take a while, which gives the kill a chance to land
  // inside one. Every entry carries the version number and a filename of forty a's or b's, so a
  // mix of both versions would equal neither.
  const auto version = [](int which) {
    json db = json::object();
    for (int i = 0; i < 4000; ++i) {
      db[std::to_string(100000 + i)] = {{"file_id", which}, {"filename", "modio_x_" + std::string(40, 'a' + which)},
                                        {"name", "Mod"}, {"profile_url", ""}, {"user_id", which}};
    }
    return db;
  };
  const json versions[2] = {version(0), version(1)};
  // Saved before the first fork, so a whole version is on disk even if a child is killed before
  // finishing a single save.
  InstallStore(user(), mods()).save_db(versions[0]);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallStore s(user(), mods());
      // Runs until the kill, so the child never falls through into the parent's checks. Starting
      // at 1 makes the first save of round 0 a real change, since version 0 is already on disk.
      for (int i = 1;; ++i) s.save_db(versions[i % 2]);
    }
    // Waits 40, 63, 86, 109, 132 and 155 ms over the six rounds, so the kills fall at different
    // points of the saving loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 23 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child was ended by a signal; had it exited by itself, the round would say
    // nothing about a kill during a save.
    ASSERT_TRUE(WIFSIGNALED(status));
    // Parses the file directly and not through load_db, so a torn file shows up as a parse error
    // and is not turned into an empty list.
    const json db = read_json(user() / "workshop_installed.json");
    EXPECT_TRUE(db == versions[0] || db == versions[1]);
    EXPECT_FALSE(fs::exists(user() / "workshop_installed.json.damaged"));
  }
  // The killed child's temporary does not disturb the next save.
  InstallStore(user(), mods()).save_db(versions[1]);
  EXPECT_EQ(InstallStore(user(), mods()).load_db(), versions[1]);
}

}  // namespace
