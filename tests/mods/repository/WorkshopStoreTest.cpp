// The install store's Workshop half: entries the tests write, subscriptions recorded from the store,
// items staged and put in place at the next start, subscriptions kept, and hostile stored files.
#include <map>

#include "engine/Log.h"
#include "files/FileManager.h"
#include "mods/ModsTestSupport.h"
#include "mods/repository/InstallStore.h"

namespace {

using mods::repository::apply_pending_installs;
using mods::repository::InstallStore;
using mods_test::TempDirTest;
using nlohmann::json;
namespace fs = std::filesystem;

// The user folder and the game's mods folder lie side by side under the temporary root, so a file
// written elsewhere under root_ stands outside both of the folders the store is given.
class WorkshopStoreTest : public TempDirTest {
 protected:
  fs::path user() const { return root_ / "user"; }
  fs::path mods() const { return root_ / "game" / "mods"; }
  fs::path styles() const { return user() / "custom"; }
  // Each call builds a new store over the same folders, so nothing held in one object carries over
  // to the next: what a later call sees of an earlier one went through the files. Only the
  // uninstall calls pass a FileManager.
  InstallStore store(files::FileManager* files = nullptr) const { return InstallStore(user(), mods(), files); }
  // Writes past the store, so a test can plant entries of a shape that the store's own methods
  // would refuse.
  void write_db(const json& db) { write(user() / "workshop_installed.json", db.dump()); }
  // Goes through load_db, so it shows what the store accepts. Tests that must prove the file
  // itself did not change compare its raw text with read() instead.
  json db() const { return store().load_db(); }
};

TEST_F(WorkshopStoreTest, EntriesAreFoundByTheirIdAsTextOrNumber) {
  // One row for each way to fail or pass: a mod path, empty lists, a value that is no object, an
  // object with nothing in it, and a good value under an id that is no number.
  write_db({{"10", {{"state", "installed"}, {"mods", {(mods() / "10_a.zip").string()}}}},
            {"11", {{"state", "installed"}, {"source", "steam"}, {"mods", json::array()}, {"styles", json::array()}}},
            {"12", "not an entry"},
            {"13", json::object()},
            {"x1", {{"state", "installed"}}}});
  struct Case {
    std::string id;
    bool managed;
    bool local_copies;
  };
  for (const Case& c : std::vector<Case>{{"10", true, true},
                                         {"11", true, false},
                                         {"12", false, false},
                                         {"13", false, false},
                                         {"14", false, false},
                                         {"x1", false, false},
                                         {"../10", false, false},
                                         {"", false, false}}) {
    SCOPED_TRACE(c.id);
    // Being managed and having copies are separate answers: "11" is managed with both lists empty,
    // while "13" is an object under a good id and still not managed.
    EXPECT_EQ(store().is_managed(c.id), c.managed);
    EXPECT_EQ(InstallStore::has_local_copies(store().get_entry(c.id)), c.local_copies);
    // A refused or unknown id also gives an object, so a caller can look up fields in the result
    // without testing its type first.
    EXPECT_TRUE(store().get_entry(c.id).is_object());
  }
  // JSON keys are text, so the numeric overload has to arrive at the same key "10" as the text
  // one.
  EXPECT_EQ(store().get_entry(std::uint64_t{10}), store().get_entry("10"));
  EXPECT_TRUE(store().is_managed(std::uint64_t{11}));

  struct CopiesCase {
    json entry;
    bool expected;
  };
  // Only a list with something in it counts as copies. A text or an object under "mods" is not
  // empty either, so a bare emptiness test would wrongly accept the second and third rows.
  for (const CopiesCase& c : std::vector<CopiesCase>{{{{"styles", {"/s"}}}, true},
                                                     {{{"mods", "a.zip"}}, false},
                                                     {{{"mods", json::object({{"a", 1}})}}, false},
                                                     {json::array({"mods"}), false},
                                                     {json::object(), false}}) {
    SCOPED_TRACE(c.entry.dump());
    EXPECT_EQ(InstallStore::has_local_copies(c.entry), c.expected);
  }
}

TEST_F(WorkshopStoreTest, ARecordedSubscriptionHasNoLocalCopiesAndKeepsWhatTheMetaLacks) {
  const json first =
      store().record_subscription(std::uint64_t{2001}, {{"title", "Arena"}, {"author", "kit"}, {"time_updated", 500}});
  // The id is the key as text but is kept inside the entry as a number.
  EXPECT_EQ(first["item_id"], 2001);
  EXPECT_EQ(first["title"], "Arena");
  EXPECT_EQ(first["preview_url"], "");
  EXPECT_EQ(first["time_updated"], 500);
  EXPECT_EQ(first["state"], "installed");
  EXPECT_EQ(first["source"], "steam");
  EXPECT_GT(first["installed_at"].get<std::int64_t>(), 0);
  EXPECT_EQ(first["mods"], json::array());
  EXPECT_EQ(first["files"], (json{{"mods", json::array()}, {"styles", json::array()}}));
  EXPECT_FALSE(InstallStore::has_local_copies(first));
  // What is returned equals what was stored, so a caller need not load the entry again.
  EXPECT_EQ(db()["2001"], first);

  // Absent, wrong-typed and non-positive values leave the old ones; lists already there stay.
  json entry = db()["2001"];
  // The list is planted by hand because recording a subscription adds no copies itself; the second
  // recording must carry it over.
  entry["styles"] = {(styles() / "a.style").string()};
  write_db({{"2001", entry}});
  const json second = store().record_subscription(
      "2001", {{"title", 7}, {"author", nullptr}, {"preview_url", "https://img/p.png"}, {"time_updated", -3}});
  EXPECT_EQ(second["title"], "Arena");
  EXPECT_EQ(second["author"], "kit");
  EXPECT_EQ(second["preview_url"], "https://img/p.png");
  EXPECT_EQ(second["time_updated"], 500);
  EXPECT_EQ(second["styles"], json::array({(styles() / "a.style").string()}));
  // The text "900" is not converted to a number, so 500 stays. Meta that is no object at all
  // counts as meta with nothing in it.
  EXPECT_EQ(store().record_subscription("2001", {{"time_updated", "900"}})["time_updated"], 500);
  EXPECT_EQ(store().record_subscription("2001", json::array())["title"], "Arena");

  // Huge texts: titles are cut at a character, an address too long to be one is dropped.
  std::string title;
  // 300 characters make 600 bytes. The limit counts characters, so the kept title is twice
  // MAX_TITLE_CHARS in bytes; a cut by bytes could split a character, and the JSON library throws
  // when it writes broken UTF-8.
  for (int i = 0; i < 300; ++i) title += "\xc3\xa9";  // two bytes a character
  const json huge = store().record_subscription(
      "2002", {{"title", title}, {"author", std::string(1 << 20, 'a')}, {"preview_url", std::string(5000, 'u')}});
  EXPECT_EQ(huge["title"].get<std::string>().size(), 2 * InstallStore::MAX_TITLE_CHARS);
  EXPECT_EQ(huge["author"].get<std::string>().size(), InstallStore::MAX_TITLE_CHARS);
  // A shortened title is still a title, but a shortened address would point somewhere else, so it
  // becomes empty rather than cut.
  EXPECT_EQ(huge["preview_url"], "");

  // A refused id records nothing.
  const std::string before = read(user() / "workshop_installed.json");
  // Refusal is reported as an empty object, which a caller can tell from a recorded entry. The raw
  // text compared below would also show a stray key.
  EXPECT_EQ(store().record_subscription("20x", {{"title", "t"}}), json::object());
  EXPECT_EQ(store().record_subscription("../2001", {{"title", "t"}}), json::object());
  EXPECT_EQ(read(user() / "workshop_installed.json"), before);
}

// The item folder as the store's client leaves it: mods, a style (read from the folder, never staged), a
// same-named zip deeper down, files that are no mod, hidden entries and a link out of the folder.
TEST_F(WorkshopStoreTest, AStagedItemIsInstalledAtTheNextStartAndAnUpdateReplacesItsOldCopies) {
  const fs::path item = root_ / "steam" / "3001";
  write(item / "pack.zip", "pack v1");
  write(item / "extra" / "pack.zip", "deeper pack");
  // The unusual capitals here and in "world.QvrPack" matter: the pack has to be staged although
  // its extension is not in lower case.
  write(item / "look.STYLE", "style");
  write(item / "world.QvrPack", "qvr");
  write(item / "readme.txt", "text");
  write(item / ".hidden.zip", "hidden");
  write(item / ".cache" / "inner.zip", "hidden folder");
  write(root_ / "secret" / "key.zip", "secret");
  // The link's own name and its target both end in .zip, so nothing but its being a link can keep
  // it out.
  fs::create_symlink(root_ / "secret" / "key.zip", item / "link.zip");
  fs::create_directory_symlink(root_ / "secret", item / "linked");

  // Staging only copies into the inbox and marks the entry pending; apply_pending_installs does
  // the rest. The two steps meet through the names kept under "files".
  ASSERT_TRUE(store().stage_item(std::uint64_t{3001}, {{"title", "Pack"}, {"time_updated", 70}}, item));
  const fs::path inbox = user() / "workshop_inbox" / "3001";
  EXPECT_EQ(read(inbox / "3001_pack.zip"), "deeper pack");  // "extra/pack.zip" sorts first
  // "3001_pack.zip" is already taken by the deeper file, so this one gets a counter in front
  // instead of overwriting it.
  EXPECT_EQ(read(inbox / "1_3001_pack.zip"), "pack v1");
  EXPECT_EQ(read(inbox / "3001_world.QvrPack"), "qvr");
  std::vector<std::string> staged;
  for (const auto& entry : fs::directory_iterator(inbox)) staged.push_back(entry.path().filename().string());
  // The count catches whatever the three reads above cannot: the style, the text, the hidden files
  // and both links.
  EXPECT_EQ(staged.size(), 3u);
  EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / ".3001.new"));
  json entry = db()["3001"];
  EXPECT_EQ(entry["state"], "pending");
  EXPECT_EQ(entry["title"], "Pack");
  EXPECT_EQ(entry["time_updated"], 70);
  // These are bare names inside the inbox, in the order they were staged. The "mods" list of the
  // installed entry holds full paths instead.
  EXPECT_EQ(entry["files"]["mods"], json::array({"3001_pack.zip", "1_3001_pack.zip", "3001_world.QvrPack"}));
  EXPECT_EQ(entry["files"]["styles"], json::array());
  EXPECT_FALSE(fs::exists(mods() / "3001_pack.zip"));  // never while the game runs

  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "3001_pack.zip"), "deeper pack");
  EXPECT_EQ(read(mods() / "1_3001_pack.zip"), "pack v1");
  EXPECT_FALSE(fs::exists(styles() / "look.STYLE"));
  EXPECT_FALSE(fs::exists(mods() / "3001_link.zip"));
  entry = db()["3001"];
  EXPECT_EQ(entry["state"], "installed");
  // These paths are the record of what belongs to the item. The next update compares its new files
  // with them to find the copies it must remove.
  EXPECT_EQ(entry["mods"], json::array({(mods() / "3001_pack.zip").string(), (mods() / "1_3001_pack.zip").string(),
                                        (mods() / "3001_world.QvrPack").string()}));
  EXPECT_EQ(entry["styles"], json::array());
  EXPECT_FALSE(fs::exists(inbox));

  // The update drops the deeper zip and the qvrpack: those copies go, the one of the same name stays.
  fs::remove_all(item / "extra");
  fs::remove(item / "world.QvrPack");
  write(item / "pack.zip", "pack v2");
  // Empty meta leaves title and time as they were. With "extra" gone nothing else claims the plain
  // name, so the top-level zip, staged as "1_3001_pack.zip" before, now becomes "3001_pack.zip".
  ASSERT_TRUE(store().stage_item("3001", {}, item));
  entry = db()["3001"];
  EXPECT_EQ(entry["title"], "Pack");
  EXPECT_EQ(entry["time_updated"], 70);
  EXPECT_EQ(entry["files"]["mods"], json::array({"3001_pack.zip"}));
  // Three copies were recorded and one name is staged: "3001_pack.zip" is overwritten with the new
  // content, and the other two are removed as no longer part of the item.
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "3001_pack.zip"), "pack v2");
  EXPECT_FALSE(fs::exists(mods() / "1_3001_pack.zip"));
  EXPECT_FALSE(fs::exists(mods() / "3001_world.QvrPack"));
  EXPECT_EQ(read(root_ / "secret" / "key.zip"), "secret");
}

