// The mod browser's collection panels in the game's own window at both sizes, against the in-process
// stand-in service and a real install store, worked with a real pointer: a repository collection
// opened and subscribed to (its mods downloaded and installed at the next start), the editor's add,
// remove, create and delete for the signed-in account, a local collection's round trip, and hostile
// collection records shown as plain text.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>

#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/screens/repository/ModIOAccountBar.h"
#include "app/screens/repository/ModIOAuthWindow.h"
#include "mods/repository/InstallStore.h"

namespace app::test {
namespace {

// Three mods, each with one file; the account's collections: one holding two mods, one the service hides (status 3),
// and an empty one.
QJsonObject collection_fixtures() {
  // Mods get ids 1001 to 1003 and file ids 10001 to 10003. For i = 1 this gives mod 1001 with
  // stage-pack-1.zip, and the tests build the installed file name from those same two parts, so
  // ids and file names must be changed together with the checks below.
  QJsonArray mods;
  for (int i = 1; i <= 3; ++i)
    mods.append(QJsonObject{{"id", 1000 + i},
                            {"name", QString("Stage Pack %1").arg(i)},
                            {"summary", "A place"},
                            {"files", QJsonArray{QJsonObject{{"id", 10000 + i},
                                                             {"filename", QString("stage-pack-%1.zip").arg(i)},
                                                             {"date_added", 1700000000}}}}});
  // Mod 1003 belongs to no collection, so the editor test can start from a mod without membership.
  // Collection 202 exists for the service but must not show in the editor, and guide 302 lacks a
  // url on purpose to reach the message for a missing page.
  return catalogue(
      mods,
      QJsonArray{QJsonObject{{"id", 201}, {"name", "Starter set"}, {"name_id", "starter-set"}, {"mods", QJsonArray{1001, 1002}}},
                 QJsonObject{{"id", 202}, {"name", "Taken down"}, {"status", 3}, {"mods", QJsonArray{1001}}},
                 QJsonObject{{"id", 203}, {"name", "Palettes"}, {"mods", QJsonArray{}}}},
      QJsonArray{QJsonObject{{"id", 301}, {"name", "Making a stage"}, {"url", "https://trovix.io/g/stillframe/r/stage"}},
                 QJsonObject{{"id", 302}, {"name", "No page"}}});
}

// Adds a signed-in account and an install store to the shared browser fixture. The store and the
// repository client work on the same two folders, so a download made by one appears as a pending
// install in the other.
class BrowserCollectionsTest : public BrowserFixture {
 protected:
  // A fatal assertion in the base's SetUp returns from that function only, so the check after it
  // is what stops this one before it uses modio_. The account is set here, before a test opens the
  // browser; a test that wants to be signed out clears the flag first.
  void SetUp() override {
    BrowserFixture::SetUp();
    if (HasFatalFailure()) return;
    auth_.signed_in = true;
    auth_.id = 77;
    store_ = std::make_unique<mods::repository::InstallStore>(user_dir(), mods_dir());
    // Downloads land in the same folders the next start installs from.
    modio_->set_download_folders(user_dir(), mods_dir());
  }
  fs::path user_dir() const { return root() / "user"; }
  fs::path mods_dir() const { return user_dir() / "mods"; }
  QJsonObject standin_fixtures() const override { return collection_fixtures(); }

  // Opened through the mod list's button, as the player opens it, with the local collections.
  void open_browser() {
    // This overload hides the base's one, hence the qualified call. The store can only be handed
    // over afterwards, since collections() is reached through the opened browser. A fatal failure
    // ends just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE again.
    ASSERT_NO_FATAL_FAILURE(BrowserFixture::open_browser(modio_.get()));
    collections()->set_install_store(store_.get());
  }
  BrowserCollections* collections() const { return browser()->collections(); }

