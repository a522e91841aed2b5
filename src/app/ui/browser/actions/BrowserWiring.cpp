// The browser's side of its actions: one action object per window, its state signals handed to the
// cards, the status line, the account bar and the mod list that opened the browser.
#include "app/shell/Global.h"
#include "app/ui/browser/ModIOBrowser.h"
#include "app/ui/browser/card/ModIOBrowserRow.h"
#include "app/ui/browser/actions/BrowserActions.h"
#include "app/ui/files/FileService.h"
#include "app/ui/mods/ModLoaderMenu.h"
#include "app/ui/repository/ModIOAccountBar.h"
#include "app/ui/repository/ModIOAuthWindow.h"  // the bar's header needs the window's whole type

#include <QLabel>

namespace app {

void ModIOBrowser::connect_actions() {
  BrowserActions::Services run{services_.modio, services_.auth, nullptr, {}, {}, nullptr};
  if (services_.modio) {
    // The install store works on the folders the downloads land in.
    run.user_dir = services_.modio->download_folders().user_dir;
    run.mods_dir = services_.modio->download_folders().mods_dir;
  }
  if (services_.global) run.files = &file_manager(*services_.global);
  actions_ = new BrowserActions(run, &_mod_cache, &_subscribed_ids, this);
  connect(actions_, &BrowserActions::sign_in_required, account_bar_, &ModIOAccountBar::open_auth_window);
  connect(actions_, &BrowserActions::subscription_changed, this, [this](const QString& id) {
    for (ModIOBrowserRow* card : _all_rows())
      if (card->mod_id == id) card->subscribed = _subscribed_ids.contains(id);
  });
  connect(actions_, &BrowserActions::status_line, this, [this](const QString& text) {
    if (ModIOTabView* view = _current_view()) view->status->setText(text);
  });
  connect(actions_, &BrowserActions::subscribed_views_changed, this, &ModIOBrowser::_reload_subscribed_views);
  connect(actions_, &BrowserActions::mod_uninstalled, this, [this](const QString& path) {
    if (auto* list = qobject_cast<ModLoaderMenu*>(menu)) list->remove_mod_by_zip(path.toStdString());
  });
}

}  // namespace app
