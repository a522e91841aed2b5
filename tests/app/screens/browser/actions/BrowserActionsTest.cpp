// The browser's subscribe, download and install path in the game's own window at both sizes, against
// the in-process stand-ins of the repository service and of the store's Workshop: a repository mod and
// a Workshop item subscribed to and installed at the next start, the signed-in account's id recorded,
// each failure's texts, and unsubscribing queuing the removal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "files/FileManager.h"
#include "store/workshop/SteamWorkshop.h"

namespace app::test {
namespace {

using repository::RepositoryStandIn;

// Three mods for the main paths and one per failure case (111 on), each with one file.
QJsonObject action_fixtures() {
  // Ids are derived so that the tests can name them: mod 101 "Night Stage" has file 1010, called
  // "night-stage.zip".
  QJsonArray mods;
  const auto add = [&mods](int id, const QString& name) {
    mods.append(
        QJsonObject{{"id", id},
                    {"name", name},
                    {"summary", "A mod"},
                    {"files", QJsonArray{QJsonObject{{"id", id * 10},
                                                     {"mod_id", id},
                                                     {"filename", name.toLower().replace(' ', '-') + ".zip"},
                                                     {"date_added", 1700000000 + id}}}}});
  };
  add(101, "Night Stage");
  add(102, "Retro Palette");
  add(103, "Quiet Menus");
  for (int id = 111; id <= 117; ++id) add(id, QString("Case %1").arg(id));
  return catalogue(mods);
}

// Presses go straight to the actions, and the tests follow them through the status line, the
// signals recorded per id and the install records on disk. Unless a test passes its own sign-in,
// the account is number 4242.
class BrowserActionsTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    auth_.signed_in = true;
    auth_.id = 4242;
  }
  QJsonObject standin_fixtures() const override { return action_fixtures(); }
  // Built anew for each check from the two folders, so the tests do not lean on an object held by
  // the browser.
  mods::repository::InstallStore install_store() const { return {user(), mods()}; }

  // The mod list as the main menu hook makes it, and the browser opened through its button.
  void open_browser(repository::ModIO* modio, repository::ModIOAuth* sign_in = nullptr) {
    // This hides the base function of the same name, and the macro stops here if that one failed;
    // without it the lines below would use a browser that may not exist.
    ASSERT_NO_FATAL_FAILURE(BrowserFixture::open_browser(modio, sign_in));
    // Waiting for the card of mod 101 means that later presses come after the list has arrived. An
    // unconfigured client lists nothing, so there is nothing to wait for.
    if (modio && modio->is_configured()) {
      ASSERT_TRUE(wait([this] { return browser()->views[0]->rows.contains("101"); }));
    }
    // Every state change the actions report for the card of an id, in order.
    QObject::connect(actions(), &BrowserActions::row_status,
                     [this](const QString& id, const QString& text) { statuses_[id].append(text); });
    // Only the latest busy state is kept, unlike the texts above, which are kept in order.
    QObject::connect(actions(), &BrowserActions::row_busy,
                     [this](const QString& id, bool busy) { busy_[id] = busy; });
  }
  BrowserActions* actions() const { return browser()->actions(); }
  QString status_text() const { return browser()->_current_view()->status->text(); }

  // A card's subscribe press, as its signal hands it to the actions.
  void press_subscribe(const QString& id, bool workshop = false) {
    // The second argument is what the card claims about itself; a cached record can still mark the
    // id as a Workshop item.
    actions()->subscribe_pressed(id, workshop);
  }

  // Matches the whole text of the view in front, and returns false on timeout, so callers wrap it
  // in an assertion.
  bool wait_status(const QString& text, int ms = 10000) {
    return wait([&] { return status_text() == text; }, ms);
  }

  // Reading an unknown id with [] gives an empty list, on which first() and last() must not be
  // called; tests that expect no text check isEmpty().
  QHash<QString, QStringList> statuses_;
  QHash<QString, bool> busy_;
};