  // The Collections tab in front with its rows loaded.
  ModIOTabView* show_collections_tab() {
    // Waits up to ten seconds for a view that has loaded and is no longer searching. It uses
    // EXPECT because gtest's ASSERT macros need a function returning void; after a timeout the
    // view is still returned and the caller's own checks go on.
    click(browser()->tab_buttons[ModIOBrowser::TAB_COLLECTIONS]);
    ModIOTabView* view = browser()->views[ModIOBrowser::TAB_COLLECTIONS];
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->loaded && !view->searching; }, 10000));
    // New rows show once the layout has placed them.
    QCoreApplication::processEvents();
    return view;
  }
  // Finds the first row whose name matches exactly. Entries are QPointers, so a row deleted
  // meanwhile reads as null and the cast skips it, as it skips entries of another widget type.
  // Returns null when nothing matches.
  ModIORows* tab_row(ModIOTabView* view, const QString& name) const {
    for (const QPointer<QWidget>& entry : view->entries()) {
      auto* row = qobject_cast<ModIORows*>(entry.data());
      if (row && row->name_label()->text() == name) return row;
    }
    return nullptr;
  }
  // Placed by the editor's layout first, as a player only sees it placed.
  ModIORows* editor_row(const QString& name) const {
    QCoreApplication::processEvents();
    // Hidden rows count as absent here, so a null result means that the player sees no such row,
    // not that no widget exists. Checks that a collection is gone or not listed rest on this.
    for (ModIORows* row : collections()->editor_rows()) {
      if (row->isVisible() && row->name_label()->text() == name) return row;
    }
    return nullptr;
  }
  // The button is not a child of the row but is looked up by object name under the row's parent. A
  // null row passes through as null, so this can be nested around editor_row().
  QPushButton* delete_button(ModIORows* row) const {
    return row ? row->parentWidget()->findChild<QPushButton*>("DeleteButton") : nullptr;
  }
  // A second press, not a double click.
  void press_again(QWidget* widget) {
    // Two presses inside Qt's double click interval can arrive as a double click instead of a
    // second press. With an interval of 400 ms this waits 450 ms.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    click(widget);
  }
  // Sorted, so comparisons do not depend on the order in which the container, looked up by mod id,
  // hands out its cards.
  QStringList card_names() const {
    QStringList names;
    for (ModIOBrowserRow* card : collections()->collection_detail_rows) names << card->name_label()->text();
    names.sort();
    return names;
  }
  // Waits for the whole text to match, letting earlier messages pass by. The comparison afterwards
  // looks redundant but prints the text actually shown when the wait ran out; the returned flag
  // lets the caller stop with ASSERT_TRUE.
  bool wait_status(QLabel* label, const QString& text) {
    const bool ok = QTest::qWaitFor([&] { return label->text() == text; }, 10000);
    EXPECT_EQ(label->text(), text);
    return ok;
  }

  // Owned by the fixture; the collections get only a raw pointer to it, so it must not be replaced
  // while a browser is open.
  std::unique_ptr<mods::repository::InstallStore> store_;
};

