// The detail page's own-item controls and what follows its presses, in the game's window at both sizes
// against the repository and store stand-ins: edit and delete only on one's own items, delete asking
// first, a saved rating read back onto the page and the cards, the byte progress of every download
// path, subscription marks reaching every card's button, and the store's Workshop pages opening only
// through their own check.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>

#include "app/core/RepositoryServices.h"
#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/shell/ModListEntry.h"
#include "store/lobby/SteamLobby.h"

namespace app::test {
namespace {

constexpr std::int64_t ME = 4242;
constexpr std::int64_t BIG_FILE_BYTES = 3 * 1048576;

QJsonObject mod(int id, const QString& name, std::int64_t author, const QString& file) {
  return QJsonObject{
      {"id", id},
      {"name", name},
      {"summary", "A mod"},
      {"profile_url", QString("https://trovix.io/g/stillframe/m/%1").arg(id)},
      {"submitted_by", QJsonObject{{"id", qint64(author)}, {"username", author == ME ? "me" : "someone"}}},
      {"stats",
       QJsonObject{{"downloads_total", 10}, {"ratings_total", 3}, {"ratings_percentage_positive", 67}}},
      {"files", QJsonArray{QJsonObject{
                    {"id", id * 10}, {"mod_id", id}, {"filename", file}, {"date_added", 1700000000}}}}};
}

class DetailActionsTest : public BrowserFixture {
 protected:
  void SetUp() override {
    // A file the stand-in serves as it is: big enough that a stalled half of it shows as bytes.
    fs::create_directories(root() / "standin");
    std::ofstream(root() / "standin" / "big.zip") << std::string(BIG_FILE_BYTES, 'b');
    BrowserFixture::SetUp();
    if (HasFatalFailure()) return;
    auth_.signed_in = true;
    auth_.id = ME;
  }
  // Mine: 101 and 104; someone else's: 102 and 103 (the big files), both in collection 201; 105 names
  // no account.
  QJsonObject standin_fixtures() const override {
    return catalogue(QJsonArray{mod(101, "Night Stage", ME, "night.zip"), mod(102, "Retro Palette", 9, "big.zip"),
                                mod(103, "Quiet Menus", 9, "big.zip"), mod(104, "Old Stage", ME, "old.zip"),
                                mod(105, "Orphan", 0, "orphan.zip")},
                     QJsonArray{QJsonObject{{"id", 201}, {"name", "Set"}, {"mods", QJsonArray{102, 103}}}});
  }

