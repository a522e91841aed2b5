#pragma once
// The mod browser's two collection panels over its tab pages: the collection detail (the mods of one
// repository or local collection as cards, with a subscribe-to-all for repository collections) and
// the collection editor (the player's collections for one item, each with an add/remove toggle, a
// delete button, and a name field that creates a new collection holding the item).
//
// Repository collections belong to the signed-in account and change only when the service confirms;
// local Workshop collections live in the install store's file and change at once. Every text from
// either source sits in plain-text labels.
//
// Answers for a collection that was closed or replaced are dropped: each opening raises a generation
// the request carries.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace mods::repository {
class InstallStore;
}  // namespace mods::repository

namespace repository {
class ModIO;
}  // namespace repository

namespace app {

class BrowserAuth;
class ModIOBrowser;
class ModIOBrowserRow;
class ModIORows;

class BrowserCollections : public QObject {
  Q_OBJECT

 public:
  static constexpr int STATUS_HIDDEN = 3;
  static constexpr const char* NO_COLLECTIONS_TEXT = "You have no collections yet. Create one below.";
  static constexpr const char* EMPTY_NAME_TEXT = "Enter a name for your new collection.";

  // Builds both panels, hidden, into the browser's contents.
  explicit BrowserCollections(ModIOBrowser& browser, repository::ModIO* modio, BrowserAuth* auth);

  // The local Workshop collections; none: no local editor.
  void set_install_store(mods::repository::InstallStore* store) { store_ = store; }
  // The mod detail page, which the editor hides and returns to; `holds_item`: it still shows a mod.
  void set_detail_page(QWidget* page, std::function<bool()> holds_item);

  // ---- Collection detail ----
  void open_collection(const QJsonObject& collection);
  void _render_workshop_collection_mods(const QJsonObject& collection);
  void _on_collection_mods_received(const QJsonValue& parsed, int code);
  void _close_collection_detail();
  void _on_subscribe_all_pressed();
  void _on_open_collection_page_pressed(const QJsonObject& collection);
  QString _collection_url(const QJsonObject& collection) const;
  void _on_open_guide_pressed(const QJsonObject& guide);

  // ---- Collection editor ----
  void _on_collections_pressed(const QString& item_id);
  void _show_collection_editor(const QString& default_name);
  void _open_workshop_collection_editor(const QString& item_id);
  bool _is_workshop_collections() const;
  void _on_user_collections_received(const QJsonValue& parsed, int code);
  void _on_mod_collections_received(const QJsonValue& parsed, int code);
  void _render_collection_editor();
  void _on_collection_toggle_pressed(const QJsonObject& collection);
  void _on_workshop_collection_toggle_pressed(const QJsonObject& collection);
  void _on_collection_membership_done(std::int64_t collection_id, const QString& name, bool added, int code);
  void _on_create_collection_pressed();
  void _on_collection_created(const QString& name, int code, const QJsonValue& made);
  void _on_delete_collection_pressed(const QJsonObject& collection);
  void _invalidate_workshop_collections_tab();
  void _close_collection_editor();

  // Both panels closed (tab selection, opening the browser or a mod).
  void close_panels();
  bool panel_shown() const;
  // A back swipe: the panel in front closes as its back button does.
  void step_back();
  // Signing in or out forgets the account's collections and renders an open editor again.
  void on_auth_changed();

  // ---- State ----
  QJsonObject _current_collection;
  QHash<QString, ModIOBrowserRow*> collection_detail_rows;
  std::int64_t _collection_mod_id = 0;
  QString _collection_mod_name;
  QJsonArray _user_collections;
  QSet<std::int64_t> _mod_collection_ids;
  bool _return_to_detail = false;

  // ---- Parts ----
  QWidget* detail_panel() const { return detail_; }
  QLabel* detail_title() const { return detail_title_; }
  QLabel* detail_status() const { return detail_status_; }
  // From a subscribe-to-all until the panel is cleared its line is the tally; the mods' own results
  // show on their cards.
  bool tally_shown() const { return tally_shown_; }
  QPushButton* detail_back() const { return detail_back_; }
  QPushButton* subscribe_all_button() const { return subscribe_all_; }
  QWidget* editor_panel() const { return editor_; }
  QLabel* editor_title() const { return editor_title_; }
  QLabel* editor_status() const { return editor_status_; }
  QPushButton* editor_back() const { return editor_back_; }
  QLineEdit* name_edit() const { return name_edit_; }
  QPushButton* create_button() const { return create_; }
  QList<ModIORows*> editor_rows() const;
  int detail_columns() const { return columns_; }

 Q_SIGNALS:
  // The Workshop collections view lists the local collections again the next time it is in front.
  void workshop_collections_changed();
  // A text for the browser's status line (the view in front).
  void status_line(const QString& text);
  // The subscriptions changed from here; the browser updates its cards.
  void subscriptions_changed();
  // A card of the collection detail, for the browser to wire like its tab pages' cards.
  void card_created(ModIOBrowserRow* card);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void build();
  void hide_tabs();
  void show_tabs();
  void clear_detail();
  void subscribe_answered(const QString& id, bool subscribed);
  void clear_editor();
  void place_cards();
  ModIOBrowserRow* add_card(const QJsonObject& record);
  QJsonObject cached_record(std::int64_t id) const;
  QJsonArray local_collections() const;
  QString token() const;
  static QString name_of(const QJsonObject& collection);

  ModIOBrowser& browser_;
  repository::ModIO* modio_ = nullptr;
  BrowserAuth* auth_ = nullptr;
  QPointer<QWidget> detail_page_;
  std::function<bool()> detail_holds_item_;
  std::int64_t delete_armed_ = 0;
  bool editor_local_ = false;
  mods::repository::InstallStore* store_ = nullptr;
  int detail_generation_ = 0;
  int editor_generation_ = 0;
  int columns_ = 1;
  // The ids a subscribe-to-all asked for whose answer has not come yet.
  QSet<QString> subscribing_;
  int subscribe_total_ = 0;
  int subscribe_done_ = 0;
  bool tally_shown_ = false;
  QList<QPointer<ModIOBrowserRow>> cards_;

  QWidget* detail_ = nullptr;
  QLabel* detail_title_ = nullptr;
  QLabel* detail_status_ = nullptr;
  QPushButton* detail_back_ = nullptr;
  QPushButton* subscribe_all_ = nullptr;
  QWidget* grid_box_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QWidget* editor_ = nullptr;
  QLabel* editor_title_ = nullptr;
  QLabel* editor_status_ = nullptr;
  QPushButton* editor_back_ = nullptr;
  QVBoxLayout* editor_list_ = nullptr;
  QWidget* editor_box_ = nullptr;
  QLineEdit* name_edit_ = nullptr;
  QPushButton* create_ = nullptr;
};

}  // namespace app
