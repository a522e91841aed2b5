/*
 * Wraps Steam's asynchronous Workshop calls in Qt signals. A request method sends a call and
 * returns; the answer comes back through a store signal hooked in the constructor, is matched
 * against the remembered handle or item id, and goes out as a loaded or failed signal. List
 * queries and details queries each keep one open handle, which is released once its results are
 * read. Installs are jobs instead: a timer polls the item's state flags until the files are on
 * disk or progress stalls. Comments bypass Steam's API and are read from the community web page,
 * with a cache per item.
 */
#include "repository/workshop/WorkshopAPI.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <cmath>

#include "engine/Log.h"
#include "mods/repository/InstallStore.h"
#include "repository/JsonNumbers.h"
#include "repository/workshop/WorkshopRecords.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/workshop/SteamWorkshop.h"

namespace repository {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {
constexpr const char* NOT_AVAILABLE = "Steam Workshop is not available.";
constexpr const char* STALLED = "The Workshop download stalled.";

// A missing or wrongly typed argument reads as 0, which the query handler rejects as a handle
// since it compares against handles above 0.
std::int64_t int_arg(const Array& args, std::size_t i) {
  return i < args.size() && args[i].is_int() ? args[i].as_int() : 0;
}
bool bool_arg(const Array& args, std::size_t i) { return i < args.size() && args[i].is_bool() && args[i].as_bool(); }

QString id_text(std::int64_t id) { return QString::number(id); }

// Turns a row offset into a page number counted from 1. An offset inside a page rounds down:
// PAGE_SIZE + 3 gives page 2, and a negative offset gives page 1.
std::int64_t list_page(std::int64_t offset) { return (offset < 0 ? 0 : offset) / WorkshopAPI::PAGE_SIZE + 1; }

std::int64_t user_order(const QString& sort) {
  if (sort == "title") return WorkshopAPI::SORT_TITLE_ASC;
  if (sort == "updated") return WorkshopAPI::SORT_LAST_UPDATED_DESC;
  if (sort == "subscription") return WorkshopAPI::SORT_SUBSCRIPTION_DESC;
  return WorkshopAPI::SORT_CREATION_DESC;
}
}  // namespace

WorkshopAPI::WorkshopAPI(store::Steam& steam, const store::SteamKestro* kestro,
                         mods::repository::InstallStore* install_store, WorkshopSettings settings, QObject* parent)
    : QObject(parent), steam_(steam), kestro_(kestro), install_store_(install_store), settings_(std::move(settings)) {
  poll_timer_.setInterval(settings_.poll_interval_ms);
  connect(&poll_timer_, &QTimer::timeout, this, &WorkshopAPI::poll_jobs);
  // Signals the wrapper does not offer are skipped. The connection id is kept because the handlers
  // capture this and the destructor must disconnect them.
  const auto hook = [this](const char* name, auto fn) {
    if (store::StoreSignal* s = steam_.signal(name)) connections_.emplace_back(name, s->connect(fn));
  };
  hook("ugc_query_completed", [this](const Array& a) { on_query_completed(a); });
  hook("get_item_vote_result", [this](const Array& a) { on_vote_result(a); });
  hook("set_user_item_vote", [this](const Array& a) { on_set_vote(a); });
  hook("item_installed", [this](const Array& a) {
    refresh_subscriptions();
    Q_EMIT library_changed(int_arg(a, 1));
  });
  hook("item_downloaded", [this](const Array& a) {
    refresh_subscriptions();
    Q_EMIT library_changed(int_arg(a, 1));
  });
  hook("user_subscribed_items_list_changed", [this](const Array&) {
    refresh_subscriptions();
    Q_EMIT subscriptions_changed();
  });
  hook("item_deleted", [this](const Array& a) { on_item_deleted(a); });
}

WorkshopAPI::~WorkshopAPI() {
  for (const auto& [name, id] : connections_)
    if (store::StoreSignal* s = steam_.signal(name)) s->disconnect(id);
  for (QNetworkReply* reply : _comment_requests) {
    // Disconnecting comes first: abort() emits finished at once, and on_comments_reply would then
    // remove an entry from the map this loop is walking.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

bool WorkshopAPI::is_available() const {
  if (settings_.is_mobile_device) return false;
  if (!kestro_ || !kestro_->STARTED) return false;
  if (!kestro_->WORKSHOP_ENABLED) return false;
  if (steam_.getAppID() != settings_.app_id) return false;
  if (!steam_.is_native()) return false;
  return steam_.binding_has("createQueryAllUGCRequest") && steam_.binding_has("getItemState") &&
         steam_.binding_has("getItemInstallInfo");
}

QString WorkshopAPI::web_url(const WorkshopSettings& settings) {
  return settings.community_origin + "/app/" + QString::number(settings.app_id) + "/workshop/";
}

std::int64_t WorkshopAPI::account_id() const { return kestro_ ? kestro_->STEAM_ID : 0; }

// Rebuilds the set from what Steam reports, which also drops an id that install() added early if
// Steam does not list it.
void WorkshopAPI::refresh_subscriptions() {
  _subscribed.clear();
  for (std::int64_t id : subscribed_items()) _subscribed.insert(id_text(id));
}

bool WorkshopAPI::is_item_subscribed(std::int64_t item_id) const { return _subscribed.contains(id_text(item_id)); }
bool WorkshopAPI::is_item_subscribed(const QString& item_id) const { return _subscribed.contains(item_id.trimmed()); }

// A negative state is an error, and its bits must not be tested: -1 has every flag set and would
// look installed.
std::int64_t WorkshopAPI::item_state(std::int64_t item_id) {
  const std::int64_t state = steam_.getItemState(item_id);
  return state < 0 ? 0 : state;
}

QList<std::int64_t> WorkshopAPI::subscribed_items() {
  QList<std::int64_t> ids;
  QSet<std::int64_t> seen;
  for (const Variant& v : steam_.getSubscribedItems()) {
    // A list of {5, 0, 5, 9} gives {5, 9}: values that are not positive integers and repeats are
    // dropped, and the order is kept.
    if (!v.is_int() || v.as_int() <= 0 || seen.contains(v.as_int())) continue;
    seen.insert(v.as_int());
    ids.push_back(v.as_int());
  }
  return ids;
}

// --- lists

void WorkshopAPI::request_browse(const QString& sort, std::int64_t offset, std::int64_t token, const QString& search,
                                 const QString& tag) {
  if (!is_available()) {
    Q_EMIT browse_failed(NOT_AVAILABLE, token);
    return;
  }
  const std::int64_t kind = sort == "vote"          ? QUERY_RANKED_BY_VOTE
                            : sort == "publication" ? QUERY_RANKED_BY_PUBLICATION
                                                    : QUERY_RANKED_BY_TREND;
  const std::int64_t handle = steam_.createQueryAllUGCRequest(kind, MATCH_ITEMS, settings_.app_id, settings_.app_id,
                                                              list_page(offset));
  start_list(handle, token, search, tag);
}

void WorkshopAPI::request_subscribed(const QString& sort, std::int64_t offset, std::int64_t token,
                                     const QString& search, const QString& tag) {
  if (!is_available()) {
    Q_EMIT browse_failed(NOT_AVAILABLE, token);
    return;
  }
  const std::int64_t handle =
      steam_.createQueryUserUGCRequest(steam_.getSteamID(), LIST_SUBSCRIBED, MATCH_ITEMS, user_order(sort),
                                       settings_.app_id, settings_.app_id, list_page(offset));
  start_list(handle, token, search, tag);
}

void WorkshopAPI::request_published(const QString& sort, std::int64_t offset, std::int64_t token) {
  if (!is_available()) {
    Q_EMIT browse_failed(NOT_AVAILABLE, token);
    return;
  }
  const std::int64_t handle =
      steam_.createQueryUserUGCRequest(steam_.getSteamID(), LIST_PUBLISHED, MATCH_ITEMS, user_order(sort),
                                       settings_.app_id, settings_.app_id, list_page(offset));
  start_list(handle, token, {}, {});
}

// Takes over a freshly created handle from the request methods: sets the filters, sends it and
// makes it the current list query. Filters must be set before the send.
void WorkshopAPI::start_list(std::int64_t handle, std::int64_t token, const QString& search, const QString& tag) {
  if (handle <= 0) {
    Q_EMIT browse_failed("Couldn't start the Workshop query.", token);
    return;
  }
  if (!search.isEmpty()) steam_.setSearchText(handle, search.toStdString());
  if (!tag.isEmpty()) steam_.addRequiredTag(handle, tag.toStdString());
  // One list query at a time: the one it replaces is told it ended, after the new one is under way.
  const std::int64_t superseded = _query_handle > 0 ? _query_token : -1;
  // Releasing the old handle and overwriting it means a late answer to it no longer matches in
  // on_query_completed.
  if (_query_handle > 0) steam_.releaseQueryUGCRequest(_query_handle);
  _query_handle = handle;
  _query_token = token;
  // A send the store refuses never gets an answer: say so now rather than wait for ever.
  const bool sent = steam_.sendQueryUGCRequest(handle) != 0;
  if (!sent) {
    steam_.releaseQueryUGCRequest(handle);
    _query_handle = -1;
  }
  // Signals go out last, when the handle and token are settled, because a receiver may start
  // another list from its slot. A request that reuses the token is not reported as superseded,
  // since that token now belongs to the new query.
  if (superseded >= 0 && superseded != token) Q_EMIT browse_superseded(superseded);
  if (!sent) Q_EMIT browse_failed("Couldn't start the Workshop query.", token);
}

QJsonObject WorkshopAPI::installed_db() const {
  if (!install_store_) return {};
  return to_qt_object(install_store_->load_db());
}

// Must run before the handle is released. A preview address from the query replaces the row's own
// only when it passes the check, and an owner of 0 or an empty name shows as "Steam user".
std::optional<QJsonObject> WorkshopAPI::_read_result(std::int64_t handle, std::int64_t index,
                                                     const QJsonObject& installed) {
  const Dictionary row = steam_.getQueryUGCResult(handle, index);
  const std::optional<WorkshopRow> read = read_row(row);
  if (!read) return std::nullopt;
  WorkshopRow r = *read;
  const QString preview = checked_address(Variant(steam_.getQueryUGCPreviewURL(handle, index)));
  if (!preview.isEmpty()) r.preview_url = preview;
  r.author = r.owner != 0 ? checked_name(steam_.getFriendPersonaName(r.owner)) : QString();
  if (r.author.isEmpty()) r.author = "Steam user";
  const QJsonValue entry = installed.value(QString::number(r.id));
  return item_record(r, settings_.community_origin, entry.isObject() ? entry.toObject() : QJsonObject());
}

void WorkshopAPI::on_query_completed(const Array& args) {
  const std::int64_t handle = int_arg(args, 0);
  const std::int64_t result = int_arg(args, 1);
  // The store never returns more rows than a page; a larger count is not believed.
  const std::int64_t rows = std::clamp<std::int64_t>(int_arg(args, 2), 0, PAGE_SIZE);
  const std::int64_t total = std::max<std::int64_t>(0, int_arg(args, 3));
  if (details_.handle > 0 && handle == details_.handle) {
    on_details_completed(handle, result, rows);
    return;
  }
  if (_query_handle <= 0 || handle != _query_handle) return;
  const std::int64_t token = _query_token;
  // Cleared before the signals, so a receiver that starts a new list does not release this handle
  // a second time.
  _query_handle = -1;
  if (result != store::RESULT_OK) {
    steam_.releaseQueryUGCRequest(handle);
    Q_EMIT browse_failed(QString("Steam returned an error (%1).").arg(result), token);
    return;
  }
  const QJsonObject db = installed_db();
  QJsonArray items;
  // Unreadable rows are left out, so the page may hold fewer items than rows, while total still
  // follows what Steam reported.
  for (std::int64_t i = 0; i < rows; ++i)
    if (std::optional<QJsonObject> record = _read_result(handle, i, db)) items.push_back(*record);
  steam_.releaseQueryUGCRequest(handle);
  Q_EMIT browse_loaded(items, total, token);
}

// --- details

void WorkshopAPI::request_item_details(std::int64_t item_id, QObject* target, const QString& method,
                                       const QVariantList& binds) {
  if (!is_available()) {
    Q_EMIT details_failed(item_id, NOT_AVAILABLE);
    return;
  }
  // One details query at a time: an older one is released and its caller gets no signal.
  if (details_.handle > 0) steam_.releaseQueryUGCRequest(details_.handle);
  details_ = Details{};
  const std::int64_t handle = steam_.createQueryUGCDetailsRequest(Array{item_id});
  if (handle <= 0) {
    Q_EMIT details_failed(item_id, "Couldn't request item details.");
    return;
  }
  details_ = Details{handle, item_id, target, target != nullptr, method, binds};
  if (steam_.sendQueryUGCRequest(handle) == 0) {
    steam_.releaseQueryUGCRequest(handle);
    details_ = Details{};
    Q_EMIT details_failed(item_id, "Couldn't request item details.");
  }
}

void WorkshopAPI::on_details_completed(std::int64_t handle, std::int64_t result, std::int64_t rows) {
  // Copied and cleared first, so that a slot run from the signals below can request other details
  // without this call losing its own target and binds.
  const Details d = details_;
  details_ = Details{};
  if (result != store::RESULT_OK || rows < 1) {
    steam_.releaseQueryUGCRequest(handle);
    Q_EMIT details_failed(d.item_id, QString("Steam returned an error (%1).").arg(result));
    return;
  }
  std::optional<QJsonObject> read = _read_result(handle, 0, installed_db());
  if (!read) {
    steam_.releaseQueryUGCRequest(handle);
    Q_EMIT details_failed(d.item_id, "Couldn't read this item's details.");
    return;
  }
  QJsonObject record = *read;
  QJsonArray tags;
  const std::int64_t tag_count = std::clamp<std::int64_t>(steam_.getQueryUGCNumTags(handle, 0), 0,
                                                          static_cast<std::int64_t>(store::MAX_ITEM_TAGS));
  for (std::int64_t i = 0; i < tag_count; ++i) {
    const QString tag = checked_tag(Variant(steam_.getQueryUGCTagDisplayName(handle, 0, i)));
    if (!tag.isEmpty()) tags.push_back(tag);
  }
  if (!tags.isEmpty()) record["tags"] = tags;
  QJsonArray previews;
  // Slots are probed one by one up to the limit, and an empty one is skipped rather than taken as
  // the end. In each slot "url" is tried before "video_url".
  for (int slot = 0; slot < MAX_PREVIEW_SLOTS; ++slot) {
    const Dictionary p = steam_.getQueryUGCAdditionalPreview(handle, 0, slot);
    if (p.size() == 0) continue;
    QString url = checked_address(p.get("url"));
    if (url.isEmpty()) url = checked_address(p.get("video_url"));
    if (!url.isEmpty()) previews.push_back(url);
  }
  if (!previews.isEmpty()) {
    record["additional_previews"] = previews;
    record["logo"] = QJsonObject{{"thumb_320x180", previews[0]}, {"original", previews[0]}};
  }
  QJsonObject stats = record.value("stats").isObject() ? record.value("stats").toObject() : QJsonObject();
  const auto statistic = [&](std::int64_t kind) {
    return static_cast<qint64>(statistic_value(Variant(steam_.getQueryUGCStatistic(handle, 0, kind))));
  };
  stats["subscribers_total"] = statistic(store::ITEM_STATISTIC_NUM_SUBSCRIPTIONS);
  stats["favorites"] = statistic(store::ITEM_STATISTIC_NUM_FAVORITES);
  stats["unique_visitors"] = statistic(store::ITEM_STATISTIC_NUM_UNIQUE_WEBSITE_VIEWS);
  stats["comments_total"] = statistic(store::ITEM_STATISTIC_NUM_COMMENTS);
  record["stats"] = stats;
  steam_.releaseQueryUGCRequest(handle);
  Q_EMIT details_loaded(d.item_id, record);
  // The named method must be invokable by Qt with a QJsonObject and a QVariantList. It runs after
  // details_loaded, when the handle is already released.
  if (d.has_target && d.target && !d.method.isEmpty())
    QMetaObject::invokeMethod(d.target, d.method.toUtf8().constData(), Q_ARG(QJsonObject, record),
                              Q_ARG(QVariantList, d.binds));
}

// --- install jobs

void WorkshopAPI::install(std::int64_t item_id, const QJsonObject& meta) {
  if (!is_available()) {
    Q_EMIT install_failed(item_id, NOT_AVAILABLE);
    return;
  }
  Job job;
  job.id = item_id;
  job.meta = meta;
  // Read before the id is added to _subscribed below; afterwards it would be true for every job
  // and _poll_job would not wait for the subscription.
  job.was_subscribed = is_item_subscribed(item_id);
  job.unchanged.start();
  if (!jobs_.contains(item_id)) job_order_.push_back(item_id);
  jobs_[item_id] = job;
  if (!job.was_subscribed) steam_.subscribeItem(item_id);
  _subscribed.insert(id_text(item_id));
  const QJsonValue title = meta.value("title");
  Q_EMIT install_started(item_id, title.isString() && !title.toString().isEmpty() ? title.toString() : "Workshop item");
  // The first poll waits for the event loop, so install() returns before progress or a result is
  // signalled. The job may be uninstalled by then, hence the check.
  QTimer::singleShot(0, this, [this, item_id] {
    if (jobs_.contains(item_id)) _poll_job(item_id);
  });
  if (!poll_timer_.isActive()) poll_timer_.start();
}

void WorkshopAPI::poll_jobs() {
  // Walks a copy because _poll_job can end jobs, and a slot can end others, which the contains()
  // test skips.
  const QList<std::int64_t> order = job_order_;
  for (std::int64_t id : order)
    if (jobs_.contains(id)) _poll_job(id);
  if (job_order_.isEmpty()) poll_timer_.stop();
}

void WorkshopAPI::end_job(std::int64_t item_id) {
  jobs_.remove(item_id);
  job_order_.removeAll(item_id);
  if (job_order_.isEmpty()) poll_timer_.stop();
}

void WorkshopAPI::_poll_job(std::int64_t item_id) {
  // operator[] would create a missing job, so callers test contains() first. The reference dies
  // with the job, so nothing reads it after end_job() or after a signal.
  Job& job = jobs_[item_id];
  const std::int64_t state = item_state(item_id);
  // Reports a stall when neither the state nor the byte count has changed for
  // job_stall_timeout_ms. Any change restarts the clock, so a slow download that still moves is
  // not failed.
  const auto stalled = [&](std::int64_t bytes) {
    if (state != job.last_state || bytes != job.last_bytes) {
      job.last_state = state;
      job.last_bytes = bytes;
      job.unchanged.restart();
      return false;
    }
    return job.unchanged.elapsed() >= settings_.job_stall_timeout_ms;
  };
  const auto fail_stalled = [&] {
    end_job(item_id);
    Q_EMIT install_failed(item_id, STALLED);
  };
  if (!job.was_subscribed && !(state & STATE_SUBSCRIBED)) {
    steam_.subscribeItem(item_id);
    // No byte count exists yet, so the constant -1 leaves the state flags as the only sign of
    // progress.
    if (stalled(-1)) fail_stalled();
    return;
  }
  if (!(state & STATE_INSTALLED) || (state & STATE_NEEDS_UPDATE)) {
    // Polls come repeatedly, so a download is asked for only while Steam shows none running or
    // pending.
    if (!(state & (STATE_DOWNLOADING | STATE_DOWNLOAD_PENDING))) steam_.downloadItem(item_id, true);
    const Dictionary info = steam_.getItemDownloadInfo(item_id);
    const std::int64_t downloaded = download_figure(info, "downloaded", "nBytesDownloaded");
    const std::int64_t total = download_figure(info, "total", "nBytesTotal");
    const bool stuck = stalled(downloaded);
    Q_EMIT install_progress(item_id, downloaded, total);
    // The signal's receiver may have ended or replaced the job; only the job that stalled fails.
    if (stuck && jobs_.contains(item_id) && jobs_[item_id].unchanged.elapsed() >= settings_.job_stall_timeout_ms)
      fail_stalled();
    return;
  }
  const store::ItemInstallInfo info = store::checked_install_info(Variant(steam_.getItemInstallInfo(item_id)));
  if (!info.ret) {
    end_job(item_id);
    Q_EMIT install_failed(item_id, "Steam hasn't downloaded this item yet.");
    return;
  }
  QJsonObject meta = job.meta;
  const std::int64_t known = meta.value("time_updated").isDouble() ? count_of(meta.value("time_updated")) : 0;
  // The timestamp only moves forward: with 100 known, 150 replaces it, while 90 or an absent time
  // of 0 does not.
  if (info.timestamp > 0 && info.timestamp > known) meta["time_updated"] = static_cast<qint64>(info.timestamp);
  QJsonObject entry;
  if (install_store_)
    entry = to_qt_object(install_store_->record_subscription(static_cast<std::uint64_t>(item_id), to_json(meta)));
  // Subscriptions are refreshed and the job is removed before install_finished, so a slot sees the
  // final state and may start a new install that end_job() does not wipe out.
  refresh_subscriptions();
  end_job(item_id);
  Q_EMIT install_finished(item_id, entry);
}

void WorkshopAPI::uninstall(std::int64_t item_id) {
  // The job ends first, since polling it could subscribe again to the item that is about to be
  // unsubscribed.
  end_job(item_id);
  if (install_store_ && item_id > 0) install_store_->uninstall(static_cast<std::uint64_t>(item_id));
  _subscribed.remove(id_text(item_id));
  steam_.unsubscribeItem(item_id);
  Q_EMIT removed(item_id);
}

QList<std::int64_t> WorkshopAPI::get_outdated_items() {
  QList<std::int64_t> out;
  if (!is_available()) return out;
  for (std::int64_t id : subscribed_items()) {
    const std::int64_t state = item_state(id);
    // A subscribed item counts as outdated when Steam flags an update, or when it is neither
    // installed, downloading nor waiting to download.
    if ((state & STATE_NEEDS_UPDATE) || !(state & (STATE_INSTALLED | STATE_DOWNLOADING | STATE_DOWNLOAD_PENDING)))
      out.push_back(id);
  }
  return out;
}

void WorkshopAPI::update_all() {
  for (std::int64_t id : get_outdated_items()) {
    // No job is created here, so install_progress and install_finished do not follow; a finished
    // download shows through library_changed from the constructor's hooks.
    steam_.downloadItem(id, true);
    Q_EMIT install_started(id, QString("Updating item %1").arg(id));
  }
}

// --- votes and deletion

void WorkshopAPI::request_vote(std::int64_t item_id) {
  if (!is_available()) return;
  // One vote query is remembered at a time: a newer request replaces the id, and on_vote_result
  // then ignores the answer for the older one.
  _pending_vote_id = item_id;
  steam_.getUserItemVote(item_id);
}

void WorkshopAPI::on_vote_result(const Array& args) {
  const std::int64_t item_id = int_arg(args, 1);
  // 0 means no request is open, so a second answer for the same item is ignored.
  if (int_arg(args, 0) != store::RESULT_OK || _pending_vote_id == 0 || item_id != _pending_vote_id) return;
  _pending_vote_id = 0;
  Q_EMIT vote_loaded(item_id, bool_arg(args, 2), bool_arg(args, 3), bool_arg(args, 4));
}

void WorkshopAPI::request_set_vote(std::int64_t item_id, bool vote_up) {
  if (!is_available()) {
    Q_EMIT vote_failed(item_id, NOT_AVAILABLE);
    return;
  }
  steam_.setUserItemVote(item_id, vote_up);
}

void WorkshopAPI::on_set_vote(const Array& args) {
  const std::int64_t result = int_arg(args, 0);
  const std::int64_t item_id = int_arg(args, 1);
  if (result == store::RESULT_OK)
    Q_EMIT vote_set(item_id, bool_arg(args, 2), result);
  else
    Q_EMIT vote_failed(item_id, QString("Couldn't save your vote (%1).").arg(result));
}

void WorkshopAPI::delete_item(std::int64_t item_id) {
  if (!is_available()) {
    Q_EMIT delete_failed(item_id, NOT_AVAILABLE);
    return;
  }
  // The outcome comes later through on_item_deleted, which reads the id from the answer because
  // none is remembered here.
  steam_.deleteItem(item_id);
}

void WorkshopAPI::on_item_deleted(const Array& args) {
  const std::int64_t result = int_arg(args, 0);
  const std::int64_t item_id = int_arg(args, 1);
  if (result == store::RESULT_OK)
    Q_EMIT item_deleted(item_id);
  else
    Q_EMIT delete_failed(item_id, QString("Steam couldn't delete this item (%1).").arg(result));
}

// --- comments

void WorkshopAPI::request_comments(std::int64_t item_id) {
  if (!is_available()) {
    Q_EMIT comments_failed(item_id, NOT_AVAILABLE);
    return;
  }
  const QString key = id_text(item_id);
  // A cached page is signalled before this call returns, so callers must be ready for
  // comments_loaded at once. Failures are not cached, and a new request tries again.
  if (const auto cached = _comment_cache.constFind(key); cached != _comment_cache.constEnd()) {
    Q_EMIT comments_loaded(item_id, *cached);
    return;
  }
  if (_comment_requests.contains(key)) return;
  const QUrl url(settings_.community_origin + "/sharedfiles/filedetails/?id=" + key + "&l=english");
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || url.host().isEmpty()) {
    Q_EMIT comments_failed(item_id,
                           QString("Couldn't request comments (error %1).").arg(int(QNetworkReply::ProtocolUnknownError)));
    return;
  }
  if (!network_) network_ = new QNetworkAccessManager(this);
  QNetworkRequest request(url);
  // The page is read from the community site only: no redirect takes the request elsewhere.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(settings_.comments_timeout_ms);
  QNetworkReply* reply = network_->get(request);
  _comment_requests.insert(key, reply);
  // A page over the cap is given up as soon as it shows, not read to the end.
  connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
    // The announced total can refuse a page before its body arrives; it is -1 when unknown, so the
    // received bytes are checked as well.
    if (received > MAX_COMMENTS_BYTES || total > MAX_COMMENTS_BYTES) {
      // Set before abort(), which emits finished at once: on_comments_reply reads this mark to
      // tell a page over the cap from a network error.
      reply->setProperty("too_large", true);
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, item_id, reply] { on_comments_reply(item_id, reply); });
}

void WorkshopAPI::on_comments_reply(std::int64_t item_id, QNetworkReply* reply) {
  _comment_requests.remove(id_text(item_id));
  // deleteLater is needed because this runs inside the reply's own finished signal.
  reply->deleteLater();
  if (reply->property("too_large").toBool()) {
    Q_EMIT comments_failed(item_id, "The comments page was too large to read.");
    return;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // With redirects not followed, a 302 ends without a network error, so the status test is what
  // turns it down.
  if (reply->error() != QNetworkReply::NoError || status != 200) {
    Q_EMIT comments_failed(item_id, QString("Couldn't load comments (HTTP %1).").arg(status));
    return;
  }
  const QByteArray body = reply->readAll();
  if (body.size() > MAX_COMMENTS_BYTES) {
    Q_EMIT comments_failed(item_id, "The comments page was too large to read.");
    return;
  }
  const QJsonArray comments = parse_comments(QString::fromUtf8(body));
  _comment_cache.insert(id_text(item_id), comments);
  Q_EMIT comments_loaded(item_id, comments);
}

// The qualified name reaches the free function; an unqualified call would find this member, which
// hides it.
QJsonArray WorkshopAPI::parse_comments(const QString& page) { return repository::parse_comments(page, MAX_COMMENTS); }

}  // namespace repository
