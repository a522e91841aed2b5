/*
 * Builds the browser window and handles tab changes, sign-in changes, the compact switch and
 * closing, and makes the cards and rows that the views list. A sidebar press goes through
 * _select_tab to the tab container, whose change sets _mode and asks the view in front to load
 * what it lacks. One index space serves both kinds of view: 0 to 2 are repository views, and from
 * WORKSHOP_TAB_BASE (3) on, the index less 3 is the place in workshop_views. Subscribe marks come
 * from _subscribed_ids for repository mods and from the Workshop client for its items. The
 * constructor wires everything, while open() makes the first requests, so a window that was never
 * opened has not asked for its game record.
 */
#include "app/screens/browser/ModIOBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/RepositoryServices.h"
#include "app/core/UIManager.h"
#include "app/screens/browser/BrowserAuth.h"
#include "app/screens/browser/ModIORows.h"
#include "app/screens/browser/card/ModIOBrowserRow.h"
#include "app/screens/browser/collections/BrowserCollections.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/screens/browser/images/ThumbnailLoader.h"
#include "app/screens/repository/ModIOAccountBar.h"
#include "app/screens/repository/ModIOAuthWindow.h"  // the bar's header needs the window's whole type
#include "repository/JsonNumbers.h"
#include "repository/ModIOAuth.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

namespace {

QPushButton* make_button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Auto-default matters inside a dialog, where Enter in a search field would otherwise press such
  // a button.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

using repository::id_text;

// The browser's questions put to the sign-in service.
class SignInAuth : public BrowserAuth {
 public:
  explicit SignInAuth(repository::ModIOAuth& auth) : auth_(&auth) {}
  bool is_logged_in() const override { return auth_ && auth_->is_logged_in(); }
  std::int64_t user_id() const override { return auth_ ? auth_->user_id() : 0; }
  void refresh_user() override {
    if (auth_) auth_->refresh_user();
  }
  QString access_token() const override { return auth_ ? auth_->get_access_token() : QString(); }

 private:
  // Turns null when the service is destroyed, after which the answers are those of a signed-out
  // player: false, 0 and an empty token.
  QPointer<repository::ModIOAuth> auth_;
};

}  // namespace

ModIOBrowser::Services ModIOBrowser::run_services(Global* global) {
  const RepositoryServices& run = RepositoryServices::current();
  // The values follow the field order of Services. The third, auth, stays null so that the
  // constructor puts its own SignInAuth over run.auth.
  return Services{run.modio, run.auth, nullptr, global, run.workshop, run.install_store, run.open_store_page};
}

// The order must match TAB_MODS, TAB_COLLECTIONS and TAB_GUIDES, since a name's position is its
// tab index. The names also form object names: "Mods" gives a view called "Mods" and a button
// called "ModsTabButton".
const QStringList ModIOBrowser::TAB_NAMES = {"Mods", "Collections", "Guides"};

