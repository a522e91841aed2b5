// Opening an item's page from its card and filling it: the record at once, then the comments (and a
// Workshop item's details) as they come. Answers for an item the page no longer holds are dropped.
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "app/ui/browser/ModIOBrowser.h"
#include "app/ui/browser/actions/BrowserActions.h"
#include "app/ui/browser/detail/ModIODetail.h"
#include "mods/repository/InstallStore.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

namespace {

// Ids come as numbers or as strings, and both become the same text: 42 and "42" give "42". A
// missing id gives an empty string, which _open_detail takes as nothing to open.
QString record_id(const QJsonObject& record) {
  const QJsonValue id = record.value("id");
  if (id.isDouble()) return QString::number(static_cast<qint64>(id.toDouble()));
  return id.toString();
}

}  // namespace

// The install store's entry of a Workshop item as the page's install state.
QJsonObject ModIOBrowser::_workshop_install_state(const QString& id) const {
  const mods::repository::InstallStore* store = services_.install_store;
  // These defaults are what the page gets when there is no store, the id is not valid or the store
  // has no entry. Below, each field is replaced only if the entry holds it with the expected type.
  QJsonObject state{{"workshop_state", ""}, {"time_updated", 0}};
  if (!store || !mods::repository::InstallStore::valid_id(id.toStdString())) return state;
  const nlohmann::json entry = store->get_entry(std::string_view(id.toStdString()));
  if (!entry.is_object()) return state;
  if (entry.contains("state") && entry["state"].is_string())
    state["workshop_state"] = QString::fromStdString(entry["state"].get<std::string>());
  if (entry.contains("time_updated") && entry["time_updated"].is_number())
    state["time_updated"] = static_cast<qint64>(entry["time_updated"].get<double>());
  return state;
}

void ModIOBrowser::_open_detail(const QJsonObject& record) {
  const QString id = record_id(record);
  if (id.isEmpty()) return;
  const bool workshop = record.value("workshop").toBool(false);
  detail_->set_workshop(workshop);
  detail_->open(record);
  _load_detail_pictures();
  // Each opening gets a new number, which the mod comments' callback compares with its own to
  // recognise a late answer.
  ++detail_generation_;
  tabs_->hide();
  nav_scroll_->hide();
  const qint64 number = id.toLongLong();
  // Needs both the record's flag and a client. This branch fills the page from the Workshop client
  // and the install store and returns; its details and comments arrive later through the
  // _on_workshop_ handlers.
  if (workshop && services_.workshop) {
    detail_->set_signed_in(true);
    detail_->set_subscribed(services_.workshop->is_item_subscribed(id));
    detail_->set_install_state(_workshop_install_state(id));
    // An item with an operation under way opens with its subscribe button disabled.
    if (_workshop_busy.contains(id)) detail_->subscribe_btn->setEnabled(false);
    services_.workshop->request_item_details(number);
    services_.workshop->request_comments(number);
    return;
  }
  detail_->set_subscribed(_subscribed_ids.contains(id));
  detail_->set_signed_in(_is_logged_in());
  detail_->set_install_state(actions_->install_state_for(id));
  // No request is made here, so the message is built from code 0.
  if (!services_.modio || !services_.modio->is_configured()) {
    detail_->set_comments_status("Couldn't load comments (" + _http_label(0) + ").");
    return;
  }
  const std::int64_t generation = detail_generation_;
  services_.modio->request_mod_comments(
      number, {this, [this, id, generation](const QJsonValue& parsed, int code, const QVariantList&) {
                 // The id alone would not do: open item 7, then 8, then 7 again as generations 1,
                 // 2 and 3, and the answer to the first request matches the id but not the
                 // generation, so it is dropped.
                 if (generation != detail_generation_ || detail_->isHidden() || detail_->mod_id != id) return;
                 // An answer without a "data" field counts as a failure and shows the code. If
                 // "data" is there but is not an array, the page gets an empty comment list
                 // instead.
                 if (!parsed.isObject() || !parsed.toObject().contains("data")) {
                   detail_->set_comments_status("Couldn't load comments (" + _http_label(code) + ").");
                   return;
                 }
                 const QJsonValue data = parsed.toObject().value("data");
                 detail_->set_comments(data.isArray() ? data.toArray() : QJsonArray());
               }});
}

void ModIOBrowser::_show_browser() {
  detail_->hide();
  tabs_->show();
  nav_scroll_->show();
  // Tab indexes are offset by WORKSHOP_TAB_BASE, while workshop_views is indexed from zero, hence
  // the separate range test. Only the collections tab is marked as not loaded and refreshed on the
  // way back; the other tabs reappear as they were.
  if (_mode == "workshop" && tabs_->currentIndex() == WORKSHOP_TAB_BASE + WORKSHOP_TAB_COLLECTIONS &&
      WORKSHOP_TAB_COLLECTIONS < workshop_views.size()) {
    workshop_views[WORKSHOP_TAB_COLLECTIONS]->loaded = false;
    _refresh_workshop_tab(WORKSHOP_TAB_COLLECTIONS);
  }
}

void ModIOBrowser::_on_detail_page_pressed(const QString& mod_id) {
  // A press for an item other than the one the page holds is ignored.
  if (!services_.modio || detail_->mod_id != mod_id) return;
  // Only through the client's opener, which checks the address.
  QString url = detail_->mod_data.value("profile_url").toString();
  // A record without a profile address falls back to the service's own web address, except for a
  // Workshop item, where nothing opens.
  if (url.isEmpty() && !detail_->workshop) url = services_.modio->web_url();
  if (!url.isEmpty()) services_.modio->open_web_url(url);
}

void ModIOBrowser::_on_workshop_details_loaded(qint64 item_id, const QJsonObject& details) {
  const QString id = QString::number(item_id);
  // A hidden page counts as holding nothing, even if its id still matches. Only the id is
  // compared, so a late answer is still used when the same item has been reopened.
  if (detail_->isHidden() || detail_->mod_id != id) return;
  QJsonObject record = detail_->mod_data;
  // The details are laid over the record from the card: fields they carry replace the old ones,
  // and fields they lack are kept.
  for (auto it = details.begin(); it != details.end(); ++it) record.insert(it.key(), it.value());
  // Set after the merge, so an id among the details cannot replace the text form that the page's
  // id is compared with.
  record["id"] = id;
  _cache_mod(record);
  detail_->set_details(record);
}

void ModIOBrowser::_on_workshop_comments_loaded(qint64 item_id, const QJsonArray& comments) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  detail_->set_comments(comments);
}

// The reason is not shown; the page only says that the comments could not be loaded, and the rest
// of it stays as filled.
void ModIOBrowser::_on_workshop_comments_failed(qint64 item_id, const QString&) {
  if (detail_->isHidden() || detail_->mod_id != QString::number(item_id)) return;
  detail_->set_comments_status("Couldn't load comments in-game.");
}

}  // namespace app
