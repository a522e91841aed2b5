/*
 * Runs two panels laid over the browser's tab pages: one shows the mods of a collection as cards,
 * the other edits which collections hold one item. Each works for two kinds of collection, those
 * of the repository account, reached by requests through modio_, and the Workshop ones kept
 * locally in store_. Opening one panel hides the other, the tabs and the item's page; closing
 * brings back the tabs or that page. Answers arrive later, so each panel has a generation counter
 * that its requests capture and compare before they touch widgets. The editor is redrawn whole
 * from _user_collections and _mod_collection_ids, so a handler changes those first, then renders,
 * then writes its own status line.
 */
#include "app/screens/browser/collections/BrowserCollections.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/screens/browser/BrowserAuth.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "mods/repository/InstallStore.h"
#include "repository/JsonNumbers.h"
#include "repository/ModIO.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

namespace {

using repository::id_text;

// A collection's id from a number or a text of digits; 0 otherwise.
std::int64_t whole(const QJsonValue& value) { return repository::whole_id(value).value_or(0); }

// Converts through JSON text, since the two libraries share no types. A bare number, string or
// null comes back as a null value, which toArray() and toObject() turn into an empty container, so
// callers need no check of their own.
QJsonValue to_qt(const nlohmann::json& value) {
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(value.dump()));
  if (doc.isObject()) return doc.object();
  if (doc.isArray()) return doc.array();
  return {};
}

