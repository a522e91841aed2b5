/*
 * Talks to the mod service over HTTPS: builds addresses, sends reads and writes, and hands each
 * answer to a callback as a JSON object or null with a status code. Public reads go through
 * get_json, which joins identical requests in flight and caches successful answers; reads with a
 * token and writes bypass both. All become a Transfer that send carries, following redirects by
 * hand and checking each new address. Completions test the shared alive_ flag before touching the
 * client. Host checks also decide which pages, images and videos may be opened, and file downloads
 * go to ModIODownloads.
 */
#include "repository/ModIO.h"

#include <array>
#include <cmath>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include "engine/Log.h"
#include "repository/Multipart.h"
#include "repository/PngWriter.h"
#include "repository/UrlCheck.h"

namespace repository {

namespace {

constexpr const char* kLog = "Repository";

// A callback whose target is null is dropped without a word, so a caller that has gone away hears
// nothing.
void answer(const Callback& callback, const QJsonValue& parsed, int code) {
  if (!callback.target) return;
  if (callback.answer) callback.answer(parsed, code, callback.binds);
}

// Only JSON objects are answers of this service; anything else is refused, and the reason kept.
struct Reading {
  QJsonValue parsed = QJsonValue(QJsonValue::Null);
  // Empty unless a body was rejected; a null parsed value with no refusal means there was no body
  // to read, for instance after a 404 to a read.
  QString refusal;
};

// The size flag is tested first because a transfer that was cut off passes an empty body, which
// would otherwise be reported as invalid JSON.
Reading read_answer(const QByteArray& body, bool too_large) {
  if (too_large) return {QJsonValue(QJsonValue::Null), ANSWER_TOO_LARGE};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  // Valid JSON is not enough: a body of [] parses without error but is no object, so it is refused
  // too.
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return {QJsonValue(QJsonValue::Null), ANSWER_NOT_VALID};
  return {QJsonValue(document.object()), {}};
}

// Finds a key in the [modio] section of an ini-like text. Nothing is returned when the key is
// absent, while a key with nothing after the equals sign gives an empty value, so apply_config can
// tell the two apart.
std::optional<QByteArray> config_value(const QByteArray& text, const QByteArray& key) {
  bool in_section = false;
  std::optional<QByteArray> found;
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      // Any other header ends the section, and a later [modio] header opens it again.
      in_section = line == "[modio]";
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (!in_section || eq < 0) continue;
    if (line.left(eq).trimmed() != key) continue;
    QByteArray value = line.mid(eq + 1).trimmed();
    // One surrounding pair of quotes is removed, so "abc" becomes abc. The size test keeps a lone
    // quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    // The search goes on after a match, so the last of several equal keys wins.
    found = value;
  }
  return found;
}

// Overlays the keys present in the text on config and leaves the other fields as they were, which
// is what lets read_config apply one text over another.
void apply_config(ModIOConfig& config, const QByteArray& text) {
  if (const auto v = config_value(text, "game_id")) {
    bool ok = false;
    const qlonglong id = v->toLongLong(&ok);
    // A value that is no integer, such as 12x, keeps the id from the earlier layer instead of
    // resetting it to 0.
    if (ok) config.game_id = id;
  }
  if (const auto v = config_value(text, "api_key")) config.api_key = QString::fromUtf8(*v).trimmed();
  if (const auto v = config_value(text, "web_url")) config.web_url = QString::fromUtf8(*v);
  if (const auto v = config_value(text, "web_portal")) config.web_portal = QString::fromUtf8(*v);
  if (const auto v = config_value(text, "use_test_environment")) {
    const QByteArray b = v->toLower();
    // Just true, 1, false and 0 are understood, in any letter case; another word leaves the
    // earlier setting in place.
    if (b == "true" || b == "1") config.use_test_environment = true;
    if (b == "false" || b == "0") config.use_test_environment = false;
  }
}

// One request through the transport, with its redirects followed by hand. `done` gets the status
// (0 when none arrived), the body and whether it arrived whole and under the cap.
struct Transfer {
  QNetworkAccessManager* network = nullptr;
  const RepositorySettings* settings = nullptr;
  // Asked about the target of a redirect; the first address is checked by the caller before the
  // transfer is made.
  std::function<bool(const QUrl&)> allowed;
  QByteArray method;
  // The address as the service knows it. send may connect to another host, but redirects are
  // resolved and compared against this one.
  QUrl url;
  QString token;
  QByteArray body;
  QByteArray content_type;
  bool api_headers = false;  // Accept and Origin even without a token
  // Counts for one hop: each redirect starts a new request with its own full time.
  int timeout_ms = 20000;
  int redirects_left = MAX_REDIRECTS;
  // Goes up once for each request sent, so a read that is redirected twice adds 3.
  int* counter = nullptr;
  // too_large: cut off at MAX_JSON_BYTES.
  std::function<void(int status, const QByteArray& body, bool complete, bool too_large)> done;
};

// A request through this client's transport, its redirects held to the client's allowed hosts.
std::shared_ptr<Transfer> new_transfer(const ModIO& client, QNetworkAccessManager* network,
                                       const RepositorySettings* settings, int* counter,
                                       const QByteArray& method, const QUrl& url, const QString& token,
                                       int timeout_ms) {
  auto transfer = std::make_shared<Transfer>();
  transfer->network = network;
  transfer->settings = settings;
  transfer->allowed = [&client](const QUrl& u) {
    return client.is_allowed_url(u.toString(QUrl::FullyEncoded));
  };
  transfer->method = method;
  transfer->url = url;
  transfer->token = token;
  transfer->timeout_ms = timeout_ms;
  transfer->counter = counter;
  return transfer;
}

// Starts one hop and returns at once; the reply's handlers hold the shared Transfer and keep it
// alive until the hop ends. A hop ends through finish, which calls done once: with the result, or
// with -1 when a redirect carries on in a new hop.
void send(std::shared_ptr<Transfer> transfer) {
  QUrl wire = transfer->url;
  QNetworkRequest request;
  if (!transfer->settings->transport_host.isEmpty()) {
    wire.setHost(transfer->settings->transport_host);
    wire.setPort(transfer->settings->transport_port);
    // The connection goes to the transport host, yet the certificate must still match the host in
    // the real address; without this line the check would expect the transport host's name.
    request.setPeerVerifyName(transfer->url.host());
  }
  request.setUrl(wire);
  // Qt must not follow redirects itself, since the finished handler below has to check the host
  // and the token before the next request leaves.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(transfer->timeout_ms);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // The extra certificates are added to the default ones, and peer verification stays on.
  if (!transfer->settings->extra_ca.isEmpty()) ssl.addCaCertificates(transfer->settings->extra_ca);
  request.setSslConfiguration(ssl);
  if (!transfer->token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + transfer->token.toUtf8());
  if (!transfer->token.isEmpty() || transfer->api_headers) {
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Origin", transfer->settings->web_origin.toUtf8());
  }
  if (!transfer->content_type.isEmpty()) request.setRawHeader("Content-Type", transfer->content_type);
  // The body and method travel through sendCustomRequest for anything but GET, which also lets a
  // DELETE carry a body, as remove_collection_mod needs.
  QNetworkReply* reply = transfer->method == "GET" ? transfer->network->get(request)
                                                   : transfer->network->sendCustomRequest(
                                                         request, transfer->method, transfer->body);
  if (transfer->counter) ++*transfer->counter;
  // Both values are shared because the handlers outlive this function and copy their captures; a
  // plain local would give each handler its own buffer and flag.
  auto received = std::make_shared<QByteArray>();
  auto finished = std::make_shared<bool>(false);
  auto finish = [transfer, reply, finished](int status, const QByteArray& bytes, bool complete,
                                            bool too_large = false) {
    // The deadline, the size checks and the finished signal can all get here, and the first one
    // decides the outcome.
    if (*finished) return;
    *finished = true;
    // Disconnecting comes before abort, which makes the reply emit finished; the handler would
    // otherwise run again on an aborted reply. Deletion is deferred because this can run inside
    // one of the reply's own signals.
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
    transfer->done(status, bytes, complete, too_large);
  };
  auto status_of = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
  // The whole transfer has a deadline too: the transport's own time-out restarts on every byte.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, transfer->network, [finish] {
    engine::log_warning(kLog, "request timed out");
    finish(0, {}, false);
  });
  deadline->start(transfer->timeout_ms);
  // An announced length over the cap ends the transfer before its body is read. A missing or
  // understated length is caught by the running count in readyRead.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, transfer->network, [reply, finish, status_of] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > MAX_JSON_BYTES) finish(status_of(), {}, false, true);
  });
  QObject::connect(reply, &QNetworkReply::readyRead, transfer->network, [reply, received, finish, status_of] {
    received->append(reply->readAll());
    if (received->size() > MAX_JSON_BYTES) finish(status_of(), {}, false, true);
  });
  QObject::connect(
      reply, &QNetworkReply::finished, transfer->network, [transfer, reply, received, finish, status_of] {
        // Bytes that arrived after the last readyRead are still in the reply and belong to the
        // body.
        received->append(reply->readAll());
        const int status = status_of();
        // 304 lies in the redirect range but names no new place, so it is passed on as an ordinary
        // status.
        if (status >= 300 && status < 400 && status != 304) {
          const QUrl location(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode);
          if (transfer->redirects_left <= 0 || !location.isValid() || location.isEmpty()) {
            engine::log_warning(kLog, "redirect not followed: too many, or no valid Location");
            finish(status, {}, false);
            return;
          }
          const std::optional<QUrl> next =
              checked_url(transfer->url.resolved(location).toString(QUrl::FullyEncoded));
          // The token never leaves the host it was meant for.
          if (!next || !transfer->allowed(*next) ||
              (!transfer->token.isEmpty() && next->host() != transfer->url.host())) {
            engine::log_warning(kLog, "redirect refused");
            finish(status, {}, false);
            return;
          }
          // The copy takes over the callback, token, headers and counter, so the caller sees one
          // request however many hops it took.
          auto hop = std::make_shared<Transfer>(*transfer);
          hop->url = *next;
          hop->redirects_left = transfer->redirects_left - 1;
          // A 303 asks for the result to be fetched with GET, so the body and its type are
          // dropped. Other redirect codes repeat the same method and body.
          if (status == 303) {
            hop->method = "GET";
            hop->body.clear();
            hop->content_type.clear();
          }
          // The status -1 closes this hop without an answer: each done handler returns on a
          // negative status, and the new hop delivers the real one.
          finish(-1, {}, false);
          send(hop);
          return;
        }
        // Qt numbers errors that stem from a server's reply from ContentAccessDenied upwards, and
        // connection and proxy errors below it. A 404 with its body therefore counts as complete,
        // while a connection that broke halfway does not.
        const bool complete = status > 0 && (reply->error() == QNetworkReply::NoError ||
                                             reply->error() >= QNetworkReply::ContentAccessDenied);
        finish(status, *received, complete);
      });
}

}  // namespace

