// The main menu's mod buttons in the game's own window at both sizes, worked with a real pointer:
// "Mod Workshop" stands beside "Mod List" whenever the list does, opens the mod list's repository
// browser straight from the main menu, and closing the browser brings the main menu back; all three
// grow for touch with the other main-menu buttons.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "app/ScaledWindowFixture.h"
#include "app/core/RepositoryServices.h"
#include "app/kit/Theme.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIOTabView.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/images/ModIOImage.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/shell/ModListEntry.h"
#include "mods/ModLoader.h"
#include "repository/ModIO.h"
#include "repository/RepositoryStandIn.h"
#include "repository/StandInTransport.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

// The stand-in's answers and pictures always come; a loaded machine only delays them. So the waits
// below are for those events, bounded only against a hang, far past any delay load could cause.
constexpr int kUntilItComes = 300000;

class ModWorkshopButtonTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    ASSERT_TRUE(Theme::apply(*main_));
    repository::RepositorySettings settings;
    ASSERT_NO_FATAL_FAILURE(repository::serve_standin(standin_, settings));
    modio_ = std::make_unique<repository::ModIO>(
        repository::ModIOConfig{7, "key", "https://trovix.io/g/stillframe", "steam", false}, settings);
    services_ = std::make_unique<RepositoryServices::Use>(RepositoryServices{modio_.get()});
  }
  void TearDown() override {
    menu_ = nullptr;
    loader_.reset();
    ScaledWindowFixture::TearDown();
    services_.reset();
    modio_.reset();
  }

  // The main scene's mod hook over a loader that did or did not load mods.
  void attach(bool mods_active, bool list_when_off) {
    mods::ModLoaderConfig config;
    config.user_dir = fs::path(dir_.path().toStdString()) / "user";
    config.mods_dir = config.user_dir / "mods";
    loader_ = std::make_unique<mods::ModLoader>(config);
    loader_->active = mods_active;
    global_->load_modlist_when_mods_disabled = list_when_off;
    menu_ = attach_mod_list(*main_, *global_, *loader_);
    QCoreApplication::processEvents();
  }

  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    const QPoint at = widget->rect().center();
    // Nothing may cover the button where the pointer lands.
    ASSERT_EQ(main_->childAt(widget->mapTo(main_, at)), widget) << widget->objectName().toStdString();
    mouse_->click_at(widget, QPointF(at));
  }

  MainMenu* main_menu() const { return main_->menus()->main_menu(); }

  repository::RepositoryStandIn standin_;
  std::unique_ptr<repository::ModIO> modio_;
  std::unique_ptr<RepositoryServices::Use> services_;
  std::unique_ptr<mods::ModLoader> loader_;
  ModLoaderMenu* menu_ = nullptr;
};

TEST_P(ModWorkshopButtonTest, ShownWithTheModListInOrderAndWhole) {
  struct Case {
    bool mods_active;
    bool list_when_off;
    bool mod_buttons;
    bool options;
  };
  const Case cases[] = {
      {true, false, true, true},
      {false, true, true, false},
      {false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mods " << c.mods_active << ", list with mods off "
                                    << c.list_when_off);
    // A fresh main scene each time, as a reload gives.
    ScaledWindowFixture::TearDown();
    ScaledWindowFixture::SetUp();
    ASSERT_TRUE(Theme::apply(*main_));
    ASSERT_NO_FATAL_FAILURE(attach(c.mods_active, c.list_when_off));
    QPushButton* list = main_menu()->mod_list_button();
    QPushButton* workshop = main_menu()->mod_workshop_button();
    QPushButton* options = main_menu()->mod_options_button();
    EXPECT_EQ(menu_ != nullptr, c.mod_buttons);
    EXPECT_EQ(list->isVisible(), c.mod_buttons);
    EXPECT_EQ(workshop->isVisible(), c.mod_buttons);
    EXPECT_EQ(options->isVisible(), c.options);
    EXPECT_EQ(workshop->text(), "Mod Workshop");
    // "Mod List", "Mod Workshop", "Mod Options" from left to right, apart, each caption whole, on screen.
    EXPECT_LT(list->geometry().right(), workshop->geometry().left());
    EXPECT_LT(workshop->geometry().right(), options->geometry().left());
    EXPECT_LT(main_menu()->open_replay_folder_button()->geometry().right(), list->geometry().left());
    for (QPushButton* b : {list, workshop, options}) {
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString() << " is cut";
      EXPECT_TRUE(main_menu()->rect().contains(b->geometry())) << b->text().toStdString();
    }
  }
}

