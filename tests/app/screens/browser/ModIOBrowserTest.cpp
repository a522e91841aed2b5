// The mod browser in the game's own window at both sizes, against the in-process stand-in service,
// worked with a real pointer: opened from the mod list, its tabs, a search with a tag filter and the
// next page, a slow answer to a replaced search that never shows, and the creator filter's sign-in
// waits.
#include "app/screens/browser/BrowserFixture.h"

namespace app::test {
namespace {

class ModIOBrowserTest : public BrowserFixture {};

TEST_P(ModIOBrowserTest, OpensFromTheModListOnTheModsTabWithItsFirstPageAndFilters) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  EXPECT_EQ(browser()->tabs()->currentIndex(), ModIOBrowser::TAB_MODS);
  EXPECT_TRUE(browser()->tab_buttons[0]->isChecked());
  EXPECT_FALSE(browser()->tab_buttons[1]->isChecked());
  EXPECT_FALSE(main_->menus()->main_menu()->button_container()->isVisible());
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->rows.size(), ModIOBrowser::PAGE_SIZE);
  EXPECT_EQ(mods->status->text(), "Showing 48 of 60");
  EXPECT_EQ(mods->page_label->text(), "1/2");
  EXPECT_FALSE(mods->prev_btn->isEnabled());
  EXPECT_TRUE(mods->next_btn->isEnabled());
  EXPECT_EQ(mods->sort, "-subscribers_total");
  // The game record and both tag lists were asked for; the tag groups fill the filters.
  EXPECT_EQ(standin_.requests("/v1/games/7"), 1);
  QStringList filters;
  for (int i = 0; i < mods->filter_option->count(); ++i) filters << mods->filter_option->itemText(i);
  EXPECT_EQ(filters, QStringList({"All", "Type: Stage", "Type: Palette"}));
  EXPECT_EQ(view(ModIOBrowser::TAB_GUIDES)->filter_option->count(), 2);
  // Cards in columns inside the view, all within the window.
  EXPECT_GE(mods->columns(), 3);
  EXPECT_TRUE(QRect(QPoint(0, 0), main_->size()).contains(browser()->geometry()));
  screenshot("browser-mods");
  ASSERT_NO_FATAL_FAILURE(pick(mods->sort_option, 3));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(last_query().queryItemValue("_sort"), "-date_live");
  EXPECT_EQ(last_query().queryItemValue("limit"), "48");
  EXPECT_EQ(last_query().queryItemValue("offset"), "0");

  // No upload forms yet: no upload buttons. The service's link opens the game's page.
  for (ModIOTabView* v : browser()->views) EXPECT_FALSE(v->upload_btn->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(browser()->modio_link()));
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0].host(), "trovix.io");
  EXPECT_EQ(opened_[0].path(), "/g/stillframe");

  // Opening again asks for nothing more.
  const int mods_requests = standin_.requests(MODS_PATH);
  ASSERT_NO_FATAL_FAILURE(click(browser()->close_button()));
  EXPECT_FALSE(browser()->isVisible());
  EXPECT_TRUE(main_->menus()->main_menu()->button_container()->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(menu_->button("ModioButton")));
  QTest::qWait(50);
  EXPECT_EQ(standin_.requests(MODS_PATH), mods_requests);
  EXPECT_EQ(standin_.requests("/v1/games/7/tags"), 1);
  EXPECT_EQ(mods->rows.size(), ModIOBrowser::PAGE_SIZE);
}

