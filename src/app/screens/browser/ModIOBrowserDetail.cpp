// Opening an item's page from its card and filling it: the record at once, then the record read anew,
// the comments (and a Workshop item's vote and details) as they come. Answers for an item the page no
// longer holds are dropped. Also what the page's own-item buttons ask: edit, and delete once the
// player confirmed it.
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/core/UIManager.h"
#include "app/screens/browser/BrowserAuth.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "mods/repository/InstallStore.h"
#include "repository/JsonNumbers.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

namespace {

// Keeps the page of one item in step with the answers that arrive for it. Opening shows the record
// at hand, then splits: a Workshop item is asked for through the store's client and its answers
// come back as signals, while a repository mod is asked for with callbacks. Both roads end in the
// same detail widget, whose mod_id decides whether an answer still belongs there. Records that
// come anew also go to the shared cache, and the cards of the same item follow. The delete flow
// keeps its target in delete_id_ and delete_workshop_ between the question and the confirmation.
QString record_id(const QJsonObject& record) { return repository::id_text(record.value("id")); }

// Gives 0 for an id that can't be read as a whole number, so callers must rule out 0 before they
// compare two accounts.
std::int64_t account_id(const QJsonValue& value) { return repository::whole_id(value).value_or(0); }

constexpr int DELETE_DIALOG_WIDTH = 300;

}  // namespace

// The install store's entry of a Workshop item as the page's install state.
QJsonObject ModIOBrowser::_workshop_install_state(const QString& id) const {
  // Starts from an empty state and a time of 0 and returns just that when there is no store, the
  // id is not valid or no entry object is found. Each field is taken over only when its type fits,
  // so an entry with a text in time_updated still gives its state and keeps the time at 0.
  const mods::repository::InstallStore* store = services_.install_store;
  QJsonObject state{{"workshop_state", ""}, {"time_updated", 0}};
  if (!store || !mods::repository::InstallStore::valid_id(id.toStdString())) return state;
  const nlohmann::json entry = store->get_entry(std::string_view(id.toStdString()));
  if (!entry.is_object()) return state;
  if (entry.contains("state") && entry["state"].is_string())
    state["workshop_state"] = QString::fromStdString(entry["state"].get<std::string>());
  if (entry.contains("time_updated") && entry["time_updated"].is_number())
    state["time_updated"] = static_cast<qint64>(repository::count_of(entry["time_updated"].get<double>()));
  return state;
}

// Does nothing for a record without an id. The page is opened with the record first, since the
// setters and the answers below work on the item it then holds.
void ModIOBrowser::_open_detail(const QJsonObject& record) {
  const QString id = record_id(record);
  if (id.isEmpty()) return;
  const bool workshop = record.value("workshop").toBool(false);
  detail_->set_workshop(workshop);
  detail_->open(record);
  _load_detail_pictures();
  // Tells two visits to the same item apart. When a page is opened, left and opened again, mod_id
  // is equal both times, but the first visit's comments carry the older number and are dropped.
  ++detail_generation_;
  tabs_->hide();
  nav_scroll_->hide();
  const qint64 number = id.toLongLong();
  if (workshop && services_.workshop) {
    detail_->set_signed_in(true);
    detail_->set_subscribed(services_.workshop->is_item_subscribed(id));
    detail_->set_install_state(_workshop_install_state(id));
    // Only the signed-in store account's own items can be edited or deleted.
    const std::int64_t owner = account_id(record.value("workshop_owner"));
    // An owner that is missing or unreadable reads as 0. Without the first test it would match an
    // account id of 0, and the item would count as the player's own.
    detail_->set_own_item(owner != 0 && owner == services_.workshop->account_id());
    // An action on this item is still under way, so its button stays off even though the page was
    // just opened anew.
    if (_workshop_busy.contains(id)) detail_->subscribe_btn->setEnabled(false);
    services_.workshop->request_vote(number);
    services_.workshop->request_item_details(number);
    services_.workshop->request_comments(number);
    // The Workshop road ends here. The requests below go to the other service, where this id would
    // mean a different item or none.
    return;
  }
  detail_->set_subscribed(_subscribed_ids.contains(id));
  detail_->set_signed_in(_is_logged_in());
  detail_->set_install_state(actions_->install_state_for(id));
  // No request can be sent, so the comments area gets its failure text right away, with code 0
  // standing in for an answer's code.
  if (!services_.modio || !services_.modio->is_configured()) {
    detail_->set_comments_status("Couldn't load comments (" + _http_label(0) + ").");
    return;
  }
  _request_detail_mod(id);
  const std::int64_t generation = detail_generation_;
  services_.modio->request_mod_comments(
      number, {this, [this, id, generation](const QJsonValue& parsed, int code, const QVariantList&) {
                 // isHidden is true only when the page itself was hidden. If just a parent of it
                 // is out of sight the answer is still taken, which isVisible would refuse.
                 if (generation != detail_generation_ || detail_->isHidden() || detail_->mod_id != id) return;
                 if (!parsed.isObject() || !parsed.toObject().contains("data")) {
                   detail_->set_comments_status("Couldn't load comments (" + _http_label(code) + ").");
                   return;
                 }
                 const QJsonValue data = parsed.toObject().value("data");
                 // A "data" that is not an array counts as an empty list of comments, not as a
                 // failure.
                 detail_->set_comments(data.isArray() ? data.toArray() : QJsonArray());
               }});
}

