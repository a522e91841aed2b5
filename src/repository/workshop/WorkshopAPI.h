#pragma once
// The game's client of the store's Workshop, on the Steam wrapper only: paged item lists as item
// records in the repository's mod-object shape ("workshop" true), install jobs (subscribe, let the
// store download, record the installed item in the install store), uninstalls, votes, details,
// comments from the item's community page, deletion of own items and the outdated items.
//
// Everything runs on the thread that owns it. The store's answers arrive as the wrapper's signals
// while something pumps it (SteamKestro::process_frame once a frame). The wrapper must outlive the
// client.
//
// Where this differs from a bare reading of the store: whatever the store gives is checked where it is
// read (types, lengths, addresses, install folders); a query whose send fails is reported at once
// instead of waiting for an answer that never comes; and an install job that shows no progress for
// job_stall_timeout_ms ends with install_failed instead of polling for ever.

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <cstdint>
#include <optional>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "store/workshop/Workshop.h"

class QNetworkReply;

namespace store {
class Steam;
class SteamKestro;
}  // namespace store
namespace mods::repository {
class InstallStore;
}

namespace repository {

struct WorkshopSettings {
  std::int64_t app_id = store::WORKSHOP_APP_ID;
  // The store's community site: item pages, the Workshop page and the comments.
  QString community_origin = store::COMMUNITY_ORIGIN;
  int poll_interval_ms = 500;
  // A job whose store state and downloaded bytes stay the same this long has failed.
  int job_stall_timeout_ms = 5 * 60 * 1000;
  int comments_timeout_ms = 20000;
  bool is_mobile_device = false;
};

class WorkshopAPI : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int64_t QUERY_RANKED_BY_VOTE = 0;
  static constexpr std::int64_t QUERY_RANKED_BY_PUBLICATION = 1;
  static constexpr std::int64_t QUERY_RANKED_BY_TREND = 3;
  static constexpr std::int64_t MATCH_ITEMS = 0;
  static constexpr std::int64_t LIST_PUBLISHED = 0;
  static constexpr std::int64_t LIST_SUBSCRIBED = 6;
  static constexpr std::int64_t SORT_CREATION_DESC = 0;
  static constexpr std::int64_t SORT_TITLE_ASC = 2;
  static constexpr std::int64_t SORT_LAST_UPDATED_DESC = 3;
  static constexpr std::int64_t SORT_SUBSCRIPTION_DESC = 4;
  static constexpr std::int64_t STATE_SUBSCRIBED = store::STATE_SUBSCRIBED;
  static constexpr std::int64_t STATE_INSTALLED = store::STATE_INSTALLED;
  static constexpr std::int64_t STATE_NEEDS_UPDATE = store::STATE_NEEDS_UPDATE;
  static constexpr std::int64_t STATE_DOWNLOADING = store::STATE_DOWNLOADING;
  static constexpr std::int64_t STATE_DOWNLOAD_PENDING = store::STATE_DOWNLOAD_PENDING;
  static constexpr std::int64_t PAGE_SIZE = 50;
  static constexpr int MAX_COMMENTS = 15;
  static constexpr std::int64_t MAX_COMMENTS_BYTES = 4 * 1024 * 1024;
  static constexpr int SUMMARY_LENGTH = 240;
  static constexpr int MAX_PREVIEW_SLOTS = 8;
  static constexpr int MAX_AUTHOR_LENGTH = 64;
  static constexpr int MAX_COMMENT_LENGTH = 8000;

  // kestro may be null (then the client is never available); install_store may be null (then nothing
  // is recorded and the entries read empty).
  WorkshopAPI(store::Steam& steam, const store::SteamKestro* kestro, mods::repository::InstallStore* install_store,
              WorkshopSettings settings = {}, QObject* parent = nullptr);
  ~WorkshopAPI() override;

  bool is_available() const;
  std::int64_t app_id() const { return settings_.app_id; }
  QString web_url() const { return web_url(settings_); }
  // The game's Workshop page on the community site of these settings.
  static QString web_url(const WorkshopSettings& settings);
  const WorkshopSettings& settings() const { return settings_; }
  // The signed-in store account (its items are the player's own); 0 without the store.
  std::int64_t account_id() const;

  void refresh_subscriptions();
  bool is_item_subscribed(std::int64_t item_id) const;
  bool is_item_subscribed(const QString& item_id) const;

