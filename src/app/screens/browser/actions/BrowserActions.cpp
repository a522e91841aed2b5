/*
 * Carries out an item's actions through the repository client or the Workshop client and reports
 * back in signals keyed by the item id. A repository subscription runs as a chain of callbacks:
 * the subscription change, the lookup of the newest file, the download, then a pending record in
 * the install store. The job list mirrors the downloads asked for here; its front entry is the one
 * whose progress is shown, and a timer polls the client while the list has entries. The subscribed
 * set is shared with the caller and changed in place, so signals go out after it has been updated.
 */
#include "app/screens/browser/actions/BrowserActions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "app/screens/browser/BrowserAuth.h"
#include "mods/repository/InstallStore.h"
#include "repository/JsonFields.h"
#include "repository/ModIO.h"
#include "repository/ModIOFetch.h"
#include "repository/workshop/WorkshopAPI.h"

namespace app {

namespace {

// Converted by way of JSON text, as the two libraries share no type. Null, an array or a plain
// value becomes an empty object, which reads as nothing installed.
QJsonObject to_qt(const nlohmann::json& value) {
  if (!value.is_object()) return {};
  return QJsonDocument::fromJson(QByteArray::fromStdString(value.dump())).object();
}

// The last two arguments mean no parser callback and no exceptions: text that fails to parse gives
// a discarded value instead of a throw.
nlohmann::json to_json(const QJsonObject& value) {
  return nlohmann::json::parse(QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString(), nullptr,
                               false);
}

// Text that is not a decimal number, or does not fit 64 bits, becomes 0: "42" gives 42, "abc" and
// an empty id give 0.
std::int64_t whole(const QString& id) {
  bool ok = false;
  const qlonglong value = id.toLongLong(&ok);
  return ok ? value : 0;
}


}  // namespace

BrowserActions::BrowserActions(Services services, QHash<QString, QJsonObject>* mod_cache,
                               QSet<QString>* subscribed_ids, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      mod_cache_(mod_cache),
      subscribed_ids_(subscribed_ids) {
  // This is just the default: the member is public and may be replaced or emptied, so
  // _open_external tests it before the call.
  external_opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  progress_timer_ = new QTimer(this);
  // About sixty polls a second. The timer is not started here: _begin_download starts it, and
  // _on_download_finished stops it once the job list is empty.
  progress_timer_->setInterval(16);
  connect(progress_timer_, &QTimer::timeout, this, &BrowserActions::poll_progress);
  // Reads the member, since the parameter was moved from above. The first client is connected by
  // the same code as a later replacement.
  set_workshop(services_.workshop);
}

// The old connections are cut by their handles before new ones are made, so setting the same
// client twice does not deliver its signals twice. Null is allowed and leaves no connections; the
// Workshop branches of the presses then return early.
void BrowserActions::set_workshop(repository::WorkshopAPI* workshop) {
  for (const QMetaObject::Connection& c : workshop_connections_) disconnect(c);
  workshop_connections_.clear();
  services_.workshop = workshop;
  if (!workshop) return;
  workshop_connections_ = {connect(workshop, &repository::WorkshopAPI::item_deleted, this,
                                   &BrowserActions::_on_workshop_item_deleted),
                           connect(workshop, &repository::WorkshopAPI::delete_failed, this,
                                   &BrowserActions::_on_workshop_delete_failed)};
}

BrowserActions::~BrowserActions() = default;

// Code 0 stands for a request that got no HTTP answer; 404 gives "HTTP 404".
QString BrowserActions::_http_label(int code) {
  return code == 0 ? "no connection" : QString("HTTP %1").arg(code);
}

// The default also covers code 0 and server errors such as 500.
QString BrowserActions::_error_hint(int code) {
  switch (code) {
    case 401:
      return "The API key was rejected - check modio.cfg.";
    case 400:
      return "The request was rejected - check the game_id in modio.cfg.";
    case 429:
      return "Too many requests, wait a moment and try again.";
    default:
      return "Check your connection and try again.";
  }
}

// One MB is 1024 * 1024 bytes here: 1572864 gives "1.5 MB". The unit stays MB for small sizes, so
// 10240 bytes reads "0.0 MB".
QString BrowserActions::_fmt_bytes(std::int64_t bytes) {
  return QString::asprintf("%.1f MB", static_cast<double>(bytes) / 1048576.0);
}

// Returns a new store object by value and this class keeps none, so a method with several steps on
// the store holds it in a local.
mods::repository::InstallStore BrowserActions::store() const {
  return mods::repository::InstallStore(services_.user_dir, services_.mods_dir, services_.files);
}

// The cached record's own flag counts too, so a Workshop item shown outside Workshop mode still
// takes the Workshop path. An id missing from the cache reads as false.
bool BrowserActions::is_workshop(const QString& id, bool workshop_mode) const {
  return workshop_mode || mod_cache_->value(id).value("workshop").toBool();
}

// The sign-in signal is sent from here, so a caller simply returns on false. No auth service
// counts as signed out.
bool BrowserActions::require_login() {
  if (services_.auth && services_.auth->is_logged_in()) return true;
  Q_EMIT sign_in_required();
  return false;
}

QString BrowserActions::token() const { return services_.auth ? services_.auth->access_token() : QString(); }

// Merges two sources: the installed record and a "pending" mark for a download waiting to be
// installed. Both can be present, as when a newer file waits for an installed mod; an empty object
// means neither.
QJsonObject BrowserActions::install_state_for(const QString& id) const {
  const mods::repository::InstallStore install = store();
  const std::string key = id.toStdString();
  QJsonObject state = to_qt(install.get_installed(key));
  const nlohmann::json pending = install.modio_pending();
  // contains() has to come before the index: on a const JSON object, operator[] with a missing key
  // is undefined behaviour. An entry that exists but is empty does not count as pending.
  if (pending.is_object() && pending.contains(key) && !pending[key].empty()) state.insert("pending", true);
  return state;
}

// Uses other keys than install_state_for: ModIOBrowserRow::workshop_meta reads "workshop_state"
// and "time_updated".
QJsonObject BrowserActions::workshop_install_state(const QString& id) const {
  const nlohmann::json entry = store().get_entry(id.toStdString());
  return QJsonObject{{"workshop_state", QString::fromStdString(repository::text_of(entry, "state"))},
                     {"time_updated", static_cast<qint64>(repository::whole_of(entry, "time_updated"))}};
}

void BrowserActions::refresh_states(const QString& id) {
  Q_EMIT install_state_changed(id, install_state_for(id));
}

// Common ending for a failed lookup or download. It frees the row again, which has been busy since
// the press; an empty status clears the row's text.
void BrowserActions::fail(const QString& id, const QString& status, const QString& line) {
  refresh_states(id);
  Q_EMIT row_busy(id, false);
  Q_EMIT row_status(id, status);
  Q_EMIT status_line(line);
}

// ---- Subscribing ----

void BrowserActions::subscribe_pressed(const QString& id, bool workshop_mode) {
  // Decided before the login check: a Workshop item needs no repository account.
  if (is_workshop(id, workshop_mode)) {
    _on_workshop_subscribe(id);
    return;
  }
  if (!require_login()) return;
  if (!services_.modio || !services_.modio->is_configured()) {
    Q_EMIT status_line("Trovix is not configured.");
    return;
  }
  Q_EMIT row_busy(id, true);
  Q_EMIT row_status(id, "Working...");
  // The set is not changed until the service has answered. _on_subscription_done looks in the same
  // set to tell which way the change went, so this id must not be added or removed while the
  // request is under way.
  const bool subscribe = !subscribed_ids_->contains(id);
  services_.modio->set_subscription(
      token(), whole(id), subscribe,
      repository::Callback{this, [this, id](const QJsonValue&, int code, const QVariantList&) {
                             _on_subscription_done(id, code);
                           }});
}

void BrowserActions::_on_subscription_done(const QString& id, int code) {
  // On failure the set stays as it was, so the next press asks for the same change again. A 401
  // also asks the player to sign in anew.
  if (code != 200 && code != 201 && code != 204) {
    Q_EMIT row_busy(id, false);
    Q_EMIT row_status(id, "");
    if (code == 401) Q_EMIT sign_in_required();
    Q_EMIT status_line(QString("Subscription change failed (%1).").arg(_http_label(code)));
    return;
  }
  // An id still in the set means the request was an unsubscribe.
  if (subscribed_ids_->contains(id)) {
    subscribed_ids_->remove(id);
    // Both facts are read before _delete_installed_mod, which discards the pending download and
    // queues the removal; afterwards the messages below could not tell the cases apart. When both
    // hold, the installed message wins.
    const bool installed = !store().get_installed(id.toStdString()).empty();
    const bool pending = install_state_for(id).value("pending").toBool();
    _delete_installed_mod(id);
    Q_EMIT subscription_changed(id);
    Q_EMIT row_busy(id, false);
    if (installed) {
      Q_EMIT row_status(id, "Unsubscribed - removal applies on next launch");
      Q_EMIT status_line("Unsubscribed. The mod file is removed the next time the game starts.");
    } else if (pending) {
      Q_EMIT row_status(id, "Unsubscribed");
      Q_EMIT status_line("Unsubscribed. The pending download was discarded.");
    } else {
      Q_EMIT row_status(id, "Unsubscribed");
      Q_EMIT status_line("Unsubscribed from Trovix.");
    }
    Q_EMIT subscribed_views_changed();
    return;
  }
  // Inserted before the signals, so a receiver that looks in the set finds the new state. The row
  // stays busy, as the download follows directly.
  subscribed_ids_->insert(id);
  Q_EMIT subscription_changed(id);
  Q_EMIT subscribed_views_changed();
  _start_download(id);
}

void BrowserActions::_delete_installed_mod(const QString& id) {
  mods::repository::InstallStore install = store();
  const std::string key = id.toStdString();
  // The waiting download is dropped first, whether or not the mod is installed, so that it cannot
  // be installed after the unsubscribe.
  install.modio_discard(key);
  const nlohmann::json record = install.get_installed(key);
  if (!record.empty()) {
    const nlohmann::json path = record.value("path", nlohmann::json());
    install.queue_uninstall(key);
    // The path was read before the removal was queued. A record without a usable path is still
    // queued for removal, just without this signal.
    if (path.is_string() && !path.get<std::string>().empty())
      Q_EMIT mod_uninstalled(QString::fromStdString(path.get<std::string>()));
  }
  refresh_states(id);
}

// ---- Downloading ----

void BrowserActions::_start_download(const QString& id) {
  // Needs services_.modio, which subscribe_pressed checked before the chain began.
  Q_EMIT row_busy(id, true);
  Q_EMIT row_status(id, "Downloading...");
  repository::find_newest_file(
      *services_.modio, whole(id),
      repository::LookupCallback{this, [this, id](const repository::ModFileLookup& found,
                                                  const QVariantList&) { _on_file_found(id, found); }});
}

void BrowserActions::_on_file_found(const QString& id, const repository::ModFileLookup& found) {
  using Outcome = repository::ModFileLookup::Outcome;
  // The failing outcomes end in fail() and leave the id in the subscribed set: the subscription
  // itself succeeded, and just the download is missing.
  switch (found.outcome) {
    case Outcome::FilesUnreadable:
      fail(id, "",
           QString("Couldn't fetch the mod files (%1). %2")
               .arg(_http_label(found.code), _error_hint(found.code)));
      return;
    case Outcome::NoFile:
      fail(id, "", "This mod has no downloadable file yet.");
      return;
    case Outcome::LinkUnreadable:
      fail(id, "",
           QString("Couldn't fetch the download link (%1). %2")
               .arg(_http_label(found.code), _error_hint(found.code)));
      return;
    case Outcome::NoLink:  // an empty link: the client refuses it and it reads as a failed download
    case Outcome::Found:
      _begin_download(id, found.file, found.url);
      return;
  }
}

void BrowserActions::_begin_download(const QString& id, const QJsonObject& file, const QString& url) {
  const std::optional<std::filesystem::path> dest =
      store().modio_download_path(id.toStdString(), to_json(file));
  // Asked before the job is appended, so it tells whether another one is ahead.
  const bool queued = !_download_jobs.isEmpty();
  // A refused id gets no path; the client refuses the empty destination like any unsafe one.
  const QString path = dest ? QString::fromStdString(dest->string()) : QString();
  // Appended before download() is called: a refusal can answer at once, and _on_download_finished
  // must find the job to remove it.
  _download_jobs.append(Job{id, repository::count_of(file.value("filesize")), path});
  // No real byte count is -1, so the next poll shows its figure even when that is 0.
  _shown_bytes = -1;
  progress_timer_->start();
  Q_EMIT row_busy(id, true);
  Q_EMIT row_status(id, queued ? "Queued..." : "Downloading...");
  services_.modio->download(
      url, path,
      repository::DownloadCallback{this,
                                   [this, id, file](bool ok, const QString& payload, const QVariantList&) {
                                     _on_download_finished(id, file, ok, payload);
                                   }},
      _download_jobs.back().size);
}

void BrowserActions::_on_download_finished(const QString& id, const QJsonObject& file, bool ok,
                                           const QString& payload) {
  // A download refused at once answers before it queues: the entry to drop is this mod's, which is not
  // always the first.
  for (qsizetype i = 0; i < _download_jobs.size(); ++i) {
    if (_download_jobs[i].mod_id == id) {
      _download_jobs.removeAt(i);
      break;
    }
  }
  _shown_bytes = -1;
  // The payload has two meanings: the saved file's path when ok is true, the reason for the
  // failure when it is false.
  QString reason = payload;
  if (ok) {
    // A copy, so the user_id goes into the store's record and not into the shared cache.
    QJsonObject meta = mod_cache_->value(id);
    // The signed-in account's own id, never the record's: the health check removes only its records.
    const std::int64_t user = services_.auth ? services_.auth->user_id() : 0;
    meta.insert("user_id", static_cast<qint64>(user > 0 ? user : 0));
    // The arrived file counts as a success only once the store has accepted it. A refusal turns
    // the result into a failure, which the branch below reports like a failed transfer.
    if (!store().modio_record_pending(id.toStdString(), to_json(meta), payload.toStdString(),
                                      to_json(file))) {
      ok = false;
      reason = repository::DOWNLOAD_CHECKSUM_MISMATCH;
    }
  }
  if (!ok) {
    fail(id, "Download failed", QString("Download failed: %1").arg(reason));
  } else {
    refresh_states(id);
    Q_EMIT row_busy(id, false);
    Q_EMIT row_status(id, "Queued for next launch");
    QString name = mod_cache_->value(id).value("name").toString();
    if (name.isEmpty()) name = QFileInfo(payload).fileName();
    Q_EMIT status_line(QString("Downloaded \"%1\". It installs the next time the game starts.").arg(name));
  }
  if (_download_jobs.isEmpty()) progress_timer_->stop();
  _start_next_download_status();
}

// The new front entry may still read "Queued...". If the finished job was not the front one, its
// text is set again and the next poll replaces it, because _shown_bytes was reset.
void BrowserActions::_start_next_download_status() {
  if (!_download_jobs.isEmpty()) Q_EMIT row_status(_download_jobs.front().mod_id, "Downloading...");
}

void BrowserActions::poll_progress() {
  if (_download_jobs.isEmpty() || !services_.modio) return;
  const Job& job = _download_jobs.front();
  // The client's queue is shared (the health check downloads through it too): another caller's
  // bytes are not this card's.
  if (!services_.modio->is_downloading_to(job.dest)) return;
  const std::int64_t bytes = services_.modio->get_downloaded_bytes();
  // A negative count is not shown, and an unchanged one sends no signal, so the row is not
  // rewritten at each tick.
  if (bytes < 0 || bytes == _shown_bytes) return;
  _shown_bytes = bytes;
  // With 1572864 of 3145728 bytes the row reads "1.5 MB / 3.0 MB"; without a known size it shows
  // dots.
  Q_EMIT row_status(job.mod_id,
                    job.size > 0 ? QString("%1 / %2").arg(_fmt_bytes(bytes), _fmt_bytes(job.size)) : "...");
}

// ---- Workshop ----

void BrowserActions::_on_workshop_subscribe(const QString& id) {
  if (!services_.workshop) return;
  // The direction comes from the Workshop client itself, not from subscribed_ids_, which holds the
  // repository's subscriptions.
  if (services_.workshop->is_item_subscribed(id))
    _remove_workshop_item(id);
  else
    _install_workshop_item(id);
}

void BrowserActions::_install_workshop_item(const QString& id) {
  const QJsonObject record = mod_cache_->value(id);
  const QJsonObject logo = record.value("logo").toObject();
  // The full picture is preferred here, the reverse of the card's setup(), which asks for the
  // thumbnail first.
  QString preview = logo.value("original").toString();
  if (preview.isEmpty()) preview = logo.value("thumb_320x180").toString();
  const QJsonObject meta{{"title", record.value("name").toString()},
                         {"author", record.value("workshop_author").toString()},
                         {"preview_url", preview},
                         {"time_updated", static_cast<qint64>(repository::count_of(record.value("workshop_time_updated")))}};
  Q_EMIT row_busy(id, true);
  Q_EMIT row_status(id, "Starting...");
  services_.workshop->install(whole(id), meta);
}

void BrowserActions::_remove_workshop_item(const QString& id) {
  Q_EMIT row_busy(id, true);
  Q_EMIT row_status(id, "Removing...");
  services_.workshop->uninstall(whole(id));
}

// ---- Ratings ----

void BrowserActions::rate_pressed(const QString& id, int rating, bool workshop_mode) {
  if (is_workshop(id, workshop_mode)) {
    if (!services_.workshop) return;
    Q_EMIT page_status(id, "Saving your vote...");
    // A Workshop vote is up or down: 1 votes up, 0 and -1 both vote down.
    services_.workshop->request_set_vote(whole(id), rating > 0);
    return;
  }
  if (!require_login() || !services_.modio) return;
  Q_EMIT page_status(id, "Saving your rating...");
  services_.modio->set_mod_rating(
      token(), whole(id), rating,
      repository::Callback{
          this, [this, id](const QJsonValue&, int code, const QVariantList&) { _on_rating_done(id, code); }});
}

void BrowserActions::_on_rating_done(const QString& id, int code) {
  if (code != 200 && code != 201) {
    if (code == 401) Q_EMIT sign_in_required();
    Q_EMIT page_status(id, QString("Couldn't save your rating (%1).").arg(_http_label(code)));
    return;
  }
  Q_EMIT page_status(id, "Thanks for rating this mod.");
  // The mod is read again for its new figures: a cached read from before the rating would show the
  // old ones.
  if (services_.modio) services_.modio->drop_cached_reads();
  // Sent after the cached reads are dropped, so a receiver that reads the mod at once gets fresh
  // figures.
  Q_EMIT rating_saved(id);
}

// ---- Editing and deleting one's own items ----

void BrowserActions::edit_pressed(const QString& id, const QJsonObject& record, const QString& fallback_url,
                                  bool workshop_mode) {
  // Goes by the mode alone, as do delete_confirmed and page_pressed; the cached workshop flag is
  // not looked at.
  if (workshop_mode) {
    Q_EMIT upload_workshop_requested();
    return;
  }
  Q_EMIT status_line("Editing published mods is not supported here. Open the mod page on Trovix instead.");
  page_pressed(id, record, fallback_url, false);
}

void BrowserActions::delete_confirmed(const QString& id, bool workshop_mode) {
  if (workshop_mode) {
    // The outcome comes back through the two signals connected in set_workshop, not through a
    // callback.
    if (services_.workshop) services_.workshop->delete_item(whole(id));
    return;
  }
  if (!services_.modio) return;
  services_.modio->delete_mod(
      token(), whole(id),
      repository::Callback{this, [this, id](const QJsonValue&, int code, const QVariantList&) {
                             _on_modio_delete_done(id, code);
                           }});
}

void BrowserActions::_on_modio_delete_done(const QString& id, int code) {
  if (code != 200 && code != 201 && code != 204) {
    Q_EMIT status_line(QString("Couldn't delete this mod (%1).").arg(_http_label(code)));
    return;
  }
  // The lists read next must not come from before the deletion.
  if (services_.modio) services_.modio->drop_cached_reads();
  Q_EMIT deleted(id);
  Q_EMIT status_line("Mod deleted.");
}

void BrowserActions::_on_workshop_item_deleted(qint64 item_id) {
  // Back to the decimal text that keys the items: 42 becomes "42".
  const QString id = QString::number(item_id);
  Q_EMIT deleted(id);
  Q_EMIT status_line(QString("Item %1 deleted from Steam Workshop.").arg(id));
}

void BrowserActions::_on_workshop_delete_failed(qint64 item_id, const QString& message) {
  Q_EMIT status_line(QString("Couldn't delete item %1: %2").arg(item_id).arg(message));
}

// ---- Links ----

void BrowserActions::page_pressed(const QString& id, const QJsonObject& record, const QString& fallback_url,
                                  bool workshop_mode) {
  const QJsonObject shown = record.isEmpty() ? mod_cache_->value(id) : record;
  if (workshop_mode) {
    _open_external(shown.value("profile_url").toString());
    return;
  }
  if (!services_.modio) return;
  // Tries the item's own address, then the caller's fallback, then the service's front page. The
  // Workshop branch above has no such fallback.
  QString url = shown.value("profile_url").toString();
  if (url.isEmpty()) url = fallback_url;
  if (url.isEmpty()) url = services_.modio->web_url();
  services_.modio->open_web_url(url);
}

bool BrowserActions::_is_workshop_url(const QString& url, const QString& community_origin) {
  const QUrl origin(community_origin.trimmed().toLower());
  const QString host = origin.host();
  if (origin.scheme() != "https" || host.isEmpty()) return false;
  const QString lower = url.toLower();
  // The slash belongs to the prefix: without it, a longer host that merely begins with the
  // community host would match.
  if (!lower.startsWith("https://" + host + "/") && !lower.startsWith("https://www." + host + "/"))
    return false;
  // The parse that opens must name the same host.
  const QUrl parsed(url, QUrl::StrictMode);
  // QUrl gives the host in lower case, so it compares with the lowered origin even when the
  // address was written in capitals.
  return parsed.isValid() && (parsed.host() == host || parsed.host() == "www." + host);
}

bool BrowserActions::_open_external(const QString& url) {
  // The repository client is asked first; an address it accepts does not reach the community
  // check.
  if (services_.modio && services_.modio->is_allowed_url(url)) {
    services_.modio->open_web_url(url);
    return true;
  }
  const repository::WorkshopSettings settings =
      services_.workshop ? services_.workshop->settings() : repository::WorkshopSettings{};
  if (!_is_workshop_url(url, settings.community_origin) || !external_opener) return false;
  // Parsed strictly, as in _is_workshop_url, so the address opened is read the same way as the one
  // checked.
  external_opener(QUrl(url, QUrl::StrictMode));
  return true;
}

}  // namespace app
