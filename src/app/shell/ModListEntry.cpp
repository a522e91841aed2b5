/*
 * Builds the mod list, its credits window and, when there is a store, the Workshop upload form,
 * then wires the main menu's buttons to them. All three widgets are children of the main window,
 * which therefore owns and deletes them. The menu's config is filled in completely before the menu
 * is constructed from it. The connections name a receiver or context object, so they end with that
 * object.
 */
#include "app/shell/ModListEntry.h"

#include <QPushButton>
#include <QUrl>

#include "app/core/Global.h"
#include "app/core/RepositoryServices.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/files/FileService.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/ModLoaderAlerts.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/screens/mods/ModLoaderWindows.h"
#include "app/screens/mods/options/ModOptionsWindow.h"
#include "app/screens/repository/ModIOServices.h"
#include "app/screens/upload/WorkshopMenu.h"
#include "app/shell/MainWindow.h"
#include "mods/ModLoader.h"
#include "mods/ModsFolder.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

ModLoaderMenu* attach_mod_list(MainWindow& main, Global& global, mods::ModLoader& loader) {
  add_merged_mod_alert(main.menus()->main_menu(), loader);
  // The merged-mods alert above is added even when this returns null; the list, its buttons and
  // the missing-mods window are not.
  if (!loader.active && !global.load_modlist_when_mods_disabled) return nullptr;
  ModLoaderMenu::Config config;
  config.mobile = global.is_mobile_device;
  config.global = &global;
  config.mods_dir = mods::mods_folder();
  config.browser = ModIOBrowser::run_services(&global);
  MenuLayer* menus = main.menus();
  // The callbacks run long after this function has returned, so they hold a copy of the pointer
  // and not a reference to the local.
  config.hide_main_menu = [menus] { menus->hide_main_menu(); };
  config.show_main_menu = [menus] { menus->show_main_menu(); };
  // Stays null without a store; the wiring further down tests it before connecting the form.
  WorkshopMenu* uploader = nullptr;
  if (main.store()) {
    uploader = new WorkshopMenu(global, main.store(), main.store_start(), &main);
    uploader->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
    uploader->hide();
    // The game's Workshop page from the Workshop client's settings, checked as a store page.
    config.open_workshop_page = [open = store_page_opener(main.store())] {
      // Looked up on each call, so a client installed or replaced after the scene was built is the
      // one asked. Without a client, default settings go through the same address check.
      const repository::WorkshopAPI* workshop = RepositoryServices::current().workshop;
      const repository::WorkshopSettings settings =
          workshop ? workshop->settings() : repository::WorkshopSettings{};
      const QString page = repository::WorkshopAPI::web_url(settings);
      if (BrowserActions::_is_workshop_url(page, settings.community_origin)) open(QUrl(page));
    };
  }
  auto* menu = new ModLoaderMenu(loader, file_manager(global), config, &main);
  menu->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  menu->hide();
  auto* credits = new ModLoaderCredits(&main);
  // A quarter in from the left and top and half the size centres the window: on a 640x360 canvas
  // it is 320x180 at (160, 90).
  credits->setGeometry(Global::RESOLUTION_WIDTH / 4, Global::RESOLUTION_HEIGHT / 4, Global::RESOLUTION_WIDTH / 2,
                       Global::RESOLUTION_HEIGHT / 2);
  menu->credits = credits;
  if (uploader) {
    QObject::connect(menu, &ModLoaderMenu::uploader_clicked, uploader, [menus, uploader] {
      menus->hide_main_menu();
      uploader->show_form();
    });
    // Going back reloads through Global instead of unhiding the menu that was hidden when the form
    // opened. Global is held by reference and must outlive the form.
    QObject::connect(uploader, &WorkshopMenu::back_requested, uploader, [&global] { global.reload(); });
  }
  QPushButton* button = main.menus()->main_menu()->mod_list_button();
  button->show();
  QObject::connect(button, &QPushButton::clicked, menu, &ModLoaderMenu::_mainmenu_button_pressed);
  // The browser straight from the main menu, as the list's own browse button opens it; closing it
  // brings the main menu back.
  QPushButton* workshop = main.menus()->main_menu()->mod_workshop_button();
  workshop->show();
  QObject::connect(workshop, &QPushButton::clicked, menu, &ModLoaderMenu::_modio_clicked);
  // The mods' options window, only while mods run this launch (the library exists only then).
  if (loader.active) {
    QPushButton* options = main.menus()->main_menu()->mod_options_button();
    options->show();
    QObject::connect(options, &QPushButton::clicked, &main, [&main] { open_mod_options(&main); });
  }
  add_missing_mods_window(main.menus()->main_menu(), loader);
  return menu;
}

}  // namespace app
