// The browser's pieces joined in the game's own window at both sizes, against the repository stand-in:
// a card's buttons reach the actions, its logo comes through the browser's picture loader, a click on
// it opens its page, and the page's collections button opens the collection editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/screens/browser/images/ImageFixtures.h"
#include "app/screens/browser/images/ThumbnailLoader.h"

namespace app::test {
namespace {

using repository::RepositoryStandIn;

constexpr const char* LOGO = "https://thumbs.trovix-media.net/logos/101.png";

// Two mods with one file each; the first has a logo.
QJsonObject wiring_fixtures() {
  QJsonArray mods;
  // The file's id is ten times the mod's, so mod 101 has file 1010 and mod 102 has file 1020.
  // Differing ids keep a mix-up of the two from passing unnoticed.
  for (int id : {101, 102}) {
    QJsonObject mod{{"id", id},
                    {"name", id == 101 ? "Night Stage" : "Retro Palette"},
                    {"summary", "A mod"},
                    {"files", QJsonArray{QJsonObject{{"id", id * 10},
                                                     {"mod_id", id},
                                                     {"filename", QString("mod-%1.zip").arg(id)},
                                                     {"date_added", 1700000000 + id}}}}};
    // Mod 102 gets no logo, which makes its card the counter-example in the picture test.
    if (id == 101) mod["logo"] = QJsonObject{{"thumb_320x180", LOGO}, {"original", LOGO}};
    mods.append(mod);
  }
  return catalogue(mods);
}

class ModIOBrowserWiringTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this stops before
    // the client and window are used half built.
    if (HasFatalFailure()) return;
    // The account is set before the browser opens. Its id comes back as "user_id" in the pending
    // install that the subscribe test reads.
    auth_.signed_in = true;
    auth_.id = 4242;
    // Set before opening, because a card may ask for its logo as soon as it is made.
    standin_.set_override("/logos/101.png", RepositoryStandIn::Override(200, png_of(320, 180, Qt::green)));
    ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
    // This waits for the card only, not its logo, so a test that needs the picture waits for it
    // itself.
    ASSERT_TRUE(wait([this] { return browser()->views[0]->rows.contains("101"); }));
    // Settles the geometry first, since the tests click at the places where widgets are drawn.
    browser()->layout()->activate();
    frames(2);
  }
  QJsonObject standin_fixtures() const override { return wiring_fixtures(); }
  // Gives null for an id without a card, hence the null checks before use.
  ModIOBrowserRow* card(const QString& id) const { return browser()->views[0]->rows.value(id); }
};

TEST_P(ModIOBrowserWiringTest, ACardsSubscribeButtonDownloadsTheModForTheNextStart) {
  ModIOBrowserRow* night = card("101");
  ASSERT_NE(night, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(night->subscribe_button()));
  // Subscribing and downloading run on after the click. The pending flag marks their end, and the
  // checks below read the state without waiting again.
  ASSERT_TRUE(wait([&] { return browser()->actions()->install_state_for("101").value("pending").toBool(); }));
  EXPECT_TRUE(browser()->_subscribed_ids.contains("101"));
  EXPECT_TRUE(night->subscribed) << "the card learns of the subscription";
  EXPECT_FALSE(night->busy);
  EXPECT_EQ(night->status_label()->text(), "Queued for next launch");
  EXPECT_TRUE(fs::exists(user() / mods::repository::MODIO_INBOX_DIR / "101")) << "the file was downloaded";
  // A second store over the same folders checks the record apart from the browser's own state. A
  // missing entry becomes an empty object, so "user_id" reads as 0 and the comparison with 4242
  // fails instead of throwing.
  const nlohmann::json pending =
      mods::repository::InstallStore(user(), mods()).modio_pending().value("101", nlohmann::json::object());
  EXPECT_EQ(pending.value("user_id", std::int64_t{0}), 4242);
  EXPECT_FALSE(card("102")->subscribed) << "only the pressed card's mod";
}

TEST_P(ModIOBrowserWiringTest, ACardShowsItsLogoThroughTheBrowsersLoader) {
  ModIOBrowserRow* night = card("101");
  ASSERT_NE(night, nullptr);
  // The picture arrives after the card, so the card is polled until its texture is set.
  ASSERT_TRUE(wait([&] { return !night->thumbnail()->texture().is_null(); }));
  EXPECT_EQ(night->thumbnail()->texture().image().pixelColor(2, 2), QColor(Qt::green));
  EXPECT_FALSE(browser()->thumbnails()->texture("101").is_null()) << "kept for cards made later";
  EXPECT_TRUE(card("102")->thumbnail()->texture().is_null()) << "a card without a logo stays empty";
}

TEST_P(ModIOBrowserWiringTest, AClickOnACardOpensItsPageAndThePagesCollectionsButtonOpensTheEditor) {
  ModIOBrowserRow* night = card("101");
  ASSERT_NE(night, nullptr);
  // The name label is pressed because the card's buttons have actions of their own.
  ASSERT_NO_FATAL_FAILURE(click(night->name_label()));
  ModIODetail* page = browser()->detail();
  ASSERT_TRUE(wait([&] { return page->isVisible(); }));
  EXPECT_EQ(page->mod_id, "101");
  EXPECT_EQ(page->mod_data.value("name").toString(), "Night Stage");
  // The page's logo comes through the same loader.
  EXPECT_TRUE(wait([&] { return !page->logo->pixmap().isNull(); }));

  // A second click within the double-click time would reach the button as a double click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  ASSERT_NO_FATAL_FAILURE(click(page->collections_btn));
  ASSERT_TRUE(wait([&] { return browser()->collections()->editor_panel()->isVisible(); }));
  EXPECT_FALSE(page->isVisible()) << "the editor takes the page's place";
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  ASSERT_NO_FATAL_FAILURE(click(browser()->collections()->editor_back()));
  // Both conditions are needed: a page that came back showing another mod would fail here.
  EXPECT_TRUE(wait([&] { return page->isVisible() && page->mod_id == "101"; })) << "closing returns to the page";
}

// Runs each test once per entry of WINDOW_SIZES, with the size in the test's name.
INSTANTIATE_TEST_SUITE_P(Sizes, ModIOBrowserWiringTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