// Follows one mod through its whole life: subscribe, download, pending record, install at the next
// start, unsubscribe, and deletion at the start after that. The running game only queues work;
// files in the mods folder change in the steps that play a start.
TEST_P(BrowserActionsTest, ARepositoryModIsDownloadedAndInstalledAtTheNextStartForTheSignedInAccount) {
  repository::ModIOAuth sign_in(*modio_, user() / "auth",
                                repository::ModIOAuth::Options{"dev", "Stillframe", {}});
  sign_in.request_email_code("player@example.org");
  // The code being mailed is not enough: the client must also have finished that request before
  // the code is submitted.
  ASSERT_TRUE(wait([&] { return !standin_.mailed_codes().isEmpty() && !sign_in.is_busy(); }));
  sign_in.submit_email_code(standin_.mailed_codes().back().code);
  // Being logged in and knowing the account's id are separate conditions; both are needed, as the
  // id is compared with the records below.
  ASSERT_TRUE(wait([&] { return sign_in.is_logged_in() && sign_in.user_id() > 0; }));
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get(), &sign_in));

  press_subscribe("101");
  ASSERT_TRUE(wait_status("Downloaded \"Night Stage\". It installs the next time the game starts."))
      << status_text().toStdString();
  EXPECT_TRUE(browser()->_subscribed_ids.contains("101"));
  EXPECT_EQ(statuses_["101"].first(), "Working...");
  EXPECT_TRUE(statuses_["101"].contains("Downloading..."));
  EXPECT_EQ(statuses_["101"].last(), "Queued for next launch");
  EXPECT_FALSE(busy_["101"]);
  EXPECT_TRUE(actions()->install_state_for("101").value("pending").toBool());
  EXPECT_FALSE(actions()->has_downloads());
  const nlohmann::json pending = install_store().modio_pending().value("101", nlohmann::json::object());
  // The default is a 64-bit zero because value() returns the type of its default; a plain 0 would
  // narrow the id to int.
  EXPECT_EQ(pending.value("user_id", std::int64_t{0}), sign_in.user_id()) << "the signed-in account, never 0";
  EXPECT_EQ(pending.value("name", ""), "Night Stage");
  EXPECT_FALSE(fs::exists(mods() / "modio_101_night-stage.zip")) << "nothing installs while the game runs";

  // The next start puts the file in place and records it installed.
  mods::repository::apply_pending_installs(user(), mods());
  const fs::path installed = mods() / "modio_101_night-stage.zip";
  ASSERT_TRUE(fs::exists(installed));
  // File 1010 is mod 101 times ten, as the fixtures number them.
  EXPECT_EQ(install_store().get_installed("101").value("file_id", 0), 1010);
  EXPECT_EQ(install_store().get_installed("101").value("user_id", std::int64_t{0}), sign_in.user_id());
  EXPECT_FALSE(actions()->install_state_for("101").contains("pending"));

  // Unsubscribing an installed mod drops its record; the file goes at the next start.
  statuses_.clear();
  // The same press now unsubscribes, because the id is among the subscribed ones. The recorded
  // texts were cleared first, so the last one belongs to this press.
  press_subscribe("101");
  ASSERT_TRUE(wait_status("Unsubscribed. The mod file is removed the next time the game starts."));
  EXPECT_EQ(statuses_["101"].last(), "Unsubscribed - removal applies on next launch");
  EXPECT_FALSE(browser()->_subscribed_ids.contains("101"));
  // The record goes at once while the file stays; only the queued deletion links the two until the
  // next start.
  EXPECT_TRUE(install_store().get_installed("101").empty());
  EXPECT_TRUE(fs::exists(installed)) << "nothing is deleted while the game runs";
  // A second file manager on the same folders plays that start: it has to find the queued deletion
  // on disk, as it shares no memory with the browser.
  files::FileManager next_start(user(), mods());
  next_start._process_pending_deletions();
  EXPECT_FALSE(fs::exists(installed));
}