TEST_P(ModIOBrowserTest, TabsShowTheirOwnViewsAndLoadEachOnce) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ASSERT_TRUE(wait_loaded(view(0)));
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_COLLECTIONS]));
  ModIOTabView* collections = view(ModIOBrowser::TAB_COLLECTIONS);
  EXPECT_EQ(browser()->tabs()->currentWidget(), collections);
  EXPECT_TRUE(browser()->tab_buttons[1]->isChecked());
  EXPECT_FALSE(browser()->tab_buttons[0]->isChecked());
  ASSERT_TRUE(wait_loaded(collections));
  ASSERT_EQ(collections->entry_count(), 1);
  auto* row = qobject_cast<ModIORows*>(collections->entries()[0].data());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->name_label()->text(), "Starter set");
  EXPECT_FALSE(row->secondary_label()->isVisible());
  EXPECT_EQ(collections->status->text(), "Showing 1 of 1");
  EXPECT_EQ(collections->columns(), 1);

  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_GUIDES]));
  ModIOTabView* guides = view(ModIOBrowser::TAB_GUIDES);
  ASSERT_TRUE(wait_loaded(guides));
  ASSERT_EQ(guides->entry_count(), 1);
  auto* guide = qobject_cast<ModIORows*>(guides->entries()[0].data());
  // Service texts are shown as written, never as markup.
  EXPECT_EQ(guide->secondary_label()->text(), "<b>Ada</b> - From sketch to zip");
  EXPECT_EQ(guide->secondary_label()->textFormat(), Qt::PlainText);
  screenshot("browser-guides");

  // Back to Mods, and the button of the tab in front again: loaded views are not asked again.
  const int requests = standin_.requests(MODS_PATH);
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_MODS]));
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_MODS]));
  EXPECT_TRUE(browser()->tab_buttons[0]->isChecked());
  QTest::qWait(50);
  EXPECT_EQ(standin_.requests(MODS_PATH), requests);
  EXPECT_EQ(view(0)->rows.size(), ModIOBrowser::PAGE_SIZE);
  EXPECT_EQ(standin_.requests("/v1/games/7/collections"), 1);

  // With upload forms to open, each view's upload button asks for its own kind.
  browser()->set_uploads_available(true);
  QStringList asked;
  QObject::connect(browser(), &ModIOBrowser::upload_mod_requested, [&asked] { asked << "mod"; });
  QObject::connect(browser(), &ModIOBrowser::upload_collection_requested, [&asked] { asked << "collection"; });
  QObject::connect(browser(), &ModIOBrowser::upload_guide_requested, [&asked] { asked << "guide"; });
  for (int i : {ModIOBrowser::TAB_GUIDES, ModIOBrowser::TAB_MODS, ModIOBrowser::TAB_COLLECTIONS}) {
    ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[i]));
    ASSERT_NO_FATAL_FAILURE(click(view(i)->upload_btn));
  }
  EXPECT_EQ(asked, QStringList({"guide", "mod", "collection"}));
}

TEST_P(ModIOBrowserTest, ASearchWithATagFilterAndTheNextPage) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser()->_tags_loaded; }));

  ASSERT_NO_FATAL_FAILURE(pick(mods->filter_option, 1));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(last_query().queryItemValue("tags"), "Stage");
  EXPECT_EQ(mods->status->text(), "Showing 48 of 50");

  ASSERT_NO_FATAL_FAILURE(type_search(mods, "  pack 4"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(last_query().queryItemValue("_q"), "pack 4");
  EXPECT_EQ(last_query().queryItemValue("tags"), "Stage");
  EXPECT_FALSE(last_query().hasQueryItem("timespan"));
  // "Stage Pack 4" and "Stage Pack 40".."49".
  EXPECT_EQ(mods->status->text(), "Showing 11 of 11");
  EXPECT_EQ(mods->page_label->text(), "1/1");
  EXPECT_FALSE(mods->next_btn->isEnabled());

  // Enter in the box with a wider search, then the next page of it.
  mods->search_edit->selectAll();
  QTest::keyClicks(mods->search_edit, "stage");
  QTest::keyClick(mods->search_edit, Qt::Key_Return);
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->status->text(), "Showing 48 of 50");
  EXPECT_EQ(mods->page_label->text(), "1/2");
  screenshot("browser-search");
  ASSERT_NO_FATAL_FAILURE(click(mods->next_btn));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(last_query().queryItemValue("offset"), "48");
  EXPECT_EQ(last_query().queryItemValue("_q"), "stage");
  EXPECT_EQ(card_names(mods), QStringList({"Stage Pack 49", "Stage Pack 50"}));
  EXPECT_EQ(mods->status->text(), "Showing 2 of 50");
  EXPECT_EQ(mods->page_label->text(), "2/2");
  EXPECT_TRUE(mods->prev_btn->isEnabled());
  EXPECT_FALSE(mods->next_btn->isEnabled());
  screenshot("browser-next-page");
  ASSERT_NO_FATAL_FAILURE(click(mods->prev_btn));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->page_label->text(), "1/2");
  EXPECT_EQ(card_names(mods).first(), "Stage Pack 1");

  // A time span on Mods sends its key; "All time" sends nothing.
  ASSERT_NO_FATAL_FAILURE(pick(mods->timespan_option, 1));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(last_query().queryItemValue("timespan"), "today");
  EXPECT_EQ(mods->offset, 0);
}