TEST_F(WorkshopStoreTest, AFailedStagingLeavesTheInboxAndTheEntryAsTheyWere) {
  const fs::path item = root_ / "steam" / "3002";
  write(item / "good.zip", "good");
  // A good staging comes first so that each failure below has an inbox, an entry and a title it
  // could spoil.
  ASSERT_TRUE(store().stage_item("3002", {{"title", "Kept"}}, item));
  const std::string db_before = read(user() / "workshop_installed.json");

  const fs::path texts = root_ / "steam" / "texts";
  write(texts / "a.txt", "a");
  const fs::path unusable = root_ / "steam" / "unusable";
  write(unusable / "fine.zip", "fine");
  // CON is a reserved device name on Windows, even with an extension. One such file fails the
  // whole item although "fine.zip" beside it is good, so an item is never staged in part.
  write(unusable / "con.zip", "a name no system keeps");
  // Four kinds of failure: no path, a folder without mods, a folder with one refused name, and a
  // folder that does not exist.
  for (const fs::path& source : {fs::path(), texts, unusable, root_ / "steam" / "missing"}) {
    SCOPED_TRACE(source.string());
    EXPECT_FALSE(store().stage_item("3002", {{"title", "Changed"}}, source));
    EXPECT_EQ(read(user() / "workshop_inbox" / "3002" / "3002_good.zip"), "good");
    // The side folder must be gone after a failure too, or its remains would lie in the inbox
    // until something else cleared them.
    EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / ".3002.new"));
    EXPECT_EQ(read(user() / "workshop_installed.json"), db_before);
  }
  // With no earlier staging to fall back on, failure must leave neither an inbox folder nor an
  // entry for the new id.
  EXPECT_FALSE(store().stage_item("3003", {}, texts));
  EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / "3003"));
  // Used as a path, this id would lead back to the inbox of 3002, so it has to be refused before
  // any folder name is built from it.
  EXPECT_FALSE(store().stage_item("33/../3002", {}, item));
  EXPECT_FALSE(db().contains("3003"));
}

