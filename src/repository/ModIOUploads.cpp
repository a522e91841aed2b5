/*
 * Builds a multipart form for each content-creating write, posts it, and turns the outcome into a
 * closing signal of the request's kind. The writes with a logo share create(), file uploads check
 * their own input, and both end in send(), which makes the body stream, checks the address,
 * attaches the token and starts the reply. From there the reply's signals and a deadline timer
 * share one Request and meet in complete(), where the first to arrive wins. in_flight_ points
 * weakly at the newest Request, so cancel_upload() reaches that one only and ends it silently.
 */
#include "repository/ModIOUploads.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "repository/JsonNumbers.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/Multipart.h"
#include "repository/UrlCheck.h"

namespace repository {

namespace {

constexpr const char* kLog = "Repository";

QString value_text(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    // QString::number(double) keeps six significant digits, so 12345678 would read 1.23457e+07. A
    // value whole_id accepts is printed as an integer instead.
    const std::optional<std::int64_t> whole = whole_id(value);
    return whole ? QString::number(*whole) : QString::number(value.toDouble());
  }
  if (value.isBool()) return value.toBool() ? "true" : "false";
  if (value.isNull() || value.isUndefined()) return {};
  return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

}  // namespace

QStringList errors_key_order(const QByteArray& body) {
  // With exceptions turned off, a body that does not parse gives a discarded value, which is no
  // object, so the list comes back empty. ordered_json keeps the members in the order of the text.
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
  QStringList keys;
  // contains() has to come before the lookup: operator[] on a const object may not be given a
  // missing key.
  if (!parsed.is_object() || !parsed.contains("errors") || !parsed["errors"].is_object()) return keys;
  for (const auto& item : parsed["errors"].items()) keys.append(QString::fromStdString(item.key()));
  return keys;
}

// Goes by the name alone and never opens the file. Only the text after the last dot counts, so
// "a.b.webp" is webp, and a name without a dot is sent as jpeg.
QByteArray image_content_type(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toLower();
  if (extension == "png") return "image/png";
  if (extension == "webp") return "image/webp";
  return "image/jpeg";
}

// Takes the most specific text the answer has: the "errors" members, then "error" (an object's
// message or a plain value), then the top-level "error_description", then the status. For example,
// {"errors":{"summary":["too short","x"],"name":"taken"}} with that key order gives "Trovix:
// summary: too short | name: taken", and an empty object with status 500 gives "Trovix: HTTP 500".
QString upload_error_description(const QJsonObject& answer, int status, const QStringList& key_order) {
  const QJsonValue errors = answer.value("errors");
  if (errors.isObject() && !errors.toObject().isEmpty()) {
    QStringList items;
    const QJsonObject all = errors.toObject();
    // The members in the answer's own order (QJsonObject sorts its keys).
    for (const QString& key : key_order.isEmpty() ? all.keys() : key_order) {
      // A key from key_order that this object lacks is skipped, or it would show as a name with no
      // text.
      if (!all.contains(key)) continue;
      const QJsonValue v = all.value(key);
      const QString text =
          v.isArray() && !v.toArray().isEmpty() ? value_text(v.toArray().first()) : value_text(v);
      items.append(key + ": " + text);
    }
    return "Trovix: " + items.join(" | ");
  }
  QString message;
  const QJsonValue error = answer.value("error");
  if (error.isObject()) {
    const QJsonObject e = error.toObject();
    message =
        e.contains("message") ? value_text(e.value("message")) : value_text(e.value("error_description"));
  } else {
    message = value_text(error);
  }
  if (message.isEmpty()) message = value_text(answer.value("error_description"));
  if (message.isEmpty()) message = QString("HTTP %1").arg(status);
  return "Trovix: " + message;
}

// The state of one POST, kept alive by the closures connected to its reply and timer. The reply
// and device are QPointers because Qt's object tree owns them; they turn null when those are
// deleted.
struct ModIOUploadAPI::Request {
  Kind kind = Kind::File;
  QPointer<QNetworkReply> reply;
  QPointer<MultipartDevice> device;  // a child of the reply: the reply reads it until it is gone
  QByteArray received;
  // Set once, by complete() or cancel_upload(); whatever arrives later for this request is then
  // ignored.
  bool over = false;
};

ModIOUploadAPI::ModIOUploadAPI(ModIO& client, ModIOAuth& auth, QObject* parent)
    : QObject(parent), client_(client), auth_(auth), network_(std::make_unique<QNetworkAccessManager>()) {}

ModIOUploadAPI::~ModIOUploadAPI() {
  // No answer reaches a half-destroyed object.
  for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
    // abort() emits finished at once, so the connections are cut first. The replies are children
    // of network_ and are deleted with it.
    reply->disconnect(this);
    reply->abort();
  }
}