// Three layers, the later one winning key by key: the settings' defaults, then the resource text,
// then the user's text. A user file that gives just api_key keeps the game_id found below it.
ModIOConfig read_config(const std::optional<QByteArray>& resource_text,
                        const std::optional<QByteArray>& user_text, const RepositorySettings& settings) {
  ModIOConfig config;
  config.game_id = settings.default_game_id;
  config.web_url = settings.default_web_url;
  if (resource_text) apply_config(config, *resource_text);
  if (user_text) apply_config(config, *user_text);
  return config;
}

ModIO::ModIO(ModIOConfig config, RepositorySettings settings)
    : config_(std::move(config)),
      settings_(std::move(settings)),
      network_(std::make_unique<QNetworkAccessManager>()) {
  // A mod file's address must be the service's own; its redirects may also reach the media host.
  downloads_ = std::make_unique<ModIODownloads>(
      settings_, [this](const QString& address) { return is_allowed_url(address); },
      [this](const QUrl& url) {
        // The address is first held to the service's own hosts, and the media domain is added as a
        // second choice for redirects.
        return is_allowed_url(url.toString(QUrl::FullyEncoded)) ||
               host_in_domain(url.host(), settings_.media_domain);
      });
  const QString& host_template =
      config_.use_test_environment ? settings_.test_api_host_template : settings_.api_host_template;
  // The game id fills the host template, so both the host and the test or live environment are
  // fixed for the life of the client.
  base_url_ = "https://" + host_template.arg(config_.game_id) + "/v1";
  started_.start();
}

