// The browser's Workshop views and the detail page in the game's window at both sizes, against the
// in-process stand-in store serving a Workshop folder and the repository stand-in: paging and tags,
// a dropped answer of a replaced load, the local collections, the pages of a repository mod and of a
// Workshop item with their comments, and hostile descriptions.
#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "store/workshop/WorkshopFixture.h"

namespace app::test {
namespace {

using workshop_testing::write_item;

class ModIOBrowserWorkshopTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    items_ = root() / "workshop";
    fs::create_directories(items_);
    // 120 items, newest created last; every fourth is a style, every tenth a stage.
    for (int i = 1; i <= 120; ++i) {
      nlohmann::json tags = nlohmann::json::array();
      if (i % 4 == 0) tags.push_back("Style");
      if (i % 10 == 0) tags.push_back("Stage");
      write_item(items_, 5000 + i,
                 {{"title", "Item " + std::to_string(i)},
                  {"description", "About item " + std::to_string(i)},
                  {"tags", tags},
                  {"owner", "alice"},
                  {"time_created", 1700000000 + i},
                  {"votes_up", 3},
                  {"votes_down", 1}});
    }
  }
  // The store serves the folder; the client is the browser's, pumped as the game pumps it each frame.
  void start_store() {
    repository::WorkshopSettings settings;
    // No community site: the comments fail at once.
    settings.community_origin = "http://127.0.0.1:1";
    ASSERT_NO_FATAL_FAILURE(serve_workshop(items_, settings));
    pump_store();
  }

  ModIOTabView* wview(int p) const { return browser()->workshop_views[p]; }
  QPushButton* wbutton(int p) const { return browser()->workshop_tab_buttons[p]; }
  ModIODetail* detail() const { return browser()->detail(); }
  ModIOBrowserRow* card(ModIOTabView* v, int i) const {
    int seen = 0;
    for (const QPointer<QWidget>& entry : v->entries()) {
      if (auto* c = qobject_cast<ModIOBrowserRow*>(entry.data()); c && seen++ == i) return c;
    }
    return nullptr;
  }
  // Opens the card's page with the pointer (scrolled into sight first).
  void open_card(ModIOTabView* v, ModIOBrowserRow* c) {
    ASSERT_NE(c, nullptr);
    v->scroll->ensureWidgetVisible(c);
    frames(2);
    ASSERT_NO_FATAL_FAILURE(click(c));
    ASSERT_TRUE(QTest::qWaitFor([this] { return detail()->isVisible(); }));
  }
  QStringList comment_texts() const {
    QStringList texts;
    for (QLabel* l : detail()->comments->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (!l->isHidden()) texts << l->text();
    }
    return texts;
  }

  fs::path items_;
};