// With exceptions switched off, a text that does not parse gives a discarded value instead of
// throwing through a Qt slot.
nlohmann::json to_store(const QJsonObject& record) {
  return nlohmann::json::parse(QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
}

// A name from a service or the player's file as a title or status shows it: at most SHOWN_CHARS
// characters, so a hostile record cannot make a label lay out megabytes.
constexpr int SHOWN_CHARS = 120;
// The three dots come on top of the limit: a name of 200 characters is shown as 123, one of
// exactly 120 unchanged. For display only; the store and the services get the full name.
QString shown(const QString& name) {
  return name.size() > SHOWN_CHARS ? name.left(SHOWN_CHARS) + QStringLiteral("...") : name;
}

// Auto-default is switched off because inside a QDialog such a button answers Enter, and Enter in
// the name field has to mean Create, not Back or Delete.
QPushButton* make_button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The ignored horizontal size hint lets a long name wrap within the panel; with a normal policy
// the text's own width could push the whole window wider.
QLabel* make_label(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Names come from the services and the player's file: never markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

}  // namespace

// The browser is the QObject parent and so owns this object, which makes the plain reference to it
// valid for the object's whole life. Both modio and auth may be null; the methods check them
// before use.
BrowserCollections::BrowserCollections(ModIOBrowser& browser, repository::ModIO* modio, BrowserAuth* auth)
    : QObject(&browser), browser_(browser), modio_(modio), auth_(auth) {
  build();
}

// Runs once, from the constructor, so the browser's contents widget with its layout, and its
// actions, have to exist by then. Both panels are added hidden, and their hidden flag later serves
// as the record of which one is open.
void BrowserCollections::build() {
  QLayout* content = browser_.contents()->layout();

  detail_ = new QWidget(browser_.contents());
  detail_->setObjectName("CollectionDetail");
  auto* column = new QVBoxLayout(detail_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* head = new QHBoxLayout();
  detail_back_ = make_button("Back", "BackButton", detail_);
  head->addWidget(detail_back_);
  detail_title_ = make_label("Title", detail_);
  head->addWidget(detail_title_, 1);
  subscribe_all_ = make_button("Subscribe to all", "SubscribeAllButton", detail_);
  head->addWidget(subscribe_all_);
  column->addLayout(head);
  detail_status_ = make_label("Status", detail_);
  column->addWidget(detail_status_);
  auto* scroll = new QScrollArea(detail_);
  scroll->setObjectName("Scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_box_ = new QWidget(scroll);
  grid_box_->setObjectName("List");
  grid_ = new QGridLayout(grid_box_);
  grid_->setContentsMargins(0, 0, 0, 0);
  // The same gap is part of the cell width in place_cards(); if the two differ, the column count
  // no longer fits the drawn grid.
  grid_->setSpacing(ModIOBrowser::GRID_GAP);
  grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(grid_box_);
  // The number of columns depends on the viewport's width, so its resizes, including those from a
  // scroll bar coming or going, are watched here and not those of the panel.
  scroll->viewport()->installEventFilter(this);
  column->addWidget(scroll, 1);
  detail_->hide();
  content->addWidget(detail_);

  editor_ = new QWidget(browser_.contents());
  editor_->setObjectName("CollectionEditor");
  auto* edit_column = new QVBoxLayout(editor_);
  edit_column->setContentsMargins(0, 0, 0, 0);
  edit_column->setSpacing(4);
  auto* edit_head = new QHBoxLayout();
  editor_back_ = make_button("Back", "BackButton", editor_);
  edit_head->addWidget(editor_back_);
  editor_title_ = make_label("Title", editor_);
  edit_head->addWidget(editor_title_, 1);
  edit_column->addLayout(edit_head);
  editor_status_ = make_label("Status", editor_);
  edit_column->addWidget(editor_status_);
  auto* edit_scroll = new QScrollArea(editor_);
  edit_scroll->setObjectName("Scroll");
  edit_scroll->setWidgetResizable(true);
  edit_scroll->setFrameShape(QFrame::NoFrame);
  edit_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_box_ = new QWidget(edit_scroll);
  editor_box_->setObjectName("List");
  editor_list_ = new QVBoxLayout(editor_box_);
  editor_list_->setContentsMargins(0, 0, 0, 0);
  editor_list_->setSpacing(2);
  editor_list_->setAlignment(Qt::AlignTop);
  edit_scroll->setWidget(editor_box_);
  edit_column->addWidget(edit_scroll, 1);
  auto* create_row = new QHBoxLayout();
  name_edit_ = new QLineEdit(editor_);
  name_edit_->setObjectName("NameEdit");
  name_edit_->setPlaceholderText("New collection name");
  // Typing stops at the store's own title limit, so a name accepted here is not too long for the
  // store.
  name_edit_->setMaxLength(static_cast<int>(mods::repository::InstallStore::MAX_TITLE_CHARS));
  create_row->addWidget(name_edit_, 1);
  create_ = make_button("Create", "CreateButton", editor_);
  create_row->addWidget(create_);
  edit_column->addLayout(create_row);
  editor_->hide();
  content->addWidget(editor_);

  connect(detail_back_, &QPushButton::clicked, this, &BrowserCollections::_close_collection_detail);
  connect(subscribe_all_, &QPushButton::clicked, this, &BrowserCollections::_on_subscribe_all_pressed);
  connect(editor_back_, &QPushButton::clicked, this, &BrowserCollections::_close_collection_editor);
  connect(create_, &QPushButton::clicked, this, &BrowserCollections::_on_create_collection_pressed);
  connect(name_edit_, &QLineEdit::returnPressed, this, &BrowserCollections::_on_create_collection_pressed);
  // Each wanted id may be reported by either signal, or by both. The first report counts and takes
  // the id out of subscribing_, and subscribe_answered() ignores the later one.
  if (BrowserActions* actions = browser_.actions()) {
    // A subscribe that worked changes the id's subscription; one that failed ends its busy mark first.
    connect(actions, &BrowserActions::subscription_changed, this,
            [this](const QString& id) { subscribe_answered(id, browser_._subscribed_ids.contains(id)); });
    connect(actions, &BrowserActions::row_busy, this, [this](const QString& id, bool busy) {
      if (!busy) subscribe_answered(id, false);
    });
  }
}

// The page is the single item's page that the editor may cover. The function tells whether that
// page still has an item to show when the editor closes; an empty function counts as yes.
void BrowserCollections::set_detail_page(QWidget* page, std::function<bool()> holds_item) {
  detail_page_ = page;
  detail_holds_item_ = std::move(holds_item);
}

// Only reacts to the resize and passes the event on; returning true would keep the viewport from
// handling its own resize.
bool BrowserCollections::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) place_cards();
  return QObject::eventFilter(watched, event);
}

QString BrowserCollections::token() const { return auth_ ? auth_->access_token() : QString(); }

// The fallback is in lower case because the name is put inside sentences, as in: Deleted
// "collection". The panel's title has its own capitalised fallback.
QString BrowserCollections::name_of(const QJsonObject& collection) {
  const QJsonValue name = collection.value("name");
  return name.isString() && !name.toString().isEmpty() ? shown(name.toString()) : QString("collection");
}

// The cache is keyed by the id as decimal text. An id it does not hold gives an empty object,
// which callers test with isEmpty() or read as having no fields.
QJsonObject BrowserCollections::cached_record(std::int64_t id) const {
  return browser_._mod_cache.value(QString::number(id));
}

// A tooltip belongs to a widget that is about to vanish, so it is taken down first. The sidebar's
// navigation is found by object name and skipped when there is none.
void BrowserCollections::hide_tabs() {
  QToolTip::hideText();
  browser_.tabs()->hide();
  if (auto* nav = browser_.sidebar()->findChild<QWidget*>("NavScroll")) nav->hide();
}

void BrowserCollections::show_tabs() {
  browser_.tabs()->show();
  if (auto* nav = browser_.sidebar()->findChild<QWidget*>("NavScroll")) nav->show();
}

// Asks for the hidden flag and not for isVisible(), which is also false while a parent is hidden:
// an open panel still counts as open when the browser itself is not on screen.
bool BrowserCollections::panel_shown() const { return !detail_->isHidden() || !editor_->isHidden(); }

void BrowserCollections::close_panels() {
  if (!detail_->isHidden()) _close_collection_detail();
  if (!editor_->isHidden()) {
    // Tab selection and opening go to the tab pages, never back to a page.
    _return_to_detail = false;
    _close_collection_editor();
  }
}

// Goes back by one panel per call. The editor and the collection panel hide each other when they
// open, so at most one branch has something to close.
void BrowserCollections::step_back() {
  if (!editor_->isHidden())
    _close_collection_editor();
  else if (!detail_->isHidden())
    _close_collection_detail();
}

// ---- Collection detail ----

void BrowserCollections::open_collection(const QJsonObject& collection) {
  // The editor is hidden directly, since _close_collection_editor() would bring back the tabs or
  // the item's page just before this panel covers them.
  if (!editor_->isHidden()) {
    editor_->hide();
    clear_editor();
  }
  // Raised before anything is loaded, so requests for the previous collection stop matching. If
  // opening one collection made it 5, opening the next makes it 6, and the late answer holding 5
  // is dropped.
  ++detail_generation_;
  _current_collection = collection;
  const QJsonValue name = collection.value("name");
  detail_title_->setText(name.isString() && !name.toString().isEmpty() ? shown(name.toString()) : QString("Collection"));
  detail_status_->setText("Loading mods...");
  clear_detail();
  // A local collection carries its mods inside its own record, so it is drawn at once without a
  // request, and subscribing to all of them is not offered.
  const bool local = browser_._mode == "workshop" || collection.value("workshop").toBool();
  subscribe_all_->setVisible(!local);
  subscribe_all_->setEnabled(false);
  if (detail_page_) detail_page_->hide();
  detail_->show();
  hide_tabs();
  if (local) {
    _render_workshop_collection_mods(collection);
    return;
  }
  // Without a client the normal failure path is used, with a null value and code 0, so the panel
  // shows an error line instead of staying at "Loading mods...".
  if (!modio_) {
    _on_collection_mods_received(QJsonValue(), 0);
    return;
  }
  const int generation = detail_generation_;
  modio_->request_collection_mods(
      whole(collection.value("id")), {this, [this, generation](const QJsonValue& parsed, int code, const QVariantList&) {
        // An answer for a collection closed or replaced since never fills the list.
        if (generation != detail_generation_ || detail_->isHidden()) return;
        _on_collection_mods_received(parsed, code);
      }});
}

// Makes one card, or returns null for a record without a usable id and for an id already present;
// the first record of an id wins. The card is registered by id in collection_detail_rows and in
// arrival order in cards_, but stays hidden and outside the grid until place_cards() runs, so
// callers add all cards first and place them once.
ModIOBrowserRow* BrowserCollections::add_card(const QJsonObject& record) {
  const QString id = id_text(record.value("id"));
  if (id.isEmpty() || collection_detail_rows.contains(id)) return nullptr;
  browser_._cache_mod(record);
  auto* card = new ModIOBrowserRow(grid_box_);
  card->set_card_width(browser_._card_width);
  card->set_compact(browser_._compact);
  const bool workshop = record.value("workshop").toBool();
  // The two kinds keep subscriptions in different places: the Workshop client knows its items,
  // _subscribed_ids the repository's mods. A Workshop item falls back to that set when there is no
  // client.
  repository::WorkshopAPI* client = browser_.actions() ? browser_.actions()->workshop() : nullptr;
  card->setup(record, workshop && client ? client->is_item_subscribed(id) : browser_._subscribed_ids.contains(id));
  // Marked as the tab pages' cards are, so the heart and its tooltip tell the player's real state.
  card->set_workshop(workshop);
  card->set_square_thumb(workshop);
  if (workshop) {
    // Workshop items do not depend on the repository account, so their cards count as signed in
    // whatever its state; on_auth_changed() leaves them out for the same reason.
    card->set_signed_in(true);
    card->set_install_state(browser_._workshop_install_state(id));
  } else {
    card->set_signed_in(browser_._is_logged_in());
    if (browser_.actions()) card->set_install_state(browser_.actions()->install_state_for(id));
  }
  collection_detail_rows.insert(id, card);
  cards_.append(card);
  // Sent last, when the card has its state and can be found by id, so a receiver may look it up or
  // change it straight away.
  Q_EMIT card_created(card);
  return card;
}

// Lays the cards out again for the present width; called after a load and on each resize. With a
// cell of 210 pixels and 900 pixels of width there are 900 / 210 = 4 columns, and the card with
// index 5 goes to row 1, column 1. Emptying the grid deletes only the layout items; the card
// widgets live on and are added again.
void BrowserCollections::place_cards() {
  if (!grid_) return;
  // Once in the scroll area, the box's parent is the viewport, whose width already leaves out the
  // vertical scroll bar. The box's own width would lag behind during a resize.
  const int width = grid_box_->parentWidget() ? grid_box_->parentWidget()->width() : detail_->width();
  const int cell = browser_._card_width + ModIOBrowser::GRID_GAP;
  const int columns = std::max(1, cell > 0 ? width / cell : 1);
  // QGridLayout does not forget columns it once had, so the loop below also runs over the old
  // ones: going from 5 to 3 columns, columns 3 and 4 get stretch 0 and take no share of the width.
  columns_ = columns;
  while (grid_->count() > 0) delete grid_->takeAt(0);
  // Every column its share, filled or not, so a short collection keeps card-sized cells.
  for (int c = 0; c < std::max(columns, grid_->columnCount()); ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
  int i = 0;
  for (const QPointer<ModIOBrowserRow>& card : cards_) {
    // The position counts living cards only, so one deleted elsewhere leaves no hole in the grid.
    if (!card) continue;
    grid_->addWidget(card, i / columns, i % columns);
    card->show();
    ++i;
  }
}

// Expects the list to be empty, as open_collection() leaves it. A missing or malformed "mods"
// counts as an empty collection. The status counts cards, not entries: five entries of which one
// has no id and one repeats another give 3.
void BrowserCollections::_render_workshop_collection_mods(const QJsonObject& collection) {
  const QJsonValue mods = collection.value("mods");
  for (const QJsonValue& entry : mods.isArray() ? mods.toArray() : QJsonArray()) {
    if (!entry.isObject() || !entry.toObject().contains("id")) continue;
    // The snapshots are Workshop items, whatever keys the store kept.
    QJsonObject item = entry.toObject();
    // Has to be set before add_card(), which picks the subscription source and install state by
    // this mark and also caches the record with it.
    item.insert("workshop", true);
    add_card(item);
  }
  place_cards();
  detail_status_->setText(QString("%1 mod(s) in this collection").arg(collection_detail_rows.size()));
}

// Judges an answer by its shape: without a "data" array it is a failure, and the code is used just
// for the message. The list is cleared first, so a failure leaves an empty panel with "Subscribe
// to all" still disabled from the opening.
void BrowserCollections::_on_collection_mods_received(const QJsonValue& parsed, int code) {
  clear_detail();
  if (!parsed.isObject() || !parsed.toObject().value("data").isArray()) {
    detail_status_->setText(
        QString("Couldn't load the mods of this collection (%1).").arg(ModIOBrowser::_http_label(code)));
    return;
  }
  for (const QJsonValue& entry : parsed.toObject().value("data").toArray()) {
    if (entry.isObject() && entry.toObject().contains("id")) add_card(entry.toObject());
  }
  place_cards();
  detail_status_->setText(QString("%1 mod(s) in this collection").arg(collection_detail_rows.size()));
  subscribe_all_->setEnabled(!collection_detail_rows.isEmpty());
}

// Each mod goes through the browser's own subscribe, so it is downloaded into the inbox and installs at
// the next start exactly as a single card's press does, and its cards show the change.
void BrowserCollections::_on_subscribe_all_pressed() {
  BrowserActions* actions = browser_.actions();
  // A run still waiting for answers blocks a second one, which would overwrite the counters the
  // first is being tallied with.
  if (!modio_ || !actions || collection_detail_rows.isEmpty() || !subscribing_.isEmpty()) return;
  if (!browser_._require_login()) return;
  if (!modio_->is_configured()) {
    detail_status_->setText("Trovix is not configured.");
    return;
  }
  // Mods already subscribed to are left out, so the totals in the status speak of the new ones: 10
  // cards with 4 subscribed give "Subscribing to 6 mod(s)...".
  QStringList wanted;
  for (auto it = collection_detail_rows.cbegin(); it != collection_detail_rows.cend(); ++it) {
    if (!browser_._subscribed_ids.contains(it.key())) wanted.append(it.key());
  }
  if (wanted.isEmpty()) {
    detail_status_->setText("You are subscribed to every mod in this collection.");
    return;
  }
  subscribe_total_ = static_cast<int>(wanted.size());
  subscribe_done_ = 0;
  // The set, the counters and the status are all ready before the first press goes out, as an
  // answer may come while the loop still runs. The loop walks the separate list because answers
  // remove ids from the set.
  subscribing_ = QSet<QString>(wanted.cbegin(), wanted.cend());
  tally_shown_ = true;
  subscribe_all_->setEnabled(false);
  detail_status_->setText(QString("Subscribing to %1 mod(s)...").arg(subscribe_total_));
  for (const QString& id : wanted) actions->subscribe_pressed(id, false);
}

// Counts one answer of a "Subscribe to all" run. Ids outside the run, such as a press on a single
// card, are not in the set and return at once, as do second reports of the same id. When the last
// id is gone the result is shown: 6 wanted and 5 successes read "Subscribed to 5 of 6 mod(s)."
void BrowserCollections::subscribe_answered(const QString& id, bool subscribed) {
  if (!subscribing_.remove(id)) return;
  if (subscribed) ++subscribe_done_;
  if (!subscribing_.isEmpty()) return;
  subscribe_all_->setEnabled(!collection_detail_rows.isEmpty());
  detail_status_->setText(subscribe_done_ == subscribe_total_
                              ? QString("Subscribed to %1 mod(s).").arg(subscribe_total_)
                              : QString("Subscribed to %1 of %2 mod(s).").arg(subscribe_done_).arg(subscribe_total_));
  Q_EMIT subscriptions_changed();
}

// Drops the cards and the state tied to them. The widgets are deleted later, not at once, because
// a signal from one of them may be what led here, and its sender has to outlive the handler.
void BrowserCollections::clear_detail() {
  while (grid_->count() > 0) delete grid_->takeAt(0);
  for (const QPointer<ModIOBrowserRow>& card : cards_) {
    if (card) card->deleteLater();
  }
  cards_.clear();
  collection_detail_rows.clear();
  // The subscriptions still on their way go on; the tally was for the cards just dropped.
  subscribing_.clear();
  tally_shown_ = false;
}

// The raised generation makes an answer still on its way miss its target, so a closed panel is not
// filled behind the tabs.
void BrowserCollections::_close_collection_detail() {
  ++detail_generation_;
  _current_collection = {};
  detail_->hide();
  clear_detail();
  show_tabs();
}

// Joins the client's web address, "/c/" and the collection's name_id, so a name_id of "night-maps"
// ends the address in "/c/night-maps". Gives an empty string when either part is missing, which
// callers take as having no page.
QString BrowserCollections::_collection_url(const QJsonObject& collection) const {
  const QString base = modio_ ? modio_->web_url() : QString();
  const QJsonValue name_id = collection.value("name_id");
  const QString slug = name_id.isString() ? name_id.toString() : QString();
  if (base.isEmpty() || slug.isEmpty()) return {};
  return base + "/c/" + slug;
}

void BrowserCollections::_on_open_collection_page_pressed(const QJsonObject& collection) {
  QToolTip::hideText();
  const QString url = _collection_url(collection);
  if (url.isEmpty()) {
    Q_EMIT status_line("This collection has no Trovix page.");
    return;
  }
  // The client cannot be null here: without one the address above is empty and the method has
  // returned.
  modio_->open_web_url(url);
}

void BrowserCollections::_on_open_guide_pressed(const QJsonObject& guide) {
  QToolTip::hideText();
  const QJsonValue url = guide.value("url");
  // A guide brings its whole address with it, so the client has to be checked here directly.
  if (!modio_ || !url.isString() || url.toString().isEmpty()) {
    Q_EMIT status_line("This guide has no Trovix page.");
    return;
  }
  modio_->open_web_url(url.toString());
}

// ---- Collection editor ----

// Decided when the editor opens: a record cached later (a card of a collection) never moves an open
// editor between the two kinds.
bool BrowserCollections::_is_workshop_collections() const { return editor_local_; }

// Opens the editor of the right kind for an item. The browser's mode or the mark in the item's
// cached record makes it a Workshop item, so one shown outside the Workshop mode still gets the
// local editor. Only the repository kind asks for a login.
void BrowserCollections::_on_collections_pressed(const QString& item_id) {
  QToolTip::hideText();
  // A text that is not a number gives 0, the value the toggle handlers treat as no item.
  const std::int64_t id = item_id.toLongLong();
  if (browser_._mode == "workshop" || cached_record(id).value("workshop").toBool()) {
    _open_workshop_collection_editor(item_id);
    return;
  }
  if (!browser_._require_login()) return;
  editor_local_ = false;
  _collection_mod_id = id;
  _show_collection_editor("mod");
  if (!modio_) return;
  // Read after _show_collection_editor(), which raises the counter; a value taken earlier would
  // make both answers look outdated.
  const int generation = editor_generation_;
  // Two separate requests, one for the player's collections and one for those holding this mod.
  // Each answer stores its own half and redraws the list, so they may arrive in either order.
  modio_->request_collections(token(), {this, [this, generation](const QJsonValue& parsed, int code, const QVariantList&) {
                                if (generation == editor_generation_) _on_user_collections_received(parsed, code);
                              }});
  modio_->request_mod_collections(id, {this, [this, generation](const QJsonValue& parsed, int code, const QVariantList&) {
                                    if (generation == editor_generation_) _on_mod_collections_received(parsed, code);
                                  }});
}

// Needs no waiting: the collections and the item's membership in each are read from store_ and
// drawn in the same call.
void BrowserCollections::_open_workshop_collection_editor(const QString& item_id) {
  editor_local_ = true;
  _collection_mod_id = item_id.toLongLong();
  _show_collection_editor("item");
  _user_collections = local_collections();
  _mod_collection_ids.clear();
  for (const QJsonValue& entry : _user_collections) {
    const std::int64_t cid = whole(entry.toObject().value("id"));
    if (cid != 0 && store_ && store_->has_item(cid, item_id.toStdString())) _mod_collection_ids.insert(cid);
  }
  _render_collection_editor();
}

// Reads the store anew on each call and returns an empty list when there is none.
QJsonArray BrowserCollections::local_collections() const {
  if (!store_) return {};
  return to_qt(store_->list_collections()).toArray();
}

// Common opening of both editor kinds: starts a new generation, disarms a pending delete, names
// the item and covers the other pages. The caller has to set _collection_mod_id before, as the
// title is looked up by it; default_name stands in for an item without a cached name.
void BrowserCollections::_show_collection_editor(const QString& default_name) {
  ++editor_generation_;
  delete_armed_ = 0;
  const QJsonValue name = cached_record(_collection_mod_id).value("name");
  _collection_mod_name = name.isString() && !name.toString().isEmpty() ? shown(name.toString()) : default_name;
  editor_title_->setText(QString("Collections for \"%1\"").arg(_collection_mod_name));
  editor_status_->setText("Loading your collections...");
  // Has to be noted before the page is hidden on the next line, after which isVisible() would be
  // false and closing would lead to the tabs.
  _return_to_detail = detail_page_ && detail_page_->isVisible();
  if (detail_page_) detail_page_->hide();
  // An open collection is dropped for good, with its cards and pending answer, so closing the
  // editor leads to the tabs and not back to it. _close_collection_detail() is not used, as it
  // would show the tabs.
  if (!detail_->isHidden()) {
    ++detail_generation_;
    _current_collection = {};
    detail_->hide();
    clear_detail();
  }
  editor_->show();
  hide_tabs();
  clear_editor();
}

// A failed answer changes only the status line and keeps the list in hand.
void BrowserCollections::_on_user_collections_received(const QJsonValue& parsed, int code) {
  if (!parsed.isObject() || !parsed.toObject().value("data").isArray()) {
    editor_status_->setText(QString("Couldn't load your collections (%1).").arg(ModIOBrowser::_http_label(code)));
    return;
  }
  _user_collections = {};
  for (const QJsonValue& entry : parsed.toObject().value("data").toArray()) {
    // A status that is missing or not a number is read as -1.
    if (entry.isObject() && entry.toObject().value("status").toInt(-1) != STATUS_HIDDEN) _user_collections.append(entry);
  }
  _render_collection_editor();
}

// Replaces the whole membership set with the server's answer, which is what decides the marks on
// the rows.
void BrowserCollections::_on_mod_collections_received(const QJsonValue& parsed, int code) {
  if (!parsed.isObject() || !parsed.toObject().value("data").isArray()) {
    editor_status_->setText(
        QString("Couldn't load the collections of this mod (%1).").arg(ModIOBrowser::_http_label(code)));
    return;
  }
  _mod_collection_ids.clear();
  for (const QJsonValue& entry : parsed.toObject().value("data").toArray()) {
    if (entry.isObject() && entry.toObject().contains("id")) _mod_collection_ids.insert(whole(entry.toObject().value("id")));
  }
  _render_collection_editor();
}

// The rows sit inside their line widgets, not directly in the box; findChildren() searches all
// levels and so reaches them.
QList<ModIORows*> BrowserCollections::editor_rows() const { return editor_box_->findChildren<ModIORows*>(); }

// Lines are hidden at once and deleted later: the redraw is often started by a button or row on
// one of these lines, which must survive its own signal. takeAt() hands over the layout item, so
// that is deleted here; it returns null once the list is empty.
void BrowserCollections::clear_editor() {
  while (QLayoutItem* item = editor_list_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

// Rebuilds all lines from the collections and the membership set. It ends by writing a status of
// its own, so a caller with a message such as "Added to" has to set it after this call. A
// signed-out player gets an empty list and a request to sign in.
void BrowserCollections::_render_collection_editor() {
  clear_editor();
  const bool local = _is_workshop_collections();
  if (local) {
    _user_collections = local_collections();
  } else if (!browser_._is_logged_in()) {
    editor_status_->setText("Sign in to manage your collections.");
    return;
  }
  // This counter hides the shown() helper within the method.
  int shown = 0;
  for (const QJsonValue& entry : _user_collections) {
    if (!entry.isObject()) continue;
    const QJsonObject collection = entry.toObject();
    auto* line = new QWidget(editor_box_);
    line->setObjectName("EditorLine");
    auto* row_layout = new QHBoxLayout(line);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(2);
    auto* row = new ModIORows(line);
    row->kind = ModIORows::KIND_EDITOR;
    row->setup(collection, _mod_collection_ids.contains(whole(collection.value("id"))));
    row_layout->addWidget(row, 1);
    auto* remove = make_button("Delete", "DeleteButton", line);
    remove->setToolTip("Delete this collection");
    row_layout->addWidget(remove);
    if (local)
      connect(row, &ModIORows::toggle_pressed, this, &BrowserCollections::_on_workshop_collection_toggle_pressed);
    else
      connect(row, &ModIORows::toggle_pressed, this, &BrowserCollections::_on_collection_toggle_pressed);
    // The record is captured by value, since _user_collections may be replaced while the line
    // still exists.
    connect(remove, &QPushButton::clicked, this, [this, collection] { _on_delete_collection_pressed(collection); });
    editor_list_->addWidget(line);
    line->show();
    ++shown;
  }
  editor_status_->setText(shown == 0 ? QString(NO_COLLECTIONS_TEXT) : QString("%1 collection(s)").arg(shown));
}

// Asks the server to turn membership around and changes nothing locally until it agrees. The old
// state is captured with the press, so the answer is applied to what was asked for: a member is
// removed, hence "added" is passed as !member.
void BrowserCollections::_on_collection_toggle_pressed(const QJsonObject& collection) {
  if (!browser_._require_login() || !modio_) return;
  const std::int64_t cid = whole(collection.value("id"));
  if (cid == 0 || _collection_mod_id == 0) return;
  const bool member = _mod_collection_ids.contains(cid);
  const QString name = name_of(collection);
  const int generation = editor_generation_;
  const repository::Callback reply{this, [this, generation, cid, name, member](const QJsonValue&, int code,
                                                                              const QVariantList&) {
                                     if (generation == editor_generation_)
                                       _on_collection_membership_done(cid, name, !member, code);
                                   }};
  if (member)
    modio_->remove_collection_mod(token(), cid, {_collection_mod_id}, reply);
  else
    modio_->add_collection_mod(token(), cid, {_collection_mod_id}, reply);
}

void BrowserCollections::_on_collection_membership_done(std::int64_t collection_id, const QString& name, bool added,
                                                        int code) {
  // These three codes count as success. On others the set is untouched, so the row keeps showing
  // the state before the press.
  if (code != 200 && code != 201 && code != 204) {
    editor_status_->setText(QString("Couldn't update \"%1\" (%2).").arg(name, ModIOBrowser::_http_label(code)));
    return;
  }
  if (added)
    _mod_collection_ids.insert(collection_id);
  else
    _mod_collection_ids.remove(collection_id);
  _render_collection_editor();
  // Written after the render, which would otherwise replace it with the number of collections.
  editor_status_->setText(QString(added ? "Added to \"%1\"." : "Removed from \"%1\".").arg(name));
}

// The local counterpart of the toggle: the store answers at once, so there is no generation to
// compare.
void BrowserCollections::_on_workshop_collection_toggle_pressed(const QJsonObject& collection) {
  const std::int64_t cid = whole(collection.value("id"));
  if (cid == 0 || _collection_mod_id == 0 || !store_) return;
  const QString name = name_of(collection);
  const std::string item = std::to_string(_collection_mod_id);
  const bool member = _mod_collection_ids.contains(cid);
  if (member) {
    store_->remove_item(cid, item);
    _mod_collection_ids.remove(cid);
  } else {
    QJsonObject record = cached_record(_collection_mod_id);
    // An item that was never cached is kept with the least a record needs here, its id and the
    // Workshop mark.
    if (record.isEmpty()) record = {{"id", QString::fromStdString(item)}, {"workshop", true}};
    // The store refuses records it cannot keep (no id, too large); the item is then no member.
    if (!store_->add_item(cid, to_store(record)) && !store_->has_item(cid, item)) {
      // Reached only if the store does not hold the item either. An add that returns false for an
      // item already in the collection goes on as a success.
      editor_status_->setText(QString("Couldn't update \"%1\" (the item's record was refused).").arg(name));
      return;
    }
    _mod_collection_ids.insert(cid);
  }
  _invalidate_workshop_collections_tab();
  _render_collection_editor();
  editor_status_->setText(QString(member ? "Removed from \"%1\"." : "Added to \"%1\".").arg(name));
}

// Serves both the Create button and Enter in the name field. The name is trimmed first, so one
// made of spaces is refused as empty.
void BrowserCollections::_on_create_collection_pressed() {
  const QString name = name_edit_->text().trimmed();
  if (_is_workshop_collections()) {
    if (name.isEmpty()) {
      editor_status_->setText(EMPTY_NAME_TEXT);
      return;
    }
    if (!store_) return;
    const QJsonObject created = to_qt(store_->create_collection(name.toStdString())).toObject();
    const std::int64_t cid = whole(created.value("id"));
    // The new collection gets the item the editor was opened for, provided there is one and the
    // store returned a usable id. Only an accepted record makes the item a member.
    if (_collection_mod_id != 0 && cid != 0) {
      QJsonObject record = cached_record(_collection_mod_id);
      if (record.isEmpty()) record = {{"id", QString::number(_collection_mod_id)}, {"workshop", true}};
      if (store_->add_item(cid, to_store(record))) _mod_collection_ids.insert(cid);
    }
    name_edit_->clear();
    _invalidate_workshop_collections_tab();
    _render_collection_editor();
    editor_status_->setText(QString("Created \"%1\".").arg(shown(name)));
    return;
  }
  if (!browser_._require_login()) return;
  if (name.isEmpty()) {
    editor_status_->setText(EMPTY_NAME_TEXT);
    return;
  }
  if (!modio_) return;
  // Sent along with the creation, so the new collection holds the item without a second request.
  QList<std::int64_t> members;
  if (_collection_mod_id != 0) members.append(_collection_mod_id);
  // Stays disabled until the answer comes; both outcomes and an outdated answer enable it again.
  create_->setEnabled(false);
  editor_status_->setText("Creating collection...");
  const int generation = editor_generation_;
  modio_->create_collection(token(), name, members,
                            {this, [this, generation, name = shown(name)](const QJsonValue& parsed, int code,
                                                                          const QVariantList&) {
                              if (generation != editor_generation_) {
                                // The button is the same one for each opening of the editor, so
                                // even an answer for an earlier opening has to release it, or it
                                // would stay disabled in the present one.
                                create_->setEnabled(true);
                                return;
                              }
                              _on_collection_created(name, code, parsed);
                            }});
}

void BrowserCollections::_on_collection_created(const QString& name, int code, const QJsonValue& made) {
  create_->setEnabled(true);
  // A failure leaves the typed name in the field for another try.
  if (code != 200 && code != 201) {
    editor_status_->setText(QString("Couldn't create \"%1\" (%2).").arg(name, ModIOBrowser::_http_label(code)));
    return;
  }
  name_edit_->clear();
  editor_status_->setText(QString("Created \"%1\".").arg(name));
  if (!modio_) return;
  const int generation = editor_generation_;
  modio_->request_collections(token(), {this, [this, generation](const QJsonValue& parsed, int c, const QVariantList&) {
                                if (generation == editor_generation_) _on_user_collections_received(parsed, c);
                              }});
  // The client keeps public reads for a few seconds, so asking for the item's collections again
  // would give the list from before: the new collection, made with the item, holds it.
  const std::int64_t cid = whole(made.toObject().value("id"));
  // An answer without a readable id gives 0 and is left out of the set.
  if (_collection_mod_id != 0 && cid != 0) _mod_collection_ids.insert(cid);
}

void BrowserCollections::_on_delete_collection_pressed(const QJsonObject& collection) {
  const std::int64_t cid = whole(collection.value("id"));
  if (cid == 0) return;
  const QString name = name_of(collection);
  // A collection is gone for good: the first press only asks.
  if (delete_armed_ != cid) {
    delete_armed_ = cid;
    editor_status_->setText(QString("Press Delete again to delete \"%1\".").arg(name));
    return;
  }
  // Disarmed before the attempt, so after a failure or a refused login two presses are needed
  // again.
  delete_armed_ = 0;
  if (_is_workshop_collections()) {
    if (!store_) return;
    store_->delete_collection(cid);
    _mod_collection_ids.remove(cid);
    _invalidate_workshop_collections_tab();
    _render_collection_editor();
    editor_status_->setText(QString("Deleted \"%1\".").arg(name));
    return;
  }
  if (!browser_._require_login() || !modio_) return;
  editor_status_->setText(QString("Deleting \"%1\"...").arg(name));
  const int generation = editor_generation_;
  modio_->delete_collection(token(), cid, {this, [this, generation, cid, name](const QJsonValue&, int code,
                                                                                const QVariantList&) {
                              if (generation != editor_generation_) return;
                              // The collection is taken off the list only when the server
                              // confirms; otherwise its line stays.
                              if (code != 200 && code != 204) {
                                editor_status_->setText(QString("Couldn't delete \"%1\" (%2).")
                                                            .arg(name, ModIOBrowser::_http_label(code)));
                                return;
                              }
                              // The confirmed collection is filtered out of the list in hand,
                              // which spares a new request for the rest.
                              QJsonArray kept;
                              for (const QJsonValue& entry : _user_collections) {
                                if (whole(entry.toObject().value("id")) != cid) kept.append(entry);
                              }
                              _user_collections = kept;
                              _mod_collection_ids.remove(cid);
                              _render_collection_editor();
                              editor_status_->setText(QString("Deleted \"%1\".").arg(name));
                            }});
}

// Tells listeners that the stored collections changed; each local create, delete and membership
// change ends here.
void BrowserCollections::_invalidate_workshop_collections_tab() { Q_EMIT workshop_collections_changed(); }

// Leaves the editor and drops answers still on their way. It returns to the item's page if the
// editor was opened over it and the page still holds an item, leaving the tabs hidden; otherwise
// the tabs come back. The return mark is cleared in both cases, so it does not affect the next
// opening.
void BrowserCollections::_close_collection_editor() {
  ++editor_generation_;
  delete_armed_ = 0;
  editor_->hide();
  clear_editor();
  if (_return_to_detail && detail_page_ && (!detail_holds_item_ || detail_holds_item_())) {
    _return_to_detail = false;
    detail_page_->show();
    return;
  }
  _return_to_detail = false;
  show_tabs();
}

// Brings the open panels in line with the account. The cards of repository mods get the new
// sign-in state, and collections and memberships loaded for the previous account are dropped, so
// they are not shown to the next one.
void BrowserCollections::on_auth_changed() {
  for (ModIOBrowserRow* card : collection_detail_rows) {
    if (!card->workshop) card->set_signed_in(browser_._is_logged_in());
  }
  // The local editor's collections belong to no account.
  if (!editor_->isHidden() && _is_workshop_collections()) return;
  _user_collections = {};
  _mod_collection_ids.clear();
  if (!editor_->isHidden()) _render_collection_editor();
}

}  // namespace app
