// The detail page's pictures and the cards' service states in the game's window at both sizes: the
// logo and the gallery loaded through the browser's loader (each address once, refused ones left
// empty, the box hidden without pictures), a Workshop item's extra pictures from its details, its
// summary shown once, and the subscribe texts of both kinds of card following the sign-in.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/screens/browser/images/ImageFixtures.h"
#include "store/workshop/WorkshopFixture.h"

namespace app::test {
namespace {

QString media(const QString& path) { return "https://thumbs.trovix-media.net" + path; }

class DetailPicturesTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    if (HasFatalFailure()) return;
    standin_.set_override("/p/logo.png", repository::RepositoryStandIn::Override(200, png_of(400, 225, Qt::green)));
    standin_.set_override("/p/shot.png", repository::RepositoryStandIn::Override(200, png_of(300, 300, Qt::blue)));
    standin_.set_override("/p/ws.png", repository::RepositoryStandIn::Override(200, png_of(200, 100, Qt::red)));
  }
  // 101: a logo that is also its first gallery picture, a second picture and one from a refused host;
  // 102: no pictures at all.
  QJsonObject standin_fixtures() const override {
    const QJsonObject pictured{
        {"id", 101},
        {"name", "Night Stage"},
        {"summary", "Lights out"},
        {"logo", QJsonObject{{"thumb_1280x720", media("/p/logo.png")}}},
        {"media", QJsonObject{{"images", QJsonArray{QJsonObject{{"thumb_1280x720", media("/p/logo.png")}},
                                                    QJsonObject{{"original", media("/p/shot.png")}},
                                                    QJsonObject{{"original", "https://evil.example/x.png"}},
                                                    QJsonObject{{"thumb_320x180", ""}}}}}}};
    return catalogue(QJsonArray{pictured, QJsonObject{{"id", 102}, {"name", "Bare"}, {"summary", "Plain"}}});
  }
  void open() {
    ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
    ASSERT_TRUE(wait([this] { return view(0)->rows.size() == 2; }));
    browser()->layout()->activate();
    frames(2);
  }
  ModIODetail* page() const { return browser()->detail(); }
  void press(QWidget* widget) {
    // Clicks far enough apart that none reads as a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    ASSERT_NO_FATAL_FAILURE(click(widget));
  }
  void open_page(ModIOBrowserRow* card) {
    ASSERT_NE(card, nullptr);
    if (page()->isVisible()) {
      ASSERT_NO_FATAL_FAILURE(press(page()->back_btn));
    }
    ASSERT_NO_FATAL_FAILURE(press(card->name_label()));
    ASSERT_TRUE(wait([&] { return page()->isVisible() && page()->mod_id == card->mod_id; }));
    frames(2);
  }
  bool filled(int i) const {
    const QList<DetailPicture*> shown = page()->pictures();
    return i < shown.size() && !shown[i]->image().isNull();
  }
  // One Workshop item with an extra picture, served by the store's stand-in.
  void start_store(std::int64_t item) {
    const fs::path items = root() / "items";
    workshop_testing::write_item(items, item,
                                 {{"title", "Dusk Arena"},
                                  {"description", "Dusk Arena, a stage."},
                                  {"owner", "alice"},
                                  {"previews", nlohmann::json::array({media("/p/ws.png").toStdString()})}});
    repository::WorkshopSettings settings;
    settings.community_origin = "http://127.0.0.1:1";
    ASSERT_NO_FATAL_FAILURE(serve_workshop(items, settings));
    pump_store();
  }
};