TEST_P(ModIOBrowserWorkshopTest, WorkshopTabsPageThroughItemsAndFilterByTag) {
  ASSERT_NO_FATAL_FAILURE(start_store());
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ASSERT_TRUE(browser()->workshop_section()->isVisible());
  ASSERT_EQ(browser()->workshop_views.size(), 3);

  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ModIOTabView* mods = wview(ModIOBrowser::WORKSHOP_TAB_EXPLORE);
  ASSERT_TRUE(mods->isVisible());
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->entry_count(), 50);
  EXPECT_EQ(mods->status->text(), "Showing 50 of 120");
  EXPECT_EQ(mods->page_label->text(), "1/3");
  EXPECT_TRUE(mods->next_btn->isEnabled());
  EXPECT_FALSE(mods->prev_btn->isEnabled());
  EXPECT_TRUE(card(mods, 0)->mod_data.value("workshop").toBool());
  EXPECT_EQ(mods->sort_option->currentText(), "Trending");

  // Newest first asks for the second store page.
  ASSERT_NO_FATAL_FAILURE(pick(mods->sort_option, 2));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(card(mods, 0)->name_label()->text(), "Item 120");
  ASSERT_NO_FATAL_FAILURE(click(mods->next_btn));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->page_label->text(), "2/3");
  EXPECT_EQ(mods->offset, 50);
  EXPECT_EQ(card(mods, 0)->name_label()->text(), "Item 70");

  // A tag from the first page again: twelve stages.
  const int stage = static_cast<int>(ModIOBrowser::WORKSHOP_TAG_OPTIONS.indexOf("Stage")) + 1;
  ASSERT_NO_FATAL_FAILURE(pick(mods->filter_option, stage));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_EQ(mods->filter, "Stage");
  EXPECT_EQ(mods->offset, 0);
  EXPECT_EQ(mods->entry_count(), 12);
  EXPECT_EQ(mods->status->text(), "Showing 12 of 12");
  EXPECT_EQ(mods->page_label->text(), "1/1");
  screenshot("workshop-mods");

  // Styles start filtered by "Style"; "All" lists everything.
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_STYLES)));
  ModIOTabView* styles = wview(ModIOBrowser::WORKSHOP_TAB_STYLES);
  ASSERT_TRUE(wait_loaded(styles));
  frames(2);
  EXPECT_EQ(styles->filter_option->currentText(), "Style");
  screenshot("workshop-styles");
  EXPECT_EQ(styles->status->text(), "Showing 30 of 30");
  // "All" sits above the box's current entry, out of the small screen's list: chosen by key.
  styles->filter_option->setFocus();
  QTest::keyClick(styles->filter_option, Qt::Key_Home);
  EXPECT_EQ(styles->filter_option->currentText(), "All");
  ASSERT_TRUE(wait_loaded(styles));
  EXPECT_EQ(styles->result_total, 120);
  // The Mods view kept its own page.
  EXPECT_EQ(mods->entry_count(), 12);
}

TEST_P(ModIOBrowserWorkshopTest, AnAnswerForAReplacedLoadIsDroppedAndTheCollectionsAreListed) {
  ASSERT_NO_FATAL_FAILURE(start_store());
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ModIOTabView* mods = wview(ModIOBrowser::WORKSHOP_TAB_EXPLORE);
  ASSERT_TRUE(wait_loaded(mods));
  const qint64 first = mods->generation;
  ASSERT_NO_FATAL_FAILURE(type_search(mods, "Item 11"));
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  ASSERT_TRUE(wait_loaded(mods));
  EXPECT_GT(mods->generation, first);
  const int shown = mods->entry_count();
  EXPECT_EQ(shown, 11);  // 11 and 110 to 119
  // A late answer carrying the replaced load's token changes nothing.
  Q_EMIT workshop_client_->browse_loaded(
      QJsonArray{QJsonObject{{"id", "1"}, {"name", "Stale"}, {"workshop", true}}}, 1, first);
  Q_EMIT workshop_client_->browse_failed("Stale failure", first);
  QCoreApplication::processEvents();
  EXPECT_EQ(mods->entry_count(), shown);
  EXPECT_EQ(mods->status->text(), QString("Showing %1 of %1").arg(shown));

  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_COLLECTIONS)));
  ModIOTabView* collections = wview(ModIOBrowser::WORKSHOP_TAB_COLLECTIONS);
  ASSERT_TRUE(collections->isVisible());
  EXPECT_EQ(collections->status->text(),
            "You have no Workshop collections yet. Open an item and press Collections to create one.");
  EXPECT_FALSE(collections->search_edit->isVisible());

  // Collections made meanwhile are listed the next time the view comes to the front.
  for (const char* name : {"Hats", "Stages", "Sounds"}) workshop_store_->create_collection(name);
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_COLLECTIONS)));
  EXPECT_EQ(collections->status->text(), "3 collection(s)");
  ASSERT_EQ(collections->entry_count(), 3);
  for (const QPointer<QWidget>& entry : collections->entries()) {
    auto* row = qobject_cast<ModIORows*>(entry.data());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_FALSE(row->page_button()->isVisible());
  }
  screenshot("workshop-collections");
}