void ModIOBrowser::_show_browser() {
  detail_->hide();
  tabs_->show();
  nav_scroll_->show();
  // Leaving a page on the Workshop collections tab loads that list again. The tab index counts
  // from WORKSHOP_TAB_BASE, while workshop_views counts from 0, hence the two forms of the index.
  // The flag is cleared first so that the refresh finds the list not yet loaded.
  if (_mode == "workshop" && tabs_->currentIndex() == WORKSHOP_TAB_BASE + WORKSHOP_TAB_COLLECTIONS &&
      WORKSHOP_TAB_COLLECTIONS < workshop_views.size()) {
    workshop_views[WORKSHOP_TAB_COLLECTIONS]->loaded = false;
    _refresh_workshop_tab(WORKSHOP_TAB_COLLECTIONS);
  }
}

// Used both on opening and after a saved rating. The id is captured in the callback because the
// page may hold another item by the time the answer comes.
void ModIOBrowser::_request_detail_mod(const QString& id) {
  if (!services_.modio || !services_.modio->is_configured()) return;
  services_.modio->request_mod(id.toLongLong(),
                               {this, [this, id](const QJsonValue& parsed, int code, const QVariantList&) {
                                  _on_detail_mod_received(id, parsed, code);
                                }});
}

void ModIOBrowser::_on_detail_mod_received(const QString& id, const QJsonValue& parsed, int code) {
  // The page keeps its item while hidden, so answers for it still land.
  if (detail_->mod_id != id) return;
  // On a failure the page keeps the record it was opened with, and only its status line changes.
  if (!parsed.isObject() || !parsed.toObject().contains("id")) {
    detail_->set_status(
        QString("Couldn't load this mod's details (%1). %2").arg(_http_label(code), _error_hint(code)));
    return;
  }
  const QJsonObject record = parsed.toObject();
  _cache_mod(record);
  detail_->show_mod(record);
  _load_detail_pictures();
  // Subscription, sign-in and install state are read again here, since they may have changed while
  // the request was on its way.
  detail_->set_subscribed(_subscribed_ids.contains(id));
  detail_->set_signed_in(_is_logged_in());
  detail_->set_install_state(actions_->install_state_for(id));
  const QJsonValue by = record.value("submitted_by");
  const std::int64_t author = by.isObject() ? account_id(by.toObject().value("id")) : 0;
  detail_->set_own_item(author > 0 && services_.auth && author == services_.auth->user_id());
  // The cards of the mod show the same figures as the page.
  for (ModIOBrowserRow* card : _cards_of(id)) {
    // A card with an equal record is left alone, which spares a rebuild. The card's own subscribed
    // value is handed back so that the new figures don't alter it.
    if (card->mod_data != record) card->setup(record, card->subscribed);
  }
}