TEST_P(BrowserCollectionsTest, ARepositoryCollectionOpensWithItsModsAndIsSubscribedToAll) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOTabView* tab = show_collections_tab();
  ModIORows* row = tab_row(tab, "Starter set");
  ASSERT_NE(row, nullptr);

  // Its page button opens the collection's address.
  ASSERT_NO_FATAL_FAILURE(click(row->page_button()));
  ASSERT_EQ(opened_.size(), 1);
  // The query is removed before comparing, so only the address itself is checked. Its last segment
  // is the collection's name_id, not its id or its display name.
  EXPECT_EQ(opened_.back().adjusted(QUrl::RemoveQuery).toString().toStdString(), "https://trovix.io/g/stillframe/c/starter-set");

  ASSERT_NO_FATAL_FAILURE(click(row->mods_button()));
  BrowserCollections* c = collections();
  EXPECT_TRUE(c->detail_panel()->isVisible());
  // The panel takes the place of the tab pages and of the sidebar's navigation; both are hidden
  // rather than merely covered.
  EXPECT_FALSE(browser()->tabs()->isVisible());
  EXPECT_FALSE(browser()->sidebar()->findChild<QWidget*>("NavScroll")->isVisible());
  EXPECT_EQ(c->detail_title()->text(), "Starter set");
  ASSERT_TRUE(wait_status(c->detail_status(), "2 mod(s) in this collection"));
  EXPECT_EQ(card_names(), QStringList({"Stage Pack 1", "Stage Pack 2"}));
  for (ModIOBrowserRow* card : c->collection_detail_rows) {
    EXPECT_TRUE(card->isVisible());
    // The card's bottom right corner is translated into the panel's coordinates. A card that is
    // visible but cut off at the right or bottom edge would fail here.
    EXPECT_TRUE(c->detail_panel()->rect().contains(card->mapTo(c->detail_panel(), card->rect().bottomRight())));
    EXPECT_FALSE(card->subscribed);
    EXPECT_EQ(card->subscribe_button()->toolTip(), "Subscribe and download the mod (installs on next launch)")
        << "signed in: the card offers the subscribe itself";
  }
  screenshot("collection-detail");

  ASSERT_NO_FATAL_FAILURE(click(c->subscribe_all_button()));
  ASSERT_TRUE(wait_status(c->detail_status(), "Subscribed to 2 mod(s)."));
  EXPECT_TRUE(browser()->_subscribed_ids.contains("1001"));
  EXPECT_TRUE(browser()->_subscribed_ids.contains("1002"));
  // Mod 1003 is the counterexample: it exists in the catalogue but not in this collection, so it
  // must stay out of the subscribed set. The request counts below add that each member was asked
  // for exactly once.
  EXPECT_FALSE(browser()->_subscribed_ids.contains("1003"));
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/1001/subscribe"), 1);
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/1002/subscribe"), 1);
  // Each mod is downloaded as a single subscribe does it, one after the other, and waits for the next
  // start; the cards show the filled heart and the result.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The status line reports the subscriptions, not the downloads, so the downloads need a
        // wait of their own. Only when both mods are pending is it meaningful to check that no
        // download is left running.
        return browser()->actions()->install_state_for("1001").value("pending").toBool() &&
               browser()->actions()->install_state_for("1002").value("pending").toBool();
      },
      10000));
  EXPECT_FALSE(browser()->actions()->has_downloads());
  for (ModIOBrowserRow* card : c->collection_detail_rows) {
    SCOPED_TRACE(card->mod_id.toStdString());
    EXPECT_TRUE(card->subscribed);
    EXPECT_EQ(card->subscribe_button()->toolTip(), "Unsubscribe and delete the mod on next launch");
    EXPECT_EQ(card->status_label()->text(), "Queued for next launch");
    EXPECT_FALSE(card->busy);
    EXPECT_TRUE(browser()->actions()->install_state_for(card->mod_id).value("pending").toBool());
  }
  // 77 is the id given to the account in SetUp; the pending record keeps it and the installed
  // record must carry it too. The defaults turn a missing record into 0, which fails the
  // comparison instead of throwing.
  EXPECT_EQ(store_->modio_pending().value("1001", nlohmann::json::object()).value("user_id", std::int64_t{0}), 77);
  EXPECT_FALSE(fs::exists(mods_dir() / "modio_1001_stage-pack-1.zip")) << "nothing installs while the game runs";
  screenshot("collection-subscribed");
  // The account now holds both: the service lists them as subscribed.
  bool listed = false;
  // Asks the service itself instead of the browser's own set of ids, so the subscriptions are
  // proven to have arrived there. The callback writes to a local variable by reference, so the
  // wait has to follow in the same scope.
  modio_->request_subscribed(BROWSER_TOKEN, 0, 100, {browser(), [&](const QJsonValue& parsed, int, const QVariantList&) {
                               listed = parsed.toObject().value("data").toArray().size() == 2;
                             }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 10000));
  // Pressed again: nothing left to ask for.
  ASSERT_NO_FATAL_FAILURE(click(c->subscribe_all_button()));
  // Read without a wait: the answer comes from what the browser already knows. The request count
  // staying at 1 confirms that nothing was sent.
  EXPECT_EQ(c->detail_status()->text(), "You are subscribed to every mod in this collection.");
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/1001/subscribe"), 1);

  // Back: the tab pages again, the panel emptied.
  ASSERT_NO_FATAL_FAILURE(click(c->detail_back()));
  EXPECT_FALSE(c->detail_panel()->isVisible());
  EXPECT_TRUE(browser()->tabs()->isVisible());
  EXPECT_TRUE(c->collection_detail_rows.isEmpty());
  EXPECT_TRUE(c->_current_collection.isEmpty());

  // The next start installs both.
  mods::repository::apply_pending_installs(user_dir(), mods_dir());
  // For i = 1 the id is 1001 and the expected file is modio_1001_stage-pack-1.zip, the name that
  // was checked to be absent before the installs were applied.
  for (int i = 1; i <= 2; ++i) {
    const std::string id = std::to_string(1000 + i);
    SCOPED_TRACE(id);
    EXPECT_TRUE(fs::exists(mods_dir() / ("modio_" + id + "_stage-pack-" + std::to_string(i) + ".zip")));
    EXPECT_EQ(store_->get_installed(id).value("user_id", std::int64_t{0}), 77);
  }
  // Installed entries leave the pending list, so a further start finds nothing to repeat.
  EXPECT_TRUE(store_->modio_pending().empty());
}

