#pragma once
// The mod browser: a window in which the player lists, searches and filters what the mod repository
// service (Trovix) offers, in views held by one tab container and chosen from the sidebar's tab
// buttons. Each view keeps its cards, rows and query state while others are shown, and loads again
// only when its query changes, a sign-in change touches its filters, or a load of it never succeeded.
//
// Answers to replaced loads are dropped: every load raises its view's generation, the request carries
// the view's index and that generation, and an answer whose generation is no longer the view's is
// ignored, whatever order answers come back in (some come before the request call returns).
//
// The Workshop views (tabs 3 to 5) load through the run's Workshop client instead: one token counter
// serves the three, each load's token is stored as its view's generation, and an answer whose token
// is no view's generation is dropped. They exist only when the run has a Workshop client; their
// section shows while the client is available, on desktop machines.
//
// Opening a card shows the detail page over the views; its comments come from the repository or from
// the Workshop client. The collection panels join later.
//
// Hovering a card's picture, or pressing a card with the right button, shows its hover text in a
// floating panel beside the window (ModIOBrowserTooltip.cpp); every action that changes what is shown
// hides it.
//
// The class's own files, side by side in this folder:
//   ModIOBrowser.cpp          building the window, its tabs and views, sign-in, the cards, the layout
//   ModIOBrowserQueries.cpp   the repository views' loads, answers, status texts, paging and controls
//   ModIOBrowserWorkshop.cpp  the Workshop views: building, loads, answers and install state
//   ModIOBrowserDetail.cpp    the detail page: opening, filling, its buttons and the Workshop answers
//   ModIOBrowserTooltip.cpp   the description tooltips
//   ModIOBrowserWiring.cpp    the actions, cards, page and collection panels joined to the browser

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/core/Window.h"
#include "app/screens/browser/ModIOTabView.h"
#include "repository/ModIO.h"

namespace repository {
class ModIOAuth;
class WorkshopAPI;
}  // namespace repository
namespace mods::repository {
class InstallStore;
}

class QFrame;
class QHideEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QUrl;
class QTabWidget;
class QVBoxLayout;

namespace app {

class BrowserActions;
class BrowserAuth;
class BrowserCollections;
class Global;
class ModIOAccountBar;
class ModIOBrowserRow;
class ModIODetail;
class ModIORows;
class ThumbnailLoader;

class ModIOBrowser : public Window {
  Q_OBJECT

 public:
  static constexpr int PAGE_SIZE = 48;
  static constexpr int WORKSHOP_PAGE_SIZE = 50;
  static constexpr int GRID_COLUMNS = 4;
  static constexpr int CARD_WIDTH = 128;
  static constexpr int MOBILE_CARD_WIDTH = 128;
  static constexpr int SIDEBAR_WIDTH = 96;
  static constexpr int MOBILE_SIDEBAR_WIDTH = 96;
  static constexpr int CONTENT_WIDTH = 512;
  static constexpr int GRID_GAP = 0;
  static constexpr int TAB_MODS = 0;
  static constexpr int TAB_COLLECTIONS = 1;
  static constexpr int TAB_GUIDES = 2;
  static constexpr int WORKSHOP_TAB_BASE = 3;
  static constexpr int WORKSHOP_TAB_EXPLORE = 0;
  static constexpr int WORKSHOP_TAB_STYLES = 1;
  static constexpr int WORKSHOP_TAB_COLLECTIONS = 2;
  static constexpr int SUBSCRIBED_LIMIT = 100;
  static constexpr int TOOLTIP_WIDTH = 300;
  static constexpr int TOOLTIP_MAX_LINES = 18;
  static constexpr int TOOLTIP_PAD = 8;
  // The panel stands this far right of and below the pointer, in the canvas's pixels.
  static constexpr int TOOLTIP_OFFSET = 14;
  static constexpr int SHORT_LABEL_LENGTH = 28;
  static constexpr const char* NOT_CONFIGURED_TEXT =
      "Trovix is not configured. Set game_id and api_key in modloader/modio/modio.cfg.";
  static const QStringList TAB_NAMES;
  static const QStringList WORKSHOP_TAB_NAMES;
  static const QStringList WORKSHOP_TAG_OPTIONS;
  static const OptionTable WORKSHOP_SORT_OPTIONS;
  static const OptionTable MOD_SORT_OPTIONS;
  static const OptionTable COLLECTION_SORT_OPTIONS;
  static const OptionTable GUIDE_SORT_OPTIONS;
  static const OptionTable TIMESPAN_OPTIONS;

