// The browser's Workshop views: Mods, Styles (the same list, tagged "Style" from the start) and the
// local Collections, loaded through the run's Workshop client with one token counter for the three.
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "mods/repository/InstallStore.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

namespace {

// Auto-default is off because in a QDialog a button with it on can be pressed by Return, the key
// that also submits a search box.
QPushButton* tab_button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setCheckable(true);
  return button;
}

// The install store's collections as JSON; a store that cannot be read lists none.
QJsonArray local_collections(const mods::repository::InstallStore* store) {
  if (!store) return {};
  const nlohmann::json list = store->list_collections();
  if (!list.is_array()) return {};
  // The store speaks nlohmann::json and the rows take Qt's JSON types, so the list crosses over as
  // text: dumped to UTF-8, then parsed again. A failed parse gives a null document, which the next
  // line turns into an empty array.
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(list.dump()));
  return doc.isArray() ? doc.array() : QJsonArray();
}

}  // namespace

// A name's place in this list is the tab's position everywhere below: it indexes workshop_views
// and the buttons, and is compared with WORKSHOP_TAB_STYLES and WORKSHOP_TAB_COLLECTIONS.
// Reordering or inserting a name means changing those constants too.
const QStringList ModIOBrowser::WORKSHOP_TAB_NAMES = {"Mods", "Styles", "Collections"};
// Each string serves as both the label and the value handed to the client as the filter. The
// Styles view presets "Style" by this exact spelling.
const QStringList ModIOBrowser::WORKSHOP_TAG_OPTIONS = {
    "Style", "Character", "Texture Replacement", "Sound Replacement", "Gamemode", "Stage", "Tweaks",
    "Tool",  "Overhaul",  "Clientside"};
const OptionTable ModIOBrowser::WORKSHOP_SORT_OPTIONS = {
    {"Trending", "trend"}, {"Most popular", "vote"}, {"Newest", "publication"}};

// The pointer test has to come first, since the last test calls through it. The middle one stays
// false until _build_workshop_views has filled the list.
bool ModIOBrowser::workshop_available() const {
  return services_.workshop && !workshop_views.isEmpty() && services_.workshop->is_available();
}

// Call this once per window, with services_.workshop set. The connections are not unique ones, so
// a second call would run every handler twice for one signal, and a loaded page would add each of
// its rows twice.
void ModIOBrowser::_setup_workshop() {
  repository::WorkshopAPI* api = services_.workshop;
  connect(api, &repository::WorkshopAPI::browse_loaded, this, &ModIOBrowser::_on_workshop_loaded);
  connect(api, &repository::WorkshopAPI::browse_failed, this, &ModIOBrowser::_on_workshop_failed);
  connect(api, &repository::WorkshopAPI::browse_superseded, this, &ModIOBrowser::_on_workshop_superseded);
  connect(api, &repository::WorkshopAPI::subscriptions_changed, this,
          &ModIOBrowser::_on_workshop_subscriptions_changed);
  connect(api, &repository::WorkshopAPI::install_started, this, &ModIOBrowser::_on_workshop_install_started);
  connect(api, &repository::WorkshopAPI::install_progress, this,
          &ModIOBrowser::_on_workshop_install_progress);
  connect(api, &repository::WorkshopAPI::install_finished, this,
          &ModIOBrowser::_on_workshop_install_finished);
  connect(api, &repository::WorkshopAPI::install_failed, this, &ModIOBrowser::_on_workshop_install_failed);
  connect(api, &repository::WorkshopAPI::removed, this, &ModIOBrowser::_on_workshop_removed);
  connect(api, &repository::WorkshopAPI::library_changed, this, &ModIOBrowser::_on_workshop_library_changed);
  connect(api, &repository::WorkshopAPI::details_loaded, this, &ModIOBrowser::_on_workshop_details_loaded);
  connect(api, &repository::WorkshopAPI::comments_loaded, this, &ModIOBrowser::_on_workshop_comments_loaded);
  connect(api, &repository::WorkshopAPI::comments_failed, this, &ModIOBrowser::_on_workshop_comments_failed);
  // A store page: the repository client's opener would refuse it.
  connect(steam_link_, &QPushButton::clicked, this, [this] {
    // actions_ is read at the click, not when the connection is made, so it may be created after
    // this runs.
    if (services_.workshop) actions_->_open_external(services_.workshop->web_url());
  });
}