// The pointers in services are borrowed and must outlive their use here; the one service object
// this window owns is the sign-in adapter in own_auth_.
ModIOBrowser::ModIOBrowser(Services services, QWidget* parent) : Window(parent), services_(services) {
  setObjectName("ModIOBrowser");
  now_seconds = [] { return QDateTime::currentSecsSinceEpoch(); };

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(4, 4, 4, 4);
  auto* layout = new QWidget(this);
  layout->setObjectName("Layout");
  auto* columns = new QHBoxLayout(layout);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(6);
  root->addWidget(layout);

  sidebar_ = new QWidget(layout);
  sidebar_->setObjectName("Sidebar");
  auto* side = new QVBoxLayout(sidebar_);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(3);
  nav_scroll_ = new QScrollArea(sidebar_);
  nav_scroll_->setObjectName("NavScroll");
  nav_scroll_->setWidgetResizable(true);
  nav_scroll_->setFrameShape(QFrame::NoFrame);
  nav_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* nav_box = new QWidget(nav_scroll_);
  nav_box->setObjectName("NavBox");
  auto* nav = new QVBoxLayout(nav_box);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->setSpacing(6);
  // Makes one block of the navigation: a flat link button above an empty bar. Both are handed back
  // through the reference parameters, and the bar's vertical layout receives the tab buttons
  // later.
  const auto section = [&](const char* name, const char* link_name, const QString& link_text,
                           const char* bar_name, QPushButton*& link, QWidget*& bar) {
    auto* box = new QWidget(nav_box);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    link = make_button(link_text, link_name, box);
    link->setFlat(true);
    column->addWidget(link);
    bar = new QWidget(box);
    bar->setObjectName(bar_name);
    auto* buttons = new QVBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    column->addWidget(bar);
    nav->addWidget(box);
    return box;
  };
  modio_section_ = section("ModioSection", "ModioLink", "Trovix", "TabBar", modio_link_, tab_bar_);
  workshop_section_ =
      section("WorkshopSection", "SteamLink", "Workshop", "WorkshopTabBar", steam_link_, workshop_tab_bar_);
  nav->addStretch(1);
  nav_scroll_->setWidget(nav_box);
  // A panel hides the navigation; its room stays, so the account bar and Close keep their place.
  QSizePolicy nav_policy = nav_scroll_->sizePolicy();
  nav_policy.setRetainSizeWhenHidden(true);
  nav_scroll_->setSizePolicy(nav_policy);
  // The stretch gives the navigation all spare height, so the account bar and Close stand at the
  // bottom, outside the scrolled area.
  side->addWidget(nav_scroll_, 1);
  account_bar_ = new ModIOAccountBar(services_.sign_in, services_.modio, sidebar_);
  side->addWidget(account_bar_);
  close_ = make_button("Close", "Close", sidebar_);
  side->addWidget(close_);
  columns->addWidget(sidebar_);

  contents_ = new QWidget(layout);
  contents_->setObjectName("Contents");
  auto* content = new QVBoxLayout(contents_);
  content->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(contents_);
  tabs_->setObjectName("Tabs");
  // The sidebar's buttons choose the view.
  tabs_->tabBar()->hide();
  tabs_->setDocumentMode(true);
  content->addWidget(tabs_);
  // The page shares this column with the tabs, so opening it means hiding them; tabs_shown() tells
  // which of the two is in front.
  detail_ = new ModIODetail(services_.modio, contents_);
  detail_->hide();
  content->addWidget(detail_);
  columns->addWidget(contents_, 1);

  // Construction, in order: close, tab buttons, views, sign-in, back gesture, links, touch, footers,
  // layout.
  connect(close_, &QPushButton::clicked, this, &ModIOBrowser::_on_close_clicked);
  for (int i = 0; i < TAB_NAMES.size(); ++i) {
    QPushButton* button = make_button(TAB_NAMES[i], TAB_NAMES[i] + "TabButton", tab_bar_);
    button->setCheckable(true);
    tab_bar_->layout()->addWidget(button);
    tab_buttons.append(button);
    // A pressed tab button stays pressed: the tab change decides which shows pressed.
    connect(button, &QPushButton::clicked, this, [this, i] { _select_tab(i); });
  }
  // The repository views go in first so that they take container indexes 0 to 2 and the Workshop
  // views start at WORKSHOP_TAB_BASE. Another order would break every conversion between index and
  // position.
  build_views();
  if (services_.workshop) {
    _setup_workshop();
    _build_workshop_views();
  }
  // Connected after the views are added: the first addTab on an empty container makes index 0
  // current and emits currentChanged, which would run _on_tab_changed in a half-built window.
  connect(tabs_, &QTabWidget::currentChanged, this, &ModIOBrowser::_on_tab_changed);
  connect(detail_, &ModIODetail::back_pressed, this, &ModIOBrowser::_show_browser);
  connect(detail_, &ModIODetail::page_pressed, this, &ModIOBrowser::_on_detail_page_pressed);
  // An auth given by the caller wins. Otherwise the adapter is made here, ahead of the
  // collections, because they are handed the pointer as it stands at that moment.
  if (!services_.auth && services_.sign_in) {
    own_auth_ = std::make_unique<SignInAuth>(*services_.sign_in);
    services_.auth = own_auth_.get();
  }
  connect_actions();
  collections_ = new BrowserCollections(*this, services_.modio, services_.auth);
  connect(collections_, &BrowserCollections::status_line, this, &ModIOBrowser::status_line);
  connect(collections_, &BrowserCollections::subscriptions_changed, this, [this] {
    _update_all_subscribe_states();
    _reload_subscribed_views();
  });
  connect_pieces();
  build_tooltip();
  if (services_.sign_in) {
    connect(services_.sign_in, &repository::ModIOAuth::login_success, this, &ModIOBrowser::_on_auth_changed);
    connect(services_.sign_in, &repository::ModIOAuth::logout_done, this, &ModIOBrowser::_on_auth_changed);
    connect(services_.sign_in, &repository::ModIOAuth::user_updated, this, &ModIOBrowser::_on_user_updated);
  }
  if (UIManager* ui = UIManager::instance()) {
    connect(ui, &UIManager::swiped_back, this, &ModIOBrowser::_on_swiped_back, Qt::UniqueConnection);
  }
  connect(modio_link_, &QPushButton::clicked, this, [this] {
    if (services_.modio) services_.modio->open_web_url(services_.modio->web_url());
  });
  // Comes after all views and buttons exist, because it walks their lists once.
  register_touch();
  set_tab_buttons_pressed();
  _update_footer();
  if (services_.global) connect(services_.global, &Global::mobile_ui_changed, this, &ModIOBrowser::adjust_ui);
  // The signal tells of later changes only, so the first layout is applied by hand.
  adjust_ui(mobile_ui());
}