TEST_P(ModWorkshopButtonTest, OpensTheBrowserFromTheMainMenuAndClosesBackToIt) {
  ASSERT_NO_FATAL_FAILURE(attach(false, true));
  ASSERT_NE(menu_, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(main_menu()->mod_workshop_button()));
  ModIOBrowser* browser = menu_->modio_browser.data();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->isVisible());
  EXPECT_FALSE(menu_->isVisible()) << "the browser opens on its own, not over the mod list";
  EXPECT_FALSE(main_menu()->button_container()->isVisible());
  EXPECT_TRUE(QRect(QPoint(0, 0), main_->size()).contains(browser->geometry()));
  // The real browser on the run's repository service: its mods tab fills from the service.
  ModIOTabView* mods = browser->views[ModIOBrowser::TAB_MODS];
  ASSERT_TRUE(QTest::qWaitFor([mods] { return !mods->searching && mods->entry_count() > 0; }, kUntilItComes));
  EXPECT_EQ(mods->entry_count(), repository::builtin_fixtures().value("mods").toArray().size());
  // Each card's logo, drawn by the service, reaches its thumbnail: a picture of its own.
  QList<QImage> logos;
  for (const QPointer<QWidget>& entry : mods->entries()) {
    auto* card = qobject_cast<ModIOBrowserRow*>(entry.data());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([card] { return !card->thumbnail()->texture().is_null(); }, kUntilItComes))
        << card->mod_id.toStdString();
    const QImage logo = card->thumbnail()->texture().image();
    EXPECT_FALSE(logo.isNull());
    for (const QImage& other : logos) EXPECT_NE(logo, other);
    logos << logo;
  }
  // A search listing the same mods again makes new cards: their logos come from memory, at once.
  QList<QPointer<QWidget>> before = mods->entries();
  ASSERT_NO_FATAL_FAILURE(click(mods->search_btn));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !mods->searching && mods->entry_count() == logos.size() && mods->entries() != before; },
      kUntilItComes));
  QCoreApplication::processEvents();
  for (const QPointer<QWidget>& entry : mods->entries()) {
    auto* card = qobject_cast<ModIOBrowserRow*>(entry.data());
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->thumbnail()->texture().is_null()) << card->mod_id.toStdString();
  }

  ASSERT_NO_FATAL_FAILURE(click(browser->close_button()));
  EXPECT_FALSE(browser->isVisible());
  EXPECT_FALSE(menu_->isVisible());
  EXPECT_TRUE(main_menu()->button_container()->isVisible());

  // Again: the same browser, as it was left, and the mod list's own button still opens the list.
  ASSERT_NO_FATAL_FAILURE(click(main_menu()->mod_workshop_button()));
  EXPECT_EQ(menu_->modio_browser.data(), browser);
  EXPECT_TRUE(browser->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(browser->close_button()));
  ASSERT_NO_FATAL_FAILURE(click(main_menu()->mod_list_button()));
  EXPECT_TRUE(menu_->isVisible());
  EXPECT_FALSE(browser->isVisible());
}

TEST_P(ModWorkshopButtonTest, TheModButtonsGrowForTouchLikeTheOtherMainMenuButtons) {
  ASSERT_NO_FATAL_FAILURE(attach(true, false));
  QPushButton* list = main_menu()->mod_list_button();
  QPushButton* workshop = main_menu()->mod_workshop_button();
  QPushButton* options = main_menu()->mod_options_button();
  for (QPushButton* b : {list, workshop, options}) {
    EXPECT_TRUE(ui_->is_registered(b)) << b->text().toStdString();
    EXPECT_EQ(ui_->menu_of(b), main_menu()) << b->text().toStdString();
  }
  QPushButton* quit = main_menu()->button_container()->findChild<QPushButton*>("QuitProgramButton");
  ASSERT_NE(quit, nullptr);
  const QList<QPushButton*> buttons{list, workshop, options, quit};
  QList<QRect> before;
  for (QPushButton* b : buttons) before << b->geometry();
  global_->set_mobile_ui(true);
  QCoreApplication::processEvents();
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(buttons[i]->objectName().toStdString());
    EXPECT_GT(buttons[i]->height(), before[i].height()) << "grown for a finger";
    EXPECT_TRUE(main_menu()->rect().contains(buttons[i]->geometry()));
  }
  // Grown, they stay apart and still take the pointer.
  EXPECT_LT(list->geometry().right(), workshop->geometry().left());
  EXPECT_LT(workshop->geometry().right(), options->geometry().left());
  ASSERT_NO_FATAL_FAILURE(click(workshop));
  ASSERT_NE(menu_->modio_browser.data(), nullptr);
  EXPECT_TRUE(menu_->modio_browser->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(menu_->modio_browser->close_button()));
  global_->set_mobile_ui(false);
  QCoreApplication::processEvents();
  // Back where they were (the column's own buttons are the column layout's to place).
  for (qsizetype i = 0; i < 3; ++i)
    EXPECT_EQ(buttons[i]->geometry(), before[i]) << buttons[i]->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModWorkshopButtonTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