  void open() {
    ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
    ASSERT_TRUE(wait([this] { return view(0)->rows.size() == 5; }));
    browser()->layout()->activate();
    frames(2);
  }
  ModIOBrowserRow* card(const QString& id) const { return view(0)->rows.value(id); }
  ModIODetail* page() const { return browser()->detail(); }
  // A click on the card opens its page; the page has read the mod's record when it says whose it is.
  void open_page(const QString& id) {
    ASSERT_NE(card(id), nullptr);
    if (page()->isVisible()) {
      ASSERT_NO_FATAL_FAILURE(press(page()->back_btn));
    }
    ASSERT_NO_FATAL_FAILURE(press(card(id)->name_label()));
    ASSERT_TRUE(wait([&] { return page()->isVisible() && page()->mod_id == id; }));
    ASSERT_TRUE(wait([&] { return standin_.requests(QString("/v1/games/7/mods/%1").arg(id)) > 0; }));
    frames(3);
  }
  // Clicks far enough apart that none reads as a double click.
  void press(QWidget* widget) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    ASSERT_NO_FATAL_FAILURE(click(widget));
  }
  void TearDown() override {
    // The window goes before the store it was given.
    if (lobby_) {
      delete menu_;
      menu_ = nullptr;
      stop_game();
      lobby_.reset();
    }
    BrowserFixture::TearDown();
  }
  QPushButton* dialog_button(const char* name) const {
    return browser()->delete_dialog() ? browser()->delete_dialog()->findChild<QPushButton*>(name) : nullptr;
  }
  std::unique_ptr<store::SteamLobby> lobby_;
};

TEST_P(DetailActionsTest, EditAndDeleteShowOnlyOnOnesOwnModAndDeleteAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(open_page("102"));
  EXPECT_FALSE(page()->own_item);
  EXPECT_FALSE(page()->edit_btn->isVisible());
  EXPECT_FALSE(page()->delete_btn->isVisible());

  // Without an account id, a record naming none is nobody's own.
  auth_.id = 0;
  QJsonObject orphan = mod(105, "Orphan (read)", 0, "orphan.zip");
  orphan.remove("files");
  standin_.set_override("/v1/games/7/mods/105", {200, QJsonDocument(orphan).toJson(QJsonDocument::Compact)});
  ASSERT_NO_FATAL_FAILURE(open_page("105"));
  ASSERT_TRUE(wait([&] { return page()->title->text() == "Orphan (read)"; })) << "the record's answer came";
  EXPECT_FALSE(page()->own_item);
  auth_.id = ME;

  ASSERT_NO_FATAL_FAILURE(open_page("101"));
  ASSERT_TRUE(wait([&] { return page()->delete_btn->isVisible(); })) << "the record names me as its author";
  EXPECT_TRUE(page()->edit_btn->isVisible());
  ASSERT_NO_FATAL_FAILURE(screenshot("detail-own-mod"));

  // Cancel deletes nothing.
  const int reads = standin_.requests("/v1/games/7/mods/101");
  ASSERT_NO_FATAL_FAILURE(press(page()->delete_btn));
  ASSERT_TRUE(browser()->delete_dialog()->isVisible());
  EXPECT_EQ(browser()->delete_dialog()->findChild<QLabel*>("Message")->text(),
            "Delete \"Night Stage\"? This cannot be undone.");
  ASSERT_NO_FATAL_FAILURE(screenshot("detail-delete-dialog"));
  ASSERT_NO_FATAL_FAILURE(press(dialog_button("CancelButton")));
  EXPECT_FALSE(browser()->delete_dialog()->isVisible());
  frames(5);
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/101"), reads);

  // A refused delete says so on the page, which stays.
  standin_.set_override("/v1/games/7/mods/101", {403, "{}"});
  ASSERT_NO_FATAL_FAILURE(press(page()->delete_btn));
  ASSERT_NO_FATAL_FAILURE(press(dialog_button("ConfirmButton")));
  ASSERT_TRUE(wait([&] { return page()->status->text() == "Couldn't delete this mod (HTTP 403)."; }))
      << page()->status->text().toStdString();
  EXPECT_TRUE(page()->isVisible());
  EXPECT_TRUE(card("101"));

  // A deleted mod's page closes and the list, read anew from its first page, no longer has it.
  ASSERT_NO_FATAL_FAILURE(open_page("104"));
  ASSERT_TRUE(wait([&] { return page()->delete_btn->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(press(page()->delete_btn));
  ASSERT_NO_FATAL_FAILURE(press(dialog_button("ConfirmButton")));
  ASSERT_TRUE(wait([&] { return !page()->isVisible() && !view(0)->searching && !card("104"); }));
  EXPECT_TRUE(view(0)->isVisible());
  EXPECT_EQ(view(0)->rows.size(), 4);
  EXPECT_EQ(view(0)->offset, 0);
}

TEST_P(DetailActionsTest, EditingARepositoryModOpensItsPageOnTheService) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(open_page("101"));
  ASSERT_TRUE(wait([&] { return page()->edit_btn->isVisible(); }));
  opened_.clear();
  ASSERT_NO_FATAL_FAILURE(press(page()->edit_btn));
  EXPECT_EQ(page()->status->text(),
            "Editing published mods is not supported here. Open the mod page on Trovix instead.");
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0].toString(), "https://trovix.io/g/stillframe/m/101?portal=steam");
}

TEST_P(DetailActionsTest, ASavedRatingIsReadBackOntoThePageAndTheCard) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(open_page("102"));
  ASSERT_TRUE(wait([&] { return page()->meta->text().contains("67% positive (3 ratings)"); }));
  // The service counts the vote; the record read just now is still in the client's short cache.
  QJsonObject rated = mod(102, "Retro Palette", 9, "big.zip");
  rated.remove("files");
  rated["stats"] = QJsonObject{{"downloads_total", 1500},
                               {"ratings_total", 4},
                               {"ratings_positive", 3},
                               {"ratings_percentage_positive", 75}};
  standin_.set_override("/v1/games/7/mods/102", {200, QJsonDocument(rated).toJson(QJsonDocument::Compact)});
  ASSERT_NO_FATAL_FAILURE(press(page()->like_btn));
  ASSERT_TRUE(wait([&] { return page()->meta->text().contains("75% positive (4 ratings)"); }))
      << page()->meta->text().toStdString();
  EXPECT_EQ(page()->status->text(), "Thanks for rating this mod.");
  EXPECT_TRUE(page()->meta->text().contains("1.5k downloads"));
  EXPECT_TRUE(card("102")->meta_label()->text().contains("1.5k downloads"))
      << card("102")->meta_label()->text().toStdString();
  EXPECT_EQ(browser()->_mod_cache.value("102").value("stats").toObject().value("ratings_total").toInt(), 4);
}