ModIOBrowser::~ModIOBrowser() {
  // Before the window is half gone: the watch calls back into it, and the panel is the parent's child.
  delete tooltip_watch_;
  // The guarded pointer is null if the parent has already freed the panel, and deleting null does
  // nothing.
  delete _tooltip_panel;
}

// The device and the layout are separate questions: the device decides whether the Workshop
// section may show, the layout decides the sizes. Without a Global both answer false, which gives
// the desktop behaviour.
bool ModIOBrowser::mobile_device() const { return services_.global && services_.global->is_mobile_device; }
bool ModIOBrowser::mobile_ui() const { return services_.global && services_.global->mobile_ui; }

void ModIOBrowser::build_views() {
  for (int i = 0; i < TAB_NAMES.size(); ++i) {
    auto* view = new ModIOTabView(tabs_);
    view->setObjectName(TAB_NAMES[i]);
    const OptionTable& sorts = i == TAB_COLLECTIONS ? COLLECTION_SORT_OPTIONS
                               : i == TAB_GUIDES    ? GUIDE_SORT_OPTIONS
                                                    : MOD_SORT_OPTIONS;
    view->setup(i, TAB_NAMES[i], sorts, i == TAB_MODS);
    view->set_timespan_options(TIMESPAN_OPTIONS);
    view->set_author_filters_visible(true);
    view->set_subscribed_visible(i == TAB_MODS);
    view->set_upload_visible(uploads_available);
    connect(view->upload_btn, &QPushButton::clicked, this, [this, i] { _on_view_upload_pressed(i); });
    connect(view->prev_btn, &QPushButton::clicked, this, [this, i] { _on_prev_pressed(i); });
    connect(view->next_btn, &QPushButton::clicked, this, [this, i] { _on_next_pressed(i); });
    // No index is passed, because the compact switch in one view applies to all of them.
    connect(view->compact_toggle, &QCheckBox::toggled, this, &ModIOBrowser::_on_compact_toggled);
    connect(view->search_edit, &QLineEdit::returnPressed, this, [this, i] { _on_search_submitted(i); });
    connect(view->search_btn, &QPushButton::clicked, this, [this, i] { _on_search_pressed(i); });
    // A combo box emits activated for the player's own choice, so filling or resetting its list in
    // code starts no load. The check boxes' toggled differs: it also fires when code changes the
    // state.
    connect(view->sort_option, &QComboBox::activated, this, [this, i](int entry) { _on_sort_selected(entry, i); });
    connect(view->filter_option, &QComboBox::activated, this,
            [this, i](int entry) { _on_filter_selected(entry, i); });
    connect(view->timespan_option, &QComboBox::activated, this,
            [this, i](int entry) { _on_timespan_selected(entry, i); });
    connect(view->author_option, &QComboBox::activated, this,
            [this, i](int entry) { _on_author_selected(entry, i); });
    connect(view->subscribed_check, &QCheckBox::toggled, this,
            [this, i](bool on) { _on_subscribed_toggled(on, i); });
    tabs_->addTab(view, TAB_NAMES[i]);
    views.append(view);
  }
}