TEST_P(BrowserCollectionsTest, ARefusedSubscribeInACollectionIsCountedAndOnlyTheOthersDownload) {
  // Only the subscribe address of mod 1002 answers 503; mod 1001 goes through. This gives a mixed
  // result of 1 of 2 within one press.
  standin_.set_override("/v1/games/7/mods/1002/subscribe", repository::RepositoryStandIn::Override{503, "{}"});
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_NO_FATAL_FAILURE(click(tab_row(show_collections_tab(), "Starter set")->mods_button()));
  BrowserCollections* c = collections();
  ASSERT_TRUE(wait_status(c->detail_status(), "2 mod(s) in this collection"));
  ASSERT_NO_FATAL_FAILURE(click(c->subscribe_all_button()));
  ASSERT_TRUE(wait_status(c->detail_status(), "Subscribed to 1 of 2 mod(s)."));
  EXPECT_TRUE(c->subscribe_all_button()->isEnabled()) << "pressed again, it asks for the one left";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return browser()->actions()->install_state_for("1001").value("pending").toBool(); }, 10000));
  EXPECT_FALSE(browser()->_subscribed_ids.contains("1002"));
  // value() gives null for a key that is not there, hence the assertion before the card is used.
  // The refused card must return to its idle state, neither subscribed nor busy.
  ModIOBrowserRow* refused = c->collection_detail_rows.value("1002");
  ASSERT_NE(refused, nullptr);
  EXPECT_FALSE(refused->subscribed);
  EXPECT_FALSE(refused->busy);
  EXPECT_FALSE(browser()->actions()->install_state_for("1002").value("pending").toBool());
  // Even the inbox folder for 1002 must be missing: a refused subscribe may not start a download
  // that leaves something behind.
  EXPECT_FALSE(fs::exists(user_dir() / mods::repository::MODIO_INBOX_DIR / "1002"));
}

TEST_P(BrowserCollectionsTest, TheSidebarsButtonsStayInPlaceWhileAPanelCoversTheTabs) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ModIOTabView* tab = show_collections_tab();
  // Activating the layout and processing events applies any outstanding geometry, so the positions
  // are settled ones. They are taken relative to the browser, which makes them independent of
  // where the window stands.
  const auto places = [this] {
    browser()->layout()->activate();
    QCoreApplication::processEvents();
    return std::pair{browser()->account_bar()->mapTo(browser(), QPoint()),
                     browser()->close_button()->mapTo(browser(), QPoint())};
  };
  const auto before = places();
  // Both must be visible at the start, since unchanged positions of hidden widgets would prove
  // nothing.
  ASSERT_TRUE(browser()->close_button()->isVisible());
  ASSERT_TRUE(browser()->account_bar()->isVisible());

  ASSERT_NO_FATAL_FAILURE(click(tab_row(tab, "Starter set")->mods_button()));
  BrowserCollections* c = collections();
  ASSERT_TRUE(wait_status(c->detail_status(), "2 mod(s) in this collection"));
  // With the navigation hidden, its space in the sidebar is free. The comparison that follows
  // fails if the account bar or the close button moves into it.
  ASSERT_FALSE(browser()->sidebar()->findChild<QWidget*>("NavScroll")->isVisible());
  EXPECT_EQ(places(), before) << "the collection panel";

  // A card opens the mod's page over the tabs.
  ModIOBrowserRow* card = c->collection_detail_rows.value("1001");
  ASSERT_NE(card, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(card->name_label()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return browser()->detail()->isVisible(); }, 10000));
  EXPECT_EQ(places(), before) << "the detail page";
  screenshot("sidebar-under-detail");
}

TEST_P(BrowserCollectionsTest, GuidePagesAndAnAnswerForAClosedCollectionNeverFillsTheList) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_GUIDES]));
  ModIOTabView* guides = browser()->views[ModIOBrowser::TAB_GUIDES];
  ASSERT_TRUE(QTest::qWaitFor([guides] { return guides->loaded && !guides->searching; }, 10000));
  QCoreApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(click(tab_row(guides, "Making a stage")->open_button()));
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_.back().adjusted(QUrl::RemoveQuery).toString().toStdString(), "https://trovix.io/g/stillframe/r/stage");
  ASSERT_NO_FATAL_FAILURE(click(tab_row(guides, "No page")->open_button()));
  // The count stays at 1 from the guide before: a guide without a url opens no page and reports it
  // in the tab's status line instead.
  EXPECT_EQ(opened_.size(), 1);
  EXPECT_EQ(guides->status->text(), "This guide has no Trovix page.");

  // A collection without a page says so; one that the service does not know says why it is empty.
  BrowserCollections* c = collections();
  // name_id is the number 5 here, not text, and is treated like a missing one. The handler is
  // called directly, so the message lands on the Guides tab, which is the one in front.
  c->_on_open_collection_page_pressed(QJsonObject{{"id", 9}, {"name_id", QJsonValue(5)}});
  EXPECT_EQ(guides->status->text(), "This collection has no Trovix page.");
  c->open_collection(QJsonObject{{"id", 999}, {"name", "Gone"}});
  ASSERT_TRUE(wait_status(c->detail_status(), "Couldn't load the mods of this collection (HTTP 404)."));
  EXPECT_FALSE(c->subscribe_all_button()->isEnabled());

  // Opened and closed before its answer: the answer is dropped.
  const int before = standin_.requests("/v1/games/7/collections/201/mods");
  c->open_collection(QJsonObject{{"id", 201}, {"name", "Starter set"}});
  // Going back closes just the topmost layer: the collection panel disappears while the browser
  // stays open.
  Q_EMIT ui_->swiped_back();
  EXPECT_FALSE(c->detail_panel()->isVisible());
  EXPECT_TRUE(browser()->isVisible());
  // First waits until the request has reached the service, so an answer really is on its way. That
  // nothing happens cannot be waited for, so a fixed 200 ms then gives the late answer time to
  // arrive and be dropped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return standin_.requests("/v1/games/7/collections/201/mods") > before; }, 10000));
  QTest::qWait(200);
  EXPECT_TRUE(c->collection_detail_rows.isEmpty());
  EXPECT_TRUE(browser()->tabs()->isVisible());
}