// A long file name with the id put in front would be cut by the safe-name rule at the next start and
// never be found in the inbox: the staged name is made to fit.
TEST_F(WorkshopStoreTest, ALongFileNameIsStagedUnderANameTheNextStartFinds) {
  const fs::path item = root_ / "steam" / "3004";
  const std::string long_name = std::string(130, 'n') + ".zip";
  write(item / long_name, "long");
  // The same long name twice also needs the counter in front, and that has to fit within the limit
  // as well without making the two names equal.
  write(item / "sub" / long_name, "long too");
  ASSERT_TRUE(store().stage_item("3004", {}, item));
  const json names = db()["3004"]["files"]["mods"];
  ASSERT_EQ(names.size(), 2u);
  for (const json& name : names) {
    // The name has 134 characters and "3004_" makes it 139. It is shortened to 120 from the middle
    // part, so the last four, from position 116, are still ".zip" and the file still counts as a
    // mod.
    EXPECT_EQ(name.get<std::string>().size(), 120u);
    EXPECT_EQ(InstallStore::safe_file_name(name.get<std::string>()), name.get<std::string>());
    EXPECT_EQ(name.get<std::string>().substr(116), ".zip");
  }
  apply_pending_installs(user(), mods());
  EXPECT_EQ(db()["3004"]["state"], "installed");
  EXPECT_EQ(db()["3004"]["mods"].size(), 2u);
}