void ModIOBrowser::register_touch() {
  UIManager* ui = UIManager::instance();
  if (!ui) return;
  QList<UIManager::ElementEntry> elements{close_, modio_link_, steam_link_};
  for (QWidget* w : detail_->ui_elements()) elements.append(w);
  // Adds both kinds into one list, so a view created after this call would not be registered for
  // touch.
  for (ModIOTabView* v : views + workshop_views) {
    for (QWidget* w : std::initializer_list<QWidget*>{v->prev_btn, v->next_btn, v->compact_toggle, v->search_edit,
                                                      v->search_btn, v->sort_option, v->filter_option,
                                                      v->timespan_option, v->author_option, v->subscribed_check,
                                                      v->upload_btn})
      elements.append(w);
  }
  ui->register_menu(this, elements);
  for (QPushButton* b : tab_buttons + workshop_tab_buttons) ui->register_control(b, {b});
}

// ---- Opening and tabs ----

void ModIOBrowser::open() {
  // Shows the window and brings the view in front up to date; views behind it are left for when
  // their tab is chosen.
  show();
  raise();
  collections_->close_panels();
  const int current = tabs_->currentIndex();
  // Worked out anew from the container: index 4 gives "workshop" and position 1, the styles view,
  // while index 2 gives "modio".
  _mode = current >= WORKSHOP_TAB_BASE ? "workshop" : "modio";
  account_bar_->setVisible(_mode == "modio");
  if (_mode == "workshop") {
    if (services_.workshop) services_.workshop->refresh_subscriptions();
    if (current - WORKSHOP_TAB_BASE == WORKSHOP_TAB_COLLECTIONS) workshop_views[WORKSHOP_TAB_COLLECTIONS]->loaded = false;
    _refresh_workshop_tab(current - WORKSHOP_TAB_BASE);
    // Leaves before the repository checks, so the Workshop views work even when the repository is
    // not configured.
    return;
  }
  account_bar_->refresh();
  if (!services_.modio || !services_.modio->is_configured()) {
    _set_all_status(NOT_CONFIGURED_TEXT);
    return;
  }
  repository::ModIO& modio = *services_.modio;
  // Each of these requests has its own mark, so what is already held is not asked for again, and
  // what is still missing is asked for at the next open.
  if (_game_data.isEmpty())
    modio.request_game({this, [this](const QJsonValue& p, int c, const QVariantList&) { _on_game_received(p, c); }});
  if (!_tags_loaded)
    modio.request_tag_options(
        {this, [this](const QJsonValue& p, int c, const QVariantList&) { _on_tags_received(p, c); }});
  if (!_guide_tags_loaded)
    modio.request_guide_tags(
        {this, [this](const QJsonValue& p, int c, const QVariantList&) { _on_guide_tags_received(p, c); }});
  if (_is_logged_in() && !_subscribed_loaded) _load_subscribed();
  _refresh_tab(current);
}

void ModIOBrowser::set_uploads_available(bool available) {
  uploads_available = available;
  for (const QList<ModIOTabView*>* side : {&views, &workshop_views}) {
    for (ModIOTabView* view : *side) view->set_upload_visible(available);
  }
}

void ModIOBrowser::reload_current() {
  if (_mode == "workshop") {
    _reload_current(true);
    return;
  }
  if (!views.isEmpty()) _reload_tab(tabs_->currentIndex());
}