// The position is ignored: every Workshop view shares one sort table.
const OptionTable& ModIOBrowser::_workshop_sort_options_for(int) const { return WORKSHOP_SORT_OPTIONS; }

// Builds a button and a view for each name, in list order. It appends without clearing, so it must
// run only once, after tabs_ and workshop_tab_bar_ (with its layout) exist.
void ModIOBrowser::_build_workshop_views() {
  for (int p = 0; p < WORKSHOP_TAB_NAMES.size(); ++p) {
    const QString& title = WORKSHOP_TAB_NAMES[p];
    // Two numberings meet here. The position p counts the Workshop tabs from 0, while index counts
    // the pages of tabs_. With a base of 4, Collections at position 2 would be page 6. This holds
    // only if exactly WORKSHOP_TAB_BASE pages are in tabs_ before the loop starts.
    const int index = WORKSHOP_TAB_BASE + p;
    const bool collections = p == WORKSHOP_TAB_COLLECTIONS;
    QPushButton* button = tab_button(title, "Workshop" + title + "TabButton", workshop_tab_bar_);
    workshop_tab_bar_->layout()->addWidget(button);
    workshop_tab_buttons.append(button);
    connect(button, &QPushButton::clicked, this, [this, p] { _select_workshop_tab(p); });

    auto* view = new ModIOTabView(tabs_);
    view->setObjectName("Workshop" + QString(title).remove(' '));
    view->setup(index, title, _workshop_sort_options_for(p), !collections);
    view->set_card_width(_card_width);
    view->set_author_labels({"All creators", "My uploads"});
    view->set_author_filters_visible(!collections);
    view->set_subscribed_visible(!collections);
    view->set_upload_visible(uploads_available);
    connect(view->upload_btn, &QPushButton::clicked, this, [this, index] { _on_view_upload_pressed(index); });
    view->set_filter_visible(!collections);
    view->set_search_visible(!collections);
    view->set_sort_visible(!collections);
    // The store has no time spans.
    view->timespan_option->hide();
    if (!collections) {
      view->set_filter_label("Tag:");
      view->set_filter_options(WORKSHOP_TAG_OPTIONS, WORKSHOP_TAG_OPTIONS);
    }
    // This is a preset, not a lock: the Styles view keeps its tag box, and picking another tag
    // there changes what it lists.
    if (p == WORKSHOP_TAB_STYLES) view->_restore_filter("Style");
    if (collections) {
      view->set_controls_visible(false);
      // Shown after the controls are hidden, so that the line stays visible whatever that call
      // hides: it carries the collection count or the hint for an empty list.
      view->status->show();
    }
    connect(view->prev_btn, &QPushButton::clicked, this, [this, index] { _on_prev_pressed(index); });
    connect(view->next_btn, &QPushButton::clicked, this, [this, index] { _on_next_pressed(index); });
    connect(view->compact_toggle, &QCheckBox::toggled, this, &ModIOBrowser::_on_compact_toggled);
    connect(view->search_edit, &QLineEdit::returnPressed, this,
            [this, index] { _on_search_submitted(index); });
    connect(view->search_btn, &QPushButton::clicked, this, [this, index] { _on_search_pressed(index); });
    // activated fires only for a choice made by the user, so code that sets a box's entry starts
    // no load. The check boxes' toggled is different: it also fires when code changes the state.
    connect(view->sort_option, &QComboBox::activated, this,
            [this, index](int entry) { _on_sort_selected(entry, index); });
    connect(view->author_option, &QComboBox::activated, this,
            [this, index](int entry) { _on_author_selected(entry, index); });
    connect(view->subscribed_check, &QCheckBox::toggled, this,
            [this, index](bool on) { _on_subscribed_toggled(on, index); });
    connect(view->filter_option, &QComboBox::activated, this,
            [this, index](int entry) { _on_workshop_filter_selected(entry, index); });
    tabs_->addTab(view, title);
    workshop_views.append(view);
  }
}