// The flag goes down first, so a completion that still runs during teardown returns before it
// touches the client. Downloads and network are then ended by hand while settings_ and the other
// members that their functions refer to still exist.
ModIO::~ModIO() {
  *alive_ = false;
  downloads_.reset();
  network_.reset();
}

// The download calls hand over to ModIODownloads, which was given the host rules in the
// constructor.
void ModIO::download(const QString& url, const QString& dest, DownloadCallback callback,
                     std::int64_t total_bytes) {
  downloads_->download(url, dest, std::move(callback), total_bytes);
}
bool ModIO::cancel_download() { return downloads_->cancel_download(); }
std::int64_t ModIO::get_downloaded_bytes() const { return downloads_->get_downloaded_bytes(); }
bool ModIO::is_downloading_to(const QString& dest) const { return downloads_->is_downloading_to(dest); }
void ModIO::set_download_folders(std::filesystem::path user_dir, std::filesystem::path mods_dir) {
  downloads_->set_folders({std::move(user_dir), std::move(mods_dir)});
}
const DownloadFolders& ModIO::download_folders() { return downloads_->folders(); }

// A key of blanks counts as missing, and so does a game id of 0 or less.
bool ModIO::is_configured() const { return config_.game_id > 0 && !config_.api_key.trimmed().isEmpty(); }