void ModIOBrowser::_select_tab(int index) {
  collections_->close_panels();
  // Setting the index that is already current emits nothing, so the handler is called directly.
  // Pressing Mods while tab 0 shows has just unchecked that button; the handler checks it again
  // and gives the view a chance to load.
  if (tabs_->currentIndex() == index)
    _on_tab_changed(index);
  else
    tabs_->setCurrentIndex(index);
}

void ModIOBrowser::_on_tab_changed(int index) {
  if (tab_buttons.isEmpty()) return;
  // Set before the calls below because set_tab_buttons_pressed and the branch read it. Index 5
  // becomes "workshop" with position 2, the local collections.
  _mode = index >= WORKSHOP_TAB_BASE ? "workshop" : "modio";
  account_bar_->setVisible(_mode == "modio");
  // Workshop indexes are not stored, so the last repository tab is remembered across visits to the
  // Workshop.
  if (index < WORKSHOP_TAB_BASE) _last_modio_tab = index;
  _hide_tooltip();
  set_tab_buttons_pressed();
  if (_mode == "modio") {
    _refresh_tab(index);
  } else {
    const int position = index - WORKSHOP_TAB_BASE;
    // The local collections are listed anew each time they come to the front.
    if (position == WORKSHOP_TAB_COLLECTIONS && position < workshop_views.size())
      workshop_views[position]->loaded = false;
    _refresh_workshop_tab(position);
  }
  _update_footer();
}

// Makes at most one button of the two groups look pressed. With index 4 in "workshop" mode every
// repository button is unchecked and Workshop button 1 is checked. Signals are blocked so that
// setting the look is not taken for a press.
void ModIOBrowser::set_tab_buttons_pressed() {
  const int current = tabs_->currentIndex();
  for (int i = 0; i < tab_buttons.size(); ++i) {
    const QSignalBlocker block(tab_buttons[i]);
    tab_buttons[i]->setChecked(_mode == "modio" && i == current);
  }
  for (int i = 0; i < workshop_tab_buttons.size(); ++i) {
    const QSignalBlocker block(workshop_tab_buttons[i]);
    workshop_tab_buttons[i]->setChecked(_mode == "workshop" && i == current - WORKSHOP_TAB_BASE);
  }
}

// Turns a container index into its view, or null when there is none. Index 4 gives
// workshop_views[1]; -1, the container's answer when it has no tab, gives null, as does 3 when no
// Workshop views were built.
ModIOTabView* ModIOBrowser::_view_at(int index) const {
  if (index >= 0 && index < views.size()) return views[index];
  const int w = index - WORKSHOP_TAB_BASE;
  if (w >= 0 && w < workshop_views.size()) return workshop_views[w];
  return nullptr;
}

// In "modio" mode a Workshop index gives null instead of a view of the other kind, so callers
// check the result.
ModIOTabView* ModIOBrowser::_current_view() const {
  const int current = tabs_->currentIndex();
  if (_mode == "workshop") return _view_at(current);
  return current >= 0 && current < views.size() ? views[current] : nullptr;
}

int ModIOBrowser::_page_size_for(const ModIOTabView* view) const {
  // The cast only lets contains() compare the pointer; the view is not changed. A null view gets
  // the repository's page size.
  return view && workshop_views.contains(const_cast<ModIOTabView*>(view)) ? WORKSHOP_PAGE_SIZE : PAGE_SIZE;
}

void ModIOBrowser::_reload_index(int index, bool reset) {
  if (index >= WORKSHOP_TAB_BASE) {
    _load_workshop_tab(index - WORKSHOP_TAB_BASE, reset);
    return;
  }
  _load_tab(index, reset);
}

void ModIOBrowser::_reload_current(bool reset) { _reload_index(tabs_->currentIndex(), reset); }