void ModIOBrowser::_select_workshop_tab(int position) {
  if (position < 0 || position >= workshop_views.size()) return;
  _show_browser();
  const int index = WORKSHOP_TAB_BASE + position;
  // QTabWidget reports a change only when the index really differs. Pressing the button of the tab
  // already in front would do nothing, so the handler is called directly in that case.
  if (tabs_->currentIndex() == index)
    _on_tab_changed(index);
  else
    tabs_->setCurrentIndex(index);
}

// Loads a view only if it has no query running and no finished result, so repeated calls cost
// nothing. Clearing the view's loaded flag is how other code asks for a fresh load; that load
// starts from the first page.
void ModIOBrowser::_refresh_workshop_tab(int position) {
  if (position < 0 || position >= workshop_views.size()) return;
  ModIOTabView* view = workshop_views[position];
  if (view->searching || view->loaded) return;
  _load_workshop_tab(position, true);
}

// Starts one query for a view and returns; the answer arrives in _on_workshop_loaded,
// _on_workshop_failed or _on_workshop_superseded. With reset false the offset stays as the caller
// left it, which is what paging needs.
void ModIOBrowser::_load_workshop_tab(int position, bool reset) {
  if (position < 0 || position >= workshop_views.size() || !services_.workshop) return;
  _hide_tooltip();
  ModIOTabView* view = workshop_views[position];
  // Collections come from the local store at once, so this branch takes no token and never sets
  // searching.
  if (position == WORKSHOP_TAB_COLLECTIONS) {
    _render_workshop_collections(view);
    return;
  }
  if (reset) {
    view->offset = 0;
    // A real count is 0 or more, so -1 marks the total as not known yet.
    view->result_total = -1;
  }
  // The box is read at every load, so text typed but not submitted also takes effect when, say,
  // the tag is changed.
  view->search = view->search_edit->text().trimmed();
  view->clear_rows();
  view->searching = true;
  // The token ties an answer to the load that asked for it. If the counter stands at 7, this load
  // becomes 8; a late answer to this view's own load 7 then matches no view and is dropped, while
  // another view still holding 7 gets its answer. It must be stored before the request, which may
  // answer at once.
  view->generation = ++_workshop_token;
  view->status->setText("Loading...");
  _update_footer();
  // The answer may come before the call returns (the client unavailable, the query not started).
  repository::WorkshopAPI& api = *services_.workshop;
  // The subscribed box wins over the author choice when both are set. The request for the user's
  // own uploads carries neither search text nor tag.
  if (view->subscribed_only)
    api.request_subscribed(view->sort, view->offset, view->generation, view->search, view->filter);
  else if (view->author == "mine")
    api.request_published(view->sort, view->offset, view->generation);
  else
    api.request_browse(view->sort, view->offset, view->generation, view->search, view->filter);
}

void ModIOBrowser::_render_workshop_collections(ModIOTabView* view) {
  view->searching = false;
  // Set even when the list is empty, so the store is not read again on each refresh. The handler
  // of workshop_collections_changed clears it when the collections change.
  view->loaded = true;
  view->clear_rows();
  const QJsonArray list = local_collections(services_.install_store);
  int count = 0;
  for (const QJsonValue& entry : list) {
    // Entries that are not objects are neither shown nor counted: three entries with one bare
    // string among them give "2 collection(s)".
    if (!entry.isObject()) continue;
    _add_workshop_collection_row(view, entry.toObject());
    ++count;
  }
  view->result_total = count;
  view->status->setText(count == 0 ? QString("You have no Workshop collections yet. Open an item and press "
                                             "Collections to create one.")
                                   : QString("%1 collection(s)").arg(count));
  _update_footer();
}