// Paging by pointer or keyboard leaves the focus in the footer: a paging button disabled under the
// focus while its page loads used to throw it to the sidebar, where the next Space switched tabs.
TEST_P(ModIOBrowserTest, PagingKeepsTheFocusInTheFooter) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  view_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
  // The window lives in the scene: its own focus child is the one the view's keys go to.
  const auto focused = [this] { return main_->focusWidget(); };

  ASSERT_NO_FATAL_FAILURE(click(mods->next_btn));
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_EQ(mods->page_label->text(), "2/2");
  // Nothing after the last page: the focus is on "Prev".
  EXPECT_EQ(focused(), mods->prev_btn);

  // Space on the focused button pages back; "Prev" has nothing left, so "Next" takes the focus.
  QTest::keyClick(view_.get(), Qt::Key_Space);
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->page_label->text(), "1/2");
  EXPECT_EQ(browser()->tabs()->currentIndex(), ModIOBrowser::TAB_MODS);
  EXPECT_EQ(focused(), mods->next_btn);

  // Once more with the keyboard: forward again, and the tab stays.
  QTest::keyClick(view_.get(), Qt::Key_Space);
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->page_label->text(), "2/2");
  EXPECT_EQ(browser()->tabs()->currentIndex(), ModIOBrowser::TAB_MODS);
  EXPECT_EQ(focused(), mods->prev_btn);
}

TEST_P(ModIOBrowserTest, ASlowAnswerToAReplacedSearchNeverShows) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  standin_.set_delay(MODS_PATH, "_q", "stage", 1200);
  const int before = standin_.requests(MODS_PATH);

  ASSERT_NO_FATAL_FAILURE(type_search(mods, "stage"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  // The slow request has reached the service before the search that replaces it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return standin_.requests(MODS_PATH) == before + 1; }));
  ASSERT_NO_FATAL_FAILURE(type_search(mods, "palette"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->status->text(), "Showing 10 of 10");
  // Long past the slow answer's arrival, the view still shows the second search alone.
  wait_frames_ms(1800);
  EXPECT_EQ(standin_.requests(MODS_PATH), before + 2);
  EXPECT_EQ(mods->rows.size(), 10);
  EXPECT_EQ(mods->status->text(), "Showing 10 of 10");
  for (const QString& name : card_names(mods)) EXPECT_TRUE(name.startsWith("Palette")) << name.toStdString();

  // The other order: the replaced search answers first, the newer one is slow (a new text, so the
  // client's short cache of the first slow answer plays no part).
  standin_.set_delay(MODS_PATH, "_q", "stage pack", 1200);
  ASSERT_NO_FATAL_FAILURE(type_search(mods, "pack 1"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  ASSERT_NO_FATAL_FAILURE(type_search(mods, "stage pack"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  wait_frames_ms(300);
  EXPECT_TRUE(mods->searching);
  EXPECT_EQ(mods->status->text(), "Loading...");
  EXPECT_EQ(mods->entry_count(), 0);
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->status->text(), "Showing 48 of 50");
}

TEST_P(ModIOBrowserTest, TheCreatorFilterWaitsForTheSignInAndTheProfile) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  const int before = standin_.requests(MODS_PATH);
  ASSERT_NO_FATAL_FAILURE(pick(mods->author_option, 1));
  EXPECT_EQ(mods->status->text(), "Sign in to filter by creator.");
  EXPECT_EQ(mods->entry_count(), 0);
  EXPECT_FALSE(mods->searching);

  // Signed in, the account's id not yet known: the profile is asked for.
  auth_.signed_in = true;
  browser()->_on_auth_changed();
  EXPECT_EQ(mods->status->text(), "Loading your Trovix profile...");
  EXPECT_GE(auth_.refreshes, 1);
  QTest::qWait(50);
  EXPECT_EQ(standin_.requests(MODS_PATH), before);

  auth_.id = 77;
  browser()->_on_user_updated();
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(last_query().queryItemValue("submitted_by"), "77");

  // Subscribed-only turns the creator filter off, and asks for the account's subscriptions.
  ASSERT_NO_FATAL_FAILURE(click(mods->subscribed_check));
  EXPECT_EQ(mods->author_option->currentIndex(), 0);
  EXPECT_TRUE(mods->author.isEmpty());
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(standin_.last_url().path(), "/v1/me/subscribed");
  EXPECT_EQ(mods->status->text(), "No results.");

  // Signing out: the view in front shows its sign-in text at once.
  auth_.signed_in = false;
  browser()->_on_auth_changed();
  EXPECT_EQ(mods->status->text(), "Sign in to see your subscribed mods.");
}

// Lists asked for under one sign-in never show under the next: neither the subscriptions the hearts
// read nor a subscribed-only page still on its way to a view that is not in front.
TEST_P(ModIOBrowserTest, ASignInAsAnotherAccountNeverShowsTheSubscriptionsOfTheOneBefore) {
  standin_.add_token("tok-other", 2);
  bool subscribed = false;
  QObject target;
  modio_->set_subscription(BROWSER_TOKEN, 1001, true,
                           {&target, [&](const QJsonValue&, int, const QVariantList&) { subscribed = true; }});
  ASSERT_TRUE(wait([&] { return subscribed; }));
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  standin_.set_delay("/v1/me/subscribed", "game_id", "7", 1000);
  const QString path = "/v1/me/subscribed";
  auth_.signed_in = true;
  auth_.id = 1;
  browser()->_on_auth_changed();
  ASSERT_NO_FATAL_FAILURE(click(mods->subscribed_check));
  ASSERT_TRUE(wait([&] { return standin_.requests(path) == 2; }));
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_COLLECTIONS]));
  // The other account signs in while both lists of the first are on their way.
  auth_.token = "tok-other";
  auth_.id = 2;
  browser()->_on_auth_changed();
  ASSERT_TRUE(wait([&] { return browser()->_subscribed_loaded; }, 10000));
  EXPECT_EQ(standin_.requests(path), 3);
  EXPECT_FALSE(browser()->_subscribed_ids.contains("1001"));
  EXPECT_FALSE(mods->loaded);
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_MODS]));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->status->text(), "No results.");
  EXPECT_EQ(mods->entry_count(), 0);
}