// An address that checked_url does not accept is refused before its host is looked at.
bool ModIO::is_allowed_url(const QString& address) const {
  const std::optional<QUrl> url = checked_url(address);
  if (!url) return false;
  const QString host = url->host();
  return host_in_domain(host, settings_.web_domain) || host_in_domain(host, settings_.api_domain);
}

// Images may come from more places than API calls: the media and store content domains as well as
// a list of hosts that must match exactly.
bool ModIO::is_allowed_image_url(const QString& address) const {
  if (is_allowed_url(address)) return true;
  const std::optional<QUrl> url = checked_url(address);
  if (!url) return false;
  const QString host = url->host();
  return host_in_domain(host, settings_.media_domain) ||
         host_in_domain(host, settings_.store_content_domain) || settings_.store_image_hosts.contains(host);
}

void ModIO::open_web_url(const QString& address) const {
  // The page opened is the very parse that was checked, so its host is the one allowed.
  std::optional<QUrl> url = checked_url(address);
  if (!url || !is_allowed_url(address)) {
    engine::log_warning(kLog, "web page refused: not one of the service's addresses");
    return;
  }
  if (!config_.web_portal.isEmpty()) {
    // The name is percent-encoded, so an ampersand or equals sign in it cannot start another
    // parameter.
    const QString portal = "portal=" + QString::fromLatin1(QUrl::toPercentEncoding(config_.web_portal));
    const QString query = url->query(QUrl::FullyEncoded);
    // An existing query is kept and the portal goes last: a=1 becomes a=1&portal=x, and a page
    // without a query gets portal=x alone.
    url->setQuery(query.isEmpty() && !url->hasQuery() ? portal : query + "&" + portal, QUrl::StrictMode);
  }
  const QString path = url->path();
  // The opener is asked for the system browser just for terms and privacy pages on the web domain;
  // other pages leave the flag false.
  const bool system_browser = host_in_domain(url->host(), settings_.web_domain) &&
                              (path.startsWith("/terms") || path.startsWith("/privacy"));
  if (web_opener_) web_opener_(*url, system_browser);
}

// The service's own addresses take the route of open_web_url and so receive the portal parameter.
// Others must match a listed video host exactly and are opened unchanged.
void ModIO::open_video_url(const QString& address) const {
  if (is_allowed_url(address)) {
    open_web_url(address);
    return;
  }
  const std::optional<QUrl> url = checked_url(address);
  if (!url || !settings_.video_hosts.contains(url->host())) {
    engine::log_warning(kLog, "video refused: not one of the video hosts");
    return;
  }
  if (web_opener_) web_opener_(*url, false);
}

// An empty function brings back the built-in timer. Cached entries keep the times they were stored
// with, so their age is measured against the new clock after a change.
void ModIO::set_clock(std::function<std::int64_t()> now_ms) { clock_ = std::move(now_ms); }

std::int64_t ModIO::now_ms() const { return clock_ ? clock_() : started_.elapsed(); }

// Builds the full address of a read, or an empty string when the path could lead away from the
// base: a leading slash, a scheme or two dots. With path games/5/mods and limit 50 the result ends
// in /games/5/mods?api_key=KEY&limit=50. The address is also the cache key, so the same parameters
// in another order count as a different read.
QString ModIO::read_address(const QString& raw_path, const Params& query) const {
  const QString path = raw_path.trimmed();
  if (path.isEmpty() || path.startsWith('/') || path.contains("://") || path.contains("..")) return {};
  QString address =
      base_url_ + "/" + path + "?api_key=" + QString::fromLatin1(QUrl::toPercentEncoding(config_.api_key));
  for (const auto& [key, value] : query) {
    const QString text = value.toString();
    // Parameters without text are left out, so callers may pass unset filters as they are.
    if (text.isEmpty()) continue;
    address += "&" + key + "=" + QString::fromLatin1(QUrl::toPercentEncoding(text));
  }
  return address;
}