  struct Services {
    repository::ModIO* modio = nullptr;                       // none: not configured
    repository::ModIOAuth* sign_in = nullptr;                 // the sign-in service; none: never signed in
    BrowserAuth* auth = nullptr;                              // in place of the sign-in service (tests)
    Global* global = nullptr;                                 // none: the desktop layout, not a mobile device
    repository::WorkshopAPI* workshop = nullptr;              // none: no Workshop views
    mods::repository::InstallStore* install_store = nullptr;  // the local Workshop collections
    std::function<void(const QUrl&)> open_store_page = nullptr;  // none: the system's web browser
  };
  // The run's repository services.
  static Services run_services(Global* global);

  explicit ModIOBrowser(Services services, QWidget* parent = nullptr);
  ~ModIOBrowser() override;

  // Set by the opener.
  QObject* menu = nullptr;

  void open();
  void reload_current();
  // The views' upload buttons show once the opener can open the upload forms they ask for.
  void set_uploads_available(bool available);
  void adjust_ui(bool is_mobile);

  // ---- Views and tabs ----
  ModIOTabView* _view_at(int index) const;
  ModIOTabView* _current_view() const;
  int _page_size_for(const ModIOTabView* view) const;
  void _select_tab(int index);
  void _on_tab_changed(int index);
  void _reload_index(int index, bool reset = true);
  void _reload_current(bool reset = true);
  bool _is_logged_in() const;
  // Signed in; otherwise the account bar opens the sign-in window.
  bool _require_login();
  void _reload_subscribed_views();
  ModIOBrowserRow* _spawn_mod_row(ModIOTabView* view, const QJsonObject& record);
  ModIORows* _add_collection_row(ModIOTabView* view, const QJsonObject& record);
  ModIORows* _add_guide_row(ModIOTabView* view, const QJsonObject& record);
  void _cache_mod(const QJsonObject& record);
  void _update_all_subscribe_states();
  QList<ModIOBrowserRow*> _all_rows() const;

  // ---- Workshop views ----
  void _setup_workshop();
  void _build_workshop_views();
  const OptionTable& _workshop_sort_options_for(int position) const;
  void _select_workshop_tab(int position);
  void _refresh_workshop_tab(int position);
  void _load_workshop_tab(int position, bool reset);
  void _render_workshop_collections(ModIOTabView* view);
  ModIORows* _add_workshop_collection_row(ModIOTabView* view, const QJsonObject& collection);
  void _on_workshop_filter_selected(int entry, int index);
  void _on_workshop_loaded(const QJsonArray& items, qint64 total, qint64 token);
  void _on_workshop_superseded(qint64 token);
  void _on_workshop_failed(const QString& message, qint64 token);
  ModIOTabView* _workshop_view_for_token(qint64 token) const;
  void _on_workshop_subscriptions_changed();
  // Install events, shown on the detail page while it holds the item (the cards' status joins with
  // the card).
  void _on_workshop_install_started(qint64 item_id, const QString& title);
  void _on_workshop_install_progress(qint64 item_id, qint64 downloaded, qint64 total);
  void _on_workshop_install_finished(qint64 item_id, const QJsonObject& entry);
  void _on_workshop_install_failed(qint64 item_id, const QString& message);
  void _on_workshop_removed(qint64 item_id);
  void _on_workshop_library_changed(qint64 item_id);
  void _refresh_workshop_state(const QString& item_id);
  ModIODetail* _detail_holding(qint64 item_id) const;
  QList<ModIOBrowserRow*> _workshop_cards_of(const QString& id) const;
  void _show_workshop_status(qint64 item_id, const QString& text);
  // {workshop_state: the install store entry's state or "", time_updated: its time or 0}.
  QJsonObject _workshop_install_state(const QString& item_id) const;
  bool workshop_available() const;

  // ---- Detail page ----
  void _open_detail(const QJsonObject& record);
  void _show_browser();
  void _on_detail_page_pressed(const QString& mod_id);
  void _on_workshop_details_loaded(qint64 item_id, const QJsonObject& details);
  void _on_workshop_comments_loaded(qint64 item_id, const QJsonArray& comments);
  void _on_workshop_comments_failed(qint64 item_id, const QString& message);
  void _on_workshop_vote_loaded(qint64 item_id, bool voted_up, bool voted_down, bool skipped);
  void _on_workshop_vote_set(qint64 item_id, bool voted_up, qint64 result);
  void _on_workshop_vote_failed(qint64 item_id, const QString& message);
  void _on_workshop_details_failed(qint64 item_id, const QString& message);
  // The repository mod's record, read again; its answer refreshes the page and the cards of the id.
  void _request_detail_mod(const QString& id);
  void _on_detail_mod_received(const QString& id, const QJsonValue& parsed, int code);
  void _on_edit_pressed(const QString& id);
  // Asks first (delete_dialog); only the dialog's Delete goes on.
  void _on_delete_pressed(const QString& id);
  void _on_delete_confirmed();
  void _on_item_deleted(const QString& id);
  // The text in the status of what is in front: the page, the collection editor, the collection
  // detail, else the current view.
  void status_line(const QString& text);
  ModIODetail* detail() const { return detail_; }
  Window* delete_dialog() const { return delete_dialog_; }