TEST_P(ModIOBrowserTest, ASignInThroughTheServiceReloadsTheCreatorFilteredView) {
  repository::ModIOAuth sign_in(*modio_, root() / "auth", repository::ModIOAuth::Options{"dev", "Stillframe", {}});
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get(), &sign_in));
  // The account bar sits in the sidebar while a repository view is in front.
  ModIOAccountBar* bar = browser()->account_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(browser()->sidebar()->isAncestorOf(bar));
  EXPECT_EQ(bar->toggle()->text(), "Sign in");
  // Its button opens the sign-in window over the browser.
  ASSERT_NO_FATAL_FAILURE(click(bar->toggle()));
  ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->auth_window() && bar->auth_window()->isVisible(); }));
  QWidget* over = main_->childAt(bar->auth_window()->mapTo(main_, bar->auth_window()->rect().center()));
  EXPECT_TRUE(over == bar->auth_window() || bar->auth_window()->isAncestorOf(over));
  screenshot("browser-sign-in-window");
  bar->auth_window()->hide();
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_NO_FATAL_FAILURE(pick(mods->author_option, 2));
  EXPECT_EQ(mods->status->text(), "Sign in to filter by creator.");

  ASSERT_NO_FATAL_FAILURE(sign_in_by_code(sign_in, "player@example.org"));
  // Once the account's id is known the view loads by itself, leaving out the player's own mods.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mods->loaded && !mods->searching; }, 10000));
  EXPECT_EQ(last_query().queryItemValue("submitted_by-not"), QString::number(sign_in.user_id()));
  EXPECT_EQ(mods->status->text(), "Showing 48 of 60");
  EXPECT_EQ(bar->toggle()->text(), "Sign out");
  EXPECT_TRUE(browser()->_subscribed_loaded);
  screenshot("browser-signed-in");

  // Signing out with the bar: the view in front says why it shows nothing.
  ASSERT_NO_FATAL_FAILURE(click(bar->toggle()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sign_in.is_logged_in(); }));
  EXPECT_EQ(mods->status->text(), "Sign in to filter by creator.");
  EXPECT_EQ(mods->entry_count(), 0);
  EXPECT_FALSE(browser()->_subscribed_loaded);
}