// Speaks for the newest request only, since each send() overwrites in_flight_. The weak pointer
// also expires by itself once the reply and its closures are gone.
bool ModIOUploadAPI::has_request_in_flight() const { return !in_flight_.expired(); }

// The switch has no default, so a new Kind needs its own case here and in complete(); without one
// its outcome would emit nothing.
void ModIOUploadAPI::fail(Kind kind, const QString& message) {
  switch (kind) {
    case Kind::Mod:
      Q_EMIT mod_create_failed(message);
      break;
    case Kind::Guide:
      Q_EMIT guide_create_failed(message);
      break;
    case Kind::Collection:
      Q_EMIT collection_create_failed(message);
      break;
    case Kind::File:
      Q_EMIT file_upload_failed(message);
      break;
  }
}

// Emits the failure itself, so a caller only has to return on false. It runs before any file is
// looked at.
bool ModIOUploadAPI::signed_in_and_configured(Kind kind) {
  if (!auth_.is_logged_in()) {
    fail(kind, "Not logged in to Trovix");
    return false;
  }
  if (client_.game_id() <= 0) {
    fail(kind, "Trovix game_id is not configured");
    return false;
  }
  return true;
}

void ModIOUploadAPI::create(Kind kind, const QString& path,
                            const QList<std::pair<QByteArray, QString>>& fields, const QString& logo_path) {
  if (!signed_in_and_configured(kind)) return;
  // An empty logo_path, the default of the public methods, ends here with a failure signal.
  if (logo_path.isEmpty() || !QFileInfo(logo_path).isFile()) {
    fail(kind, "A logo image is required");
    return;
  }
  MultipartBody body = new_multipart();
  for (const auto& [name, value] : fields) {
    if (!multipart_field(body, name, value.toUtf8())) {
      fail(kind, body.error);
      return;
    }
  }
  if (!multipart_file(body, "logo", logo_path, image_content_type(logo_path), MAX_LOGO_BYTES)) {
    // The prefix matches the text multipart_file() gives for an unreadable file; change both
    // together. Other refusals, such as a logo over MAX_LOGO_BYTES, keep their own text.
    fail(kind, body.error.startsWith("Could not read") ? "Could not read logo: " + logo_path : body.error);
    return;
  }
  send(kind, path, body);
}

void ModIOUploadAPI::create_mod(const QString& name, const QString& summary, const QString& description,
                                const QString& logo_path, const QStringList& tags, int visibility) {
  QList<std::pair<QByteArray, QString>> fields{{"name", name},
                                               {"summary", summary},
                                               {"description", description},
                                               {"visible", QString::number(visibility)}};
  // Each tag is a part of its own under the same name. With four fixed fields and the logo, 1019
  // tags reach the limit of 1024 parts; one more and the logo is refused.
  for (const QString& tag : tags) fields.append({"tags[]", tag});
  // The path is built before the game id is checked, but create() checks it first thing, so a path
  // with an id of 0 is never sent.
  create(Kind::Mod, QString::asprintf("/games/%lld/mods", static_cast<long long>(client_.game_id())), fields,
         logo_path);
}

void ModIOUploadAPI::create_guide(const QString& name, const QString& summary, const QString& description,
                                  const QString& logo_path, const QStringList& tags) {
  QList<std::pair<QByteArray, QString>> fields{
      {"name", name}, {"summary", summary}, {"description", description}};
  for (const QString& tag : tags) fields.append({"tags[]", tag});
  create(Kind::Guide, QString::asprintf("/games/%lld/guides", static_cast<long long>(client_.game_id())),
         fields, logo_path);
}

void ModIOUploadAPI::create_collection(const QString& name, const QString& summary,
                                       const QString& description, const QString& logo_path,
                                       const QList<std::int64_t>& mod_ids, bool visible) {
  QList<std::pair<QByteArray, QString>> fields{{"name", name},
                                               {"summary", summary},
                                               {"description", description},
                                               {"visible", visible ? "1" : "0"},
                                               {"collection_tags", ""}};
  // One part for each id, as with tags. Five fixed fields and the logo leave room for 1018 ids.
  for (const std::int64_t id : mod_ids) fields.append({"mod_ids[]", QString::number(id)});
  create(Kind::Collection,
         QString::asprintf("/games/%lld/collections", static_cast<long long>(client_.game_id())), fields,
         logo_path);
}