  // ---- Sign-in changes (the owner connects the sign-in service's signals here) ----
  void _on_auth_changed();
  void _on_user_updated();
  void _reload_filter_views();
  void _load_subscribed();

  // ---- Description tooltips (ModIOBrowserTooltip.cpp) ----
  // The card's hover text and the pointer's global position.
  void _on_description_hovered(const QString& mod_id, const QString& text, QPoint pos);
  void _on_description_clicked(const QString& mod_id, const QString& text, QPoint pos);
  void _on_description_left(const QString& mod_id);
  void _on_scroll_drag_started();
  void _show_tooltip(const QString& text, QPoint pos);
  void _hide_tooltip();
  // Lines of at most TOOLTIP_WIDTH pixels in the label's font, at most TOOLTIP_MAX_LINES of them.
  QString _wrap_tooltip_text(const QString& text) const;
  bool tooltip_shown() const;

  // ---- Back gesture and closing ----
  void _on_swiped_back();
  void _on_close_clicked();

  // ---- Repository queries and paging ----
  void _refresh_tab(int index);
  void _reload_tab(int index);
  void _load_tab(int index, bool reset);
  bool _creator_filter_ready(ModIOTabView* view);
  repository::Params _mod_params(const ModIOTabView* view) const;
  repository::Params _collection_params(const ModIOTabView* view) const;
  repository::Params _guide_params(const ModIOTabView* view) const;
  void _apply_author_filter(repository::Params& params, const ModIOTabView* view) const;
  std::int64_t _timespan_timestamp(const QString& key) const;
  // One page of a repository view: the answer checked (failure shown), then each object entry as a row.
  void _take_page(const QJsonValue& parsed, const QVariantList& binds, const QString& failure,
                  const std::function<void(ModIOTabView*, const QJsonObject&)>& add_row);
  void _on_mods_received(const QJsonValue& parsed, int code, const QVariantList& binds);
  void _on_collections_received(const QJsonValue& parsed, int code, const QVariantList& binds);
  void _on_guides_received(const QJsonValue& parsed, int code, const QVariantList& binds);
  static bool _valid_page(const QJsonValue& parsed);
  static std::int64_t _clamped_total(std::int64_t reported, std::int64_t offset, std::int64_t received);
  void _refresh_view_status(ModIOTabView* view);
  void _update_footer();
  void _update_view_page(ModIOTabView* view);
  void _on_prev_pressed(int index);
  void _on_next_pressed(int index);
  void _park_paging_focus(ModIOTabView* view, bool next);
  void _on_search_submitted(int index);
  void _on_search_pressed(int index);
  void _on_sort_selected(int entry, int index);
  void _on_author_selected(int entry, int index);
  void _on_subscribed_toggled(bool pressed, int index);
  void _on_filter_selected(int entry, int index);
  void _on_timespan_selected(int entry, int index);
  void _on_compact_toggled(bool pressed);
  void _on_view_upload_pressed(int index);
  void _on_game_received(const QJsonValue& parsed, int code);
  void _on_tags_received(const QJsonValue& parsed, int code);
  void _on_guide_tags_received(const QJsonValue& parsed, int code);
  void _fill_filter_options(ModIOTabView* view, const QJsonArray& groups);
  static QString _short_label(const QString& text, int max_length = SHORT_LABEL_LENGTH);
  void _set_all_status(const QString& text);
  static QString _http_label(int code);
  static QString _error_hint(int code);