TEST_P(ModIOBrowserTest, NotConfiguredTheViewsSaySoAndNothingIsAsked) {
  repository::ModIO unconfigured(repository::ModIOConfig{0, "", "", "steam", false});
  ASSERT_NO_FATAL_FAILURE(open_browser(&unconfigured));
  for (ModIOTabView* v : browser()->views)
    EXPECT_EQ(v->status->text(), ModIOBrowser::NOT_CONFIGURED_TEXT) << v->title.toStdString();
  EXPECT_EQ(standin_.requests("/v1/games/7"), 0);
  EXPECT_EQ(view(0)->entry_count(), 0);
  screenshot("browser-not-configured");
}

TEST_P(ModIOBrowserTest, FailedLoadsSayWhyAndLoadAgainWhenShown) {
  standin_.set_override(MODS_PATH, repository::RepositoryStandIn::Override(429, "{}"));
  standin_.set_override("/v1/games/7/collections", repository::RepositoryStandIn::Override(401, "{}"));
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->status->text(), "Couldn't reach Trovix (HTTP 429). Too many requests, wait a moment and try again.");
  EXPECT_FALSE(mods->loaded);
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_COLLECTIONS]));
  ModIOTabView* collections = view(ModIOBrowser::TAB_COLLECTIONS);
  ASSERT_TRUE(wait_loaded(collections));
  EXPECT_EQ(collections->status->text(),
            "Couldn't load collections (HTTP 401). The API key was rejected - check modio.cfg.");
  // Never loaded, Mods loads again when shown.
  const int before = standin_.requests(MODS_PATH);
  ASSERT_NO_FATAL_FAILURE(click(browser()->tab_buttons[ModIOBrowser::TAB_MODS]));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(standin_.requests(MODS_PATH), before + 1);
}

// Hostile lists from the service: a refused answer says what was wrong with it, and a total below what
// came is not shown.
TEST_P(ModIOBrowserTest, HostileListsSayWhatWasWrongAndTotalsAreClamped) {
  using Hostile = repository::RepositoryStandIn::HostileList;
  const struct {
    Hostile mode;
    const char* status;
  } cases[] = {
      {Hostile::TooLarge, "Couldn't read Trovix's answer (answer too large). Try again later."},
      {Hostile::Deep, "Couldn't read Trovix's answer (not a valid answer). Try again later."},
      {Hostile::Array, "Couldn't read Trovix's answer (not a valid answer). Try again later."},
      {Hostile::NegativeTotal, "Showing 2 of 2"},
  };
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    standin_.set_hostile_lists(c.mode);
    // A new search each time: the same one would be served from the cache.
    ASSERT_NO_FATAL_FAILURE(type_search(mods, QString("hostile %1").arg(static_cast<int>(c.mode))));
    ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
    ASSERT_TRUE(wait_loaded(mods));
    EXPECT_EQ(mods->status->text(), c.status);
  }
  EXPECT_EQ(mods->page_label->text(), "1/1");
  screenshot("browser-clamped-total");
}

