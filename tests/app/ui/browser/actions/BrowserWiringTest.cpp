// The browser's pieces joined in the game's own window at both sizes, against the repository stand-in:
// a card's buttons reach the actions, its logo comes through the browser's picture loader, a click on
// it opens its page, and the page's collections button opens the collection editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/ScaledWindowFixture.h"
#include "app/ui/Theme.h"
#include "app/ui/browser/BrowserAuth.h"
#include "app/ui/browser/ModIOBrowser.h"
#include "app/ui/browser/actions/BrowserActions.h"
#include "app/ui/browser/card/ModIOBrowserRow.h"
#include "app/ui/browser/collections/BrowserCollections.h"
#include "app/ui/browser/detail/ModIODetail.h"
#include "app/ui/browser/images/ImageFixtures.h"
#include "app/ui/browser/images/ThumbnailLoader.h"
#include "app/ui/files/FileService.h"
#include "app/ui/menus/MenuLayer.h"
#include "app/ui/mods/ModLoaderMenu.h"
#include "app/ui/repository/ModIOAccountBar.h"
#include "app/ui/repository/ModIOAuthWindow.h"
#include "mods/ModLoader.h"
#include "mods/repository/InstallStore.h"
#include "repository/ModIO.h"
#include "repository/RepositoryStandIn.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using repository::RepositoryStandIn;

constexpr const char* LOGO = "https://thumbs.trovix-media.net/logos/101.png";

class SignedIn : public BrowserAuth {
 public:
  bool is_logged_in() const override { return true; }
  std::int64_t user_id() const override { return 4242; }
  void refresh_user() override {}
  QString access_token() const override { return "tok-wiring"; }
};

// Two mods with one file each; the first has a logo.
QJsonObject fixtures() {
  QJsonArray mods;
  // Every value follows from the id: 101 gives file 1010, named mod-101.zip and dated 1700000101.
  for (int id : {101, 102}) {
    QJsonObject mod{{"id", id},
                    {"name", id == 101 ? "Night Stage" : "Retro Palette"},
                    {"summary", "A mod"},
                    {"files", QJsonArray{QJsonObject{{"id", id * 10},
                                                     {"mod_id", id},
                                                     {"filename", QString("mod-%1.zip").arg(id)},
                                                     {"date_added", 1700000000 + id}}}}};
    // Both sizes point to one picture, so the card and the page are served by the same override.
    // Mod 102 goes without, for the case of a missing logo.
    if (id == 101) mod["logo"] = QJsonObject{{"thumb_320x180", LOGO}, {"original", LOGO}};
    mods.append(mod);
  }
  return QJsonObject{{"game", QJsonObject{{"name", "Stillframe"}}},
                     {"mods", mods},
                     {"tags", QJsonArray{}},
                     {"guide_tags", QJsonArray{}},
                     {"guides", QJsonArray{}},
                     {"collections", QJsonArray{}}};
}

class BrowserWiringTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    ASSERT_TRUE(Theme::apply(*main_));
    const fs::path data = fs::path(dir_.path().toStdString()) / "standin";
    fs::create_directories(data);
    std::ofstream(data / "fixtures.json") << QJsonDocument(fixtures()).toJson().toStdString();
    ASSERT_TRUE(standin_.use_data_dir(data));
    const engine::Expected<int> port = standin_.listen(0);
    ASSERT_TRUE(port) << port.error();
    standin_.add_token("tok-wiring");
    // A plain green picture, so a test can recognise it by a single pixel.
    standin_.set_override("/logos/101.png", RepositoryStandIn::Override(200, png_of(320, 180, Qt::green)));
    settings_.transport_host = "127.0.0.1";
    settings_.transport_port = *port;
    settings_.extra_ca = {standin_.certificate().certificate};
    modio_ = std::make_unique<repository::ModIO>(
        repository::ModIOConfig{7, "key", "https://trovix.io/g/stillframe", "steam", false}, settings_);
    // The same folders go to the mod loader and the menu in open_browser(), so all three work on
    // one set of files.
    modio_->set_download_folders(user(), mods());
    fs::create_directories(mods());
    ASSERT_NO_FATAL_FAILURE(open_browser());
  }
  // The menu was given a reference to the loader and has to go first. The window it was placed in
  // is left to the base class, which therefore comes last.
  void TearDown() override {
    if (menu_) delete menu_;
    loader_.reset();
    ScaledWindowFixture::TearDown();
  }
  fs::path user() const { return global_->data_dir(); }
  fs::path mods() const { return global_->data_dir() / "mods"; }

  // Takes the player's way into the browser and returns only when the first view has its cards, so
  // that tests can click at once.
  void open_browser() {
    mods::ModLoaderConfig config;
    config.user_dir = user();
    config.mods_dir = mods();
    loader_ = std::make_unique<mods::ModLoader>(config);
    loader_->active = true;
    ModLoaderMenu::Config menu_config;
    menu_config.global = global_.get();
    menu_config.mods_dir = mods();
    // Plain pointers to objects the fixture owns, which must outlive the menu; TearDown() deletes
    // the menu while they all still exist.
    menu_config.browser = {modio_.get(), nullptr, &auth_, global_.get()};
    MenuLayer* menus = main_->menus();
    menu_config.hide_main_menu = [menus] { menus->hide_main_menu(); };
    menu_config.show_main_menu = [menus] { menus->show_main_menu(); };
    menu_ = new ModLoaderMenu(*loader_, file_manager(*global_), menu_config, main_);
    menu_->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
    // Called directly in place of a click in the main menu. The menu is not complete when this
    // returns, hence the wait for built().
    menu_->_mainmenu_button_pressed();
    ASSERT_TRUE(QTest::qWaitFor([this] { return menu_->built(); }));
    ASSERT_NO_FATAL_FAILURE(click(menu_->button("ModioButton")));
    ASSERT_NE(browser(), nullptr);
    ASSERT_TRUE(browser()->isVisible());
    ASSERT_TRUE(wait([this] { return browser()->views[0]->rows.contains("101"); }));
    // Lays the cards out now, so that later clicks are aimed at their final positions.
    browser()->layout()->activate();
    frames(2);
  }
  ModIOBrowser* browser() const { return menu_ ? menu_->modio_browser.data() : nullptr; }
  // Gives null for an id that has no card, which the tests check before use.
  ModIOBrowserRow* card(const QString& id) const { return browser()->views[0]->rows.value(id); }

  // A pointer click at the widget's centre, sent through the scaled view. A hidden widget fails
  // here by name rather than as a click that does nothing.
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    mouse_->click_at(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
  }
  template <class Done>
  bool wait(Done done, int ms = 10000) {
    // Limited by time, not by rounds: 10 seconds unless told otherwise. Each round lets Qt's
    // events through and advances the window by one frame, as the pictures and pages need both.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
      QTest::qWait(5);
      frames(1);
    }
    return done();
  }

  // Declared before modio_, so the service outlives the client that talks to it.
  RepositoryStandIn standin_;
  repository::RepositorySettings settings_;
  std::unique_ptr<repository::ModIO> modio_;
  SignedIn auth_;
  std::unique_ptr<mods::ModLoader> loader_;
  ModLoaderMenu* menu_ = nullptr;
};

TEST_P(BrowserWiringTest, ACardsSubscribeButtonDownloadsTheModForTheNextStart) {
  ModIOBrowserRow* night = card("101");
  ASSERT_NE(night, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(night->subscribe_button()));
  // Pending is the last step of the chain from the button over the download to the queue, so the
  // checks below need no waits of their own.
  ASSERT_TRUE(wait([&] { return browser()->actions()->install_state_for("101").value("pending").toBool(); }));
  EXPECT_TRUE(browser()->_subscribed_ids.contains("101"));
  EXPECT_TRUE(night->subscribed) << "the card learns of the subscription";
  EXPECT_FALSE(night->busy);
  EXPECT_EQ(night->status_label()->text(), "Queued for next launch");
  EXPECT_TRUE(fs::exists(user() / mods::repository::MODIO_INBOX_DIR / "101")) << "the file was downloaded";
  // A fresh InstallStore on the same folders gives the entry independently of the browser's state.
  // Were it missing, the empty object would yield user id 0 and fail the comparison instead of
  // throwing.
  const nlohmann::json pending =
      mods::repository::InstallStore(user(), mods()).modio_pending().value("101", nlohmann::json::object());
  EXPECT_EQ(pending.value("user_id", std::int64_t{0}), 4242);
  EXPECT_FALSE(card("102")->subscribed) << "only the pressed card's mod";
}

TEST_P(BrowserWiringTest, ACardShowsItsLogoThroughTheBrowsersLoader) {
  ModIOBrowserRow* night = card("101");
  ASSERT_NE(night, nullptr);
  // The picture is fetched in the background, so the card exists for a while without one.
  ASSERT_TRUE(wait([&] { return !night->thumbnail()->texture().is_null(); }));
  EXPECT_EQ(night->thumbnail()->texture().image().pixelColor(2, 2), QColor(Qt::green));
  EXPECT_FALSE(browser()->thumbnails()->texture("101").is_null()) << "kept for cards made later";
  // Checked after the other card's logo has arrived, so the loader is known to have been at work
  // by then.
  EXPECT_TRUE(card("102")->thumbnail()->texture().is_null()) << "a card without a logo stays empty";
}

TEST_P(BrowserWiringTest, AClickOnACardOpensItsPageAndThePagesCollectionsButtonOpensTheEditor) {
  ModIOBrowserRow* night = card("101");
  ASSERT_NE(night, nullptr);
  // The name is a label, not a button, so this click has to be taken by the card itself.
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
  // The id is checked along with the visibility, so that returning to an empty page or to another
  // mod's would fail.
  EXPECT_TRUE(wait([&] { return page->isVisible() && page->mod_id == "101"; })) << "closing returns to the page";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BrowserWiringTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
