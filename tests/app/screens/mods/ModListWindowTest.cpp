// The mod list in the game's own window at both sizes, worked with a real pointer: every caption of the
// list and its file window shows whole, the menu's controls and rows take part in the touch layer, and
// on a mobile device the data folder button copies the folder's path and says so.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/files/FileManagerInterface.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/ModListOpener.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/screens/mods/ModLoaderWindows.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

// The title bar's four, the sort row and its four, the bottom panel's four.
constexpr const char* MENU_CONTROLS[] = {
    "Close",          "ApplyChanges",     "OpenFileManager", "ModsLocation", "FMRow",
    "Sorter",         "SortInvert",       "AllOnButton",     "AllOffButton", "ModCredits",
    "WorkshopButton", "WorkshopUploader", "PlayerDataFolder"};

class ModListWindowTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    ASSERT_TRUE(Theme::apply(*main_));
  }
  void TearDown() override {
    menu_ = nullptr;
    loader_.reset();
    ScaledWindowFixture::TearDown();
  }
  fs::path root() const { return fs::path(dir_.path().toStdString()); }

  // The main scene's mod list over a running loader, opened from the main menu, with one mod read.
  void open_list() {
    ASSERT_NO_FATAL_FAILURE(
        open_mod_list(*main_, *global_, root(), [this](const QWidget* w) { click(w); }, loader_, menu_));
    engine::Dictionary manifest = mods_test::manifest("tidy");
    manifest.set("friendly_name", "A Tidy Mod With A Long Name");
    const fs::path zip = root() / "downloads" / "tidy.zip";
    mods_test::write_zip(zip, mods_test::mod_entries({mods_test::TestMod{"tidy", manifest}}));
    menu_->refresh_mod(zip.string());
    ASSERT_NE(menu_->entry("tidy"), nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu_->isVisible());
  }


  // Every shown button under the widget has room for its caption and lies inside the parent it is
  // drawn in; text fields and drop-downs lie inside too.
  static void expect_whole(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(root) || !w->isVisible()) continue;
      const bool button = qobject_cast<QPushButton*>(w) != nullptr;
      if (!button && !qobject_cast<QComboBox*>(w) && !qobject_cast<QLineEdit*>(w)) continue;
      const std::string name = w->objectName().toStdString() + " \"" +
                               (button ? static_cast<QPushButton*>(w)->text().toStdString() : "") + "\"";
      if (button) {
        EXPECT_GE(w->width(), w->sizeHint().width()) << name << " is cut";
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name << " is cut";
      }
      const QRect inside(QPoint(0, 0), w->parentWidget()->size());
      EXPECT_TRUE(inside.contains(w->geometry())) << name << " runs past its parent";
    }
  }

  std::unique_ptr<mods::ModLoader> loader_;
  ModLoaderMenu* menu_ = nullptr;
};

TEST_P(ModListWindowTest, EveryCaptionOfTheListAndItsFileWindowShowsWhole) {
  ASSERT_NO_FATAL_FAILURE(open_list());
  expect_whole(menu_);
  ASSERT_NO_FATAL_FAILURE(click(menu_->button("OpenFileManager")));
  FileManagerInterface* files = menu_->file_manager;
  ASSERT_TRUE(files->isVisible());
  ASSERT_TRUE(menu_->fm_row()->isVisible());
  QCoreApplication::processEvents();
  frames(2);
  screenshot("mod-list-files");
  // The file window inside the menu, and each of its buttons whole.
  EXPECT_TRUE(QRect(QPoint(0, 0), menu_->size()).contains(files->geometry()));
  int buttons = 0;
  for (QPushButton* b : files->findChildren<QPushButton*>()) buttons += b->isVisible();
  EXPECT_GE(buttons, 12);
  expect_whole(menu_);
  // A size hint can be met while the caption is still cut: the text itself must fit inside the frame.
  for (QPushButton* b : files->findChildren<QPushButton*>()) {
    if (!b->isVisible()) continue;
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8) << b->text().toStdString();
  }
  // Its buttons answer the pointer where they are drawn.
  ASSERT_NO_FATAL_FAILURE(click(files->button("Close")));
  EXPECT_FALSE(files->isVisible());
  EXPECT_FALSE(menu_->fm_row()->isVisible());
  EXPECT_FALSE(menu_->button("OpenFileManager")->isChecked());
}