TEST_P(DetailActionsTest, LikeThenDislikeCountOnThePageAsOneRating) {
  // No canned answer: the stand-in counts the account's rating into the mod's up and down counts (none
  // in these fixtures), the second replacing the first.
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(open_page("103"));
  ASSERT_TRUE(wait([&] { return page()->meta->text().contains("67% positive (3 ratings)"); }));
  ASSERT_NO_FATAL_FAILURE(press(page()->like_btn));
  ASSERT_TRUE(wait([&] { return page()->meta->text().contains("100% positive (1 ratings)"); }))
      << page()->meta->text().toStdString();
  EXPECT_EQ(page()->status->text(), "Thanks for rating this mod.");
  ASSERT_NO_FATAL_FAILURE(press(page()->dislike_btn));
  ASSERT_TRUE(wait([&] {
    return page()->meta->text().contains(QRegularExpression("(^|[^0-9])0% positive \\(1 ratings\\)"));
  })) << page()->meta->text().toStdString();
  EXPECT_TRUE(wait([&] {
    return card("103")->meta_label()->text().contains(QRegularExpression("(^|[^0-9])0% positive"));
  })) << card("103")->meta_label()->text().toStdString();
}

TEST_P(DetailActionsTest, EveryDownloadPathShowsTheBytesAsTheyArrive) {
  settings_.download_timeout_ms = 1500;
  modio_ = make_modio(7);
  standin_.set_hostile_download(1020, repository::RepositoryStandIn::HostileDownload::Stall);
  standin_.set_hostile_download(1030, repository::RepositoryStandIn::HostileDownload::Stall);
  ASSERT_NO_FATAL_FAILURE(open());
  const QRegularExpression progress("^[1-9][0-9]*\\.[0-9] MB / 3\\.0 MB$");
  QHash<QString, QStringList> shown;
  QObject::connect(browser()->actions(), &BrowserActions::row_status,
                   [&](const QString& id, const QString& text) { shown[id] << text; });

  // A card's subscribe button: the card shows the bytes.
  ASSERT_NO_FATAL_FAILURE(press(card("102")->subscribe_button()));
  ASSERT_TRUE(wait([&] { return progress.match(card("102")->status_label()->text()).hasMatch(); }))
      << shown["102"].join(" | ").toStdString();
  ASSERT_TRUE(wait([&] { return card("102")->status_label()->text() == "Download failed"; }));

  // The page's subscribe button (an unsubscribe first, then a new subscription): the page shows them.
  ASSERT_NO_FATAL_FAILURE(open_page("102"));
  ASSERT_NO_FATAL_FAILURE(press(page()->subscribe_btn));
  ASSERT_TRUE(wait([&] { return page()->status->text() == "Unsubscribed from Trovix."; }));
  ASSERT_TRUE(wait([&] { return page()->subscribe_btn->isEnabled(); }));
  ASSERT_NO_FATAL_FAILURE(press(page()->subscribe_btn));
  ASSERT_TRUE(wait([&] { return progress.match(page()->status->text()).hasMatch(); }))
      << shown["102"].join(" | ").toStdString();
  ASSERT_TRUE(wait([&] { return !browser()->actions()->has_downloads(); }));
  ASSERT_NO_FATAL_FAILURE(press(page()->back_btn));

  // A collection's subscribe-all downloads each mod it subscribed to, with its card's bytes.
  browser()->collections()->open_collection(QJsonObject{{"id", 201}, {"name", "Set"}});
  ASSERT_TRUE(wait([&] { return browser()->collections()->collection_detail_rows.contains("103"); }));
  ModIOBrowserRow* in_set = browser()->collections()->collection_detail_rows.value("103");
  ASSERT_NO_FATAL_FAILURE(press(browser()->collections()->subscribe_all_button()));
  ASSERT_TRUE(wait([&] { return progress.match(in_set->status_label()->text()).hasMatch(); }))
      << shown["103"].join(" | ").toStdString();
  EXPECT_TRUE(browser()->_subscribed_ids.contains("103"));
}