// Covers the two other ends of unsubscribing: a download not yet installed, whose inbox folder and
// pending record go at once, and a subscription with nothing stored locally. Each has its own
// closing text.
TEST_P(BrowserActionsTest, UnsubscribingDiscardsAPendingDownloadOrSaysThereWasNone) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  press_subscribe("102");
  ASSERT_TRUE(wait_status("Downloaded \"Retro Palette\". It installs the next time the game starts."));
  // The fixture's account id, taken over into the pending record.
  EXPECT_EQ(install_store().modio_pending().value("102", nlohmann::json::object()).value("user_id", 0), 4242);
  ASSERT_TRUE(fs::exists(user() / "modio_inbox" / "102"));
  press_subscribe("102");
  ASSERT_TRUE(wait_status("Unsubscribed. The pending download was discarded."));
  EXPECT_FALSE(fs::exists(user() / "modio_inbox" / "102"));
  EXPECT_TRUE(install_store().modio_pending().empty());
  EXPECT_EQ(statuses_["102"].last(), "Unsubscribed");

  // Subscribed on the service with nothing local (the file list was empty): a press unsubscribes.
  standin_.set_override("/v1/games/7/mods/103/files", RepositoryStandIn::Override{200, R"({"data":[]})"});
  // The service accepts the subscription before the file list turns out empty, so the mod stays
  // subscribed without a download, and the next press has to unsubscribe rather than try again.
  press_subscribe("103");
  ASSERT_TRUE(wait_status("This mod has no downloadable file yet."));
  EXPECT_TRUE(browser()->_subscribed_ids.contains("103"));
  press_subscribe("103");
  ASSERT_TRUE(wait_status("Unsubscribed from Trovix."));
}

TEST_P(BrowserActionsTest, ASecondDownloadWaitsItsTurnAndTheRunningOneShowsItsBytes) {
  // The timeout has to be set before the client is made from the settings, and the client replaced
  // before the browser opens with a pointer to it.
  settings_.download_timeout_ms = 1500;
  modio_ = make_modio(7);
  // The first file stops after a few bytes until the client gives up on it.
  standin_.set_override("/v1/files/1010/download", {200, "abcd", {}, 0, true});
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  press_subscribe("101");
  // The first download must be under way before the second press; otherwise the second might not
  // have to queue.
  ASSERT_TRUE(wait([&] { return actions()->has_downloads(); }));
  press_subscribe("102");
  // The longer wait leaves room for the stalled file to run into its 1.5 second timeout before the
  // second one is fetched.
  ASSERT_TRUE(wait_status("Downloaded \"Retro Palette\". It installs the next time the game starts.", 15000))
      << status_text().toStdString();
  const QStringList first = statuses_["101"];
  const QStringList second = statuses_["102"];
  // Progress is shown in megabytes with one decimal, so the four bytes received read as 0.0 MB.
  EXPECT_TRUE(first.contains("0.0 MB / 0.0 MB")) << first.join(" | ").toStdString();
  EXPECT_EQ(first.last(), "Download failed");
  ASSERT_TRUE(second.contains("Queued..."));
  // The texts are in order of arrival, so a higher index means later. If "Downloading..." never
  // came, lastIndexOf() gives -1 and the check fails too.
  EXPECT_GT(second.lastIndexOf("Downloading..."), second.indexOf("Queued...")) << "its turn came";
  EXPECT_EQ(second.last(), "Queued for next launch");
  EXPECT_FALSE(actions()->has_downloads());
  EXPECT_TRUE(install_store().modio_pending().contains("102"));
  EXPECT_FALSE(install_store().modio_pending().contains("101"));
}

// The client's queue is shared with the health check: while another caller's download runs, the card
// waiting behind it shows none of that download's bytes, then its own.
TEST_P(BrowserActionsTest, ACardShowsTheBytesOfItsOwnDownloadOnly) {
  settings_.download_timeout_ms = 1500;
  modio_ = make_modio(7);
  standin_.set_override("/v1/files/1010/download", {200, "abcd", {}, 0, true});
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  // This download goes to the client directly, past the actions, so the test makes the target
  // folder itself.
  fs::create_directories(user() / "modio_inbox" / "101");
  QObject health;
  QStringList shown_while_other_ran;
  bool other_done = false;
  modio_->download(QString("https://%1/v1/files/1010/download").arg(settings_.api_domain),
                   QString::fromStdString((user() / "modio_inbox" / "101" / "health.zip").string()),
                   {&health, [&](bool, const QString&, const QVariantList&) {
                      // The texts are copied at the moment the other download ends. Read any
                      // later, the list could hold the byte counts of the card's own download,
                      // which are allowed.
                      shown_while_other_ran = statuses_["102"];
                      other_done = true;
                    }});
  // The press must come while the other download already has bytes that could be shown by mistake.
  // Its end also stops the wait, and the next line then fails the test, since the situation under
  // test would be gone.
  ASSERT_TRUE(wait([&] { return modio_->get_downloaded_bytes() > 0 || other_done; }));
  ASSERT_FALSE(other_done);
  press_subscribe("102");
  ASSERT_TRUE(wait([&] { return other_done; }, 15000));
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(shown_while_other_ran.isEmpty());
  for (const QString& text : shown_while_other_ran) EXPECT_FALSE(text.contains(" / ")) << text.toStdString();
  ASSERT_TRUE(wait_status("Downloaded \"Retro Palette\". It installs the next time the game starts.", 15000))
      << status_text().toStdString();
  EXPECT_EQ(statuses_["102"].last(), "Queued for next launch");
}