// The client runs one list query at a time: a view whose query another view's replaced is not left on
// "Loading..." and loads when the player comes back to it.
TEST_P(ModIOBrowserWorkshopTest, AViewWhoseQueryWasReplacedLoadsWhenShownAgain) {
  // Not pumped: the store's answers come only while the test waits.
  repository::WorkshopSettings settings;
  settings.community_origin = "http://127.0.0.1:1";
  ASSERT_NO_FATAL_FAILURE(serve_workshop(items_, settings));
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = wview(ModIOBrowser::WORKSHOP_TAB_EXPLORE);
  ModIOTabView* styles = wview(ModIOBrowser::WORKSHOP_TAB_STYLES);
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ASSERT_TRUE(mods->searching);
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_STYLES)));
  EXPECT_FALSE(mods->searching);
  EXPECT_NE(mods->status->text(), "Loading...");
  ASSERT_TRUE(wait([&] { return !styles->searching; }));
  EXPECT_EQ(styles->status->text(), "Showing 30 of 30");

  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ASSERT_TRUE(wait([&] { return mods->loaded && !mods->searching; }));
  EXPECT_EQ(mods->entry_count(), 50);
  EXPECT_EQ(mods->status->text(), "Showing 50 of 120");
}

TEST_P(ModIOBrowserWorkshopTest, NoWorkshopOnTheRunKeepsTheSectionHidden) {
  // A client without the store's start-up is never available.
  ASSERT_NO_FATAL_FAILURE(start_store());
  repository::WorkshopAPI offline(*steam_, nullptr, nullptr);
  workshop_ = &offline;
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  EXPECT_FALSE(browser()->workshop_section()->isVisible());
  delete menu_;
  menu_ = nullptr;
}

TEST_P(ModIOBrowserWorkshopTest, ARepositoryModsPageShowsItsRecordAndTheServicesComments) {
  ASSERT_NO_FATAL_FAILURE(start_store());
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOBrowserRow* first = card(view(0), 0);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->mod_id, "1001");
  ASSERT_NO_FATAL_FAILURE(open_card(view(0), first));
  EXPECT_FALSE(browser()->tabs()->isVisible());
  EXPECT_EQ(detail()->title->text(), "Stage Pack 1");
  EXPECT_EQ(detail()->tags->text(), "Tags: Stage");
  EXPECT_EQ(detail()->description->text(), "A place to fight");  // no description: the summary
  EXPECT_EQ(detail()->meta->text(), "by unknown  |  0 downloads  |  0 subscribers  |  Not rated yet");
  EXPECT_EQ(detail()->subscribe_btn->toolTip(), "Sign in to Trovix to subscribe");
  EXPECT_EQ(detail()->page_btn->toolTip(), "Open this mod's page on Trovix");
  ASSERT_TRUE(QTest::qWaitFor([this] { return comment_texts().size() == 2; }, 10000))
      << comment_texts().join("|").toStdString();
  EXPECT_EQ(comment_texts(), (QStringList{"ada  |  2023-11-14\nLove the lights", "Bo\nFirst!"}));
  screenshot("detail-repository");

  ASSERT_NO_FATAL_FAILURE(click(detail()->back_btn));
  EXPECT_FALSE(detail()->isVisible());
  EXPECT_TRUE(browser()->tabs()->isVisible());
  EXPECT_EQ(detail()->mod_id, "1001");  // kept while hidden
}