TEST_P(BrowserCollectionsTest, TheEditorOpenedFromTheDetailPageReturnsToIt) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  BrowserCollections* c = collections();
  // A plain widget stands in the place of the mod's page. The predicate handed over with it tells
  // whether the page still has content, and it reads a local variable so the test can change the
  // answer later.
  auto* page = new QWidget(browser()->contents());
  browser()->contents()->layout()->addWidget(page);
  bool holds = true;
  c->set_detail_page(page, [&holds] { return holds; });
  // Sets by hand the state an open detail page has: tabs hidden, page shown. The mod is cached
  // before the editor opens because the call passes only an id.
  browser()->tabs()->hide();
  page->show();
  browser()->_cache_mod(QJsonObject{{"id", "555"}, {"name", "Arena"}, {"workshop", true}});
  c->_on_collections_pressed("555");
  EXPECT_FALSE(page->isVisible());
  EXPECT_TRUE(c->_return_to_detail);
  ASSERT_NO_FATAL_FAILURE(click(c->editor_back()));
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(browser()->tabs()->isVisible());
  EXPECT_FALSE(c->_return_to_detail);

  // A page emptied meanwhile: back goes to the tab pages.
  c->_on_collections_pressed("555");
  // Changed after the editor was opened, so the predicate's answer at the time of going back is
  // what decides where it leads, not the one at opening.
  holds = false;
  ASSERT_NO_FATAL_FAILURE(click(c->editor_back()));
  EXPECT_FALSE(page->isVisible());
  EXPECT_TRUE(browser()->tabs()->isVisible());
}