void ModIOBrowser::_on_detail_page_pressed(const QString& mod_id) {
  // A press that names an item other than the one on the page is ignored, because the record
  // passed on below is the page's.
  if (detail_->mod_id != mod_id) return;
  const QList<ModIOBrowserRow*> cards = _cards_of(mod_id);
  // Checked by the opener: the service's addresses through its client, the store's community pages
  // through the store's opener.
  actions_->page_pressed(mod_id, detail_->mod_data,
                         cards.isEmpty() ? QString() : cards.front()->profile_url(), _mode == "workshop");
}

void ModIOBrowser::_on_edit_pressed(const QString& id) {
  const QList<ModIOBrowserRow*> cards = _cards_of(id);
  // An edit can be asked for an item the page doesn't hold. An empty record is passed then, rather
  // than the data of the wrong item.
  const QJsonObject record = detail_->mod_id == id ? detail_->mod_data : QJsonObject();
  actions_->edit_pressed(id, record, cards.isEmpty() ? QString() : cards.front()->profile_url(),
                         _mode == "workshop");
}

void ModIOBrowser::_on_delete_pressed(const QString& id) {
  if (id.isEmpty()) return;
  // An item missing from the cache yields an empty name through the whole chain of value calls,
  // and the question then speaks of "this item".
  QString name = _mod_cache.value(id).value("name").toString();
  if (name.isEmpty()) name = "this item";
  // The dialog is built at the first request and reused afterwards, so the connections below are
  // made once. What differs from item to item is set after this block.
  if (!delete_dialog_) {
    delete_dialog_ = new Window(this);
    delete_dialog_->setObjectName("DeleteDialog");
    delete_dialog_->setFrameShape(QFrame::StyledPanel);
    delete_dialog_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(delete_dialog_);
    column->setContentsMargins(8, 8, 8, 8);
    auto* heading = new QLabel("Delete item", delete_dialog_);
    heading->setObjectName("Title");
    heading->setProperty("role", "title");
    column->addWidget(heading);
    auto* message = new QLabel(delete_dialog_);
    message->setObjectName("Message");
    // The name is the service's text: never markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton("Delete", delete_dialog_);
    confirm->setObjectName("ConfirmButton");
    auto* cancel = new QPushButton("Cancel", delete_dialog_);
    cancel->setObjectName("CancelButton");
    for (QPushButton* b : {confirm, cancel}) {
      b->setAutoDefault(false);
      b->setCursor(Qt::PointingHandCursor);
    }
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(confirm, &QPushButton::clicked, this, &ModIOBrowser::_on_delete_confirmed);
    connect(cancel, &QPushButton::clicked, delete_dialog_, &QWidget::hide);
    if (UIManager* ui = UIManager::instance()) ui->register_control(delete_dialog_, {confirm, cancel});
  }
  // The item and its service are fixed at the moment of asking. If the browser's mode changes
  // while the dialog is open, the confirmation still goes to the service the item came from.
  delete_id_ = id;
  delete_workshop_ = _mode == "workshop";
  delete_dialog_->findChild<QLabel*>("Message")->setText(
      QString("Delete \"%1\"? This cannot be undone.").arg(name.left(120)));
  // The width is set first because the wrapped message takes its height from it, and adjustSize
  // must run before the move, which centres by the final size. In a browser 1000 wide the dialog
  // is 300 wide and stands at x = 350; in one 200 wide it shrinks to 200.
  delete_dialog_->setFixedWidth(std::min(DELETE_DIALOG_WIDTH, width()));
  delete_dialog_->adjustSize();
  delete_dialog_->move((width() - delete_dialog_->width()) / 2, (height() - delete_dialog_->height()) / 2);
  delete_dialog_->show();
  delete_dialog_->raise();
}

void ModIOBrowser::_on_delete_confirmed() {
  delete_dialog_->hide();
  // Takes the id and empties it in one step, so a second click that still gets through finds no id
  // and deletes nothing.
  const QString id = std::exchange(delete_id_, QString());
  if (!id.isEmpty()) actions_->delete_confirmed(id, delete_workshop_);
}

void ModIOBrowser::_on_item_deleted(const QString&) {
  // The page shows an item that no longer exists, so the lists come back before the current one is
  // loaded anew.
  if (!detail_->isHidden()) _show_browser();
  _reload_current(true);
}

