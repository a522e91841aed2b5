// The browser's wiring: one action object per window, its state signals handed to the cards, the
// status line, the account bar and the mod list that opened the browser; the cards', the page's and
// the collection panels' presses and pictures.
#include "app/core/Global.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/screens/browser/images/ThumbnailLoader.h"
#include "app/screens/files/FileService.h"
#include "app/screens/mods/ModLoaderMenu.h"
#include "app/screens/repository/ModIOAccountBar.h"
#include "app/screens/repository/ModIOAuthWindow.h"  // the bar's header needs the window's whole type

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace app {

namespace {
// The loader's slot of one of the page's pictures: one slot per address, so a picture shown twice
// (the logo and a gallery entry) downloads once.
const QString DETAIL_SLOT = "detail_image:";
}  // namespace

void ModIOBrowser::connect_actions() {
  BrowserActions::Services run{services_.modio, services_.auth, nullptr, {}, {}, nullptr};
  run.workshop = services_.workshop;
  if (services_.modio) {
    // The install store works on the folders the downloads land in.
    run.user_dir = services_.modio->download_folders().user_dir;
    run.mods_dir = services_.modio->download_folders().mods_dir;
  }
  if (services_.global) run.files = &file_manager(*services_.global);
  actions_ = new BrowserActions(run, &_mod_cache, &_subscribed_ids, this);
  if (services_.open_store_page) actions_->external_opener = services_.open_store_page;
  connect(actions_, &BrowserActions::sign_in_required, account_bar_, &ModIOAccountBar::open_auth_window);
  connect(actions_, &BrowserActions::subscription_changed, this, [this](const QString& id) {
    for (ModIOBrowserRow* card : _cards_of(id)) card->set_subscribed(_subscribed_ids.contains(id));
    if (detail_->mod_id == id && !detail_->workshop) detail_->set_subscribed(_subscribed_ids.contains(id));
  });
  // Row state goes to every card of the id and to the page while it holds the id.
  connect(actions_, &BrowserActions::row_busy, this, [this](const QString& id, bool busy) {
    for (ModIOBrowserRow* card : _cards_of(id)) card->set_busy(busy);
    if (detail_->mod_id == id) detail_->subscribe_btn->setEnabled(!busy);
  });
  connect(actions_, &BrowserActions::row_status, this, [this](const QString& id, const QString& text) {
    for (ModIOBrowserRow* card : _cards_of(id)) card->set_status(text);
    if (detail_->mod_id == id) detail_->set_status(text);
  });
  connect(actions_, &BrowserActions::page_status, this, [this](const QString& id, const QString& text) {
    if (detail_->mod_id == id) detail_->set_status(text);
  });
  connect(actions_, &BrowserActions::install_state_changed, this, [this](const QString& id, const QJsonObject& state) {
    for (ModIOBrowserRow* card : _cards_of(id)) card->set_install_state(state);
    if (detail_->mod_id == id) detail_->set_install_state(state);
  });
  connect(actions_, &BrowserActions::status_line, this, &ModIOBrowser::status_line);
  connect(actions_, &BrowserActions::subscribed_views_changed, this, &ModIOBrowser::_reload_subscribed_views);
  connect(actions_, &BrowserActions::mod_uninstalled, this, [this](const QString& path) {
    if (auto* list = qobject_cast<ModLoaderMenu*>(menu)) list->remove_mod_by_zip(path.toStdString());
  });
}

QList<ModIOBrowserRow*> ModIOBrowser::_cards_of(const QString& id) const {
  QList<ModIOBrowserRow*> cards;
  for (ModIOBrowserRow* card : _all_rows())
    if (card->mod_id == id) cards.append(card);
  if (collections_)
    if (ModIOBrowserRow* card = collections_->collection_detail_rows.value(id)) cards.append(card);
  return cards;
}

void ModIOBrowser::wire_card(ModIOBrowserRow* card) {
  connect(card, &ModIOBrowserRow::open_pressed, this, [this, card](const QString&) {
    collections_->close_panels();
    _open_detail(card->mod_data);
  });
  connect(card, &ModIOBrowserRow::subscribe_pressed, actions_, [this](const QString& id) {
    actions_->subscribe_pressed(id, _mode == "workshop");
  });
  connect(card, &ModIOBrowserRow::page_pressed, actions_, [this, card](const QString& id) {
    actions_->page_pressed(id, {}, card->profile_url(), _mode == "workshop");
  });
  connect(card, &ModIOBrowserRow::collections_pressed, collections_, &BrowserCollections::_on_collections_pressed);
  connect(card, &ModIOBrowserRow::thumbnail_requested, thumbs_, &ThumbnailLoader::request_thumbnail);
}

void ModIOBrowser::_set_card_states(ModIOBrowserRow* card) {
  // A Workshop item needs no repository account; its card uses the Workshop texts.
  const bool workshop = card->mod_data.value("workshop").toBool(false);
  card->set_workshop(workshop);
  card->set_signed_in(workshop || _is_logged_in());
  card->set_install_state(workshop ? _workshop_install_state(card->mod_id) : actions_->install_state_for(card->mod_id));
}

void ModIOBrowser::_load_detail_pictures() {
  const QStringList wanted = detail_->missing_images();
  // Another item's loads are all dropped (one that failed is tried again); the same item's drop only
  // the pictures it no longer shows, and those still wanted keep running.
  const bool same_item = detail_->image_loads_of == detail_->mod_id;
  detail_->image_loads_of = detail_->mod_id;
  for (const QString& url : std::as_const(detail_->image_loads))
    if (!same_item || !wanted.contains(url)) thumbs_->forget(DETAIL_SLOT + url);
  if (!same_item) detail_->image_loads.clear();
  detail_->image_loads.removeIf([&](const QString& url) { return !wanted.contains(url); });
  for (const QString& url : wanted) {
    if (detail_->image_loads.contains(url)) continue;
    detail_->image_loads << url;
    thumbs_->load(DETAIL_SLOT + url, url, ModIODetail::IMAGE_MAX_SIZE);
  }
}

void ModIOBrowser::connect_pieces() {
  // One picture loader per browser: its cache and one download at a time serve every card and the page.
  thumbs_ = new ThumbnailLoader(this);
  if (services_.modio) thumbs_->set_modio(services_.modio);
  connect(thumbs_, &ThumbnailLoader::thumbnail_ready, this, [this](const QString& id, const ModIOTexture& texture) {
    for (ModIOBrowserRow* card : _cards_of(id)) card->set_thumbnail(texture);
  });
  connect(thumbs_, &ThumbnailLoader::image_loaded, this, [this](const QString& slot, int, const ModIOTexture& texture) {
    // The loader drops forgotten loads, so whatever lands is a picture the page shows now.
    if (slot.startsWith(DETAIL_SLOT)) detail_->set_image(slot.mid(DETAIL_SLOT.size()), texture);
  });
  connect(detail_, &ModIODetail::subscribe_pressed, actions_, [this](const QString& id) {
    actions_->subscribe_pressed(id, detail_->workshop);
  });
  connect(detail_, &ModIODetail::rate_pressed, actions_, [this](const QString& id, int rating) {
    actions_->rate_pressed(id, rating, detail_->workshop);
  });
  connect(detail_, &ModIODetail::collections_pressed, collections_, &BrowserCollections::_on_collections_pressed);
  collections_->set_install_store(services_.install_store);
  collections_->set_detail_page(detail_, [this] { return !detail_->mod_id.isEmpty(); });
  connect(collections_, &BrowserCollections::card_created, this, [this](ModIOBrowserRow* card) {
    wire_card(card);
    _set_card_states(card);
    // The panel set the card up before handing it over: ask for its logo here.
    const QJsonObject logo = card->mod_data.value("logo").toObject();
    QString url = logo.value("thumb_320x180").toString();
    if (url.isEmpty()) url = logo.value("original").toString();
    if (!url.isEmpty()) thumbs_->request_thumbnail(card->mod_id, url);
  });
  connect_detail();
  connect(collections_, &BrowserCollections::workshop_collections_changed, this, [this] {
    if (WORKSHOP_TAB_COLLECTIONS < workshop_views.size()) workshop_views[WORKSHOP_TAB_COLLECTIONS]->loaded = false;
  });
}

}  // namespace app
