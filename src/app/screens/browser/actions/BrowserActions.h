#pragma once
// What the browser does when the player presses an item's actions: subscribing and unsubscribing
// (with the repository's download into the inbox, installed at the next start, or the Workshop
// client's install and removal), ratings and votes, editing and deleting one's own items, and the
// item's page link. It never touches a card or the page: every change of an item's marks goes out as a
// signal keyed by the item id, and the browser hands it to each card of the id and to the page when it
// holds the id.
//
// A download records the signed-in account's real id with its pending install: the health check
// later deletes only that account's records, so an id of 0 would make them everybody's.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

class QTimer;
class QUrl;

namespace files {
class FileManager;
}
namespace mods::repository {
class InstallStore;
}
namespace repository {
class ModIO;
class WorkshopAPI;
struct ModFileLookup;
}  // namespace repository

namespace app {

class BrowserAuth;

class BrowserActions : public QObject {
  Q_OBJECT

 public:
  struct Services {
    repository::ModIO* modio = nullptr;           // none: not configured
    BrowserAuth* auth = nullptr;                  // none: never signed in
    repository::WorkshopAPI* workshop = nullptr;  // none: no Workshop
    std::filesystem::path user_dir;               // the install store's folders
    std::filesystem::path mods_dir;
    files::FileManager* files = nullptr;  // queues removals for the next start
  };

  struct Job {
    QString mod_id;
    std::int64_t size = 0;
    QString dest;
  };

  // mod_cache and subscribed_ids are the browser's own, read and changed here; both outlive this.
  BrowserActions(Services services, QHash<QString, QJsonObject>* mod_cache, QSet<QString>* subscribed_ids,
                 QObject* parent = nullptr);
  ~BrowserActions() override;

  void set_workshop(repository::WorkshopAPI* workshop);
  repository::WorkshopAPI* workshop() const { return services_.workshop; }

  // ---- Presses (a card's or the page's signals) ----
  void subscribe_pressed(const QString& id, bool workshop_mode);
  void rate_pressed(const QString& id, int rating, bool workshop_mode);
  // record: the page's record when it holds the id, else empty (the cache is read); fallback: the
  // first card's page address.
  void page_pressed(const QString& id, const QJsonObject& record, const QString& fallback_url,
                    bool workshop_mode);
  // One's own item: a Workshop item goes to the Workshop upload form; a repository mod is edited on
  // its page on the service (record and fallback as for page_pressed).
  void edit_pressed(const QString& id, const QJsonObject& record, const QString& fallback_url,
                    bool workshop_mode);
  // After the player confirmed: deleted on the service or the Workshop; `deleted` or a status line
  // follows.
  void delete_confirmed(const QString& id, bool workshop_mode);

  // ---- Install states ----
  QJsonObject install_state_for(const QString& id) const;
  QJsonObject workshop_install_state(const QString& id) const;

  // Store and community pages (the repository's own go through its client); the system browser unless
  // the owner sets another.
  std::function<void(const QUrl&)> external_opener;
  // A repository address goes through the repository client's opener, a page of the store's community
  // site through external_opener; anything else is dropped. True when it went to one of them.
  bool _open_external(const QString& url);
  // https, then the community host of `community_origin` or its www subdomain, then "/", compared in
  // lower case; an origin that is not https makes no address a community page.
  static bool _is_workshop_url(const QString& url, const QString& community_origin);

  // ---- Download progress: read every frame while downloads are on their way ----
  bool has_downloads() const { return !_download_jobs.isEmpty(); }
  void poll_progress();
  const QList<Job>& download_jobs() const { return _download_jobs; }

  static QString _http_label(int code);
  static QString _error_hint(int code);
  static QString _fmt_bytes(std::int64_t bytes);

 Q_SIGNALS:
  void row_busy(const QString& id, bool busy);
  void row_status(const QString& id, const QString& text);
  void subscription_changed(const QString& id);
  void install_state_changed(const QString& id, const QJsonObject& state);
  void status_line(const QString& text);
  void page_status(const QString& id, const QString& text);
  void rating_saved(const QString& id);
  void deleted(const QString& id);
  void upload_workshop_requested();
  void sign_in_required();
  void subscribed_views_changed();
  void mod_uninstalled(const QString& zip_path);

 private:
  bool is_workshop(const QString& id, bool workshop_mode) const;
  bool require_login();
  QString token() const;
  mods::repository::InstallStore store() const;
  void refresh_states(const QString& id);
  void fail(const QString& id, const QString& status, const QString& line);

  void _on_workshop_subscribe(const QString& id);
  void _install_workshop_item(const QString& id);
  void _remove_workshop_item(const QString& id);
  void _on_subscription_done(const QString& id, int code);
  void _delete_installed_mod(const QString& id);
  void _start_download(const QString& id);
  void _on_file_found(const QString& id, const repository::ModFileLookup& found);
  void _begin_download(const QString& id, const QJsonObject& file, const QString& url);
  void _on_download_finished(const QString& id, const QJsonObject& file, bool ok, const QString& payload);
  void _start_next_download_status();
  void _on_rating_done(const QString& id, int code);
  void _on_modio_delete_done(const QString& id, int code);
  void _on_workshop_item_deleted(qint64 item_id);
  void _on_workshop_delete_failed(qint64 item_id, const QString& message);

  Services services_;
  QHash<QString, QJsonObject>* mod_cache_;
  QSet<QString>* subscribed_ids_;
  QList<Job> _download_jobs;
  std::int64_t _shown_bytes = -1;
  QTimer* progress_timer_ = nullptr;
  QList<QMetaObject::Connection> workshop_connections_;
};

}  // namespace app