// A refused address and a cache hit are answered before this returns, a network read later from
// the event loop; callers must cope with both. An address that is refused gives null and code 0.
void ModIO::get_json(const QString& path, const Params& query, Callback callback) {
  const QString address = read_address(path, query);
  const std::optional<QUrl> url = address.isEmpty() ? std::nullopt : checked_url(address);
  if (!url || !is_allowed_url(address)) {
    answer(callback, QJsonValue(QJsonValue::Null), 0);
    return;
  }
  if (const auto cached = cache_.find(address); cached != cache_.end() && now_ms() - cached->time < JSON_CACHE_TTL_MS) {
    // A hit renews the entry's place in the eviction order but not its time, so frequent use does
    // not keep an answer past its lifetime.
    cached->used = ++cache_clock_;
    answer(callback, cached->data, cached->code);
    return;
  }
  // A second request for an address already under way sends nothing and just waits for the same
  // answer.
  if (const auto running = in_flight_.find(address); running != in_flight_.end()) {
    running->append(std::move(callback));
    return;
  }
  // The entry is stored before sending, so that later calls find it.
  in_flight_.insert(address, {std::move(callback)});
  auto transfer = new_transfer(*this, network_.get(), &settings_, &requests_sent_, "GET", *url, QString(),
                               settings_.read_timeout_ms);
  std::shared_ptr<bool> alive = alive_;
  transfer->done = [this, alive, address](int status, const QByteArray& body, bool complete, bool too_large) {
    if (status < 0 || !*alive) return;
    // A read's body is parsed for status 200 alone. An oversized answer goes through read_answer
    // as well, to pick up its refusal text.
    const Reading read = (complete && status == 200) || too_large ? read_answer(body, too_large) : Reading{};
    if (!read.parsed.isNull()) cache_insert(address, read.parsed, body.size());
    // The waiters leave the table before any callback runs, so a callback that asks for the same
    // address starts afresh from the cache or a new request and is not added to a finished list.
    const QList<Callback> waiters = in_flight_.take(address);
    for (const Callback& waiter : waiters) deliver(waiter, read.parsed, status, read.refusal);
  };
  send(transfer);
}

// Stores an answer and then evicts the least recently used entries until the byte total fits. The
// size counted is that of the raw body, not of the parsed value in memory.
void ModIO::cache_insert(const QString& address, const QJsonValue& data, std::int64_t bytes) {
  // Replacing an expired entry first takes its bytes off the total, or they would be counted
  // twice.
  if (const auto old = cache_.constFind(address); old != cache_.constEnd()) cache_bytes_ -= old->bytes;
  cache_.insert(address, CacheEntry{now_ms(), data, 200, bytes, ++cache_clock_});
  cache_bytes_ += bytes;
  // The new entry has the highest use number and goes last, and the size test keeps it even when
  // it alone exceeds the limit.
  while (cache_bytes_ > JSON_CACHE_BYTES && cache_.size() > 1) {
    auto oldest = cache_.begin();
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
      if (it->used < oldest->used) oldest = it;
    cache_bytes_ -= oldest->bytes;
    cache_.erase(oldest);
  }
}

// Makes the refusal available in refusal_ just while the callback runs.
void ModIO::deliver(const Callback& callback, const QJsonValue& parsed, int code, const QString& refusal) {
  if (!refusal.isEmpty()) engine::log_warning(kLog, "answer refused: " + refusal.toStdString());
  // The old value is put back afterwards, so a delivery nested inside another callback does not
  // wipe the outer one's reason.
  const QString outer = std::exchange(refusal_, refusal);
  // The callback may end this client.
  const std::shared_ptr<bool> alive = alive_;
  answer(callback, parsed, code);
  // When the callback has ended the client, refusal_ is gone too, so the restore is skipped; the
  // local copy of the flag survives.
  if (*alive) refusal_ = outer;
}

// Reads on behalf of a user. The result is neither cached nor shared, so one account's answer
// cannot reach another. A missing token or refused address is answered at once with 401, without
// any request.
void ModIO::authenticated_read(const QString& token, const QString& path, const Params& query,
                               Callback callback) {
  if (token.isEmpty()) {
    answer(callback, QJsonValue(QJsonValue::Null), 401);
    return;
  }
  const QString address = read_address(path, query);
  const std::optional<QUrl> url = address.isEmpty() ? std::nullopt : checked_url(address);
  if (!url || !is_allowed_url(address)) {
    answer(callback, QJsonValue(QJsonValue::Null), 401);
    return;
  }
  auto transfer = new_transfer(*this, network_.get(), &settings_, &requests_sent_, "GET", *url, token,
                               settings_.read_timeout_ms);
  std::shared_ptr<bool> alive = alive_;
  transfer->done = [this, alive, callback](int status, const QByteArray& body, bool complete, bool too_large) {
    if (status < 0 || !*alive) return;
    const Reading read = (complete && status == 200) || too_large ? read_answer(body, too_large) : Reading{};
    deliver(callback, read.parsed, status, read.refusal);
  };
  send(transfer);
}