ModIORows* ModIOBrowser::_add_workshop_collection_row(ModIOTabView* view, const QJsonObject& collection) {
  // The collection panels join later; the row lists the collection. A local collection has no web
  // page.
  ModIORows* row = _add_collection_row(view, collection);
  row->page_button()->hide();
  return row;
}

// entry is the line chosen in the tag box and index is the page in tabs_; both are plain ints and
// easily swapped. The load resets because an offset into the old tag's results means nothing for
// the new one.
void ModIOBrowser::_on_workshop_filter_selected(int entry, int index) {
  ModIOTabView* view = _view_at(index);
  if (!view || entry < 0 || entry >= view->filter_values.size()) return;
  view->filter = view->filter_values[entry];
  _load_workshop_tab(index - WORKSHOP_TAB_BASE, true);
}

// Null means that no view waits for this token any more, usually because its view has started a
// newer load. Callers must then leave everything untouched.
ModIOTabView* ModIOBrowser::_workshop_view_for_token(qint64 token) const {
  for (ModIOTabView* view : workshop_views) {
    if (view->generation == token) return view;
  }
  return nullptr;
}

// Rows are only added here, as the old ones were cleared when the load began. Status and footer
// come last, so they are worked out from the new total and rows.
void ModIOBrowser::_on_workshop_loaded(const QJsonArray& items, qint64 total, qint64 token) {
  ModIOTabView* view = _workshop_view_for_token(token);
  if (!view) return;
  view->searching = false;
  view->loaded = true;
  view->result_total = _clamped_total(total, view->offset, items.size());
  for (const QJsonValue& item : items) {
    if (item.isObject()) _spawn_mod_row(view, item.toObject());
  }
  _refresh_view_status(view);
  _update_footer();
}

// loaded is left as it was. After a failed first load it is still false, so the next
// _refresh_workshop_tab asks again.
void ModIOBrowser::_on_workshop_failed(const QString& message, qint64 token) {
  ModIOTabView* view = _workshop_view_for_token(token);
  if (!view) return;
  view->searching = false;
  view->status->setText(message);
  _update_footer();
}

// Another view's query took the client's place: this view loads again the next time it shows.
void ModIOBrowser::_on_workshop_superseded(qint64 token) {
  ModIOTabView* view = _workshop_view_for_token(token);
  if (!view) return;
  view->searching = false;
  view->loaded = false;
  // Removes the "Loading..." text, which no later answer would replace, since this query will not
  // be answered.
  view->status->clear();
  _update_footer();
}

// The signal names no item, so the state of each row in the views is asked from the client again.
void ModIOBrowser::_on_workshop_subscriptions_changed() {
  if (!services_.workshop) return;
  for (ModIOTabView* view : workshop_views) {
    for (ModIOBrowserRow* card : view->rows)
      card->set_subscribed(services_.workshop->is_item_subscribed(card->mod_id));
  }
}

// ---- Install events ----
// Each event goes to every card of the item, to the page while it holds the item, and to their status
// lines alike: a card left out stays on its last text with its heart disabled.

ModIODetail* ModIOBrowser::_detail_holding(qint64 item_id) const {
  // The workshop flag matters as much as the number: for item 123 a page showing repository mod
  // "123" gives null. Callers must test the result.
  return detail_->workshop && detail_->mod_id == QString::number(item_id) ? detail_ : nullptr;
}

// A repository mod may carry the same number as a Workshop item.
QList<ModIOBrowserRow*> ModIOBrowser::_workshop_cards_of(const QString& id) const {
  // _cards_of also finds the card in an open collection's detail, so that one gets Workshop events
  // too.
  QList<ModIOBrowserRow*> cards = _cards_of(id);
  cards.removeIf([](const ModIOBrowserRow* card) { return !card->workshop; });
  return cards;
}