// Sends the text to whichever panel is in front, tested in the order page, collection editor,
// collection detail, current tab.
void ModIOBrowser::status_line(const QString& text) {
  if (detail_->isVisible()) {
    detail_->set_status(text);
  } else if (collections_ && collections_->editor_panel()->isVisible()) {
    collections_->editor_status()->setText(text);
  } else if (collections_ && collections_->detail_panel()->isVisible()) {
    // While the tally is shown it keeps the line, and the text is dropped.
    if (!collections_->tally_shown()) collections_->detail_status()->setText(text);
  } else if (ModIOTabView* view = _current_view()) {
    view->status->setText(text);
  }
}

// Must run once, after detail_ and actions_ exist: a second call would connect the slots again,
// and each signal would then be handled twice.
void ModIOBrowser::connect_detail() {
  connect(detail_, &ModIODetail::edit_pressed, this, &ModIOBrowser::_on_edit_pressed);
  connect(detail_, &ModIODetail::delete_pressed, this, &ModIOBrowser::_on_delete_pressed);
  connect(actions_, &BrowserActions::deleted, this, &ModIOBrowser::_on_item_deleted);
  connect(actions_, &BrowserActions::upload_workshop_requested, this,
          &ModIOBrowser::upload_workshop_requested);
  connect(actions_, &BrowserActions::rating_saved, this, [this](const QString& id) {
    // A rating changes the mod's figures, so the record is read anew, but only when the page still
    // holds that mod.
    if (detail_->mod_id == id) _request_detail_mod(id);
  });
  if (repository::WorkshopAPI* api = services_.workshop) {
    connect(api, &repository::WorkshopAPI::vote_loaded, this, &ModIOBrowser::_on_workshop_vote_loaded);
    connect(api, &repository::WorkshopAPI::vote_set, this, &ModIOBrowser::_on_workshop_vote_set);
    connect(api, &repository::WorkshopAPI::vote_failed, this, &ModIOBrowser::_on_workshop_vote_failed);
    connect(api, &repository::WorkshopAPI::details_failed, this, &ModIOBrowser::_on_workshop_details_failed);
  }
}

void ModIOBrowser::_on_workshop_vote_loaded(qint64 item_id, bool voted_up, bool voted_down, bool) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  // The vote is 1 for up, -1 for down and 0 for none; up is tested first.
  detail_->set_vote(voted_up ? 1 : voted_down ? -1 : 0);
}

void ModIOBrowser::_on_workshop_vote_set(qint64 item_id, bool voted_up, qint64) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  detail_->set_vote(voted_up ? 1 : -1);
  detail_->set_status("Thanks for voting.");
}

void ModIOBrowser::_on_workshop_vote_failed(qint64, const QString& message) {
  if (detail_->isVisible())
    detail_->set_status(message);
  else
    status_line(message);
}

void ModIOBrowser::_on_workshop_details_failed(qint64 item_id, const QString& message) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  detail_->set_status(message);
}

void ModIOBrowser::_on_workshop_details_loaded(qint64 item_id, const QJsonObject& details) {
  const QString id = QString::number(item_id);
  if (detail_->isHidden() || detail_->mod_id != id) return;
  QJsonObject record = detail_->mod_data;
  // Lays the details over a copy of the page's record: keys they bring replace the old values, and
  // keys they lack stay as they were.
  for (auto it = details.begin(); it != details.end(); ++it) record.insert(it.key(), it.value());
  // Whatever form of id the details brought is overwritten with the text form, which is what
  // mod_id is compared with.
  record["id"] = id;
  _cache_mod(record);
  detail_->set_details(record);
  // The details bring the item's extra pictures.
  _load_detail_pictures();
  for (ModIOBrowserRow* card : _cards_of(id)) card->set_status({});
  detail_->set_status({});
}

void ModIOBrowser::_on_workshop_comments_loaded(qint64 item_id, const QJsonArray& comments) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  detail_->set_comments(comments);
}

void ModIOBrowser::_on_workshop_comments_failed(qint64 item_id, const QString&) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  // The service's own message is not shown; the page gives this fixed text instead.
  detail_->set_comments_status("Couldn't load comments in-game.");
}

}  // namespace app