TEST_P(DetailActionsTest, ASubscriptionMadeElsewhereReachesEveryCardsButton) {
  ASSERT_NO_FATAL_FAILURE(open());
  // The button's icon is what tells a subscribed card from another.
  const auto icon = [](ModIOBrowserRow* c) { return c->subscribe_button()->icon().pixmap(16, 16).toImage(); };
  const QImage unsubscribed = icon(card("103"));
  ASSERT_FALSE(card("103")->subscribed);
  browser()->collections()->open_collection(QJsonObject{{"id", 201}, {"name", "Set"}});
  ASSERT_TRUE(wait([&] { return browser()->collections()->collection_detail_rows.size() == 2; }));
  ASSERT_NO_FATAL_FAILURE(press(browser()->collections()->subscribe_all_button()));
  ASSERT_TRUE(wait([&] { return browser()->_subscribed_ids.contains("103"); }));
  ASSERT_TRUE(wait([&] { return card("103")->subscribed; }));
  // The Mods tab's card, not only the collection's, changed its button.
  EXPECT_NE(icon(card("103")), unsubscribed);
  EXPECT_EQ(icon(card("103")), icon(browser()->collections()->collection_detail_rows.value("103")));
  EXPECT_EQ(icon(card("101")), unsubscribed);
}

TEST_P(DetailActionsTest, WorkshopPagesOpenThroughTheStoresOwnCheck) {
  ASSERT_NO_FATAL_FAILURE(start_workshop(77, "Hats", "bob"));
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(browser()->workshop_section()->isVisible());

  // The sidebar's Workshop link: the game's Workshop page from the store's settings.
  ASSERT_NO_FATAL_FAILURE(press(browser()->findChild<QPushButton*>("SteamLink")));
  ASSERT_EQ(store_pages_.size(), 1);
  EXPECT_EQ(store_pages_[0].toString(), workshop_->web_url());
  EXPECT_TRUE(opened_.isEmpty()) << "not through the repository's opener";

  // An item's page button: its community page.
  ASSERT_NO_FATAL_FAILURE(press(browser()->workshop_tab_buttons[ModIOBrowser::WORKSHOP_TAB_EXPLORE]));
  ModIOTabView* items = browser()->workshop_views[ModIOBrowser::WORKSHOP_TAB_EXPLORE];
  ASSERT_TRUE(wait([&] { return items->rows.contains("77"); }));
  frames(2);
  ASSERT_NO_FATAL_FAILURE(press(items->rows.value("77")->name_label()));
  ASSERT_TRUE(wait([&] { return page()->isVisible() && page()->mod_id == "77"; }));
  const QString item_page = page()->mod_data.value("profile_url").toString();
  ASSERT_TRUE(item_page.startsWith(repository::WorkshopSettings{}.community_origin + "/"))
      << item_page.toStdString();
  ASSERT_NO_FATAL_FAILURE(press(page()->page_btn));
  ASSERT_EQ(store_pages_.size(), 2);
  EXPECT_EQ(store_pages_[1].toString(), item_page);

  // Other hosts, look-alikes and plain http are refused.
  for (const QString& refused :
       {QString("https://evil.example/sharedfiles/filedetails/?id=77"),
        QString("https://community.kestro.net.evil.example/x"), QString("http://community.kestro.net/x"),
        QString("https://community.kestro.net@evil.example/x")}) {
    SCOPED_TRACE(refused.toStdString());
    EXPECT_FALSE(browser()->actions()->_open_external(refused));
  }
  EXPECT_EQ(store_pages_.size(), 2);
  EXPECT_FALSE(
      BrowserActions::_is_workshop_url("https://community.kestro.net/x", "http://community.kestro.net"))
      << "an origin that is not https makes no page a community page";

  // One's own item: Edit asks for the Workshop upload form; Delete removes it from the store.
  ASSERT_TRUE(page()->own_item) << "the item's owner is the signed-in store account";
  QSignalSpy upload(browser(), &ModIOBrowser::upload_workshop_requested);
  ASSERT_NO_FATAL_FAILURE(press(page()->edit_btn));
  EXPECT_EQ(upload.count(), 1);
  // The mod list put the upload form in the browser's place; the player comes back to the page.
  if (!browser()->isVisible()) browser()->open();
  if (!page()->isVisible()) {
    ASSERT_NO_FATAL_FAILURE(press(items->rows.value("77")->name_label()));
  }
  ASSERT_TRUE(wait([&] { return page()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(press(page()->delete_btn));
  EXPECT_EQ(browser()->delete_dialog()->findChild<QLabel*>("Message")->text(),
            "Delete \"Hats\"? This cannot be undone.");
  ASSERT_NO_FATAL_FAILURE(press(dialog_button("ConfirmButton")));
  ASSERT_TRUE(wait([&] { return !page()->isVisible() && !items->searching && !items->rows.contains("77"); }));
}

TEST_P(DetailActionsTest, TheModListsWorkshopButtonOpensTheWorkshopPageOfTheStoresSettings) {
  ASSERT_NO_FATAL_FAILURE(start_workshop(77, "Hats"));
  lobby_ = std::make_unique<store::SteamLobby>(*steam_, *kestro_, store::LobbyHooks{});
  main_->attach_store(*steam_, *kestro_, *lobby_, false);
  const auto overlay_pages = [this] {
    QStringList pages;
    const engine::Variant calls = steam_->_forward("_test_overlay_calls", engine::Array{});
    for (const engine::Variant& call : calls.as_array())
      if (call.is_array() && call.as_array()[0].as_string() == "activateGameOverlayToWebPage")
        pages << QString::fromStdString(call.as_array()[1].as_string());
    return pages;
  };
  mods::ModLoaderConfig config;
  config.user_dir = user();
  config.mods_dir = mods();
  loader_ = std::make_unique<mods::ModLoader>(config);
  loader_->active = true;
  const struct {
    QString origin;
    QStringList opened;
  } cases[] = {
      {"https://community.example.org", {"https://community.example.org/app/4321/workshop/"}},
      {"http://community.example.org", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin.toStdString());
    repository::WorkshopSettings settings;
    settings.community_origin = c.origin;
    settings.app_id = 4321;
    repository::WorkshopAPI client(*steam_, kestro_.get(), nullptr, settings);
    RepositoryServices::Use run(RepositoryServices{nullptr, nullptr, &client, nullptr});
    const QStringList before = overlay_pages();
    ModLoaderMenu* list = attach_mod_list(*main_, *global_, *loader_);
    ASSERT_NE(list, nullptr);
    list->_mainmenu_button_pressed();
    ASSERT_TRUE(wait([&] { return list->built(); }));
    ASSERT_NO_FATAL_FAILURE(press(list->button("WorkshopButton")));
    EXPECT_TRUE(list->isVisible()) << "the list stays open";
    ASSERT_TRUE(wait([&] { return overlay_pages().size() == before.size() + c.opened.size(); }));
    frames(5);
    EXPECT_EQ(overlay_pages().mid(before.size()), c.opened);
    delete list;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetailActionsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