void ModIOBrowser::_on_view_upload_pressed(int index) {
  _hide_tooltip();
  // All Workshop tabs share one signal, while each repository tab has its own.
  if (index >= WORKSHOP_TAB_BASE)
    Q_EMIT upload_workshop_requested();
  else if (index == TAB_MODS)
    Q_EMIT upload_mod_requested();
  else if (index == TAB_COLLECTIONS)
    Q_EMIT upload_collection_requested();
  else
    Q_EMIT upload_guide_requested();
}

// Asks whether the tabs themselves were hidden, not whether they can be seen: isVisible() would
// also be false while the whole window is closed.
bool ModIOBrowser::tabs_shown() const { return !tabs_->isHidden(); }

bool ModIOBrowser::_is_logged_in() const { return services_.auth && services_.auth->is_logged_in(); }

// A false result means the caller should stop. The refused action is not remembered here, so the
// player presses again after signing in.
bool ModIOBrowser::_require_login() {
  if (_is_logged_in()) return true;
  account_bar_->open_auth_window();
  return false;
}

// ---- Subscriptions and sign-in changes ----

void ModIOBrowser::_load_subscribed() {
  if (!services_.modio) return;
  const QString token = services_.auth ? services_.auth->access_token() : QString();
  services_.modio->request_subscribed(
      token, 0, SUBSCRIBED_LIMIT,
      {this, [this, generation = _subscribed_generation](const QJsonValue& parsed, int, const QVariantList&) {
        // The generation is the one at the time of asking. If the list was requested at 3 and a
        // sign-out raised the counter to 4, the late answer is dropped and cannot bring back the
        // old account's marks. An invalid answer leaves _subscribed_loaded false, so the next open
        // asks again.
        if (generation != _subscribed_generation || !_valid_page(parsed)) return;
        _subscribed_loaded = true;
        // The answer replaces the set instead of adding to it, so mods unsubscribed elsewhere lose
        // their mark.
        _subscribed_ids.clear();
        for (const QJsonValue& entry : parsed.toObject().value("data").toArray()) {
          if (!entry.isObject() || !entry.toObject().contains("id")) continue;
          _subscribed_ids.insert(id_text(entry.toObject().value("id")));
          _cache_mod(entry.toObject());
        }
        _update_all_subscribe_states();
      }});
}

void ModIOBrowser::_reload_subscribed_views() {
  for (ModIOTabView* view : views) {
    // Views behind the front one are only marked and load when next shown; the front one is
    // reloaded below, unless the tabs are hidden.
    if (view->subscribed_only) view->loaded = false;
  }
  ModIOTabView* current = _current_view();
  if (current && current->subscribed_only && _mode == "modio" && tabs_shown()) _reload_tab(current->index);
}

void ModIOBrowser::_on_auth_changed() {
  collections_->on_auth_changed();
  // Raised before _load_subscribed, so the new request carries the new number and only older
  // answers are dropped.
  ++_subscribed_generation;
  _subscribed_ids.clear();
  _subscribed_loaded = false;
  _update_all_subscribe_states();
  if (_is_logged_in()) _load_subscribed();
  _reload_filter_views();
  if (tabs_shown() && _mode == "modio") _refresh_tab(tabs_->currentIndex());
}

// The account's numeric id may become known only now, after the sign-in itself, so views filtered
// by author or subscription are loaded again.
void ModIOBrowser::_on_user_updated() { _reload_filter_views(); }

void ModIOBrowser::_reload_filter_views() {
  for (ModIOTabView* view : views) {
    // A view with neither filter shows the same list to every account and keeps its page.
    if (view->author.isEmpty() && !view->subscribed_only) continue;
    // A page on its way was asked for by the account before; it loads again when next shown.
    view->loaded = false;
    view->searching = false;
    // Makes the answer under way stale, for example 7 against a view now at 8. Such an answer is
    // ignored, which is why searching is ended here and not left to it.
    ++view->generation;
  }
  ModIOTabView* current = _mode == "modio" ? _current_view() : nullptr;
  if (current && (!current->author.isEmpty() || current->subscribed_only) && tabs_shown())
    _reload_tab(current->index);
}

// ---- Cards and rows ----