TEST_P(BrowserCollectionsTest, TheEditorAddsRemovesCreatesAndDeletesTheAccountsCollections) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  BrowserCollections* c = collections();
  // The id is a number here and text in the call below; both forms must lead to the same mod, as
  // the title with its name shows.
  browser()->_cache_mod(QJsonObject{{"id", 1003}, {"name", "Stage Pack 3"}});
  c->_on_collections_pressed("1003");
  EXPECT_TRUE(c->editor_panel()->isVisible());
  EXPECT_FALSE(browser()->tabs()->isVisible());
  EXPECT_EQ(c->editor_title()->text(), "Collections for \"Stage Pack 3\"");
  // The hidden collection (status 3) is never listed.
  ASSERT_TRUE(wait_status(c->editor_status(), "2 collection(s)"));
  EXPECT_EQ(editor_row("Taken down"), nullptr);
  ModIORows* palettes = editor_row("Palettes");
  ASSERT_NE(palettes, nullptr);
  EXPECT_EQ(palettes->toggle_button()->toolTip(), "Add to this collection");

  ASSERT_NO_FATAL_FAILURE(click(palettes->toggle_button()));
  ASSERT_TRUE(wait_status(c->editor_status(), "Added to \"Palettes\"."));
  EXPECT_TRUE(c->_mod_collection_ids.contains(203));
  // The row is looked up anew after each change instead of using the earlier pointer, so the check
  // holds even when the editor builds its rows again.
  EXPECT_EQ(editor_row("Palettes")->toggle_button()->toolTip(), "Remove from this collection");
  screenshot("collection-editor");
  ASSERT_NO_FATAL_FAILURE(click(editor_row("Palettes")->toggle_button()));
  ASSERT_TRUE(wait_status(c->editor_status(), "Removed from \"Palettes\"."));
  EXPECT_FALSE(c->_mod_collection_ids.contains(203));
  EXPECT_EQ(editor_row("Palettes")->toggle_button()->toolTip(), "Add to this collection");

  // A refused change says why and leaves the membership shown.
  c->_on_user_collections_received(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 999}, {"name", "Elsewhere"}}}}}, 200);
  // The list fed in by hand names a collection 999 that the service does not have, so pressing its
  // toggle gets a real 404. Membership may change only after the service agrees, which is why the
  // tooltip still offers to add.
  ASSERT_NO_FATAL_FAILURE(click(editor_row("Elsewhere")->toggle_button()));
  ASSERT_TRUE(wait_status(c->editor_status(), "Couldn't update \"Elsewhere\" (HTTP 404)."));
  EXPECT_FALSE(c->_mod_collection_ids.contains(999));
  EXPECT_EQ(editor_row("Elsewhere")->toggle_button()->toolTip(), "Add to this collection");

  // Blank names make nothing; a new one holds the item once the lists come again.
  ASSERT_NO_FATAL_FAILURE(click(c->name_edit()));
  QTest::keyClicks(c->name_edit(), "   ");
  ASSERT_NO_FATAL_FAILURE(click(c->create_button()));
  EXPECT_EQ(c->editor_status()->text(), BrowserCollections::EMPTY_NAME_TEXT);
  c->name_edit()->clear();
  // The spaces around the name are typed on purpose: the row is later found as "Favourites", so
  // they must be trimmed before the collection is created. Return in the field does the same as
  // the button.
  QTest::keyClicks(c->name_edit(), "  Favourites ");
  QTest::keyClick(c->name_edit(), Qt::Key_Return);
  // The button is disabled while the creation is under way, so a second press cannot create the
  // collection twice. It is enabled again once the new row is there.
  EXPECT_FALSE(c->create_button()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor_row("Favourites") != nullptr; }, 10000));
  EXPECT_TRUE(c->create_button()->isEnabled());
  EXPECT_TRUE(c->name_edit()->text().isEmpty());
  // The new row can show before the mod's membership has been read, since collections and
  // memberships come as separate answers. This second wait covers the time between them.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ModIORows* row = editor_row("Favourites");
    return row && row->toggle_button()->toolTip() == "Remove from this collection";
  }, 10000));
  EXPECT_EQ(c->editor_status()->text(), "3 collection(s)");

  // Delete asks first, then the service removes it.
  ASSERT_NO_FATAL_FAILURE(click(delete_button(editor_row("Favourites"))));
  EXPECT_EQ(c->editor_status()->text(), "Press Delete again to delete \"Favourites\".");
  EXPECT_NE(editor_row("Favourites"), nullptr);
  ASSERT_NO_FATAL_FAILURE(press_again(delete_button(editor_row("Favourites"))));
  ASSERT_TRUE(wait_status(c->editor_status(), "Deleted \"Favourites\"."));
  EXPECT_EQ(editor_row("Favourites"), nullptr);
  bool gone = false;
  modio_->request_collections(BROWSER_TOKEN, {browser(), [&](const QJsonValue& parsed, int, const QVariantList&) {
                                // Three remain at the service, not two: 201, 202 and 203. The
                                // service still returns the hidden 202, and it is the editor that
                                // leaves it out.
                                gone = parsed.toObject().value("data").toArray().size() == 3;
                              }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone; }, 10000));

  // Signing out forgets the account's collections and says so; back returns to the tab pages.
  auth_.signed_in = false;
  // Changing the flag alone tells the browser nothing; the handler has to be called for the panels
  // to react.
  browser()->_on_auth_changed();
  EXPECT_EQ(c->editor_status()->text(), "Sign in to manage your collections.");
  EXPECT_TRUE(c->editor_rows().isEmpty() || editor_row("Palettes") == nullptr);
  ASSERT_NO_FATAL_FAILURE(click(c->editor_back()));
  EXPECT_FALSE(c->editor_panel()->isVisible());
  EXPECT_TRUE(browser()->tabs()->isVisible());
}

TEST_P(BrowserCollectionsTest, SignedOutTheEditorAsksForTheSignInWindowFirst) {
  auth_.signed_in = false;
  ASSERT_NO_FATAL_FAILURE(open_browser());
  const int before = standin_.requests("/v1/me/collections");
  collections()->_on_collections_pressed("1001");
  ModIOAccountBar* bar = browser()->account_bar();
  // The window may not exist until it is first needed, so the null check comes before asking
  // whether it is visible.
  ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->auth_window() && bar->auth_window()->isVisible(); }));
  EXPECT_FALSE(collections()->editor_panel()->isVisible());
  // An unchanged count shows that the account's collections are not requested without a sign-in.
  EXPECT_EQ(standin_.requests("/v1/me/collections"), before);
  bar->auth_window()->hide();
}