TEST_P(ModListWindowTest, ATypedNameThatComesOutAsTheCurrentStateKeepsSwitchedOffModsOff) {
  ASSERT_NO_FATAL_FAILURE(open_list());
  ASSERT_NO_FATAL_FAILURE(click(menu_->button("OpenFileManager")));
  FileManagerInterface* files = menu_->file_manager;
  ASSERT_TRUE(files->isVisible());
  const ModLoaderMenu::Entry* row = menu_->entry("tidy");
  ASSERT_TRUE(row->toggle->isChecked());
  ASSERT_NO_FATAL_FAILURE(click(row->toggle));
  ASSERT_FALSE(menu_->entry("tidy")->active);
  // A trailing blank: the safe name is the reserved one, typed key by key and entered.
  QLineEdit* entry = files->list_edit();
  ASSERT_NO_FATAL_FAILURE(click(entry));
  QTest::keyClicks(entry, "_current_state ");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_TRUE(files->printer()->text().startsWith("Failed to save list, invalid name: "))
      << files->printer()->text().toStdString();
  const fs::path user_dir = files->user_dir;

  menu_ = nullptr;
  loader_.reset();
  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  ASSERT_TRUE(Theme::apply(*main_));
  // What the loader reads at start: the mod stays off.
  mods::ModLoaderConfig config;
  config.user_dir = user_dir;
  mods::ModLoader starting(config);
  starting._load_disabled_mods();
  EXPECT_EQ(starting.disabled_mod_names.count("tidy"), 1u);
  // And the list the toggle saved is still the selected one.
  ASSERT_NO_FATAL_FAILURE(open_list());
  EXPECT_EQ(menu_->file_manager->cur_list_name, "default");
}

TEST_P(ModListWindowTest, TheMenusControlsAndRowsTakePartInTouchScaling) {
  ASSERT_NO_FATAL_FAILURE(open_list());
  for (const char* name : MENU_CONTROLS) {
    QWidget* control = menu_->findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(ui_->is_registered(control)) << name;
    EXPECT_EQ(ui_->menu_of(control), menu_) << name;
  }
  const ModLoaderMenu::Entry* row = menu_->entry("tidy");
  for (QWidget* control :
       {row->parent, static_cast<QWidget*>(row->button), static_cast<QWidget*>(row->toggle)})
    EXPECT_TRUE(ui_->is_registered(control)) << control->objectName().toStdString();

  // The touch interface on: the buttons grow to finger size; off: they are as they were.
  QPushButton* close = menu_->button("Close");
  const int before = close->height();
  global_->set_mobile_ui(true);
  QCoreApplication::processEvents();
  EXPECT_GE(close->minimumHeight(), UIManager::MIN_BUTTON_HEIGHT);
  EXPECT_GT(close->height(), before);
  EXPECT_GE(row->button->minimumHeight(), UIManager::MIN_BUTTON_HEIGHT);
  // Not a mobile device: the touch interface alone keeps the desktop's buttons.
  EXPECT_TRUE(menu_->button("ModsLocation")->isVisible());
  EXPECT_FALSE(menu_->button("PlayerDataFolder")->isVisible());
  frames(2);
  screenshot("mod-list-touch");
  global_->set_mobile_ui(false);
  QCoreApplication::processEvents();
  menu_->layout()->activate();
  EXPECT_EQ(close->height(), before);
}

TEST_P(ModListWindowTest, OnAMobileDeviceTheDataFolderButtonCopiesThePathAndSaysSo) {
  global_->is_mobile_device = true;
  ASSERT_NO_FATAL_FAILURE(open_list());
  for (const char* hidden : {"ModsLocation", "WorkshopButton", "WorkshopUploader"})
    EXPECT_FALSE(menu_->button(hidden)->isVisible()) << hidden;
  QPushButton* data_folder = menu_->button("PlayerDataFolder");
  ASSERT_NO_FATAL_FAILURE(click(data_folder));

  const QString path =
      QString::fromStdString(fs::absolute(menu_->file_manager->user_dir).lexically_normal().string());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
  auto* dialog = main_->findChild<ModMessageDialog*>(ModLoaderMenu::DATA_FOLDER_DIALOG);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLabel*>("Title")->text(), "Player Data Folder");
  EXPECT_EQ(dialog->text_label()->text(),
            "Copied to clipboard:\n" + path + "\n\n" + ModLoaderMenu::DATA_FOLDER_TEXT);
  // Centred on the screen, over the menu, the whole text in view.
  const QRect screen(QPoint(0, 0), main_->size());
  EXPECT_TRUE(screen.contains(dialog->geometry()));
  EXPECT_LE(std::abs(dialog->geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(dialog->geometry().center().y() - screen.center().y()), 1);
  EXPECT_GE(dialog->text_label()->height(),
            dialog->text_label()->heightForWidth(dialog->text_label()->width()));
  frames(2);
  screenshot("mod-list-data-folder");

  // A second press replaces the message: one at a time.
  QPointer<ModMessageDialog> first(dialog);
  ASSERT_NO_FATAL_FAILURE(click(data_folder));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_EQ(main_->findChildren<ModMessageDialog*>().size(), 1);
  dialog = main_->findChild<ModMessageDialog*>(ModLoaderMenu::DATA_FOLDER_DIALOG);
  ASSERT_TRUE(dialog->isVisible());

  QPointer<ModMessageDialog> watched(dialog);
  ASSERT_NO_FATAL_FAILURE(click(dialog->ok_button()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull()) << "freed once hidden";

  // The device kind is read again whenever the interface changes.
  global_->is_mobile_device = false;
  global_->set_mobile_ui(false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(menu_->button("ModsLocation")->isVisible());
  EXPECT_FALSE(data_folder->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModListWindowTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