  // ---- State ----
  QList<QPushButton*> tab_buttons;
  QList<QPushButton*> workshop_tab_buttons;
  QList<ModIOTabView*> views;
  QList<ModIOTabView*> workshop_views;
  QString _mode = "modio";
  int _last_modio_tab = 0;
  // Records by id for the cards' actions; at most MOD_CACHE_RECORDS beyond those cards show.
  static constexpr qsizetype MOD_CACHE_RECORDS = 500;
  QHash<QString, QJsonObject> _mod_cache;
  QList<QString> _mod_cache_order;  // least recently cached first
  QSet<QString> _subscribed_ids;
  bool _subscribed_loaded = false;
  // Raised at every sign-in change: a list asked for under an earlier sign-in is dropped.
  std::int64_t _subscribed_generation = 0;
  QJsonObject _game_data;
  bool _tags_loaded = false;
  bool _guide_tags_loaded = false;
  bool _compact = false;
  int _card_width = CARD_WIDTH;
  bool uploads_available = false;
  qint64 _workshop_token = 0;
  // Workshop items with an install job under way: their subscribe button waits.
  QSet<QString> _workshop_busy;
  // The page whose paging button had the focus when pressed, and which one (Next or Prev).
  QPointer<ModIOTabView> _paging_focus;
  bool _paging_focus_next = false;
  // The floating panel lives in the window's parent, which may free it first.
  QPointer<QFrame> _tooltip_panel;
  QPointer<QLabel> _tooltip_label;
  QString _tooltip_mod_id;
  bool _tooltip_pinned = false;

  // Seconds since 1970 for the time-span filters; tests fix it.
  std::function<std::int64_t()> now_seconds;

  // ---- Parts ----
  QTabWidget* tabs() const { return tabs_; }
  QWidget* sidebar() const { return sidebar_; }
  QWidget* contents() const { return contents_; }
  QWidget* workshop_section() const { return workshop_section_; }
  QPushButton* close_button() const { return close_; }
  QPushButton* modio_link() const { return modio_link_; }
  ModIOAccountBar* account_bar() const { return account_bar_; }
  // What an item's presses do (subscribe, rate, page link); its signals come back to the cards.
  BrowserActions* actions() const { return actions_; }
  BrowserCollections* collections() const { return collections_; }
  ThumbnailLoader* thumbnails() const { return thumbs_; }

 Q_SIGNALS:
  void upload_mod_requested();
  void upload_collection_requested();
  void upload_guide_requested();
  void upload_workshop_requested();
  void closed();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void build_views();
  void connect_actions();
  // The card's, the page's and the collection panels' presses and pictures (ModIOBrowserWiring.cpp).
  void connect_pieces();
  void wire_card(ModIOBrowserRow* card);
  // The tooltip panel and what hides it (ModIOBrowserTooltip.cpp).
  void build_tooltip();
  void wire_tooltip(ModIOBrowserRow* card);
  // A left press or a touch on the window while the tooltip shows.
  void dismiss_tooltip_at(QPointF global_point);
  void _load_detail_pictures();
  // The card's kind, sign-in and install state, once it is set up.
  void _set_card_states(ModIOBrowserRow* card);
  // The page's own presses and the Workshop client's answers for it (ModIOBrowserDetail.cpp).
  void connect_detail();
  // Every card of the id: the tabs' and the open collection's.
  QList<ModIOBrowserRow*> _cards_of(const QString& id) const;
  void register_touch();
  void set_tab_buttons_pressed();
  bool tabs_shown() const;
  bool mobile_device() const;
  bool mobile_ui() const;
  repository::Callback answer_to(void (ModIOBrowser::*method)(const QJsonValue&, int, const QVariantList&),
                                 QVariantList binds);
  ModIOTabView* answered_view(const QVariantList& binds) const;

  Services services_;
  std::unique_ptr<BrowserAuth> own_auth_;
  BrowserActions* actions_ = nullptr;
  ThumbnailLoader* thumbs_ = nullptr;
  ModIOAccountBar* account_bar_ = nullptr;
  QPushButton* close_ = nullptr;
  QWidget* sidebar_ = nullptr;
  QScrollArea* nav_scroll_ = nullptr;
  QWidget* modio_section_ = nullptr;
  QWidget* workshop_section_ = nullptr;
  QPushButton* modio_link_ = nullptr;
  QPushButton* steam_link_ = nullptr;
  QWidget* tab_bar_ = nullptr;
  QWidget* workshop_tab_bar_ = nullptr;
  QWidget* contents_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  ModIODetail* detail_ = nullptr;
  // The comments answer of the repository mod the page holds; a later open drops earlier ones.
  std::int64_t detail_generation_ = 0;
  Window* delete_dialog_ = nullptr;
  QString delete_id_;
  bool delete_workshop_ = false;
  BrowserCollections* collections_ = nullptr;
  // Watches the window's presses while the tooltip shows.
  QObject* tooltip_watch_ = nullptr;
};

}  // namespace app