void ModIOUploadAPI::upload_file(std::int64_t mod_id, const QString& zip_path, const QString& version,
                                 const QString& changelog, bool active) {
  if (!signed_in_and_configured(Kind::File)) return;
  const QFileInfo info(zip_path);
  if (zip_path.isEmpty() || !info.isFile()) {
    fail(Kind::File, "Zip not found: " + zip_path);
    return;
  }
  // Only the extension is looked at, in any case: "Mod.ZIP" passes, and the contents are not
  // inspected.
  if (info.suffix().toLower() != "zip") {
    fail(Kind::File, "Only .zip files can be uploaded");
    return;
  }
  MultipartBody body = new_multipart();
  // && stops at the first refused field, so body.error names that one.
  const bool fields = multipart_field(body, "version", version.toUtf8()) &&
                      multipart_field(body, "changelog", changelog.toUtf8()) &&
                      multipart_field(body, "active", active ? "true" : "false");
  if (!fields) {
    fail(Kind::File, body.error);
    return;
  }
  // Only opens the file and records its size. The contents are read in send(), first for the
  // boundary scan and then while posting.
  if (!multipart_file(body, "filedata", zip_path, "application/zip", MAX_UPLOAD_FILE_BYTES)) {
    fail(Kind::File, body.error);
    return;
  }
  send(Kind::File,
       QString::asprintf("/games/%lld/mods/%lld/files", static_cast<long long>(client_.game_id()),
                         static_cast<long long>(mod_id)),
       body);
}

void ModIOUploadAPI::send(Kind kind, const QString& path, MultipartBody& body) {
  // Scans the files for the boundary on the calling thread, so for a large zip this call reads the
  // whole file before anything is posted.
  std::unique_ptr<MultipartDevice> device = multipart_finish(body);
  if (!device) {
    fail(kind, body.error);
    return;
  }
  // Comes before the address and token checks, so a listener can get file_upload_started and then
  // file_upload_failed with nothing sent.
  if (kind == Kind::File) Q_EMIT file_upload_started(device->size());

  // The token goes to this address alone: no redirect is followed.
  const QString address = client_.get_write_base_url() + path;
  const std::optional<QUrl> url = checked_url(address);
  // Both checks must pass before the token is even fetched.
  if (!url || !client_.is_allowed_url(address)) {
    fail(kind, "Blocked an untrusted request URL");
    return;
  }
  const QString token = auth_.get_access_token();
  if (token.isEmpty()) {
    fail(kind, "Not logged in to Trovix");
    return;
  }
  const RepositorySettings& settings = client_.settings();
  QUrl wire = *url;
  QNetworkRequest request;
  if (!settings.transport_host.isEmpty()) {
    // Only the connection goes to the transport host. The certificate is still verified against
    // the host of the checked URL, which setPeerVerifyName keeps.
    wire.setHost(settings.transport_host);
    wire.setPort(settings.transport_port);
    request.setPeerVerifyName(url->host());
  }
  request.setUrl(wire);
  // A redirect thus arrives as an ordinary answer with its 3xx status, which complete() reports as
  // a failure.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(settings.write_timeout_ms);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Adds to this copy of the default configuration; the default authorities stay valid, and other
  // requests are unaffected.
  if (!settings.extra_ca.isEmpty()) ssl.addCaCertificates(settings.extra_ca);
  request.setSslConfiguration(ssl);
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setRawHeader("Content-Type", device->content_type());
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Origin", settings.web_origin.toUtf8());
  // The device's size is fixed when it is built. A file that changes size later fails the read, so
  // the length announced here is never filled with shifted bytes.
  request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue<qint64>(device->size()));

  auto state = std::make_shared<Request>();
  state->kind = kind;
  const std::int64_t total = device->size();
  QNetworkReply* reply = network_->post(request, device.get());
  if (!reply) {
    fail(kind, "Request failed: 0");
    return;
  }
  // The reply reads the device until it is done, so ownership moves to the reply. Until this point
  // the unique_ptr frees the device on an early return.
  device->setParent(reply);
  state->device = device.release();
  state->reply = reply;
  in_flight_ = state;

  // Integer division drops a part second: a body under 64 KiB adds nothing, and one of 10 MiB adds
  // 10485760 / 65536 = 160 seconds, or 160000 ms.
  const std::int64_t deadline_ms = settings.write_timeout_ms + total / UPLOAD_BYTES_PER_SECOND_FLOOR * 1000;
  // As a child of the reply the timer is deleted with it. Unlike the transfer timeout, it also
  // ends an upload that keeps moving, but too slowly.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, this, [this, state] {
    engine::log_warning(kLog, "upload timed out");
    complete(state, 0, {}, QNetworkReply::TimeoutError, {});
  });
  deadline->start(static_cast<int>(std::min<std::int64_t>(deadline_ms, std::numeric_limits<int>::max())));
  // Refuses an oversized answer by its announced length, before the body is read. An answer that
  // announces none is caught by the count in readyRead.
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, state] {
    const QVariant length =
        state->reply ? state->reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    if (length.isValid() && length.toLongLong() > MAX_RESPONSE_BYTES) complete(state, -2, {}, 0, {});
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, state] {
    if (!state->reply) return;
    state->received.append(state->reply->readAll());
    if (state->received.size() > MAX_RESPONSE_BYTES) complete(state, -2, {}, 0, {});
  });
  connect(reply, &QNetworkReply::finished, this, [this, state] {
    if (!state->reply) return;
    QNetworkReply* done = state->reply;
    if (done->isOpen()) state->received.append(done->readAll());
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = done->error();
    // Qt reports statuses such as 404 as errors too, numbered from ContentAccessDenied up; those
    // are real answers. Lower numbers are transport failures, so an answer cut off halfway is not
    // parsed even though its status had arrived.
    const bool http_answer =
        status > 0 && (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied);
    QString read_failure;
    // The device remembers the file it could not read, which tells the user more than the network
    // error number would.
    if (state->device && !state->device->failed_path().isEmpty())
      read_failure = "Could not read: " + state->device->failed_path();
    // The readAll() above may have added the last bytes, so the cap is checked again.
    if (state->received.size() > MAX_RESPONSE_BYTES) {
      complete(state, -2, {}, 0, {});
      return;
    }
    complete(state, http_answer ? status : 0, state->received, http_answer ? 0 : static_cast<int>(error),
             read_failure);
  });
}