TEST_P(ModIOBrowserWorkshopTest, AWorkshopItemsPageShowsItsDetailsAndTheCommentsFailure) {
  ASSERT_NO_FATAL_FAILURE(start_store());
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ModIOTabView* mods = wview(ModIOBrowser::WORKSHOP_TAB_EXPLORE);
  ASSERT_TRUE(wait_loaded(mods));
  ModIOBrowserRow* first = card(mods, 0);
  ASSERT_NO_FATAL_FAILURE(open_card(mods, first));
  EXPECT_TRUE(detail()->workshop);
  EXPECT_EQ(detail()->mod_id, first->mod_id);
  EXPECT_EQ(detail()->page_btn->toolTip(), "Open this item on Steam");
  EXPECT_EQ(detail()->subscribe_btn->toolTip(), "Subscribe and install this item (installs on next launch)");
  EXPECT_EQ(detail()->like_btn->toolTip(), "Like this item");
  EXPECT_TRUE(detail()->meta->text().startsWith("by alice")) << detail()->meta->text().toStdString();
  EXPECT_TRUE(detail()->meta->text().contains("75% positive (4 votes)"))
      << detail()->meta->text().toStdString();
  EXPECT_EQ(detail()->description->text(), "About " + first->name_label()->text().toLower());
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return comment_texts() == QStringList{"Couldn't load comments in-game."}; }, 10000))
      << comment_texts().join("|").toStdString();
  screenshot("detail-workshop");
  // The client's install events for the item show on its page; another item's leave it alone.
  const qint64 id = first->mod_id.toLongLong();
  Q_EMIT workshop_client_->install_started(id, "ignored title");
  EXPECT_EQ(detail()->status->text(), "Starting download...");
  EXPECT_FALSE(detail()->subscribe_btn->isEnabled());
  Q_EMIT workshop_client_->install_progress(id, 1048576, 2097152);
  EXPECT_EQ(detail()->status->text(), "1.0 MB / 2.0 MB");
  Q_EMIT workshop_client_->install_progress(id, 10, 0);
  EXPECT_EQ(detail()->status->text(), "...");
  Q_EMIT workshop_client_->install_failed(id + 1, "Not this one");
  EXPECT_EQ(detail()->status->text(), "...");
  Q_EMIT workshop_client_->install_failed(id, "The Workshop download stalled.");
  EXPECT_EQ(detail()->status->text(), "The Workshop download stalled.");
  EXPECT_TRUE(detail()->subscribe_btn->isEnabled());
  Q_EMIT workshop_client_->install_finished(id, QJsonObject{});
  EXPECT_EQ(detail()->status->text(), "Subscribed. Restart the game to load it.");
  Q_EMIT workshop_client_->removed(id);
  EXPECT_EQ(detail()->status->text(), "Removed. Restart the game to unload it.");
  // The page button goes through the repository client's opener only, which refuses the store's site.
  ASSERT_NO_FATAL_FAILURE(click(detail()->page_btn));
  EXPECT_TRUE(opened_.isEmpty());
}

// The player presses a card's heart in the grid: the card follows the install to its end, as the page
// does, with no new search.
TEST_P(ModIOBrowserWorkshopTest, ACardSubscribedFromTheGridShowsItsInstall) {
  ASSERT_NO_FATAL_FAILURE(start_store());
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ASSERT_NO_FATAL_FAILURE(click(wbutton(ModIOBrowser::WORKSHOP_TAB_EXPLORE)));
  ModIOTabView* mods = wview(ModIOBrowser::WORKSHOP_TAB_EXPLORE);
  ASSERT_TRUE(wait_loaded(mods));
  ModIOBrowserRow* first = card(mods, 0);
  ASSERT_NE(first, nullptr);
  QPushButton* heart = first->subscribe_button();
  mods->scroll->ensureWidgetVisible(heart);
  frames(2);
  ASSERT_NO_FATAL_FAILURE(click(heart));
  ASSERT_TRUE(wait([&] { return first->meta_label()->text().endsWith("|  installed"); }))
      << first->meta_label()->text().toStdString() << " / " << first->status_label()->text().toStdString();
  EXPECT_TRUE(first->subscribed);
  EXPECT_TRUE(heart->isEnabled());
  EXPECT_EQ(first->status_label()->text(), "Subscribed. Restart the game to load it.");
  EXPECT_EQ(heart->toolTip(), "Unsubscribe and remove this workshop item on next launch");
  screenshot("workshop-card-installed");

  // The second press removes it, again on the card alone.
  frames(2);
  ASSERT_NO_FATAL_FAILURE(click(heart));
  ASSERT_TRUE(wait([&] { return !first->subscribed && heart->isEnabled(); }))
      << first->status_label()->text().toStdString();
  EXPECT_EQ(first->status_label()->text(), "Removed. Restart the game to unload it.");
  EXPECT_FALSE(first->meta_label()->text().contains("installed"));
}