// Sends a change with the write time-out and never retries it. The path is appended directly to
// the base, so it starts with a slash, which read_address would refuse.
void ModIO::write(const QString& token, const QByteArray& method, const QString& path, Body body,
                  Callback callback) {
  if (token.isEmpty()) {
    answer(callback, QJsonValue(QJsonValue::Null), 401);
    return;
  }
  const QString address = get_write_base_url() + path;
  const std::optional<QUrl> url = checked_url(address);
  if (!url || !is_allowed_url(address)) {
    answer(callback, QJsonValue(QJsonValue::Null), 401);
    return;
  }
  auto transfer = new_transfer(*this, network_.get(), &settings_, &requests_sent_, method, *url, token,
                               settings_.write_timeout_ms);
  transfer->body = std::move(body.bytes);
  transfer->content_type = std::move(body.type);
  std::shared_ptr<bool> alive = alive_;
  transfer->done = [this, alive, callback](int status, const QByteArray& bytes, bool complete, bool too_large) {
    if (status < 0 || !*alive) return;
    // Unlike reads, a write has its body parsed for error statuses too, so the callback can see
    // the service's error object. 204 and empty bodies carry nothing to parse and are not treated
    // as invalid.
    const bool parse = (complete && status != 204 && !bytes.isEmpty()) || too_large;
    const Reading read = parse ? read_answer(bytes, too_large) : Reading{};
    deliver(callback, read.parsed, status, read.refusal);
  };
  send(transfer);
}

// Hands over the raw bytes and status without parsing. On false nothing was sent and done will not
// run; on true, done runs later unless the client or the target has gone by then.
bool ModIO::send_api_request(const QByteArray& method, const QString& address, const QByteArray& form,
                             const QString& token, int timeout_ms, QPointer<QObject> target,
                             RawAnswerFn done) {
  const std::optional<QUrl> url = checked_url(address);
  if (!url || !is_allowed_url(address)) return false;
  auto transfer =
      new_transfer(*this, network_.get(), &settings_, &requests_sent_, method, *url, token, timeout_ms);
  // These calls may come without a token, and the flag makes send add the Accept and Origin
  // headers regardless.
  transfer->api_headers = true;
  if (!form.isEmpty()) {
    transfer->body = form;
    transfer->content_type = "application/x-www-form-urlencoded";
  }
  std::shared_ptr<bool> alive = alive_;
  transfer->done = [alive, target, done = std::move(done)](int status, const QByteArray& body,
                                                           bool complete, bool) {
    if (status < 0 || !*alive || !target) return;
    done(status, body, complete);
  };
  send(transfer);
  return true;
}

namespace {
// The casts match the %lld in the format, since int64_t is plain long on some platforms and a
// mismatch in a variadic call is undefined. The format needs as many placeholders as there are
// ids.
QString id_path(const char* format, std::int64_t a) {
  return QString::asprintf(format, static_cast<long long>(a));
}
QString id_path(const char* format, std::int64_t a, std::int64_t b) {
  return QString::asprintf(format, static_cast<long long>(a), static_cast<long long>(b));
}
QString id_path(const char* format, std::int64_t a, std::int64_t b, std::int64_t c) {
  return QString::asprintf(format, static_cast<long long>(a), static_cast<long long>(b),
                           static_cast<long long>(c));
}
}  // namespace

