// The Workshop client against the stand-in store: lists, install jobs, uninstalls, votes, details,
// deletion and the outdated items.
#include <QJsonArray>
#include <QJsonObject>

#include "WorkshopFixture.h"
#include "mods/ModLoader.h"
#include "store/workshop/SteamWorkshop.h"

namespace workshop_testing {
namespace {

using repository::WorkshopAPI;

// One answer to a list request. A success carries items, total and an empty failure text; a
// failure carries the message, no items and a total of -1, so it can't be taken for an empty list
// with total 0. Both carry the token of the request they answer.
struct Page {
  QJsonArray items;
  qint64 total = -1;
  qint64 token = -1;
  QString failure;
  bool done = false;
};

// Both outcomes of a list request land in one vector, so a test can wait on its size and then look
// at which outcome came.
class WorkshopClientTest : public WorkshopTest {
 protected:
  // Called after start(), since it connects to the object api_ holds at that moment. Each call
  // adds another pair of connections, so calling it twice in a test would record each answer
  // twice.
  void listen() {
    QObject::connect(api_.get(), &WorkshopAPI::browse_loaded, [this](const QJsonArray& items, qint64 total, qint64 token) {
      pages_.push_back(Page{items, total, token, {}, true});
    });
    // Failures are recorded too, so a wait for the next page ends at once with a message to show
    // instead of running out.
    QObject::connect(api_.get(), &WorkshopAPI::browse_failed, [this](const QString& message, qint64 token) {
      pages_.push_back(Page{{}, -1, token, message, true});
    });
  }
  // Answers in order of arrival. Nothing clears it between requests, so a test waits for the next
  // size: 1 after the first request, 2 after the second.
  std::vector<Page> pages_;
};

// The ids run from 1001 to 1060, with the mods at 1001 to 1055 and the stages at 1056 to 1060. The
// stages are the newest items, so a tag filter that did nothing would show up in the first id and
// in the total.
TEST_F(WorkshopClientTest, BrowsePagesWithTagsAndSearchGiveWorkshopRecords) {
  // 55 mods and 5 stages; creation times give the publication order.
  for (int i = 1; i <= 60; ++i)
    write_item(items_, 1000 + i,
               {{"title", (i <= 55 ? "Mod " : "Stage ") + std::to_string(i)},
                {"tags", i <= 55 ? nlohmann::json{"Mod"} : nlohmann::json{"Stage", "Night"}},
                {"owner", "alice"},
                {"time_created", 1700000000 + i},
                {"votes_up", i % 7}});
  start();
  listen();
  ASSERT_TRUE(api_->is_available());

  // The token 11 is chosen by the caller and comes back with the answer, which ties a page to its
  // request.
  api_->request_browse("publication", 0, 11, "", "Mod");
  ASSERT_TRUE(wait_until([&] { return pages_.size() == 1; }));
  ASSERT_TRUE(pages_[0].failure.isEmpty()) << pages_[0].failure.toStdString();
  EXPECT_EQ(pages_[0].token, 11);
  // The total counts all matches, not the page: 55 mods match while the page holds 50, ids 1055
  // down to 1006.
  EXPECT_EQ(pages_[0].total, 55);
  ASSERT_EQ(pages_[0].items.size(), 50);
  const QJsonObject first = pages_[0].items[0].toObject();
  EXPECT_EQ(first["id"].toString(), "1055");  // newest first
  EXPECT_EQ(first["name"].toString(), "Mod 55");
  EXPECT_EQ(first["workshop_author"].toString(), "alice");
  EXPECT_EQ(first["submitted_by"].toObject()["display_name"].toString(), "alice");
  EXPECT_EQ(first["profile_url"].toString(), "https://community.kestro.net/sharedfiles/filedetails/?id=1055");
  for (const QJsonValue& v : pages_[0].items) {
    EXPECT_TRUE(v.toObject()["workshop"].toBool());
    EXPECT_EQ(v.toObject()["tags"].toArray(), QJsonArray{"Mod"});
  }

  // Offset 49 is still page 1; 50 is page 2 with the last five.
  api_->request_browse("publication", 50, 12, "", "Mod");
  // 55 matches less the 50 of page 1 leave ids 1005 down to 1001, so index 4 is the oldest mod.
  ASSERT_TRUE(wait_until([&] { return pages_.size() == 2; }));
  EXPECT_EQ(pages_[1].total, 55);
  ASSERT_EQ(pages_[1].items.size(), 5);
  EXPECT_EQ(pages_[1].items[4].toObject()["id"].toString(), "1001");

  // A search text (any case) and a tag together; the store's tags arrive as one comma-separated text.
  api_->request_browse("vote", 0, 13, "STAGE", "Night");
  ASSERT_TRUE(wait_until([&] { return pages_.size() == 3; }));
  EXPECT_EQ(pages_[2].total, 5);
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(pages_[2].items[0].toObject()["tags"].toArray(), (QJsonArray{"Stage", "Night"}));
}

TEST_F(WorkshopClientTest, ANewerListRequestReplacesTheOlderOne) {
  write_item(items_, 5, {{"title", "Only"}});
  start();
  listen();
  api_->request_browse("trend", 0, 1);
  // Issued without waiting for an answer to token 1, so the first request is still open when the
  // second replaces it.
  api_->request_browse("trend", 0, 2);
  ASSERT_TRUE(wait_until([&] { return !pages_.empty(); }));
  wait_until([] { return false; }, 200);  // the first query's answer, if any, has come by now
  ASSERT_EQ(pages_.size(), 1u);
  EXPECT_EQ(pages_[0].token, 2);
}

TEST_F(WorkshopClientTest, SubscribingDownloadsAndTheNextStartFindsTheItem) {
  write_item(items_, 77, {{"title", "Hats"}, {"owner", "alice"}, {"time_updated", 1700000500}},
             {{"hats.zip", std::string(1000, 'z')}, {"readme.txt", "hello"}});
  start();
  std::vector<qint64> progress;
  QJsonObject entry;
  QString failure;
  bool started = false;
  // The handlers are connected before install() because install_started is emitted during that
  // call; a later connection would miss it.
  QObject::connect(api_.get(), &WorkshopAPI::install_started, [&](qint64 id, const QString& title) {
    started = id == 77 && title == "Hats";
  });
  QObject::connect(api_.get(), &WorkshopAPI::install_progress, [&](qint64, qint64 done, qint64) { progress.push_back(done); });
  QObject::connect(api_.get(), &WorkshopAPI::install_finished, [&](qint64, const QJsonObject& e) { entry = e; });
  QObject::connect(api_.get(), &WorkshopAPI::install_failed, [&](qint64, const QString& m) { failure = m; });

  // The time 5 is far older than the item's 1700000500, so the finished entry shows whether the
  // time came from this record or from the installed version.
  api_->install(77, QJsonObject{{"title", "Hats"}, {"author", "alice"}, {"time_updated", 5}});
  EXPECT_TRUE(started);
  EXPECT_TRUE(api_->is_item_subscribed(77));  // shown subscribed before the store confirms
  EXPECT_TRUE(api_->has_job(77));
  // Waiting for either signal lets a failed job end the wait and report its own message in the
  // next assert.
  ASSERT_TRUE(wait_until([&] { return !entry.isEmpty() || !failure.isEmpty(); }));
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_FALSE(progress.empty());
  EXPECT_FALSE(api_->has_job(77));
  EXPECT_EQ(entry["state"].toString(), "installed");
  EXPECT_EQ(entry["source"].toString(), "steam");
  EXPECT_EQ(entry["title"].toString(), "Hats");
  EXPECT_EQ(entry["time_updated"].toInteger(), 1700000500);  // raised to the installed version's time
  EXPECT_EQ(install_->get_entry("77")["state"], "installed");
  // The state is a set of bits, so each flag is tested by itself and other bits don't matter.
  EXPECT_TRUE(api_->item_state(77) & WorkshopAPI::STATE_SUBSCRIBED);
  EXPECT_TRUE(api_->item_state(77) & WorkshopAPI::STATE_INSTALLED);

  // The next start: the loader scans the subscribed items' install folders and finds the zip there.
  store::SteamWorkshop scan(*steam_);
  ASSERT_EQ(scan.installed_items().size(), 1u);
  const fs::path folder = scan.get_item_folder(77);
  EXPECT_TRUE(fs::exists(folder / "hats.zip"));
  mods::ModLoaderConfig config;
  config.user_dir = user_;
  config.mods_dir = mods_;
  // The callback holds scan by reference and the loader may call it at any time. As scan is
  // declared before the loader, it is destroyed after it.
  config.workshop_items = [&] {
    std::vector<mods::WorkshopItemInstall> items;
    for (const auto& [id, info] : scan.installed_items()) items.push_back({info.ret, info.folder});
    return items;
  };
  mods::ModLoader loader(std::move(config));
  const std::vector<fs::path> found = loader._collect_mod_files();
  // The item was written with two files, hats.zip and readme.txt, and just the zip counts as a mod
  // file.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].filename(), "hats.zip");
}

TEST_F(WorkshopClientTest, UnsubscribingQueuesTheRemovalForTheNextStart) {
  write_item(items_, 31, {{"title", "Staged"}});
  start();
  // An item with local copies in the mods folder, put there by an earlier start.
  const fs::path source = root_ / "source";
  write_text(source / "pack.zip", "zip");
  // Staging records the item and its source folder, and install_pending() then makes the copies.
  // The entry's "mods" list holds the paths of those copies.
  ASSERT_TRUE(install_->stage_item("31", {{"title", "Staged"}}, source));
  install_->install_pending();
  const nlohmann::json entry = install_->get_entry("31");
  ASSERT_EQ(entry["mods"].size(), 1u);
  // The path is read now because the entry is empty once the item is uninstalled.
  const fs::path copy = entry["mods"][0].get<std::string>();
  ASSERT_TRUE(fs::exists(copy));
  // This subscription goes straight to the store and not through api_, so the client's own view is
  // refreshed before it is checked.
  steam_->subscribeItem(31);
  api_->refresh_subscriptions();
  ASSERT_TRUE(api_->is_item_subscribed(31));

  bool removed = false;
  QObject::connect(api_.get(), &WorkshopAPI::removed, [&](qint64 id) { removed = id == 31; });
  api_->uninstall(31);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(api_->is_item_subscribed(31));
  EXPECT_FALSE(api_->item_state(31) & WorkshopAPI::STATE_SUBSCRIBED);
  EXPECT_TRUE(install_->get_entry("31").empty());
  // Nothing is deleted while the game runs; the next start's file manager does it.
  EXPECT_TRUE(fs::exists(copy));
  // A new manager gets nothing but the two folders, so it has to find the queued removal through
  // them, as a fresh start would.
  files::FileManager next_start(user_, mods_);
  next_start._process_pending_deletions();
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(WorkshopClientTest, AJobThatNeverCompletesTimesOut) {
  write_item(items_, 9, {{"title", "Stuck"}});
  repository::WorkshopSettings settings;
  // With a poll every 20 ms and a limit of 300 ms, about 15 polls fit before the job fails, which
  // leaves ample room for the check of more than two progress signals on a slow machine.
  settings.poll_interval_ms = 20;
  settings.job_stall_timeout_ms = 300;
  start("bob", settings);
  // The stall is set before the install so that the download can't complete first.
  ASSERT_TRUE(steam_->_forward("_test_workshop_stall", engine::Array{9}).as_bool());
  QString failure;
  std::vector<qint64> progress;
  QObject::connect(api_.get(), &WorkshopAPI::install_failed, [&](qint64, const QString& m) { failure = m; });
  QObject::connect(api_.get(), &WorkshopAPI::install_progress, [&](qint64 id, qint64, qint64) { progress.push_back(id); });
  api_->install(9, QJsonObject{{"title", "Stuck"}});
  ASSERT_TRUE(wait_until([&] { return !failure.isEmpty(); }));
  EXPECT_EQ(failure, "The Workshop download stalled.");
  EXPECT_GT(progress.size(), 2u);  // it kept polling until the limit
  EXPECT_FALSE(api_->has_job(9));
  EXPECT_EQ(api_->job_count(), 0);
  // The subscription the job asked for stays.
  EXPECT_TRUE(api_->item_state(9) & WorkshopAPI::STATE_SUBSCRIBED);
  EXPECT_TRUE(install_->get_entry("9").empty());
}

TEST_F(WorkshopClientTest, AStartedJobEndsAtOnceOnUninstallAndASecondInstallKeepsOneJob) {
  write_item(items_, 4, {{"title", "Twice"}});
  start();
  // The stalled download keeps the first job open, so the second install meets a running job and
  // the uninstall has one to end.
  ASSERT_TRUE(steam_->_forward("_test_workshop_stall", engine::Array{4}).as_bool());
  api_->install(4, QJsonObject{{"title", "one"}});
  api_->install(4, QJsonObject{{"title", "two"}});
  EXPECT_EQ(api_->job_count(), 1);
  api_->uninstall(4);
  // Checked with no wait in between: the job is gone by the time uninstall() returns.
  EXPECT_EQ(api_->job_count(), 0);
}

TEST_F(WorkshopClientTest, VotesDetailsAndDeletion) {
  write_item(items_, 40, {{"title", "Mine"}, {"owner", "bob"}, {"favorites", 6}, {"views", 70}, {"tags", {"Mod", "Fighter"}},
                          {"previews", {"https://shared.kestro.net/a.png", "https://shared.kestro.net/b.png"}}});
  write_item(items_, 41, {{"title", "Theirs"}, {"owner", "alice"}});
  start();
  // One log for votes and deletions, so the final comparison checks the order as well as the
  // content. Each request waits for its line before the next is sent, which keeps that order
  // fixed.
  std::vector<std::string> seen;
  QObject::connect(api_.get(), &WorkshopAPI::vote_set, [&](qint64 id, bool up, qint64) {
    seen.push_back("set " + std::to_string(id) + (up ? " up" : " down"));
  });
  QObject::connect(api_.get(), &WorkshopAPI::vote_loaded, [&](qint64 id, bool up, bool down, bool) {
    seen.push_back("loaded " + std::to_string(id) + (up ? " up" : "") + (down ? " down" : ""));
  });
  QObject::connect(api_.get(), &WorkshopAPI::item_deleted, [&](qint64 id) { seen.push_back("deleted " + std::to_string(id)); });
  QObject::connect(api_.get(), &WorkshopAPI::delete_failed, [&](qint64 id, const QString& m) {
    seen.push_back("not deleted " + std::to_string(id) + ": " + m.toStdString());
  });
  QJsonObject details;
  QObject::connect(api_.get(), &WorkshopAPI::details_loaded, [&](qint64, const QJsonObject& d) { details = d; });

  api_->request_set_vote(41, false);
  ASSERT_TRUE(wait_until([&] { return seen.size() == 1; }));
  api_->request_vote(41);
  ASSERT_TRUE(wait_until([&] { return seen.size() == 2; }));
  api_->request_item_details(40);
  ASSERT_TRUE(wait_until([&] { return !details.isEmpty(); }));
  // Item 41 belongs to alice, so the store refuses and the message carries its result number. Item
  // 40 is bob's and can be deleted.
  api_->delete_item(41);
  ASSERT_TRUE(wait_until([&] { return seen.size() == 3; }));
  api_->delete_item(40);
  ASSERT_TRUE(wait_until([&] { return seen.size() == 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"set 41 down", "loaded 41 down",
                                            "not deleted 41: Steam couldn't delete this item (15).", "deleted 40"}));
  EXPECT_EQ(details["tags"].toArray(), (QJsonArray{"Mod", "Fighter"}));
  EXPECT_EQ(details["stats"].toObject()["favorites"].toInteger(), 6);
  EXPECT_EQ(details["stats"].toObject()["unique_visitors"].toInteger(), 70);
  EXPECT_EQ(details["additional_previews"].toArray().size(), 2);
  // The logo is the first of the two previews.
  EXPECT_EQ(details["logo"].toObject()["original"].toString(), "https://shared.kestro.net/a.png");

  // The deleted item is gone from the lists.
  listen();
  api_->request_published("", 0, 5);
  ASSERT_TRUE(wait_until([&] { return !pages_.empty(); }));
  // Item 41 still exists after the refused deletion, yet the total is 0: this list leaves out
  // alice's item.
  EXPECT_EQ(pages_[0].total, 0);
}

TEST_F(WorkshopClientTest, AnUpdatedItemIsOutdatedAndUpdateAllFetchesIt) {
  write_item(items_, 60, {{"title", "Old"}, {"time_updated", 1700000000}});
  start();
  bool finished = false;
  QObject::connect(api_.get(), &WorkshopAPI::install_finished, [&](qint64, const QJsonObject&) { finished = true; });
  api_->install(60, {});
  ASSERT_TRUE(wait_until([&] { return finished; }));
  EXPECT_TRUE(api_->get_outdated_items().isEmpty());
  // Makes the store's version newer than the installed one; the item is reported as outdated right
  // after, with no wait.
  ASSERT_TRUE(steam_->_forward("_test_workshop_update", engine::Array{60}).as_bool());
  EXPECT_EQ(api_->get_outdated_items(), QList<std::int64_t>{60});
  QStringList started;
  // Connected after the first install, so the list holds just what update_all() starts.
  QObject::connect(api_.get(), &WorkshopAPI::install_started, [&](qint64, const QString& t) { started << t; });
  api_->update_all();
  EXPECT_EQ(started, QStringList{"Updating item 60"});
  // The item leaves the outdated list once the newer version is installed, so this wait covers the
  // whole update.
  ASSERT_TRUE(wait_until([&] { return api_->get_outdated_items().isEmpty(); }));
}

}  // namespace
}  // namespace workshop_testing