void ModIOBrowser::_cache_mod(const QJsonObject& record) {
  // Stores or replaces a record and makes it the newest. _mod_cache and _mod_cache_order must hold
  // the same ids, so both change together here; a record without an id is ignored.
  const QString id = id_text(record.value("id"));
  if (id.isEmpty()) return;
  _mod_cache.insert(id, record);
  // Taking the id out first keeps it in the order list once, however often its record is cached.
  _mod_cache_order.removeOne(id);
  _mod_cache_order.append(id);
  if (_mod_cache.size() <= MOD_CACHE_RECORDS) return;
  // The least recently cached go first, never one a card shows: its buttons read its record.
  QSet<QString> shown;
  for (const ModIOBrowserRow* card : _all_rows()) shown.insert(card->mod_id);
  if (collections_)
    for (auto it = collections_->collection_detail_rows.cbegin(); it != collections_->collection_detail_rows.cend(); ++it)
      shown.insert(it.key());
  if (!detail_->mod_id.isEmpty()) shown.insert(detail_->mod_id);
  // The index moves on only past a shown record, since a removal brings the next one into its
  // place. With 501 records and the oldest on a card, the oldest is skipped, the second is removed
  // and the loop ends at 500. If too many are shown, the cache stays above the limit.
  for (qsizetype i = 0; i < _mod_cache_order.size() && _mod_cache.size() > MOD_CACHE_RECORDS;) {
    const QString old = _mod_cache_order[i];
    if (shown.contains(old)) {
      ++i;
      continue;
    }
    _mod_cache.remove(old);
    _mod_cache_order.removeAt(i);
  }
}

ModIOBrowserRow* ModIOBrowser::_spawn_mod_row(ModIOTabView* view, const QJsonObject& record) {
  const QString id = id_text(record.value("id"));
  // A view holds one card per id. A repeated entry returns the card as it is, and the new record
  // is neither cached nor shown.
  if (ModIOBrowserRow* existing = view->rows.value(id)) return existing;
  _cache_mod(record);
  // Made inside its list: a card moved into the styled tree afterwards has every part restyled.
  auto* card = new ModIOBrowserRow(view->list);
  view->add_entry(card);
  card->set_card_width(_card_width);
  card->set_compact(_compact);
  // Repository marks may still be missing if the subscribed list has not arrived;
  // _update_all_subscribe_states sets them when it does.
  const bool subscribed = workshop_views.contains(view) && services_.workshop
                              ? services_.workshop->is_item_subscribed(id)
                              : _subscribed_ids.contains(id);
  // Wired and listed before setup: setup asks for the thumbnail, and a picture already in memory is
  // answered at once, to the cards listed by then.
  wire_card(card);
  wire_tooltip(card);
  view->rows.insert(id, card);
  card->setup(record, subscribed);
  _set_card_states(card);
  return card;
}

ModIORows* ModIOBrowser::_add_collection_row(ModIOTabView* view, const QJsonObject& record) {
  auto* row = new ModIORows();
  row->kind = ModIORows::KIND_COLLECTION;
  view->add_entry(row);
  row->setup(record);
  // Slots run in the order they were connected, so the tooltip is gone before the collection
  // opens.
  connect(row, &ModIORows::mods_pressed, this, &ModIOBrowser::_hide_tooltip);
  connect(row, &ModIORows::page_pressed, this, &ModIOBrowser::_hide_tooltip);
  connect(row, &ModIORows::mods_pressed, collections_, &BrowserCollections::open_collection);
  connect(row, &ModIORows::page_pressed, collections_, &BrowserCollections::_on_open_collection_page_pressed);
  return row;
}

ModIORows* ModIOBrowser::_add_guide_row(ModIOTabView* view, const QJsonObject& record) {
  auto* row = new ModIORows();
  row->kind = ModIORows::KIND_GUIDE;
  view->add_entry(row);
  row->setup(record);
  connect(row, &ModIORows::open_pressed, this, &ModIOBrowser::_hide_tooltip);
  connect(row, &ModIORows::open_pressed, collections_, &BrowserCollections::_on_open_guide_pressed);
  return row;
}