// Each case breaks one step of the chain: the subscription, the file list, the choice of a file,
// its download link, then the download itself in three ways. Whatever breaks, the card must end up
// not busy, with nothing pending and no partial file.
TEST_P(BrowserActionsTest, FailuresSayWhatWentWrongAndLeaveNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  using Hostile = RepositoryStandIn::HostileDownload;
  const auto files_of = [](int id) { return QString("/v1/games/7/mods/%1/files").arg(id); };
  const struct {
    int mod;
    std::function<void(int)> prepare;
    QString status_line;
    QString card_status;
    // Only the refused subscription leaves the mod unsubscribed. In the other cases the service
    // had already accepted it, and a failed download does not take that back.
    bool subscribed_after;
  } cases[] = {
      {111,
       [&](int id) {
         standin_.set_override(QString("/v1/games/7/mods/%1/subscribe").arg(id), {500, "{}"});
       },
       "Subscription change failed (HTTP 500).", "", false},
      {112,
       [&](int id) {
         standin_.set_override(files_of(id), {503, "{}"});
       },
       "Couldn't fetch the mod files (HTTP 503). Check your connection and try again.", "", true},
      {113,
       [&](int id) {
         standin_.set_override(files_of(id), {200, R"({"data":[]})"});
       },
       "This mod has no downloadable file yet.", "", true},
      {114,
       [&](int id) {
         // The list answers properly with file 1140, and only the request for that single file is
         // refused, so this case gets one step further than the two before it.
         standin_.set_override(files_of(id),
                               {200, R"({"data":[{"id":1140,"date_added":5,"filename":"a.zip"}]})"});
         standin_.set_override(files_of(id) + "/1140", {429, "{}"});
       },
       "Couldn't fetch the download link (HTTP 429). Too many requests, wait a moment and try again.", "",
       true},
      {115, [&](int id) { standin_.set_hostile_download(id * 10, Hostile::Short); },
       "Download failed: Download was incomplete", "Download failed", true},
      {116, [&](int id) { standin_.set_hostile_download(id * 10, Hostile::RedirectOtherHost); },
       "Download failed: Download blocked: untrusted source", "Download failed", true},
      {117, [&](int id) { standin_.set_hostile_download(id * 10, Hostile::WrongMd5); },
       "Download failed: Download does not match its checksum", "Download failed", true},
  };
  // Each case has its own mod, so the answers set for one do not reach another. The expected lines
  // all differ as well, so a line left from the previous case cannot end the wait early.
  for (const auto& c : cases) {
    const QString id = QString::number(c.mod);
    SCOPED_TRACE(id.toStdString());
    c.prepare(c.mod);
    press_subscribe(id);
    ASSERT_TRUE(wait_status(c.status_line)) << status_text().toStdString();
    // An empty text means that the card's "Working..." was cleared: failures before the download
    // are told in the status line only, those of the download on the card too.
    EXPECT_EQ(statuses_[id].last(), c.card_status);
    EXPECT_FALSE(busy_[id]);
    EXPECT_EQ(browser()->_subscribed_ids.contains(id), c.subscribed_after);
    EXPECT_TRUE(install_store().modio_pending().empty());
    // The mod's inbox folder may remain, as long as it is empty.
    EXPECT_TRUE(!fs::exists(user() / "modio_inbox" / id.toStdString()) ||
                fs::is_empty(user() / "modio_inbox" / id.toStdString()))
        << "no partial file";
    EXPECT_FALSE(actions()->has_downloads());
  }
}