// Answers from plain fields and notes each question and each subscription in order, so a test can
// check what was asked as well as what was done.
class FakeWorkshop : public mods::repository::WorkshopSubscriptions {
 public:
  bool store_started() const override { return started; }
  std::int64_t running_app_id() const override { return running; }
  std::int64_t workshop_app_id() const override { return 4242; }
  std::uint32_t item_state(std::uint64_t item_id) override {
    asked.push_back(item_id);
    // An id that is not listed reads as 0, which means no flags and so not subscribed.
    return states[item_id];
  }
  void subscribe_item(std::uint64_t item_id) override { subscribed.push_back(item_id); }

  // Left as they are, these values describe a started store running the Workshop's own
  // application, the one state in which subscriptions are looked at.
  bool started = true;
  std::int64_t running = 4242;
  std::map<std::uint64_t, std::uint32_t> states;
  std::vector<std::uint64_t> asked;
  std::vector<std::uint64_t> subscribed;
};

TEST_F(WorkshopStoreTest, OnlyItemsWithLocalCopiesThatLostTheirSubscriptionAreSubscribedAgain) {
  const json copies = {{"state", "installed"}, {"mods", {(mods() / "x.zip").string()}}};
  // The last two rows have a copy under an id that is no number, and a good id whose value is no
  // entry. Neither may lead to a question to the store.
  write_db({{"501", copies},                                                     // unsubscribed: again
            {"502", copies},                                                     // subscribed
            {"503", {{"state", "installed"}, {"styles", {(styles() / "s.style").string()}}}},  // unsubscribed
            {"504", {{"state", "installed"}, {"source", "steam"}, {"mods", json::array()}}},  // no copies
            {"50x", copies},
            {"505", "no entry"}});
  struct Case {
    const char* name;
    bool started;
    std::int64_t running;
    std::vector<std::uint64_t> subscribed;
  };
  for (const Case& c : std::vector<Case>{{"store not started", false, 4242, {}},
                                         {"another application", true, 99, {}},
                                         {"no store", true, 0, {}},
                                         {"the game's Workshop", true, 4242, {501, 503}}}) {
    SCOPED_TRACE(c.name);
    FakeWorkshop workshop;
    workshop.started = c.started;
    workshop.running = c.running;
    // 503 has a flag set but not the subscribed one, so the state must be tested for that bit. A
    // test for "not zero" would take 503 as subscribed and leave it out.
    workshop.states = {{501, 0}, {502, mods::repository::STATE_SUBSCRIBED | 4u}, {503, 4u}};
    engine::LogCapture log;
    store().ensure_subscriptions(workshop);
    EXPECT_EQ(workshop.subscribed, c.subscribed);
    if (c.subscribed.empty()) {
      // Without the right application running, a state of 0 would look just like a lost
      // subscription, so the items must not even be asked about.
      EXPECT_TRUE(workshop.asked.empty());
    } else {
      // 504 is missing because it has no local copies. The order follows the sorted keys of the
      // stored file.
      EXPECT_EQ(workshop.asked, (std::vector<std::uint64_t>{501, 502, 503}));
      EXPECT_TRUE(log.contains("Workshop: re-subscribing 501"));
      EXPECT_TRUE(log.contains("Workshop: re-subscribing 503"));
      EXPECT_FALSE(log.contains("re-subscribing 502"));
    }
  }
}

