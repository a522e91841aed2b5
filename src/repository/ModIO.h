#pragma once
// The one place the game talks to the mod repository service's API through: configuration, the
// address rules, the cached and shared JSON reads, the token-bearing reads and the writes.
//
// Every operation answers with one call (parsed, code, binds): parsed is the answer's JSON object or
// null, code the HTTP status (0 when none arrived). Some failures answer at once, before the call
// returns. No call is made when the target given has been destroyed.

#include <QElapsedTimer>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "repository/ModIODownloads.h"
#include "repository/RepositorySettings.h"

namespace repository {

struct MultipartBody;

inline constexpr int MAX_REDIRECTS = 5;
inline constexpr std::int64_t JSON_CACHE_TTL_MS = 5000;
inline constexpr std::int64_t MAX_JSON_BYTES = 4 * 1024 * 1024;
// Most bytes of answers the read cache keeps; the least recently used go first.
inline constexpr std::int64_t JSON_CACHE_BYTES = 16 * 1024 * 1024;
// The generated collection logo as PNG bytes (1280 x 720 RGBA).
QByteArray collection_logo_png();
// Why an answer that came was not taken, as callers show it.
inline constexpr const char* ANSWER_TOO_LARGE = "answer too large";
inline constexpr const char* ANSWER_NOT_VALID = "not a valid answer";
inline constexpr std::int64_t MAX_IMAGE_BYTES = 12 * 1024 * 1024;
inline constexpr std::int64_t MAX_DOWNLOAD_BYTES = std::int64_t{4} * 1024 * 1024 * 1024;
inline constexpr const char* DEFAULT_WEB_PORTAL = "steam";

// Query entries in the caller's order.
using Params = QList<QPair<QString, QVariant>>;
using AnswerFn = std::function<void(const QJsonValue& parsed, int code, const QVariantList& binds)>;

struct Callback {
  QPointer<QObject> target;  // answers are dropped once it is gone
  AnswerFn answer;
  QVariantList binds = {};
};

struct ModIOConfig {
  std::int64_t game_id = 0;
  QString api_key;
  QString web_url;
  QString web_portal = DEFAULT_WEB_PORTAL;
  bool use_test_environment = false;
};

// Reads the "modio" section's five keys from the resource-tree text, then the user's text (its keys
// win); a missing text or key keeps the earlier value or the default.
ModIOConfig read_config(const std::optional<QByteArray>& resource_text,
                        const std::optional<QByteArray>& user_text, const RepositorySettings& settings = {});

class ModIO {
 public:
  explicit ModIO(ModIOConfig config, RepositorySettings settings = {});
  ~ModIO();
  ModIO(const ModIO&) = delete;
  ModIO& operator=(const ModIO&) = delete;

  std::int64_t game_id() const { return config_.game_id; }
  const QString& api_key() const { return config_.api_key; }
  const QString& web_url() const { return config_.web_url; }
  const QString& web_portal() const { return config_.web_portal; }
  bool use_test_environment() const { return config_.use_test_environment; }
  const QString& base_url() const { return base_url_; }
  const RepositorySettings& settings() const { return settings_; }

  bool is_configured() const;
  bool is_allowed_url(const QString& address) const;
  bool is_allowed_image_url(const QString& address) const;
  QString get_write_base_url() const { return base_url_; }

  // Opens a checked page for the player. `system_browser`: the page must open in the system's web
  // browser (the terms and privacy pages); other pages may go to the store client's overlay.
  using WebOpener = std::function<void(const QUrl& url, bool system_browser)>;
  // The front end sets it; this library opens nothing itself. Unset: pages are not opened.
  void set_web_opener(WebOpener opener) { web_opener_ = std::move(opener); }
  // An address outside the service's domains is ignored; the portal hint is added to the query.
  void open_web_url(const QString& address) const;
  // A mod page's video link: the same check, with the video hosts of the settings allowed too.
  void open_video_url(const QString& address) const;

  // Milliseconds since start; tests replace the clock to step over the cache's age.
  void set_clock(std::function<std::int64_t()> now_ms);
  // Requests that reached the transport (redirect hops included).
  int requests_sent() const { return requests_sent_; }
  // A write changed the service: later reads ask it again instead of answering from the cache.
  void drop_cached_reads() {
    cache_.clear();
    cache_bytes_ = 0;
  }
  // While a callback runs: why the answer it was handed (null) was refused (ANSWER_TOO_LARGE,
  // ANSWER_NOT_VALID); empty for a taken answer or one that never came.
  const QString& refusal() const { return refusal_; }
  std::int64_t cached_bytes() const { return cache_bytes_; }
  qsizetype cached_reads() const { return cache_.size(); }

  void get_json(const QString& path, const Params& query, Callback callback);