TEST_P(BrowserCollectionsTest, ALocalCollectionRoundTrip) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  BrowserCollections* c = collections();
  QSignalSpy invalidated(c, &BrowserCollections::workshop_collections_changed);
  // The workshop flag sends this mod to the local store instead of the service. That is why the
  // status texts in this test are mostly read directly after a click, without a wait.
  const QJsonObject arena{{"id", "555"}, {"name", "Arena"}, {"workshop", true}, {"summary", "A ring"}};
  browser()->_cache_mod(arena);
  c->_on_collections_pressed("555");
  EXPECT_EQ(c->editor_title()->text(), "Collections for \"Arena\"");
  EXPECT_EQ(c->editor_status()->text(), BrowserCollections::NO_COLLECTIONS_TEXT);
  // No sign-in is needed for local collections.
  EXPECT_FALSE(browser()->account_bar()->auth_window() && browser()->account_bar()->auth_window()->isVisible());

  ASSERT_NO_FATAL_FAILURE(click(c->name_edit()));
  QTest::keyClicks(c->name_edit(), "    ");
  ASSERT_NO_FATAL_FAILURE(click(c->create_button()));
  EXPECT_EQ(c->editor_status()->text(), BrowserCollections::EMPTY_NAME_TEXT);
  EXPECT_TRUE(store_->list_collections().empty());

  c->name_edit()->clear();
  QTest::keyClicks(c->name_edit(), "Mine");
  ASSERT_NO_FATAL_FAILURE(click(c->create_button()));
  EXPECT_EQ(c->editor_status()->text(), "Created \"Mine\".");
  ASSERT_EQ(store_->list_collections().size(), 1u);
  const std::int64_t id = store_->list_collections()[0]["id"].get<std::int64_t>();
  EXPECT_TRUE(store_->has_item(id, "555"));
  EXPECT_EQ(editor_row("Mine")->toggle_button()->toolTip(), "Remove from this collection");
  // Creating the collection and putting the mod into it are announced as one change, and the blank
  // name before it announced none.
  EXPECT_EQ(invalidated.count(), 1);

  ASSERT_NO_FATAL_FAILURE(click(editor_row("Mine")->toggle_button()));
  EXPECT_EQ(c->editor_status()->text(), "Removed from \"Mine\".");
  EXPECT_FALSE(store_->has_item(id, "555"));
  ASSERT_NO_FATAL_FAILURE(click(editor_row("Mine")->toggle_button()));
  EXPECT_EQ(c->editor_status()->text(), "Added to \"Mine\".");
  // Three in total: one for the creation, one for the removal and one for adding again. Listeners
  // rely on the signal, so each change made through the editor must send exactly one.
  EXPECT_EQ(invalidated.count(), 3);
  // Added again behind the editor's back, the collection still holds one copy.
  store_->add_item(id, nlohmann::json{{"id", "555"}, {"name", "Arena"}});
  // Adding is keyed by id: a second item with id 555 does not make a second entry.
  EXPECT_EQ(store_->get_collection(id)["mods"].size(), 1u);

  // Reopened, the editor reads the membership from the store.
  ASSERT_NO_FATAL_FAILURE(click(c->editor_back()));
  c->_on_collections_pressed("555");
  EXPECT_EQ(c->editor_status()->text(), "1 collection(s)");
  EXPECT_TRUE(c->_mod_collection_ids.contains(id));
  ASSERT_NO_FATAL_FAILURE(click(c->editor_back()));

  // The collection's detail shows the kept snapshot as a card, with no subscribe-to-all.
  const QJsonObject local = QJsonDocument::fromJson(QByteArray::fromStdString(store_->get_collection(id).dump())).object();
  // The store speaks nlohmann json and the panel Qt json, so the record is passed across as text.
  // Unlike a repository collection it carries its mods itself, and the status is complete at once.
  c->open_collection(local);
  EXPECT_EQ(c->detail_status()->text(), "1 mod(s) in this collection");
  EXPECT_EQ(card_names(), QStringList({"Arena"}));
  EXPECT_FALSE(c->subscribe_all_button()->isVisible());
  screenshot("collection-local");
  ASSERT_NO_FATAL_FAILURE(click(c->detail_back()));

  // Deleted with two presses.
  c->_on_collections_pressed("555");
  ASSERT_NO_FATAL_FAILURE(click(delete_button(editor_row("Mine"))));
  // The first press only asks for confirmation, so the store must still hold the collection at
  // this point.
  EXPECT_EQ(store_->list_collections().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(press_again(delete_button(editor_row("Mine"))));
  EXPECT_EQ(c->editor_status()->text().toStdString(), "Deleted \"Mine\".");
  EXPECT_TRUE(store_->list_collections().empty());
}