// Stored files that point out of the store's folders, climb with "..", use absolute paths, hold the
// wrong types or huge texts: the next start and an uninstall touch nothing outside, and never crash.
TEST_F(WorkshopStoreTest, HostileStoredFilesNeverReachOutsideTheStoresFolders) {
  const fs::path victim = root_ / "victim" / "keep.zip";
  // This one lies inside the user folder but outside custom/, so a check against the user folder
  // alone would not protect it.
  const fs::path replay = user() / "replay" / "best.replay";
  const std::string huge(1 << 20, 'h');
  struct Case {
    const char* name;
    json installed;            // workshop_installed.json
    json modio_installed;      // modio_installed.json
    const char* uninstall_id;  // a Workshop uninstall before the start, or none
  };
  const std::string outside = victim.string();
  // The text begins with the mods folder, so comparing beginnings would accept it; two steps up
  // from game/mods it reaches root_ and then the victim.
  const std::string climbing = (mods() / ".." / ".." / "victim" / "keep.zip").string();
  // The paths are chosen to hit a real file if followed. From user/workshop_inbox/604,
  // "../../../victim/keep.zip" climbs three levels to root_ and finds the victim, so a change that
  // follows it shows up as a failure below.
  const std::vector<Case> cases = {
      {"an old copy outside the mods folder",
       {{"601", {{"state", "pending"}, {"mods", {outside, climbing}}, {"files", {{"mods", {"601_a.zip"}}}}}}},
       json::object(), nullptr},
      {"an old style copy that is a replay",
       {{"602", {{"state", "pending"}, {"styles", {replay.string()}}, {"files", {{"styles", {"a.style"}}}}}}},
       json::object(), nullptr},
      {"uninstalling copies outside their folders",
       {{"603", {{"state", "installed"}, {"mods", {outside, climbing, replay.string()}}, {"styles", {replay.string()}}}}},
       json::object(), "603"},
      {"staged names that climb or are absolute",
       {{"604", {{"state", "pending"}, {"files", {{"mods", {"../../../victim/keep.zip", outside}}}}}}},
       json::object(), nullptr},
      {"an installed repository file outside the mods folder",
       json::object(), {{"77", {{"path", outside}, {"filename", "keep.zip"}}}}, nullptr},
      {"wrong types everywhere",
       {{"605", {{"state", "pending"}, {"mods", outside}, {"styles", 5}, {"files", {{"mods", outside}}}}},
        {"606", {{"state", 1}, {"files", json::array({outside})}}},
        {"607", json::array({outside})},
        {"../victim", {{"state", "pending"}, {"files", {{"mods", {"keep.zip"}}}}}}},
       {{"78", {{"path", 12}}}, {"79", json::array({outside})}}, "605"},
      {"huge texts",
       {{"608", {{"state", "pending"}, {"title", huge}, {"mods", {huge}}, {"files", {{"mods", {huge}}}}}}},
       {{"80", {{"path", huge}}}}, "608"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty folders and a rewritten victim, so neither leftovers nor damage
    // from one case can hide or cause a result in the next.
    fs::remove_all(user());
    fs::remove_all(mods());
    write(victim, "victim");
    write(replay, "replay");
    // Gives the pending entries 601 and 602 their staged files, so the start has something to work
    // on when it meets their old copies.
    write(user() / "workshop_inbox" / "601" / "601_a.zip", "a");
    write(user() / "workshop_inbox" / "602" / "a.style", "a");
    write(user() / "workshop_installed.json", c.installed.dump());
    write(user() / "modio_installed.json", c.modio_installed.dump());
    if (!c.modio_installed.empty()) {
      // A new download of the mod would replace the recorded file, were it ours.
      const auto path = store().modio_download_path("77", {{"filename", "new.zip"}});
      write(*path, "new");
      // The recorded md5 is that of the file just written, so the download is in order and the
      // start gets as far as the old path recorded for "77".
      ASSERT_TRUE(store().modio_record_pending(
          "77", {}, *path, {{"id", 1}, {"filehash", {{"md5", InstallStore::file_md5(*path)}}}}));
      files::FileManager files(user(), mods());
      // 78 has a number as its path and 80 a huge text, so the uninstall queue has to cope with
      // both. In the case with only "77" these ids are unknown, which must do no harm either.
      store(&files).queue_uninstall("78");
      store(&files).queue_uninstall("80");
    }
    if (c.uninstall_id) {
      files::FileManager files(user(), mods());
      store(&files).uninstall(c.uninstall_id);
    }
    // The second start works on the files the first one left behind, so what the first writes must
    // be acceptable input too.
    apply_pending_installs(user(), mods());
    apply_pending_installs(user(), mods());
    EXPECT_EQ(read(victim), "victim");
    EXPECT_EQ(read(replay), "replay");
    // Reducing a climbing or absolute name to its last part would keep the victim whole but still
    // put a "keep.zip" among the mods; that is ruled out as well.
    EXPECT_FALSE(fs::exists(mods() / "keep.zip"));
    EXPECT_TRUE(store().load_db().is_object());
  }
}

// Copying or writing a value nested this deep would recurse a million levels and end the program.
TEST_F(WorkshopStoreTest, AFileNestedTooDeepReadsAsDamagedAndIsKeptAside) {
  // The text is valid JSON, so a syntax check alone would accept it. Only its depth makes it count
  // as damaged.
  const std::string deep = R"({"1": )" + std::string(1000000, '[') + std::string(1000000, ']') + "}";
  // Sixty arrays inside two objects make 62 levels, so the limit must lie above that.
  const std::string fine = R"({"2": {"state": "installed", "x": )" + std::string(60, '[') + std::string(60, ']') + "}}";
  for (const char* name : {"workshop_installed.json", "modio_pending.json", "modio_installed.json",
                           "workshop_collections.json"}) {
    write(user() / name, deep);
  }
  EXPECT_TRUE(store().load_db().empty());
  EXPECT_TRUE(store().modio_pending().empty());
  EXPECT_TRUE(store().installed().empty());
  EXPECT_TRUE(store().list_collections().empty());
  apply_pending_installs(user(), mods());
  store().record_subscription("5", {});
  store().create_collection("c");
  const auto path = store().modio_download_path("6", {});
  write(*path, "z");
  // Recording a download with a matching md5 gives the next start a real install to carry out
  // after the damaged files were met.
  ASSERT_TRUE(store().modio_record_pending("6", {}, *path, {{"filehash", {{"md5", InstallStore::file_md5(*path)}}}}));
  apply_pending_installs(user(), mods());
  for (const char* name : {"workshop_installed.json", "modio_pending.json", "modio_installed.json",
                           "workshop_collections.json"}) {
    SCOPED_TRACE(name);
    // The stores were written again after the damage was found, so this also shows that later
    // writes do not replace the copy kept aside.
    EXPECT_EQ(read(user() / (std::string(name) + ".damaged")), deep);
  }
  EXPECT_TRUE(db().contains("5"));
  // Nesting as deep as any real file stays readable.
  write(user() / "workshop_installed.json", fine);
  EXPECT_TRUE(db().contains("2"));
}

// A link planted in an inbox is no staged file: what it points to never reaches the mods folder.
TEST_F(WorkshopStoreTest, ALinkInAnInboxIsNeverInstalled) {
  write(root_ / "secret.zip", "secret");
  fs::create_directories(user() / "workshop_inbox" / "701");
  // The link has exactly the name the entry expects, so it cannot be passed over as an unknown
  // file.
  fs::create_symlink(root_ / "secret.zip", user() / "workshop_inbox" / "701" / "701_s.zip");
  fs::create_directories(user() / "modio_inbox" / "702");
  fs::create_symlink(root_ / "secret.zip", user() / "modio_inbox" / "702" / "modio_702_s.zip");
  write_db({{"701", {{"state", "pending"}, {"files", {{"mods", {"701_s.zip"}}}}}}});
  // The md5 is that of the link's target, so a check that reads through the link would match. The
  // link itself has to be what is refused.
  write(user() / "modio_pending.json",
        json{{"702", {{"filename", "modio_702_s.zip"}, {"md5", InstallStore::file_md5(root_ / "secret.zip")}}}}.dump());
  apply_pending_installs(user(), mods());
  EXPECT_FALSE(fs::exists(mods() / "701_s.zip"));
  EXPECT_FALSE(fs::exists(mods() / "modio_702_s.zip"));
  // Nothing usable is left in either inbox: both are dropped, the links with them, never their targets.
  EXPECT_FALSE(db().contains("701"));
  EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / "701"));
  EXPECT_TRUE(store().modio_pending().empty());
  EXPECT_EQ(read(root_ / "secret.zip"), "secret");
}