TEST_P(DetailPicturesTest, APagesPicturesLoadOnceEachAndAPageWithoutThemHidesTheBox) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(open_page(view(0)->rows.value("101")));
  ASSERT_TRUE(page()->images->isVisible());
  EXPECT_TRUE(page()->images_title->isVisible());
  ASSERT_EQ(page()->pictures().size(), 3) << "the entry without an address is skipped";
  ASSERT_TRUE(wait([&] { return filled(0) && filled(1) && !page()->logo->pixmap().isNull(); }));
  EXPECT_EQ(page()->pictures()[0]->image().pixelColor(2, 2), QColor(Qt::green));
  EXPECT_EQ(page()->pictures()[1]->image().pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(standin_.requests("/p/logo.png"), 1) << "the logo and its gallery copy share one download";
  EXPECT_EQ(standin_.requests("/p/shot.png"), 1);
  EXPECT_EQ(standin_.requests("/x.png"), 0);
  EXPECT_FALSE(filled(2)) << "a refused address leaves its picture empty";
  // The picture fits the page's width with its proportions kept.
  frames(3);
  const DetailPicture* shot = page()->pictures()[1];
  EXPECT_GE(shot->width(), 320);
  EXPECT_LE(shot->geometry().right(), page()->width());
  EXPECT_EQ(shot->height(), std::max(180, std::min(shot->width(), 300))) << shot->width();

  ASSERT_NO_FATAL_FAILURE(open_page(view(0)->rows.value("102")));
  EXPECT_FALSE(page()->images->isVisible());
  EXPECT_FALSE(page()->images_title->isVisible());
  EXPECT_FALSE(page()->logo->isVisible());
  EXPECT_TRUE(page()->pictures().isEmpty());

  // Back on the first page, its pictures show at once from what the page keeps.
  ASSERT_NO_FATAL_FAILURE(open_page(view(0)->rows.value("101")));
  EXPECT_TRUE(filled(0) && filled(1));
  frames(3);
  EXPECT_EQ(standin_.requests("/p/logo.png"), 1);
  EXPECT_EQ(standin_.requests("/p/shot.png"), 1);
}

TEST_P(DetailPicturesTest, RepositoryCardsFollowTheSignIn) {
  ASSERT_NO_FATAL_FAILURE(open());
  ModIOBrowserRow* card = view(0)->rows.value("101");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->subscribe_button()->toolTip(), "Sign in to Trovix to subscribe");
  auth_.signed_in = true;
  browser()->_on_auth_changed();
  EXPECT_EQ(card->subscribe_button()->toolTip(), "Subscribe and download the mod (installs on next launch)");
  ASSERT_NO_FATAL_FAILURE(open_page(card));
  EXPECT_EQ(page()->subscribe_btn->toolTip(), "Subscribe to this mod and download it (installs on next launch)");
  auth_.signed_in = false;
  browser()->_on_auth_changed();
  EXPECT_EQ(card->subscribe_button()->toolTip(), "Sign in to Trovix to subscribe");
  EXPECT_EQ(page()->subscribe_btn->toolTip(), "Sign in to Trovix to subscribe");
}

TEST_P(DetailPicturesTest, AWorkshopCardUsesItsTextsAndItsPageShowsTheDetailsPicturesOnce) {
  constexpr std::int64_t ITEM = 7001;
  ASSERT_NO_FATAL_FAILURE(start_store(ITEM));
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(click(browser()->workshop_tab_buttons[ModIOBrowser::WORKSHOP_TAB_EXPLORE]));
  ModIOTabView* items = browser()->workshop_views[ModIOBrowser::WORKSHOP_TAB_EXPLORE];
  ASSERT_TRUE(wait([&] { return items->rows.contains("7001"); }));
  ModIOBrowserRow* card = items->rows.value("7001");
  EXPECT_TRUE(card->workshop);
  EXPECT_EQ(card->subscribe_button()->toolTip(),
            "Subscribe and install this workshop item (installs on next launch)");
  EXPECT_TRUE(card->meta_label()->text().startsWith("by ")) << card->meta_label()->text().toStdString();
  EXPECT_FALSE(card->meta_label()->text().contains("downloads")) << "the Workshop meta line";

  items->scroll->ensureWidgetVisible(card);
  frames(2);
  ASSERT_NO_FATAL_FAILURE(open_page(card));
  EXPECT_EQ(page()->description->text(), "Dusk Arena, a stage.");
  EXPECT_FALSE(page()->summary->isVisible()) << "the description already says it";
  // The details bring the extra picture (also the logo from then on).
  ASSERT_TRUE(wait([&] { return filled(0); }));
  EXPECT_EQ(page()->pictures()[0]->image().pixelColor(2, 2), QColor(Qt::red));
  EXPECT_TRUE(wait([&] { return !page()->logo->pixmap().isNull(); }));
  EXPECT_EQ(standin_.requests("/p/ws.png"), 1);

  // Details that land clear what the card and the page said of the item.
  card->set_status("Working...");
  page()->set_status("Working...");
  browser()->_on_workshop_details_loaded(ITEM, QJsonObject{});
  EXPECT_TRUE(card->status_label()->isHidden());
  EXPECT_TRUE(page()->status->isHidden());
  EXPECT_TRUE(filled(0)) << "a new rendering keeps the picture";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetailPicturesTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