TEST_P(BrowserActionsTest, NotSignedInOpensTheSignInWindowAndNotConfiguredSaysSo) {
  auth_.signed_in = false;
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  // Counted before the press and compared after it, to show that the press was stopped before
  // anything was sent to the service.
  const int before = standin_.requests("/v1/games/7/mods/101/subscribe");
  press_subscribe("101");
  ASSERT_TRUE(wait([&] {
    // The window's pointer may still be null when the wait begins, so it is tested before its
    // visibility.
    return browser()->account_bar()->auth_window() && browser()->account_bar()->auth_window()->isVisible();
  }));
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/101/subscribe"), before);
  EXPECT_TRUE(statuses_["101"].isEmpty());

  // The first menu goes before the second browser is opened, and the pointer is cleared so that it
  // does not dangle.
  delete menu_;
  menu_ = nullptr;
  auth_.signed_in = true;
  // Game id 0 makes the client count as not configured, so opening the browser does not wait for
  // cards.
  const std::unique_ptr<repository::ModIO> unconfigured = make_modio(0);
  ASSERT_NO_FATAL_FAILURE(open_browser(unconfigured.get()));
  press_subscribe("101");
  // Read without waiting: this answer is given within the press itself.
  EXPECT_EQ(status_text(), "Trovix is not configured.");
  EXPECT_TRUE(statuses_["101"].isEmpty());
}

TEST_P(BrowserActionsTest, AWorkshopItemIsInstalledThroughTheStoreAndASecondPressRemovesIt) {
  ASSERT_NO_FATAL_FAILURE(start_workshop(77, "Hats"));
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  // The actions need the Workshop client before the first press on an item.
  actions()->set_workshop(workshop_);
  // The install record takes its title and preview address from this cached record, as the checks
  // after the install show.
  browser()->_cache_mod(QJsonObject{{"id", "77"},
                                    {"workshop", true},
                                    {"name", "Hats"},
                                    {"workshop_author", "alice"},
                                    {"logo", QJsonObject{{"thumb_320x180", "https://img.example/77.png"}}}});
  QJsonObject finished;
  QObject::connect(workshop_, &repository::WorkshopAPI::install_finished,
                   [&](qint64, const QJsonObject& entry) { finished = entry; });
  press_subscribe("77");  // the cached record says Workshop, whichever half is in front
  // Shown within the press, before the store has answered.
  EXPECT_EQ(statuses_["77"].last(), "Starting...");
  ASSERT_TRUE(wait([&] { return !finished.isEmpty(); }));
  EXPECT_EQ(install_store().get_entry("77").value("state", ""), "installed");
  EXPECT_EQ(install_store().get_entry("77").value("title", ""), "Hats");
  EXPECT_EQ(install_store().get_entry("77").value("preview_url", ""), "https://img.example/77.png");
  EXPECT_EQ(actions()->workshop_install_state("77").value("workshop_state").toString(), "installed");

  // The next start: the loader finds the item in the store's install folder.
  store::SteamWorkshop scan(*steam_);
  mods::ModLoaderConfig config;
  config.user_dir = user();
  config.mods_dir = mods();
  // The loader asks for the items through this callback when it collects mod files, so it sees the
  // store's state at that time. The scan object is captured by reference and has to outlive the
  // loader.
  config.workshop_items = [&] {
    std::vector<mods::WorkshopItemInstall> items;
    for (const auto& [id, info] : scan.installed_items()) items.push_back({info.ret, info.folder});
    return items;
  };
  mods::ModLoader next_start(std::move(config));
  const std::vector<fs::path> found = next_start._collect_mod_files();
  // The mods folder contributes nothing here; the one file found is the item's own, read from the
  // store's folder.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].filename(), "pack.zip");

  bool removed = false;
  // Only the removal of item 77 ends the wait below.
  QObject::connect(workshop_, &repository::WorkshopAPI::removed, [&](qint64 id) { removed = id == 77; });
  press_subscribe("77", true);
  EXPECT_EQ(statuses_["77"].last(), "Removing...");
  ASSERT_TRUE(wait([&] { return removed; }));
  // Both sides must forget the item: the store's subscription and the local install record.
  EXPECT_FALSE(workshop_->is_item_subscribed(77));
  EXPECT_TRUE(install_store().get_entry("77").empty());
}