TEST_F(WorkshopStoreTest, TheMobileModsFolderIsInTheUserFolderAndIsMadeWhenMissing) {
  EXPECT_EQ(InstallStore::default_mods_dir(user(), true), user() / "mods");
  EXPECT_TRUE(fs::is_directory(user() / "mods"));
  // This is checked before any store is built, because the store() call below is what brings the
  // game's mods folder into being.
  EXPECT_FALSE(fs::exists(mods()));
  EXPECT_EQ(store().mods_dir(), mods());
  EXPECT_TRUE(fs::is_directory(mods()));
}

// The start names what it drops for its shape and keeps the original beside it, and moves a file that
// does not read aside at once rather than at the next write.
TEST_F(WorkshopStoreTest, TheStartNamesMalformedEntriesItDropsAndKeepsTheDamagedOriginal) {
  // Entry "32" needs its file to exist. It lies outside the user folder, so clearing that folder
  // for each case leaves it alone.
  write(mods() / "m.zip", "m");
  struct Case {
    const char* file;
    json content;
    const char* key;  // the entry dropped, which the log names
  };
  // Each row holds exactly one bad entry, which the count in the log message depends on; any
  // neighbour is well formed and must not be counted.
  const std::vector<Case> cases = {
      {"workshop_installed.json", {{"7", "not an entry"}, {"8", {{"state", "installed"}}}}, "7"},
      {"workshop_installed.json", {{"x9", {{"state", "installed"}}}, {"8", {{"state", "installed"}}}}, "x9"},
      {"modio_pending.json", {{"21", {{"filename", 5}}}}, "21"},
      {"modio_installed.json", {{"31", {{"path", 12}}}, {"32", {{"path", (mods() / "m.zip").string()}}}}, "31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.dump());
    fs::remove_all(user());
    const fs::path path = user() / c.file;
    write(path, c.content.dump());
    engine::LogCapture log;
    apply_pending_installs(user(), mods());
    EXPECT_TRUE(log.contains(std::string("dropped 1 malformed entry \"") + c.key + "\"")) << c.file;
    EXPECT_EQ(read(user() / (std::string(c.file) + ".damaged")), c.content.dump());
    // The file must still be there and parse, even in the "21" row, where dropping the one entry
    // leaves nothing.
    EXPECT_FALSE(json::parse(read(path)).contains(c.key));
  }
  // A file that does not parse is moved aside by the start itself, with a word.
  for (const char* name : {"workshop_installed.json", "modio_pending.json", "modio_installed.json"}) {
    SCOPED_TRACE(name);
    fs::remove_all(user());
    write(user() / name, "{not json");
    engine::LogCapture log;
    apply_pending_installs(user(), mods());
    EXPECT_TRUE(log.contains(std::string(name) + " was damaged; kept as " + name + ".damaged"));
    EXPECT_EQ(read(user() / (std::string(name) + ".damaged")), "{not json");
  }
}

// Item styles are read from the item folders: staging never copies one into custom/, so a player's own
// style of the same name stays, and an item of styles alone stages nothing.
TEST_F(WorkshopStoreTest, AWorkshopStyleIsNeverCopiedOverThePlayersOwnStyle) {
  write(styles() / "Fox.style", "mine");
  const fs::path item = root_ / "steam" / "3005";
  write(item / "Fox.style", "theirs");
  write(item / "Wolf.style", "wolf");
  // With only styles in the folder there is nothing to stage, which counts as failure. Adding one
  // zip makes the same item stageable.
  EXPECT_FALSE(store().stage_item("3005", {}, item));
  write(item / "pack.zip", "pack");
  ASSERT_TRUE(store().stage_item("3005", {}, item));
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(styles() / "Fox.style"), "mine");
  EXPECT_FALSE(fs::exists(styles() / "Wolf.style"));
  EXPECT_EQ(read(mods() / "3005_pack.zip"), "pack");
  EXPECT_EQ(db()["3005"]["state"], "installed");
  // The list stays empty although the item has two styles, so no later removal can take them for
  // copies of the item.
  EXPECT_EQ(db()["3005"]["styles"], json::array());
}

