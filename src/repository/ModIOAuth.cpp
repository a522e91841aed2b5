#include "repository/ModIOAuth.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>
#include <optional>

#include "engine/Log.h"
#include "repository/JsonNumbers.h"
#include "repository/ModIO.h"

namespace repository {

namespace {

constexpr const char* kLog = "ModIOAuth";
constexpr const char* kBusy = "Another sign-in is already in progress";
constexpr const char* kNoStart = "Request failed. Check your connection and try again.";
constexpr const char* kOffline = "Trovix: could not reach the server. Check your connection.";

QByteArray encoded(const QString& text) { return QUrl::toPercentEncoding(text); }

QByteArray form(std::initializer_list<std::pair<const char*, QString>> fields) {
  QByteArrayList parts;
  for (const auto& [key, value] : fields)
    parts.append(encoded(QString::fromLatin1(key)) + "=" + encoded(value));
  return parts.join('&');
}

// The answer's JSON object, or none (a failed transfer, a body past the cap, another shape).
std::optional<QJsonObject> object_of(int status, const QByteArray& body, bool complete) {
  if (status == 0 || !complete || body.size() > MAX_JSON_BYTES) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

QString error_text(int status, const std::optional<QJsonObject>& answer) {
  if (status == 0) return kOffline;
  QString description;
  if (answer) {
    const QJsonValue error = answer->value("error");
    const QStringList candidates{
        answer->value("error_description").toString(),
        error.isObject()
            ? (error.toObject().contains("message") ? error.toObject().value("message").toString()
                                                    : error.toObject().value("error_description").toString())
            : QString(),
        error.isString() ? error.toString() : QString(),
        answer->value("message").toString(),
    };
    for (const QString& candidate : candidates) {
      if (!candidate.isEmpty()) {
        description = candidate;
        break;
      }
    }
  }
  if (description.isEmpty()) description = "HTTP " + QString::number(status);
  return "Trovix: " + description;
}

}  // namespace

ModIOAuth::ModIOAuth(ModIO& client, std::filesystem::path user_dir, QObject* parent)
    : ModIOAuth(client, std::move(user_dir), Options{}, parent) {}

ModIOAuth::ModIOAuth(ModIO& client, std::filesystem::path user_dir, Options options, QObject* parent)
    : QObject(parent),
      client_(client),
      store_(std::move(user_dir),
             options.device_id.empty() ? mods::repository::TokenStore::device_id() : options.device_id,
             options.app_name),
      now_s_(std::move(options.now_s)) {
  read_token_file();
  if (is_logged_in()) start_lookup();
}

ModIOAuth::~ModIOAuth() = default;

std::int64_t ModIOAuth::now() const { return now_s_ ? now_s_() : QDateTime::currentSecsSinceEpoch(); }

bool ModIOAuth::is_logged_in() const { return !access_token_.isEmpty() && now() < expires_at_; }

QString ModIOAuth::get_access_token() {
  if (access_token_.isEmpty()) return {};
  if (now() >= expires_at_) {
    if (!is_busy()) start_refresh();
    return {};
  }
  return access_token_;
}

QString ModIOAuth::address(const QString& path) const {
  return client_.get_write_base_url() + path + "?api_key=" + QString::fromLatin1(encoded(client_.api_key()));
}

void ModIOAuth::request_email_code(const QString& email) {
  if (is_busy()) {
    Q_EMIT login_failed(kBusy);
    return;
  }
  const QString address_text = email.trimmed();
  if (address_text.isEmpty() || !address_text.contains('@')) {
    Q_EMIT login_failed("Enter a valid email address");
    return;
  }
  _pending = "email";
  Q_EMIT auth_status("Sending a security code to " + address_text + "...");
  send_form(Step::CodeRequest, "/oauth/emailrequest", form({{"email", address_text}}));
}

void ModIOAuth::submit_email_code(const QString& code) {
  if (is_busy()) {
    Q_EMIT login_failed(kBusy);
    return;
  }
  const QString typed = code.trimmed();
  if (typed.isEmpty()) {
    Q_EMIT login_failed("Enter the security code from your email");
    return;
  }
  _pending = "email";
  Q_EMIT auth_status("Verifying security code...");
  send_form(Step::CodeExchange, "/oauth/emailexchange", form({{"security_code", typed}}));
}

bool ModIOAuth::start_refresh() {
  if (refresh_token_.isEmpty() || is_busy()) return false;
  _pending = "refresh";
  return send_form(Step::Refresh, "/oauth/token",
                   form({{"grant_type", "refresh_token"}, {"refresh_token", refresh_token_}}));
}

bool ModIOAuth::send_form(Step step, const QString& path, const QByteArray& body) {
  const std::int64_t generation = _generation;
  const bool sent =
      client_.send_api_request("POST", address(path), body, {}, client_.settings().write_timeout_ms, this,
                               [this, step, generation](int status, const QByteArray& answer, bool complete) {
                                 if (generation != _generation) return;
                                 on_form_answer(step, status, answer, complete);
                               });
  if (!sent) {
    _pending.clear();
    Q_EMIT login_failed(kNoStart);
  }
  return sent;
}

void ModIOAuth::on_form_answer(Step step, int status, const QByteArray& body, bool complete) {
  _pending.clear();
  const std::optional<QJsonObject> answer = object_of(status, body, complete);
  switch (step) {
    case Step::CodeRequest:
      if (status != 200 || !answer) {
        Q_EMIT login_failed(error_text(status, answer));
        return;
      }
      Q_EMIT auth_status("Check your inbox for the Trovix security code.");
      Q_EMIT email_code_sent();
      return;
    case Step::CodeExchange:
      if (status != 200 || !answer || !answer->contains("access_token")) {
        Q_EMIT login_failed(error_text(status, answer));
        return;
      }
      take_token(*answer);
      return;
    case Step::Refresh:
      if (status == 200 && answer && !answer->value("access_token").toString().isEmpty()) {
        take_token(*answer);
        return;
      }
      // Only the service's refusal ends the sign-in; no answer, a server fault or a broken answer
      // leaves the token and its file for the next try.
      if (status == 400 || status == 401) {
        clear_sign_in();
        store_.remove();
        Q_EMIT logout_done();
        return;
      }
      engine::log_warning(
          kLog, "token refresh failed (status " + std::to_string(status) + "); kept for a later try");
      return;
  }
}

void ModIOAuth::take_token(const QJsonObject& answer) {
  const QString access = answer.value("access_token").toString();
  if (access.isEmpty()) {
    _pending.clear();
    Q_EMIT login_failed("No access token in the response");
    return;
  }
  access_token_ = access;
  refresh_token_ = answer.value("refresh_token").toString();
  expires_at_ = count_of(answer.value("date_expires"));
  if (expires_at_ <= now()) {
    const std::int64_t lifetime =
        answer.value("expires_in").isDouble() ? count_of(answer.value("expires_in")) : DEFAULT_TOKEN_LIFETIME;
    expires_at_ = now() + lifetime - 60;
  }
  write_token_file();
  _pending.clear();
  engine::log_info(kLog, "Trovix sign-in token received");
  Q_EMIT login_success();
  start_lookup();
}

void ModIOAuth::logout() {
  ++_generation;
  _pending.clear();
  clear_sign_in();
  store_.remove();
  Q_EMIT logout_done();
}

void ModIOAuth::refresh_user() { start_lookup(); }

void ModIOAuth::start_lookup() {
  if (!is_logged_in()) return;
  const std::int64_t generation = _generation;
  client_.send_api_request("GET", address("/me"), {}, access_token_, client_.settings().read_timeout_ms, this,
                           [this, generation](int status, const QByteArray& body, bool complete) {
                             // A lookup from before a sign-out must not bring back a user (or a file).
                             if (generation != _generation) return;
                             on_lookup_answer(status, body, complete);
                           });
}

void ModIOAuth::on_lookup_answer(int status, const QByteArray& body, bool complete) {
  if (status == 401) {
    if (!access_token_.isEmpty() && body.contains("access token")) logout();
    return;
  }
  if (status != 200) {
    engine::log_warning(kLog, "Trovix account check failed: " + std::to_string(status));
    return;
  }
  const std::optional<QJsonObject> answer = object_of(status, body, complete);
  if (!answer || !answer->value("data").isObject()) return;
  const QJsonObject user = answer->value("data").toObject();
  username_ = user.value("username").toString();
  const std::int64_t id = whole_id(user.value("id")).value_or(0);
  if (id != user_id_) {
    user_id_ = id;
    write_token_file();
  }
  Q_EMIT user_updated();
}

void ModIOAuth::clear_sign_in() {
  access_token_.clear();
  refresh_token_.clear();
  expires_at_ = 0;
  username_.clear();
  user_id_ = 0;
}

void ModIOAuth::write_token_file() {
  // TokenStore warns when it cannot write; the sign-in then lives in memory only.
  store_.write({access_token_.toStdString(), refresh_token_.toStdString(), expires_at_, user_id_});
}

void ModIOAuth::read_token_file() {
  const mods::repository::TokenReadResult read = store_.read();
  if (read.status != mods::repository::TokenRead::Ok) return;
  access_token_ = QString::fromStdString(read.tokens.access_token);
  refresh_token_ = QString::fromStdString(read.tokens.refresh_token);
  expires_at_ = read.tokens.expires_at;
  user_id_ = read.tokens.user_id;
  if (access_token_.isEmpty() || now() < expires_at_) return;
  if (!refresh_token_.isEmpty()) {
    start_refresh();
    return;
  }
  clear_sign_in();
  store_.remove();
}

}  // namespace repository