void ModIOBrowser::_show_workshop_status(qint64 item_id, const QString& text) {
  const QString id = QString::number(item_id);
  for (ModIOBrowserRow* card : _workshop_cards_of(id)) card->set_status(text);
  if (ModIODetail* page = _detail_holding(item_id)) page->set_status(text);
}

void ModIOBrowser::_on_workshop_install_started(qint64 item_id, const QString&) {
  // The set must change before the refresh, which reads it to enable or disable the buttons. The
  // text goes out last, so nothing the refresh sets can overwrite it. The finished, failed and
  // removed handlers keep the same order.
  _workshop_busy.insert(QString::number(item_id));
  _refresh_workshop_state(QString::number(item_id));
  _show_workshop_status(item_id, "Starting download...");
}

void ModIOBrowser::_on_workshop_install_progress(qint64 item_id, qint64 downloaded, qint64 total) {
  // Until the size is known the total is 0 and only "..." is shown, rather than an amount out of
  // nothing.
  _show_workshop_status(item_id, total > 0 ? QString("%1 / %2").arg(ModIODetail::_fmt_size(downloaded),
                                                                    ModIODetail::_fmt_size(total))
                                           : QString("..."));
}

void ModIOBrowser::_on_workshop_install_finished(qint64 item_id, const QJsonObject&) {
  _workshop_busy.remove(QString::number(item_id));
  _refresh_workshop_state(QString::number(item_id));
  _show_workshop_status(item_id, "Subscribed. Restart the game to load it.");
}

void ModIOBrowser::_on_workshop_install_failed(qint64 item_id, const QString& message) {
  // A failure must clear the mark as well, or the item's buttons would stay disabled and the user
  // could not try again.
  _workshop_busy.remove(QString::number(item_id));
  _refresh_workshop_state(QString::number(item_id));
  _show_workshop_status(item_id, message);
}

void ModIOBrowser::_on_workshop_removed(qint64 item_id) {
  // A removal can come with no install running; taking an absent id out of the set does nothing.
  _workshop_busy.remove(QString::number(item_id));
  _refresh_workshop_state(QString::number(item_id));
  _show_workshop_status(item_id, "Removed. Restart the game to unload it.");
}

// The busy mark is left alone, so an item still installing keeps its buttons disabled. Cards get
// the new state but no text; only a visible page holding the item shows the message.
void ModIOBrowser::_on_workshop_library_changed(qint64 item_id) {
  _refresh_workshop_state(QString::number(item_id));
  if (ModIODetail* page = _detail_holding(item_id); page && page->isVisible())
    page->set_status("Downloaded. Restart the game to load it.");
}

// Brings every card of the item, and the page if it holds it, to the same state. The values are
// read once up front so that all of them agree. It can be called at any time, as it takes
// everything from the client and the busy set rather than from the event.
void ModIOBrowser::_refresh_workshop_state(const QString& item_id) {
  if (!services_.workshop) return;
  const bool subscribed = services_.workshop->is_item_subscribed(item_id);
  const bool busy = _workshop_busy.contains(item_id);
  const QJsonObject state = _workshop_install_state(item_id);
  for (ModIOBrowserRow* card : _workshop_cards_of(item_id)) {
    card->set_subscribed(subscribed);
    card->set_install_state(state);
    // Comes last, so that neither call before it can enable the controls of a busy item again.
    card->set_busy(busy);
  }
  // The handlers above make the id with QString::number, so turning it back into a number loses
  // nothing.
  if (ModIODetail* page = _detail_holding(item_id.toLongLong())) {
    page->set_install_state(state);
    page->set_subscribed(subscribed);
    page->subscribe_btn->setEnabled(!busy && !page->mod_id.isEmpty());
  }
}

}  // namespace app