// Earlier versions copied item styles into custom/ and recorded them (and staged some still waiting in
// the inbox): the start keeps every copy as the player's own, and neither an update nor an uninstall
// of the item removes one.
TEST_F(WorkshopStoreTest, StyleCopiesOfEarlierVersionsStayAsThePlayersOwn) {
  write(styles() / "Old.style", "copied before");
  write(mods() / "3007_pack.zip", "pack v1");
  write(user() / "workshop_inbox" / "3008" / "Waiting.style", "staged before");
  // 3007 has a style copy already in custom/; 3008 is still pending and its inbox holds nothing
  // but a style.
  write_db({{"3007",
             {{"state", "installed"},
              {"mods", {(mods() / "3007_pack.zip").string()}},
              {"styles", {(styles() / "Old.style").string()}}}},
            {"3008", {{"state", "pending"}, {"files", {{"mods", json::array()}, {"styles", {"Waiting.style"}}}}}}});
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(styles() / "Old.style"), "copied before");
  EXPECT_FALSE(fs::exists(styles() / "Waiting.style"));
  // Emptying the list is what turns the copy into the player's own: the item no longer lays claim
  // to the path.
  EXPECT_EQ(db()["3007"]["styles"], json::array());
  // The waiting style is not put in place, yet the entry is not dropped, unlike one whose staged
  // mods prove unusable. It counts as installed and its inbox is cleared.
  EXPECT_EQ(db()["3008"]["state"], "installed");
  EXPECT_FALSE(fs::exists(user() / "workshop_inbox" / "3008"));

  const fs::path item = root_ / "steam" / "3007";
  write(item / "pack.zip", "pack v2");
  write(item / "Old.style", "new look");
  ASSERT_TRUE(store().stage_item("3007", {}, item));
  apply_pending_installs(user(), mods());
  EXPECT_EQ(read(mods() / "3007_pack.zip"), "pack v2");
  EXPECT_EQ(read(styles() / "Old.style"), "copied before");

  // The start has emptied the style list by now, so it is written back. The uninstall then meets a
  // recorded style and must spare it by itself.
  write_db({{"3007",
             {{"state", "installed"},
              {"mods", {(mods() / "3007_pack.zip").string()}},
              {"styles", {(styles() / "Old.style").string()}}}}});
  {
    // The FileManager is gone before the start below runs, and the removal is checked only after
    // that start.
    files::FileManager files(user(), mods());
    store(&files).uninstall("3007");
  }
  apply_pending_installs(user(), mods());
  EXPECT_FALSE(fs::exists(mods() / "3007_pack.zip"));
  EXPECT_EQ(read(styles() / "Old.style"), "copied before");
}

}  // namespace