// Each rating reports two texts to the page, one at once and one with the outcome, so a size of
// two means that the answer is in. A saved rating also emits its id; a 401 asks for the sign-in
// instead.
TEST_P(BrowserActionsTest, RatingsSayWhetherTheyWereSavedAndA401AsksForTheSignIn) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  QStringList page;
  QStringList saved;
  int sign_ins = 0;
  QObject::connect(actions(), &BrowserActions::page_status,
                   [&](const QString&, const QString& t) { page << t; });
  QObject::connect(actions(), &BrowserActions::rating_saved, [&](const QString& id) { saved << id; });
  QObject::connect(actions(), &BrowserActions::sign_in_required, [&] { ++sign_ins; });
  // The arguments are the id, the rating (-1 here, 1 below) and whether it is a Workshop item.
  actions()->rate_pressed("101", -1, false);
  ASSERT_TRUE(wait([&] { return page.size() == 2; }));
  EXPECT_EQ(page, (QStringList{"Saving your rating...", "Thanks for rating this mod."}));
  EXPECT_EQ(saved, QStringList{"101"});

  page.clear();
  standin_.set_override("/v1/games/7/mods/102/ratings", {401, "{}"});
  actions()->rate_pressed("102", 1, false);
  ASSERT_TRUE(wait([&] { return page.size() == 2; }));
  EXPECT_EQ(page.last(), "Couldn't save your rating (HTTP 401).");
  EXPECT_EQ(sign_ins, 1);
  // Still only the first id: the refused rating was not reported as saved.
  EXPECT_EQ(saved, QStringList{"101"});
}

// The record's address is used first, then the fallback, then the game's own page. An address on a
// foreign host opens nothing and does not move on to the next choice. Workshop pages must use
// https and match the store's host exactly: a longer name that merely begins with it is refused,
// while capitals are accepted, as QUrl puts scheme and host in lower case.
TEST_P(BrowserActionsTest, APageLinkOpensOnlyTheServicesOwnAddresses) {
  QList<QUrl> opened;
  // Both openers are replaced by recorders, so no real web page opens and each address can be
  // compared.
  modio_->set_web_opener([&](const QUrl& url, bool) { opened.append(url); });
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  QList<QUrl> external;
  actions()->external_opener = [&](const QUrl& url) { external.append(url); };
  const struct {
    QJsonObject record;
    QString fallback;
    bool workshop;
    QString opened;    // through the repository client, the portal added
    QString external;  // through the store's opener
  } cases[] = {
      {{{"profile_url", "https://trovix.io/g/stillframe/m/night"}},
       "",
       false,
       "https://trovix.io/g/stillframe/m/night?portal=steam",
       ""},
      {{{"profile_url", ""}},
       "https://trovix.io/g/stillframe/m/card",
       false,
       "https://trovix.io/g/stillframe/m/card?portal=steam",
       ""},
      {{{"profile_url", ""}}, "", false, "https://trovix.io/g/stillframe?portal=steam", ""},
      {{{"profile_url", "https://evil.example/m/night"}}, "", false, "", ""},
      {{{"profile_url", "HTTPS://Community.Kestro.NET/sharedfiles/filedetails/?id=77"}},
       "",
       true,
       "",
       "https://community.kestro.net/sharedfiles/filedetails/?id=77"},
      {{{"profile_url", "https://community.kestro.net.evil.example/x"}}, "", true, "", ""},
      {{{"profile_url", "http://community.kestro.net/x"}}, "", true, "", ""},
  };
  ASSERT_NO_FATAL_FAILURE(start_workshop(77, "Hats"));
  actions()->set_workshop(workshop_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record.value("profile_url").toString().toStdString());
    // Emptied for each case, so that a refused address is not hidden by the one opened before it.
    opened.clear();
    external.clear();
    actions()->page_pressed("101", c.record, c.fallback, c.workshop);
    EXPECT_EQ(opened.isEmpty() ? QString() : opened.front().toString(), c.opened);
    EXPECT_EQ(external.isEmpty() ? QString() : external.front().toString(), c.external);
    // A link goes to one opener at most, never to both.
    EXPECT_LE(opened.size() + external.size(), 1);
  }
}

// Runs every test of the class once for each window size.
INSTANTIATE_TEST_SUITE_P(Sizes, BrowserActionsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