  void request_browse(const QString& sort, std::int64_t offset, std::int64_t token, const QString& search = {},
                      const QString& tag = {});
  void request_subscribed(const QString& sort, std::int64_t offset, std::int64_t token, const QString& search = {},
                          const QString& tag = {});
  void request_published(const QString& sort, std::int64_t offset, std::int64_t token);

  void install(std::int64_t item_id, const QJsonObject& meta);
  void uninstall(std::int64_t item_id);
  void request_vote(std::int64_t item_id);
  void request_set_vote(std::int64_t item_id, bool vote_up);
  // The callback, when given, is invoked as target->method(QJsonObject details, QVariantList binds).
  void request_item_details(std::int64_t item_id, QObject* target = nullptr, const QString& method = {},
                            const QVariantList& binds = {});
  void request_comments(std::int64_t item_id);
  void delete_item(std::int64_t item_id);
  QList<std::int64_t> get_outdated_items();
  void update_all();

  // The store's view of the subscriptions, for the health checker: state bits (0 without the store)
  // and the subscribed ids in the store's order.
  std::int64_t item_state(std::int64_t item_id);
  QList<std::int64_t> subscribed_items();

  bool has_job(std::int64_t item_id) const { return jobs_.contains(item_id); }
  int job_count() const { return static_cast<int>(job_order_.size()); }

  // A query row as an item record; nothing for a row the rules leave out. Exposed for tests.
  std::optional<QJsonObject> _read_result(std::int64_t handle, std::int64_t index, const QJsonObject& installed_db);
  // The comments of a community item page, at most MAX_COMMENTS.
  static QJsonArray parse_comments(const QString& page);

 Q_SIGNALS:
  void browse_loaded(const QJsonArray& items, qint64 total, qint64 token);
  void browse_failed(const QString& message, qint64 token);
  // A list query replaced by a newer one before its answer: it ends here, unanswered.
  void browse_superseded(qint64 token);
  void install_started(qint64 item_id, const QString& title);
  void install_progress(qint64 item_id, qint64 downloaded, qint64 total);
  void install_finished(qint64 item_id, const QJsonObject& entry);
  void install_failed(qint64 item_id, const QString& message);
  void removed(qint64 item_id);
  void vote_loaded(qint64 item_id, bool vote_up, bool vote_down, bool vote_skipped);
  void vote_set(qint64 item_id, bool vote_up, qint64 result);
  void vote_failed(qint64 item_id, const QString& message);
  void subscriptions_changed();
  void library_changed(qint64 item_id);
  void details_loaded(qint64 item_id, const QJsonObject& details);
  void details_failed(qint64 item_id, const QString& message);
  void comments_loaded(qint64 item_id, const QJsonArray& comments);
  void comments_failed(qint64 item_id, const QString& message);
  void item_deleted(qint64 item_id);
  void delete_failed(qint64 item_id, const QString& message);

 private:
  struct Job {
    std::int64_t id = 0;
    QJsonObject meta;
    bool was_subscribed = false;
    // Progress seen at the last poll, and since when it has not changed.
    std::int64_t last_state = -1, last_bytes = -1;
    QElapsedTimer unchanged;
  };
  struct Details {
    std::int64_t handle = -1, item_id = 0;
    QPointer<QObject> target;
    bool has_target = false;
    QString method;
    QVariantList binds;
  };

  void start_list(std::int64_t handle, std::int64_t token, const QString& search, const QString& tag);
  void on_query_completed(const engine::Array& args);
  void on_details_completed(std::int64_t handle, std::int64_t result, std::int64_t rows);
  void on_vote_result(const engine::Array& args);
  void on_set_vote(const engine::Array& args);
  void on_item_deleted(const engine::Array& args);
  void poll_jobs();
  void _poll_job(std::int64_t item_id);
  void end_job(std::int64_t item_id);
  void on_comments_reply(std::int64_t item_id, QNetworkReply* reply);
  QJsonObject installed_db() const;

  store::Steam& steam_;
  const store::SteamKestro* kestro_;
  mods::repository::InstallStore* install_store_;
  WorkshopSettings settings_;
  QSet<QString> _subscribed;
  QHash<std::int64_t, Job> jobs_;
  QList<std::int64_t> job_order_;
  QTimer poll_timer_;
  std::int64_t _query_handle = -1;
  std::int64_t _query_token = 0;
  std::int64_t _pending_vote_id = 0;
  Details details_;
  QNetworkAccessManager* network_ = nullptr;
  QHash<QString, QNetworkReply*> _comment_requests;
  QHash<QString, QJsonArray> _comment_cache;
  QList<std::pair<std::string, engine::ConnectionId>> connections_;
};

}  // namespace repository