// Numbers no 64-bit integer holds: an id of +-1e300 names nothing, figures are clamped, and a total of
// 1e300 is not believed.
TEST_P(ModIOBrowserTest, HugeNumbersInAnAnswerAreClampedOrRefused) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  standin_.set_hostile_lists(repository::RepositoryStandIn::HostileList::HugeNumbers);
  ASSERT_NO_FATAL_FAILURE(type_search(mods, "huge"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  ASSERT_TRUE(wait_loaded(mods));
  // The two records without a whole-number id share the one card keyed by no id.
  EXPECT_EQ(mods->status->text(), "Showing 2 of 3");
  EXPECT_EQ(mods->page_label->text(), "1/1");
  QMap<QString, ModIOBrowserRow*> cards;
  for (const QPointer<QWidget>& entry : mods->entries()) {
    if (auto* c = qobject_cast<ModIOBrowserRow*>(entry.data())) cards.insert(c->name_label()->text(), c);
  }
  ASSERT_EQ(cards.size(), 2);
  ASSERT_TRUE(cards.contains("Huge id"));
  EXPECT_EQ(cards["Huge id"]->mod_id, "");
  ASSERT_TRUE(cards.contains("Huge figures"));
  ModIOBrowserRow* figures = cards["Huge figures"];
  EXPECT_EQ(figures->mod_id, "9001");
  EXPECT_EQ(figures->latest_file_id(), 0);
  EXPECT_EQ(figures->meta_label()->text(), "by unknown  |  1000000000.0M downloads  |  0% positive");
  screenshot("browser-huge-numbers");
}

// The records kept for the cards' actions are bounded; a record a card shows always stays.
TEST_P(ModIOBrowserTest, TheRecordCacheIsBoundedAndKeepsWhatTheCardsShow) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_GT(mods->entry_count(), 0);
  for (int i = 0; i < 2000; ++i) browser()->_cache_mod(QJsonObject{{"id", 50000 + i}, {"name", "Scrolled"}});
  EXPECT_LE(browser()->_mod_cache.size(), ModIOBrowser::MOD_CACHE_RECORDS);
  for (const QPointer<QWidget>& entry : mods->entries()) {
    if (auto* c = qobject_cast<ModIOBrowserRow*>(entry.data())) {
      EXPECT_TRUE(browser()->_mod_cache.contains(c->mod_id));
    }
  }
  EXPECT_TRUE(browser()->_mod_cache.contains("51999"));
  EXPECT_FALSE(browser()->_mod_cache.contains("50000"));
  // A card's heart still reads its record.
  EXPECT_EQ(browser()->_mod_cache.value("1001").value("name").toString(), "Stage Pack 1");
}

TEST_P(ModIOBrowserTest, TheBackGestureClosesTheBrowserOnce) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  int closed = 0;
  QObject::connect(browser(), &ModIOBrowser::closed, [&closed] { ++closed; });
  Q_EMIT ui_->swiped_back();
  EXPECT_FALSE(browser()->isVisible());
  Q_EMIT ui_->swiped_back();
  EXPECT_EQ(closed, 1);
}

TEST_P(ModIOBrowserTest, TheCompactSwitchOfOneViewSetsEveryViewAndCard) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_NO_FATAL_FAILURE(click(mods->compact_toggle));
  for (ModIOTabView* v : browser()->views) {
    EXPECT_TRUE(v->compact_toggle->isChecked()) << v->title.toStdString();
    EXPECT_EQ(v->columns(), 1);
  }
  for (ModIOBrowserRow* card : browser()->_all_rows()) EXPECT_TRUE(card->compact);
  screenshot("browser-compact");
}

TEST_P(ModIOBrowserTest, TheMobileLayoutAndTouchScaling) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  // The window's controls and every tab button take part in the touch layer's scaling.
  for (QWidget* control : std::initializer_list<QWidget*>{browser()->close_button(), browser()->modio_link(),
                                                         view(0)->search_edit, view(0)->next_btn,
                                                         view(2)->author_option, view(1)->upload_btn,
                                                         view(0)->compact_toggle})
    EXPECT_TRUE(ui_->is_registered(control)) << control->objectName().toStdString();
  for (QPushButton* tab : browser()->tab_buttons) EXPECT_TRUE(ui_->is_registered(tab));
  EXPECT_EQ(browser()->contents()->minimumWidth(), ModIOBrowser::CONTENT_WIDTH);
  EXPECT_EQ(browser()->sidebar()->minimumWidth(), ModIOBrowser::SIDEBAR_WIDTH);

  global_->set_mobile_ui(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(browser()->contents()->minimumWidth(), 0);
  EXPECT_TRUE(browser()->account_bar()->compact());
  EXPECT_GE(browser()->close_button()->minimumHeight(), UIManager::MIN_BUTTON_HEIGHT);
  // Nothing runs past the screen with the grown controls.
  EXPECT_TRUE(QRect(QPoint(0, 0), main_->size()).contains(browser()->geometry()));
  screenshot("browser-mobile");
  global_->set_mobile_ui(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(browser()->contents()->minimumWidth(), ModIOBrowser::CONTENT_WIDTH);
  EXPECT_FALSE(browser()->account_bar()->compact());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModIOBrowserTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