// status: the HTTP status, 0 for a transport failure (`transport` its number), -2 for an answer over
// the cap. read_failure: a file that could no longer be read while it was sent.
void ModIOUploadAPI::complete(const std::shared_ptr<Request>& request, int status, const QByteArray& body,
                              int transport, const QString& read_failure) {
  if (request->over) return;
  request->over = true;
  // A newer send() may have replaced in_flight_ already; that request must stay cancellable.
  if (in_flight_.lock() == request) in_flight_.reset();
  if (request->reply) {
    QNetworkReply* reply = request->reply;
    // Disconnected before abort(), which emits finished. deleteLater() is needed because this
    // usually runs inside a signal of the reply or its timer; the device goes with the reply.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  const Kind kind = request->kind;
  // A real HTTP status wins over a failed read: the server may have answered before taking the
  // whole body.
  if (!read_failure.isEmpty() && status <= 0) {
    fail(kind, read_failure + " (it changed while it was sent; nothing was uploaded)");
    return;
  }
  if (status == -2) {
    fail(kind, "Response from Trovix was too large");
    return;
  }
  if (status == 0) {
    fail(kind, QString("Network error: %1").arg(transport));
    return;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  // Checked before the status, so an HTML page sent with a 502 is reported as invalid JSON, not as
  // "HTTP 502". An empty body ends here too.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    fail(kind, "Invalid JSON response from Trovix");
    return;
  }
  const QJsonObject answer = document.object();
  if (status != 200 && status != 201) {
    // The raw bytes are parsed a second time for the key order, which the QJsonObject no longer
    // has.
    fail(kind, upload_error_description(answer, status, errors_key_order(body)));
    return;
  }
  // 0 stands for a missing or unusable id.
  const qint64 id = whole_id(answer.value("id")).value_or(0);
  // What was made shows in the next listing, not a cached one from before.
  client_.drop_cached_reads();
  // The caches are dropped before the ids are checked, so a success answer without an id still
  // refreshes the listings, and slots of these signals already read fresh data.
  switch (kind) {
    case Kind::Mod:
      if (id == 0) return fail(kind, "No mod ID in response");
      Q_EMIT mod_created(id, answer);
      break;
    case Kind::Guide:
      if (id == 0) return fail(kind, "No guide ID in response");
      Q_EMIT guide_created(id, answer);
      break;
    case Kind::Collection:
      if (id == 0) return fail(kind, "No collection ID in response");
      Q_EMIT collection_created(id, answer);
      break;
    case Kind::File:
      // A file counts as done without an id; the signal then carries 0.
      Q_EMIT file_upload_done(id, answer);
      break;
  }
}

// Does the same teardown as complete(), but emits nothing and leaves the cached reads alone. It
// does not undo anything the server has already taken in.
void ModIOUploadAPI::cancel_upload() {
  const std::shared_ptr<Request> request = in_flight_.lock();
  in_flight_.reset();
  if (!request || request->over) return;
  request->over = true;
  if (request->reply) {
    QNetworkReply* reply = request->reply;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

}  // namespace repository