// Hostile collection records: whatever the names and types, the panels show plain text of bounded
// length, skip what they cannot use and count what they show.
TEST_P(BrowserCollectionsTest, HostileCollectionDataIsShownAsPlainText) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  BrowserCollections* c = collections();
  // 1 << 20 is 1,048,576 characters. The panels keep the first 120 and add three dots, so 123
  // characters are shown.
  const QString huge(1 << 20, QChar('W'));
  // Each case gives a record together with the title and the number of cards it must lead to.
  struct Case {
    const char* what;
    QJsonObject collection;
    QString title;
    int cards;
  };
  // All cases are marked as workshop, so they are handled without the service and can be checked
  // right after opening. In the case with duplicates, six entries give one card: the first with id
  // 7 counts, the second repeats it, one has no id and three are not objects.
  const Case cases[] = {
      {"mods not a list", QJsonObject{{"workshop", true}, {"name", "Odd"}, {"mods", "1,2,3"}}, "Odd", 0},
      {"duplicates and entries without ids",
       QJsonObject{{"workshop", true},
                   {"name", "Dupes"},
                   {"mods", QJsonArray{QJsonObject{{"id", "7"}, {"name", "Seven"}}, QJsonObject{{"id", "7"}, {"name", "Again"}},
                                       QJsonObject{{"name", "No id"}}, 12, "text", QJsonArray{}}}},
       "Dupes", 1},
      {"markup name", QJsonObject{{"workshop", true}, {"name", "<b>Bold</b><img src=x>"}, {"mods", QJsonArray{}}},
       "<b>Bold</b><img src=x>", 0},
      {"name not a text", QJsonObject{{"workshop", true}, {"name", QJsonObject{{"a", 1}}}}, "Collection", 0},
      {"huge name", QJsonObject{{"workshop", true}, {"name", huge}, {"mods", QJsonArray{}}}, huge.left(120) + "...", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->open_collection(k.collection);
    EXPECT_EQ(c->detail_title()->textFormat(), Qt::PlainText);
    EXPECT_EQ(c->detail_title()->text(), k.title);
    EXPECT_EQ(c->detail_status()->text(), QString("%1 mod(s) in this collection").arg(k.cards));
    EXPECT_EQ(c->collection_detail_rows.size(), k.cards);
    // A long title must not widen the panel beyond the space the browser gives it.
    EXPECT_LE(c->detail_panel()->width(), browser()->contents()->width());
    // Closed after each case, so no cards or title carry over into the next one.
    c->_close_collection_detail();
  }

  // Repository answers of the wrong shape say so; odd entries are skipped or kept as text.
  browser()->_cache_mod(QJsonObject{{"id", 1001}, {"name", huge}});
  c->_on_collections_pressed("1001");
  // The service's real answers have to be in before the ones fed in by hand, otherwise a late one
  // could replace the status being checked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c->editor_status()->text() == "1 collection(s)" || c->editor_status()->text() == "2 collection(s)"; }, 10000));
  EXPECT_EQ(c->editor_title()->text(), "Collections for \"" + huge.left(120) + "...\"");
  c->_on_user_collections_received(QJsonArray{1, 2}, 200);
  // A status of 200 is not enough: an answer that is a list instead of an object with data counts
  // as failed. In the next check the code 0 is worded as no connection.
  EXPECT_EQ(c->editor_status()->text(), "Couldn't load your collections (HTTP 200).");
  c->_on_mod_collections_received(QJsonObject{{"data", "none"}}, 0);
  EXPECT_EQ(c->editor_status()->text(), "Couldn't load the collections of this mod (no connection).");
  c->_on_user_collections_received(
      QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "abc"}, {"name", "<i>x</i>"}}, QJsonObject{{"id", 5}, {"name", huge}},
                                      QJsonObject{{"id", 6}, {"status", 3}}, "text", 4}}},
      200);
  // Five entries, two kept: "abc" and 5. Entry 6 is hidden by its status, and "text" and 4 are not
  // objects.
  EXPECT_EQ(c->editor_status()->text(), "2 collection(s)");
  ModIORows* markup = editor_row("<i>x</i>");
  ASSERT_NE(markup, nullptr);
  EXPECT_EQ(markup->name_label()->textFormat(), Qt::PlainText);
  // An id that is no number changes nothing and asks nothing.
  const int writes = standin_.requests("/v1/games/7/collections/0");
  ASSERT_NO_FATAL_FAILURE(click(markup->toggle_button()));
  EXPECT_EQ(standin_.requests("/v1/games/7/collections/0"), writes);
  EXPECT_EQ(c->editor_status()->text(), "2 collection(s)");
  EXPECT_LE(c->editor_panel()->width(), browser()->contents()->width());
}

// Runs every test above once for each window size. gtest builds a new fixture object for each run,
// so no store or account state passes from one to the next.
INSTANTIATE_TEST_SUITE_P(Sizes, BrowserCollectionsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