// Gathers the cards of the views alone. Cards in an open collection are kept by collections_, so
// callers that need them add them. A mod listed in two views appears twice, once per card.
QList<ModIOBrowserRow*> ModIOBrowser::_all_rows() const {
  QList<ModIOBrowserRow*> all;
  for (const QList<ModIOTabView*>* side : {&views, &workshop_views}) {
    for (ModIOTabView* view : *side) {
      for (ModIOBrowserRow* card : view->rows) all.append(card);
    }
  }
  return all;
}

void ModIOBrowser::_update_all_subscribe_states() {
  // Through the setters, so the buttons show the new marks too. Workshop items are the Workshop
  // client's to tell.
  const auto subscribed = [this](const QString& id, bool workshop) {
    if (workshop) return services_.workshop && services_.workshop->is_item_subscribed(id);
    return _subscribed_ids.contains(id);
  };
  QList<ModIOBrowserRow*> cards = _all_rows();
  if (collections_) cards += collections_->collection_detail_rows.values();
  for (ModIOBrowserRow* card : cards) {
    // Either mark is enough to treat the card as a Workshop item.
    const bool workshop = card->workshop || card->mod_data.value("workshop").toBool();
    // Workshop items do not depend on the repository account, so their cards count as signed in
    // even when the player is not.
    card->set_signed_in(workshop || _is_logged_in());
    card->set_subscribed(subscribed(card->mod_id, workshop));
  }
  // An empty id means that the page holds no mod.
  if (!detail_->mod_id.isEmpty()) {
    detail_->set_signed_in(detail_->workshop || _is_logged_in());
    detail_->set_subscribed(subscribed(detail_->mod_id, detail_->workshop));
  }
}

// ---- Layout, compact switch, back gesture ----

void ModIOBrowser::adjust_ui(bool is_mobile) {
  sidebar_->setMinimumWidth(is_mobile ? MOBILE_SIDEBAR_WIDTH : SIDEBAR_WIDTH);
  // The Workshop section shows on desktop machines while the run's Workshop is available.
  workshop_section_->setVisible(!mobile_device() && workshop_available());
  account_bar_->set_compact(is_mobile);
  // Zero lets the contents shrink to a narrow screen; the desktop layout keeps room for
  // CONTENT_WIDTH.
  contents_->setMinimumWidth(is_mobile ? 0 : CONTENT_WIDTH);
  contents_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Kept in a member as well as passed to the views, because cards made later read it in
  // _spawn_mod_row.
  _card_width = is_mobile ? MOBILE_CARD_WIDTH : CARD_WIDTH;
  for (const QList<ModIOTabView*>* side : {&views, &workshop_views}) {
    for (ModIOTabView* view : *side) view->set_card_width(_card_width);
  }
}

void ModIOBrowser::_on_compact_toggled(bool pressed) {
  // Stored first for the same reason as the card width: cards spawned by a later page take the
  // setting from here.
  _compact = pressed;
  for (const QList<ModIOTabView*>* side : {&views, &workshop_views}) {
    for (ModIOTabView* view : *side) view->set_compact(pressed);
  }
  for (ModIOBrowserRow* card : _all_rows()) card->set_compact(pressed);
  if (mobile_ui()) {
    if (UIManager* ui = UIManager::instance()) ui->reapply_menu(this);
  }
}

void ModIOBrowser::_on_swiped_back() {
  // The gesture is reported by the shared UIManager, so it can arrive while this window is closed.
  if (isHidden()) return;
  _hide_tooltip();
  // An open collection panel takes the gesture as one step back; the window closes only when no
  // panel shows.
  if (collections_->panel_shown()) {
    collections_->step_back();
    return;
  }
  _on_close_clicked();
}

void ModIOBrowser::_on_close_clicked() {
  _hide_tooltip();
  // Hides without deleting, so the views keep their cards and queries for the next open().
  // Listeners to closed() find the window already hidden.
  hide();
  Q_EMIT closed();
}

}  // namespace app
