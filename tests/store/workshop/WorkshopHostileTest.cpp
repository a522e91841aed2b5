// What the store and the Workshop folders give is untrusted: hostile rows, install information and item
// folders, and the fallbacks without a store.
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <limits>

#include "FakeStore.h"
#include "WorkshopFixture.h"
#include "store/workshop/SteamWorkshop.h"

namespace workshop_testing {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using repository::WorkshopAPI;

struct RowCase {
  const char* name;
  Dictionary row;
  std::string persona;
  std::function<void(const std::optional<QJsonObject>&)> check;
};

// Starts from a row that passes the checks and replaces only the fields given, so a case's outcome
// can be put down to the one value it changes. For example, a title of 5 still comes with id 123
// and result 1.
Dictionary row_with(std::initializer_list<std::pair<const char*, Variant>> fields) {
  Dictionary row{{"result", 1}, {"file_id", 123}, {"title", "Item"}, {"steam_id_owner", 1001}};
  for (const auto& [key, value] : fields) row.set(key, value);
  return row;
}

TEST(WorkshopHostileData, QueryRowsAreCheckedWhereRead) {
  // Half a million two-byte characters, a million bytes in all. A cut at an arbitrary byte could
  // fall between the two halves of one.
  const std::string one_mb_of_e_acute = [] {
    std::string s;
    for (int i = 0; i < 500000; ++i) s += "\xC3\xA9";
    return s;
  }();
  // The client keeps 32 of these hundred.
  Array many_tags;
  for (int i = 0; i < 100; ++i) many_tags.push_back("tag" + std::to_string(i));
  // Adding two of these would overflow a signed 64-bit integer. The expected total is 2^41, so the
  // counts are held down before they can wrap.
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  // A refused row comes back as an empty optional, not as an object with blank fields.
  const auto skipped = [](const std::optional<QJsonObject>& r) { EXPECT_FALSE(r); };
  // Wrong types are not converted: an id of "123" or a result of "1" refuses the row, although the
  // text reads as a valid number. Text fields are cut to a length instead, and a tag that is
  // blank, too long or not text is dropped while its neighbours stay.
  const std::vector<RowCase> cases = {
      {"a title far over the store's bound is cut", row_with({{"title", std::string(10000, 'a')}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["name"].toString().size(), 128); }},
      {"a description of a megabyte is cut at a character boundary", row_with({{"description", one_mb_of_e_acute}}), "ann",
       [](const auto& r) {
         const QString d = (*r)["description_plaintext"].toString();
         EXPECT_EQ(d.size(), 4000);
         // Decoding puts U+FFFD where a character was split, so its absence shows the cut fell
         // between characters.
         EXPECT_FALSE(d.contains(QChar(0xFFFD)));
         EXPECT_EQ((*r)["summary"].toString().size(), 243);
       }},
      {"a title of the wrong type", row_with({{"title", 5}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["name"].toString(), "Untitled"); }},
      {"an id given as text", row_with({{"file_id", "123"}}), "ann", skipped},
      {"a negative id", row_with({{"file_id", -5}}), "ann", skipped},
      {"the other id key", [] {
         Dictionary d = row_with({});
         // The usual key has to go, otherwise its 123 would still be there to read and the other
         // key would not be put to the test.
         d.erase("file_id");
         d.set("published_file_id", 77);
         return d;
       }(),
       "ann", [](const auto& r) { EXPECT_EQ((*r)["id"].toString(), "77"); }},
      {"a failed row", row_with({{"result", 2}}), "ann", skipped},
      {"a result of the wrong type", row_with({{"result", "1"}}), "ann", skipped},
      {"an empty row", Dictionary(), "ann", skipped},
      {"tags of the wrong types", row_with({{"tags", Array{1, "Mod", Dictionary(), "  ", std::string(300, 'x')}}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["tags"].toArray(), QJsonArray{"Mod"}); }},
      {"a hundred tags", row_with({{"tags", Variant(many_tags)}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["tags"].toArray().size(), 32); }},
      {"tags as one text with a blank part", row_with({{"tags", "Mod, ,Stage"}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["tags"].toArray(), (QJsonArray{"Mod", "Stage"})); }},
      {"negative and wrong-typed votes", row_with({{"votes_up", -5}, {"votes_down", "3"}}), "ann",
       [](const auto& r) {
         // The negative count becomes 0 and the text "3" counts as 0 as well, so the total is 0
         // and not 3 or -2.
         EXPECT_EQ((*r)["workshop_votes_up"].toInteger(), 0);
         EXPECT_EQ((*r)["stats"].toObject()["ratings_total"].toInteger(), 0);
       }},
      {"vote counts that would overflow their sum", row_with({{"votes_up", huge}, {"votes_down", huge}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["stats"].toObject()["ratings_total"].toInteger(), qint64(1) << 41); }},
      {"a whole vote score without votes", row_with({{"vote_score", 3}}), "ann",
       [](const auto& r) {
         // With no vote counts in the row, a whole score of 3 is read as three ratings, all
         // positive. A score below 1, such as the 0.7 of the next case, is not a count and gives
         // 0.
         EXPECT_EQ((*r)["stats"].toObject()["ratings_total"].toInteger(), 3);
         EXPECT_EQ((*r)["stats"].toObject()["ratings_positive"].toInteger(), 3);
       }},
      {"a vote score below 1", row_with({{"vote_score", 0.7}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["stats"].toObject()["ratings_total"].toInteger(), 0); }},
      {"a script address as preview", row_with({{"preview_url", "javascript:alert(1)"}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["logo"].toObject()["original"].toString(), ""); }},
      {"an address with a blank inside", row_with({{"preview_url", "https://a.test/x y.png"}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["logo"].toObject()["original"].toString(), ""); }},
      {"control characters in the author's name", row_with({}), "evil\nna\x01me",
       [](const auto& r) { EXPECT_EQ((*r)["workshop_author"].toString(), "evilname"); }},
      {"an author name of a kilobyte", row_with({}), std::string(1024, 'n'),
       [](const auto& r) { EXPECT_EQ((*r)["workshop_author"].toString().size(), 64); }},
      {"no owner", row_with({{"steam_id_owner", 0}}), "ann",
       [](const auto& r) { EXPECT_EQ((*r)["workshop_author"].toString(), "Steam user"); }},
      {"times and sizes of the wrong type", row_with({{"time_updated", "yesterday"}, {"file_size", -1}}), "ann",
       [](const auto& r) {
         EXPECT_EQ((*r)["date_updated"].toInteger(), 0);
         EXPECT_EQ((*r)["modfile"].toObject()["filesize"].toInteger(), 0);
       }},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store and client per case, so no row or author name is carried over from the case
    // before.
    FakeStore store;
    store.fake->answers["getQueryUGCResult"] = [&](const Array&) { return Variant(c.row); };
    store.fake->answers["getFriendPersonaName"] = [&](const Array&) { return Variant(c.persona); };
    WorkshopAPI api(*store.steam, store.kestro.get(), nullptr);
    // Reads row 0 of handle 5 directly without sending a query; the fake gives the case's row
    // whatever handle and index it is asked for. The client has no install store here, which
    // reading a row does not need.
    c.check(api._read_result(5, 0, {}));
  }
}

TEST(WorkshopHostileData, AListAnswerClaimingMoreRowsThanAPageReadsOnePage) {
  FakeStore store;
  int reads = 0;
  store.fake->answers["sendQueryUGCRequest"] = [&](const Array&) {
    // Claims a thousand million rows for a single page, with the event queued from inside the send
    // call so that one pump delivers it.
    store.fake->events.push_back({"ugc_query_completed", Array{5, 1, 1000000000, 3, false}});
    return Variant(5);
  };
  store.fake->answers["getQueryUGCResult"] = [&](const Array&) {
    ++reads;
    return Variant(row_with({}));
  };
  WorkshopAPI api(*store.steam, store.kestro.get(), nullptr);
  ASSERT_TRUE(api.is_available());
  // Starts at -1 so that a signal that never came cannot be taken for an empty list.
  qint64 count = -1;
  QObject::connect(&api, &WorkshopAPI::browse_loaded, [&](const QJsonArray& items, qint64, qint64) { count = items.size(); });
  api.request_browse("trend", 0, 1);
  store.steam->run_callbacks();
  EXPECT_EQ(count, 50);
  // Checked besides the list size because cutting the list afterwards would still have asked the
  // store for every claimed row. The fifty rows share id 123 and still count as fifty, so repeated
  // ids are not merged.
  EXPECT_EQ(reads, 50);
}

TEST(WorkshopHostileData, InstallInformationIsCheckedWhereRead) {
  // The process id keeps parallel runs apart, and the removal clears what an earlier run with the
  // same id may have left.
  const fs::path root = fs::temp_directory_path() / ("sf_install_info_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "item");
  write_text(root / "file", "x");
  const std::string item = (root / "item").string();
  struct Case {
    const char* name;
    // Held as a Variant and not a Dictionary, so that an answer of another kind, such as the array
    // in the last case, can be tried too.
    Variant answer;
    bool installed;
  };
  // The path through ".." leads back to the existing folder and is refused all the same: its
  // spelling decides, not where it ends. A folder given without a true boolean in "ret" does not
  // count as installed either.
  const std::vector<Case> cases = {
      {"an absolute folder", Dictionary{{"ret", true}, {"folder", item}, {"timestamp", 5}}, true},
      {"a relative folder", Dictionary{{"ret", true}, {"folder", "item"}}, false},
      {"a folder through ..", Dictionary{{"ret", true}, {"folder", item + "/../item"}}, false},
      {"a missing folder", Dictionary{{"ret", true}, {"folder", item + "_gone"}}, false},
      {"a file, not a folder", Dictionary{{"ret", true}, {"folder", (root / "file").string()}}, false},
      {"a control character", Dictionary{{"ret", true}, {"folder", item + "\n"}}, false},
      {"a path of 5000 bytes", Dictionary{{"ret", true}, {"folder", "/" + std::string(4999, 'a')}}, false},
      {"ret as text", Dictionary{{"ret", "true"}, {"folder", item}}, false},
      {"the folder as a number", Dictionary{{"ret", true}, {"folder", 5}}, false},
      {"not installed", Dictionary{{"ret", false}, {"folder", item}}, false},
      {"no dictionary", Variant(Array{1}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const store::ItemInstallInfo info = store::checked_install_info(c.answer);
    EXPECT_EQ(info.ret, c.installed);
    // The folder is filled exactly when the item counts as installed, so a refused path does not
    // reach a caller that looks only at the folder.
    EXPECT_EQ(info.folder.empty(), !c.installed);
  }
  EXPECT_EQ(store::checked_install_info(cases[0].answer).timestamp, 5);

  // Files taken from an install folder stay inside it.
  write_text(root / "item" / "mod.zip", "zip");
  write_text(root / "outside.zip", "zip");
  // Three entries with the right suffix test the limits: this link leads out of the folder and is
  // dropped, again.zip links to a file inside and is kept under its own name, and folder.zip is a
  // directory and is passed over.
  fs::create_symlink(root / "outside.zip", root / "item" / "escape.zip");
  fs::create_symlink(root / "item" / "mod.zip", root / "item" / "again.zip");
  fs::create_directories(root / "item" / "folder.zip");
  const std::vector<fs::path> files = store::confined_files(root / "item", ".zip");
  ASSERT_EQ(files.size(), 2u);
  // The file system lists entries in no promised order, so these fixed positions rely on the
  // result being sorted by name.
  EXPECT_EQ(files[0].filename(), "again.zip");
  EXPECT_EQ(files[1].filename(), "mod.zip");
  fs::remove_all(root);
}

TEST(WorkshopHostileData, AJobWhoseInstallFolderLeadsElsewhereFails) {
  FakeStore store;
  // The store claims that item 8 is both subscribed and installed, which leaves the folder as the
  // reason for the job to fail.
  store.fake->answers["getItemState"] = [](const Array&) { return Variant(store::STATE_SUBSCRIBED | store::STATE_INSTALLED); };
  store.fake->answers["getSubscribedItems"] = [](const Array&) { return Variant(Array{8}); };
  store.fake->answers["getItemInstallInfo"] = [](const Array&) {
    // Absolute, but spelled with "..", so it is refused like the matching case in the install
    // information test.
    return Variant(Dictionary{{"ret", true}, {"folder", "/tmp/../etc"}});
  };
  WorkshopAPI api(*store.steam, store.kestro.get(), nullptr);
  // Has the client take in the subscribed list, with item 8 on it, before the install is asked
  // for.
  api.refresh_subscriptions();
  QString failure;
  QObject::connect(&api, &WorkshopAPI::install_failed, [&](qint64, const QString& m) { failure = m; });
  api.install(8, {});
  // Gives work the job has put on the event loop a chance to run before the message is read.
  QCoreApplication::processEvents();
  // A refused folder is reported to the user as an item that has not been downloaded; the path
  // itself is not shown.
  EXPECT_EQ(failure, "Steam hasn't downloaded this item yet.");
}

// Adds nothing to the fixture; it gives the test a suite name of its own.
class StandInItemFolders : public WorkshopTest {};

TEST_F(StandInItemFolders, HostileItemFoldersAreLeftOut) {
  // Each entry breaks one metadata field. Unlike a query row, where a bad field is replaced or
  // cut, a folder with one bad field is left out entirely.
  const std::vector<std::pair<const char*, nlohmann::json>> refused = {
      {"a title of the wrong type", {{"title", 5}}},
      {"a title over the store's bound", {{"title", std::string(600, 't')}}},
      {"a description over the store's bound", {{"description", std::string(9000, 'd')}}},
      {"tags that are no list", {{"tags", "Mod"}}},
      {"a tag of the wrong type", {{"tags", {"Mod", 3}}}},
      {"a negative vote count", {{"votes_up", -1}}},
      {"a preview that is no address", {{"preview_url", "/etc/passwd"}}},
      {"extra previews that are paths", {{"previews", {"../../secret.png"}}}},
      {"an owner of the wrong type", {{"owner", 1001}}},
  };
  std::int64_t id = 1;
  // The nine refused items take ids 1 to 9, clear of 98, 99 and 500 below.
  for (const auto& [name, meta] : refused) write_item(items_, id++, meta);
  write_text(items_ / "nonsense" / store::WORKSHOP_ITEM_FILE, "{}");   // not an item id
  write_text(items_ / "99" / store::WORKSHOP_ITEM_FILE, "[1, 2]");     // not an object
  write_text(items_ / "98" / "content.zip", "no metadata");
  write_item(items_, 500, {{"title", "Fine"}});
  // Content is what lies inside the folder: a link out of it is not served.
  write_text(root_ / "secret.txt", "secret");
  fs::create_symlink(root_ / "secret.txt", items_ / "500" / "secret.txt");
  // This link points at a folder that contains the item itself, so following it would also lead
  // back into the same tree again and again.
  fs::create_directory_symlink(root_, items_ / "500" / "up");
  start();
  bool finished = false;
  QObject::connect(api_.get(), &WorkshopAPI::install_finished, [&](qint64, const QJsonObject&) { finished = true; });
  // Starts at -1, because 0 would be a real answer and the wait below must tell the two apart.
  qint64 total = -1;
  QObject::connect(api_.get(), &WorkshopAPI::browse_loaded, [&](const QJsonArray&, qint64 t, qint64) { total = t; });
  api_->request_browse("trend", 0, 1);
  ASSERT_TRUE(wait_until([&] { return total >= 0; }));
  // Thirteen folders were written and only item 500 is counted.
  EXPECT_EQ(total, 1);
  api_->install(500, {});
  ASSERT_TRUE(wait_until([&] { return finished; }));
  const store::ItemInstallInfo info = store::checked_install_info(Variant(steam_->getItemInstallInfo(500)));
  ASSERT_TRUE(info.ret);
  // Shows that the download did bring content, so the two absences below mean the links were left
  // out and not that nothing arrived.
  EXPECT_TRUE(fs::exists(info.folder / "content.zip"));
  EXPECT_FALSE(fs::exists(info.folder / "secret.txt"));
  EXPECT_FALSE(fs::exists(info.folder / "up"));
}

// A wrapper built without a backend answers with zero, false, or an empty value, so callers can
// use it without asking first whether a store is there.
TEST(WorkshopWithoutStore, TheWrapperAnswersItsFallbacks) {
  store::Steam steam;
  EXPECT_EQ(steam.getItemState(5), 0);
  EXPECT_EQ(steam.getItemDownloadInfo(5).size(), 0u);
  EXPECT_FALSE(steam.downloadItem(5, true));
  EXPECT_EQ(steam.createQueryAllUGCRequest(0, 0, 7001, 7001, 1), 0);
  EXPECT_EQ(steam.createQueryUserUGCRequest(0, 6, 0, 0, 7001, 7001, 1), 0);
  EXPECT_EQ(steam.createQueryUGCDetailsRequest(Array{5}), 0);
  EXPECT_FALSE(steam.addRequiredTag(1, "Mod"));
  EXPECT_EQ(steam.sendQueryUGCRequest(1), 0);
  // The one call here that answers true: a caller giving back its handle sees no failure even with
  // no store.
  EXPECT_TRUE(steam.releaseQueryUGCRequest(1));
  EXPECT_EQ(steam.getQueryUGCResult(1, 0).size(), 0u);
  EXPECT_EQ(steam.getQueryUGCPreviewURL(1, 0), "");
  EXPECT_EQ(steam.getQueryUGCNumTags(1, 0), 0);
  EXPECT_EQ(steam.getQueryUGCTagDisplayName(1, 0, 0), "");
  EXPECT_EQ(steam.getQueryUGCAdditionalPreview(1, 0, 0).size(), 0u);
  EXPECT_EQ(steam.getQueryUGCStatistic(1, 0, 0).size(), 0u);
  EXPECT_FALSE(steam.setUserItemVote(5, true));
  EXPECT_EQ(steam.getSubscribedItems().size(), 0u);
  // The empty dictionary from the wrapper goes through the same check as a real answer and comes
  // out as not installed, with no folder.
  const store::ItemInstallInfo info = store::checked_install_info(Variant(steam.getItemInstallInfo(5)));
  EXPECT_FALSE(info.ret);
  EXPECT_TRUE(info.folder.empty());
  store::SteamWorkshop scan(steam);
  EXPECT_TRUE(scan.installed_items().empty());
  EXPECT_TRUE(scan.get_item_folder(5).empty());
}

TEST(WorkshopWithoutStore, TheClientAnswersWithItsFallbacks) {
  store::Steam steam;
  store::SteamKestro kestro(steam);
  kestro.start();
  WorkshopAPI api(steam, &kestro, nullptr);
  EXPECT_FALSE(api.is_available());
  QStringList seen;
  // Takes any arguments and ignores them, so one helper fits signals with different parameters and
  // records only that they came.
  const auto note = [&](const char* what) { return [&seen, what](auto&&...) { seen << what; }; };
  // The subscribed and published lists fail through this same signal; the token, which each
  // request passes in and gets back, tells them apart.
  QObject::connect(&api, &WorkshopAPI::browse_failed, [&](const QString& m, qint64 token) {
    seen << QString("browse %1: %2").arg(token).arg(m);
  });
  QObject::connect(&api, &WorkshopAPI::install_failed, [&](qint64, const QString& m) { seen << "install: " + m; });
  QObject::connect(&api, &WorkshopAPI::vote_failed, [&](qint64, const QString& m) { seen << "vote: " + m; });
  QObject::connect(&api, &WorkshopAPI::details_failed, [&](qint64, const QString& m) { seen << "details: " + m; });
  QObject::connect(&api, &WorkshopAPI::comments_failed, [&](qint64, const QString& m) { seen << "comments: " + m; });
  QObject::connect(&api, &WorkshopAPI::delete_failed, [&](qint64, const QString& m) { seen << "delete: " + m; });
  QObject::connect(&api, &WorkshopAPI::vote_loaded, note("vote loaded"));
  QObject::connect(&api, &WorkshopAPI::removed, note("removed"));
  api.request_browse("trend", 0, 3);
  api.request_subscribed("subscription", 0, 4);
  api.request_published("", 0, 5);
  api.install(7, {});
  // Asks only for the current vote, so with no store it reports nothing, neither a failure nor a
  // loaded vote.
  api.request_vote(7);  // silent
  api.request_set_vote(7, true);
  api.request_item_details(7);
  api.request_comments(7);
  api.delete_item(7);
  api.uninstall(7);  // no availability test
  const QString na = "Steam Workshop is not available.";
  // Ten calls leave nine entries, as the vote request adds none. The event loop is not run in
  // between, so the signals come from within the calls and their order is the order of the calls.
  EXPECT_EQ(seen, (QStringList{"browse 3: " + na, "browse 4: " + na, "browse 5: " + na, "install: " + na, "vote: " + na,
                               "details: " + na, "comments: " + na, "delete: " + na, "removed"}));
  // The plain queries also answer empty or zero, and the refused install has left no job behind.
  EXPECT_TRUE(api.get_outdated_items().isEmpty());
  EXPECT_EQ(api.job_count(), 0);
  EXPECT_EQ(api.item_state(7), 0);
  EXPECT_TRUE(api.subscribed_items().isEmpty());
}

}  // namespace
}  // namespace workshop_testing