// Descriptions from the service are text: markup is removed, nothing renders, runs or opens.
TEST_P(ModIOBrowserWorkshopTest, HostileDescriptionsShowAsPlainText) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  const QString huge(200000, QChar('x'));
  struct Case {
    const char* what;
    QJsonObject record;
    QString shown;
  };
  const Case cases[] = {
      {"markup is removed", {{"description", "<h1>Big</h1><p>and <i>bold</i></p>"}}, "Bigand bold"},
      {"a script leaves its text only", {{"description", "<script>alert('x')</script>hi"}}, "alert('x')hi"},
      {"a picture from outside is dropped",
       {{"description", "<img src=\"http://evil.example/p.png\">pic"}},
       "pic"},
      {"a link shows its words", {{"description", "<a href=\"https://evil.example\">click</a>"}}, "click"},
      {"entities are left as written", {{"description", "&lt;b&gt; &amp;"}}, "&lt;b&gt; &amp;"},
      {"an unclosed bracket stays", {{"description", "a < b"}}, "a < b"},
      {"plain text wins and is shown as written",
       {{"description_plaintext", " <b>raw</b> "}, {"description", "x"}},
       "<b>raw</b>"},
      {"a huge text is cut",
       {{"description", huge}},
       huge.left(ModIODetail::MAX_DESCRIPTION_LENGTH) + QChar(0x2026)},
      {"a wrongly typed description gives the summary", {{"description", 12}, {"summary", "S"}}, "S"},
  };
  int id = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QJsonObject record = c.record;
    record["id"] = ++id;
    record["name"] = "<b>Name</b>";
    browser()->_open_detail(record);
    ASSERT_TRUE(detail()->isVisible());
    EXPECT_EQ(detail()->description->text(), c.shown);
    EXPECT_EQ(detail()->description->textFormat(), Qt::PlainText);
    EXPECT_EQ(detail()->title->textFormat(), Qt::PlainText);
    EXPECT_EQ(detail()->title->text(), "<b>Name</b>");
    EXPECT_FALSE(detail()->description->openExternalLinks());
    ASSERT_NO_FATAL_FAILURE(click(detail()->description));
  }
  EXPECT_TRUE(opened_.isEmpty());
  // A video link opens only through the client's opener, on a press: the service's hosts and the video
  // hosts only.
  browser()->_open_detail(QJsonObject{
      {"id", 990},
      {"media", QJsonObject{{"youtube", QJsonArray{"javascript:alert(1)", "https://trovix.io/g/stillframe/m/x",
                                                   "https://www.youtube.com/watch?v=abc",
                                                   "https://www.youtube.com.evil.test/watch"}}}}});
  // The page reads the record from the service (which has none): its answer moves the page down.
  ASSERT_TRUE(QTest::qWaitFor([this] { return detail()->status->isVisible(); }));
  frames(2);
  const QList<QPushButton*> videos = detail()->videos->findChildren<QPushButton*>();
  ASSERT_EQ(videos.size(), 4);
  EXPECT_EQ(videos[0]->toolTip(), "Open this video on YouTube");
  for (QPushButton* video : videos) ASSERT_NO_FATAL_FAILURE(click(video));
  ASSERT_EQ(opened_.size(), 2);
  EXPECT_EQ(opened_[0].host(), "trovix.io");
  EXPECT_EQ(opened_[1].toString(), "https://www.youtube.com/watch?v=abc");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModIOBrowserWorkshopTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