  void request_game(Callback callback);
  void request_mods_page(const Params& params, Callback callback);
  void request_collections_page(const Params& params, Callback callback);
  void request_guides_page(const Params& params, Callback callback);
  void request_mod_collections(std::int64_t mod_id, Callback callback);
  void request_mod(std::int64_t mod_id, Callback callback);
  void request_mod_comments(std::int64_t mod_id, Callback callback);
  void request_tag_options(Callback callback);
  void request_guide_tags(Callback callback);
  void request_collection_mods(std::int64_t collection_id, Callback callback);
  void request_mod_files(std::int64_t mod_id, Callback callback);
  void request_modfile_download_url(std::int64_t mod_id, std::int64_t file_id, Callback callback);
  void request_subscribed(const QString& token, std::int64_t offset, std::int64_t limit, Callback callback);
  void request_subscribed_page(const QString& token, const Params& params, Callback callback);
  void request_collections(const QString& token, Callback callback);

  void set_subscription(const QString& token, std::int64_t mod_id, bool subscribed, Callback callback);
  void set_mod_rating(const QString& token, std::int64_t mod_id, int rating, Callback callback);
  void create_collection(const QString& token, const QString& title, const QList<std::int64_t>& mod_ids,
                         Callback callback);
  void add_collection_mod(const QString& token, std::int64_t collection_id,
                          const QList<std::int64_t>& mod_ids, Callback callback);
  void remove_collection_mod(const QString& token, std::int64_t collection_id,
                             const QList<std::int64_t>& mod_ids, Callback callback);
  void delete_collection(const QString& token, std::int64_t collection_id, Callback callback);
  void delete_mod(const QString& token, std::int64_t mod_id, Callback callback);
  void delete_guide(const QString& token, std::int64_t guide_id, Callback callback);

  // One request to an allowed address with the answer's status (0: none arrived) and raw body, for
  // callers that read error answers (the sign-in service). A non-empty form goes form-encoded; a token
  // goes as a Bearer header and never follows a redirect off the host. False, and no answer, when the
  // address is refused. `complete`: the body arrived whole and under MAX_JSON_BYTES.
  using RawAnswerFn = std::function<void(int status, const QByteArray& body, bool complete)>;
  bool send_api_request(const QByteArray& method, const QString& address, const QByteArray& form,
                        const QString& token, int timeout_ms, QPointer<QObject> target, RawAnswerFn done);
  // Downloads (ModIODownloads.h): one at a time in calling order, answered (ok, dest or message, binds).
  void download(const QString& url, const QString& dest, DownloadCallback callback,
                std::int64_t total_bytes = 0);
  bool cancel_download();
  std::int64_t get_downloaded_bytes() const;
  // Whether the running download is the one that writes `dest`: several callers share the queue, and
  // each shows progress only for its own.
  bool is_downloading_to(const QString& dest) const;
  // The folders a download may write into; unset, the user data folder and the game's mods folder.
  void set_download_folders(std::filesystem::path user_dir, std::filesystem::path mods_dir);
  const DownloadFolders& download_folders();
  std::filesystem::path get_mods_dir() { return download_folders().mods_dir; }

  // One picture from the allowed image hosts (ModIOImages.cpp): capped at MAX_IMAGE_BYTES as the bytes
  // arrive, every redirect hop checked. ok: status 200 and the whole body. Refusals answer at once.
  using ImageAnswerFn = std::function<void(bool ok, const QByteArray& bytes, int code)>;
  void get_image(const QString& address, QPointer<QObject> target, ImageAnswerFn answer);

  // The folder the collection logo is looked up in (drawn there when missing); none: no logo part.
  void set_cache_dir(const std::filesystem::path& dir) { cache_dir_ = dir; }
  // Draws the generated 1280 x 720 collection logo into `path`; false when it cannot be saved.
  bool save_collection_logo(const QString& path) const;

 private:
  struct CacheEntry {
    std::int64_t time = 0;
    QJsonValue data;
    int code = 200;
    std::int64_t bytes = 0;
    std::uint64_t used = 0;
  };
  void cache_insert(const QString& address, const QJsonValue& data, std::int64_t bytes);
  // Hands `parsed` to the callback with `refusal` readable meanwhile.
  void deliver(const Callback& callback, const QJsonValue& parsed, int code, const QString& refusal);
  struct Body {
    QByteArray bytes;
    QByteArray type = "application/x-www-form-urlencoded";
  };

  QString read_address(const QString& path, const Params& query) const;
  void authenticated_read(const QString& token, const QString& path, const Params& query, Callback callback);
  void write(const QString& token, const QByteArray& method, const QString& path, Body body,
             Callback callback);
  void multipart_write(const QString& token, const QString& path, MultipartBody& form, Callback callback);
  std::int64_t now_ms() const;

  ModIOConfig config_;
  RepositorySettings settings_;
  QString base_url_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::unique_ptr<ModIODownloads> downloads_;
  QElapsedTimer started_;
  std::function<std::int64_t()> clock_;
  QHash<QString, CacheEntry> cache_;
  std::int64_t cache_bytes_ = 0;
  std::uint64_t cache_clock_ = 0;
  QString refusal_;
  QHash<QString, QList<Callback>> in_flight_;
  int requests_sent_ = 0;
  std::optional<std::filesystem::path> cache_dir_;
  WebOpener web_opener_;
  // Outlives every transfer's completion handler.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace repository