void ModIO::request_game(Callback c) { get_json(id_path("games/%lld", game_id()), {}, std::move(c)); }
void ModIO::request_mods_page(const Params& p, Callback c) {
  get_json(id_path("games/%lld/mods", game_id()), p, std::move(c));
}
void ModIO::request_collections_page(const Params& p, Callback c) {
  get_json(id_path("games/%lld/collections", game_id()), p, std::move(c));
}
void ModIO::request_guides_page(const Params& p, Callback c) {
  get_json(id_path("games/%lld/guides", game_id()), p, std::move(c));
}
void ModIO::request_mod_collections(std::int64_t mod_id, Callback c) {
  get_json(id_path("games/%lld/mods/%lld/collections", game_id(), mod_id), {{"limit", 100}}, std::move(c));
}
void ModIO::request_mod(std::int64_t mod_id, Callback c) {
  get_json(id_path("games/%lld/mods/%lld", game_id(), mod_id), {}, std::move(c));
}
void ModIO::request_mod_comments(std::int64_t mod_id, Callback c) {
  get_json(id_path("games/%lld/mods/%lld/comments", game_id(), mod_id),
           {{"_sort", "-date_added"}, {"limit", 50}}, std::move(c));
}
void ModIO::request_tag_options(Callback c) {
  get_json(id_path("games/%lld/tags", game_id()), {}, std::move(c));
}
void ModIO::request_guide_tags(Callback c) {
  get_json(id_path("games/%lld/guides/tags", game_id()), {}, std::move(c));
}
void ModIO::request_collection_mods(std::int64_t collection_id, Callback c) {
  get_json(id_path("games/%lld/collections/%lld/mods", game_id(), collection_id), {{"limit", 100}},
           std::move(c));
}
void ModIO::request_mod_files(std::int64_t mod_id, Callback c) {
  get_json(id_path("games/%lld/mods/%lld/files", game_id(), mod_id), {{"_sort", "-date_added"}},
           std::move(c));
}
void ModIO::request_modfile_download_url(std::int64_t mod_id, std::int64_t file_id, Callback c) {
  get_json(id_path("games/%lld/mods/%lld/files/%lld", game_id(), mod_id, file_id), {}, std::move(c));
}
// This list spans the account's games on its own, so the game_id parameter narrows it to this one.
void ModIO::request_subscribed(const QString& token, std::int64_t offset, std::int64_t limit, Callback c) {
  authenticated_read(token, "me/subscribed",
                     {{"game_id", QVariant::fromValue(game_id())},
                      {"offset", QVariant::fromValue(offset)},
                      {"limit", QVariant::fromValue(limit)}},
                     std::move(c));
}
void ModIO::request_subscribed_page(const QString& token, const Params& params, Callback c) {
  // The own game id sits in slot 0, where a game_id from the caller replaces it; the key is thus
  // sent once, and the other parameters follow in their given order.
  Params query{{"game_id", QVariant::fromValue(game_id())}};
  for (const auto& entry : params) {
    if (entry.first == "game_id")
      query[0].second = entry.second;
    else
      query.append(entry);
  }
  authenticated_read(token, "me/subscribed", query, std::move(c));
}
void ModIO::request_collections(const QString& token, Callback c) {
  authenticated_read(token, "me/collections", {}, std::move(c));
}

void ModIO::set_subscription(const QString& token, std::int64_t mod_id, bool subscribed, Callback c) {
  write(token, subscribed ? "POST" : "DELETE", id_path("/games/%lld/mods/%lld/subscribe", game_id(), mod_id),
        {}, std::move(c));
}
void ModIO::set_mod_rating(const QString& token, std::int64_t mod_id, int rating, Callback c) {
  // There are two outcomes: a rating above 0 is sent as 1, and 0 or anything below as -1.
  write(token, "POST", id_path("/games/%lld/mods/%lld/ratings", game_id(), mod_id),
        {rating > 0 ? "rating=1" : "rating=-1"}, std::move(c));
}
// Collects the collection's fields, its mods and a logo into one multipart form. Each mod id is a
// field of its own under the repeated name mod_ids[].
void ModIO::create_collection(const QString& token, const QString& title, const QList<std::int64_t>& mod_ids,
                              Callback c) {
  MultipartBody form = new_multipart();
  multipart_field(form, "name", title.toUtf8());
  multipart_field(form, "summary", "Mod list created in-game");
  multipart_field(form, "description", "");
  multipart_field(form, "visible", "0");
  multipart_field(form, "collection_tags", "");
  for (const std::int64_t id : mod_ids) multipart_field(form, "mod_ids[]", QByteArray::number(id));
  // The logo is drawn once and then reused from the cache folder. Without a folder, or when saving
  // fails, the form is sent without one.
  if (cache_dir_) {
    const QString logo = QString::fromStdString((*cache_dir_ / "collection_logo.png").string());
    if (QFile::exists(logo) || save_collection_logo(logo))
      multipart_file(form, "logo", logo, "image/png", MAX_LOGO_BYTES);
  }
  multipart_write(token, id_path("/games/%lld/collections", game_id()), form, std::move(c));
}
QByteArray collection_logo_png() {
  constexpr int width = 1280;
  constexpr int height = 720;
  // Each row starts with one byte for the PNG filter type, left at 0 for none, followed by four
  // bytes per pixel: 1 + 1280 * 4 = 5121 bytes.
  const qsizetype stride = 1 + width * 4;
  QByteArray rows(stride * height, '\0');
  // Paints an opaque rectangle, clipped at the right and bottom edges; x and y must not be
  // negative.
  const auto fill = [&](int x, int y, int w, int h, std::array<int, 3> rgb) {
    for (int row = y; row < y + h && row < height; ++row)
      for (int col = x; col < x + w && col < width; ++col) {
        // The extra 1 skips the filter byte: pixel (96, 300) starts at 300 * 5121 + 1 + 384 =
        // 1536685.
        char* px = rows.data() + row * stride + 1 + col * 4;
        px[0] = static_cast<char>(rgb[0]);
        px[1] = static_cast<char>(rgb[1]);
        px[2] = static_cast<char>(rgb[2]);
        px[3] = static_cast<char>(255);
      }
  };
  // A vertical gradient in bands 2 pixels high, from #262b36 towards #101218.
  for (int y = 0; y < height; y += 2) {
    // The fraction runs from 0 at the top towards 1. At y = 360 it is 0.5, so red goes from 38
    // towards 16 and lands on 27.
    const double t = static_cast<double>(y) / height;
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    fill(0, y, width, 2, {lerp(0x26, 0x10), lerp(0x2b, 0x12), lerp(0x36, 0x18)});
  }
  fill(96, 300, 1088, 6, {0xe8, 0xa3, 0x3c});
  fill(96, 336, 620, 6, {0x3b, 0x42, 0x52});
  return encode_png(rows, width, height, true);
}

bool ModIO::save_collection_logo(const QString& path) const {
  QFile file(path);
  std::error_code ec;
  // An error here is not examined, because a folder that could not be made shows up when the file
  // is opened.
  std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path(), ec);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray png = collection_logo_png();
  // A file written in part is removed, since create_collection reuses whatever exists under this
  // name.
  if (file.write(png) != png.size()) {
    file.close();
    file.remove();
    return false;
  }
  return true;
}

// Posts to the collection itself with the ids alone, whereas removal goes to the mods path below
// it.
void ModIO::add_collection_mod(const QString& token, std::int64_t collection_id,
                               const QList<std::int64_t>& mod_ids, Callback c) {
  MultipartBody form = new_multipart();
  for (const std::int64_t id : mod_ids) multipart_field(form, "mod_ids[]", QByteArray::number(id));
  multipart_write(token, id_path("/games/%lld/collections/%lld", game_id(), collection_id), form,
                  std::move(c));
}
// A refused or unreadable form is answered at once, like a refused address.
void ModIO::multipart_write(const QString& token, const QString& path, MultipartBody& form, Callback c) {
  // The limit leaves room for one logo and 16 fields of the largest size. Errors from adding
  // fields or the logo are reported through form.error.
  const auto finished = multipart_finish_bytes(form, MAX_LOGO_BYTES + MAX_FIELD_BYTES * 16);
  if (!finished) {
    engine::log_warning(kLog, form.error.toStdString());
    answer(c, QJsonValue(QJsonValue::Null), 0);
    return;
  }
  write(token, "POST", path, {finished->first, finished->second}, std::move(c));
}
void ModIO::remove_collection_mod(const QString& token, std::int64_t collection_id,
                                  const QList<std::int64_t>& mod_ids, Callback c) {
  // Ids 5 and 7 give mod_ids[]=5&mod_ids[]=7, sent as the body of the DELETE and not in the
  // address.
  QByteArrayList parts;
  for (const std::int64_t id : mod_ids)
    parts.append("mod_ids[]=" + QUrl::toPercentEncoding(QString::number(id)));
  write(token, "DELETE", id_path("/games/%lld/collections/%lld/mods", game_id(), collection_id),
        {parts.join('&')}, std::move(c));
}
void ModIO::delete_collection(const QString& token, std::int64_t collection_id, Callback c) {
  write(token, "DELETE", id_path("/games/%lld/collections/%lld", game_id(), collection_id), {}, std::move(c));
}
void ModIO::delete_mod(const QString& token, std::int64_t mod_id, Callback c) {
  write(token, "DELETE", id_path("/games/%lld/mods/%lld", game_id(), mod_id), {}, std::move(c));
}
void ModIO::delete_guide(const QString& token, std::int64_t guide_id, Callback c) {
  write(token, "DELETE", id_path("/games/%lld/guides/%lld", game_id(), guide_id), {}, std::move(c));
}

}  // namespace repository
