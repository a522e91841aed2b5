// The stand-in's e-mail code sign-in: a code per request, "mailed" by handing it to the hook; a code
// buys one access token (which the token-bearing endpoints then accept) and a refresh token; a refresh
// token buys a new pair once. Users are made per address, so the same address is the same user.
#include <QDateTime>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <cstring>

#include "repository/RepositoryStandIn.h"

namespace repository {

namespace {

// Answers the sign-in requests under /v1/oauth/ and GET /v1/me from one Auth object, made on first
// use. An email request stores a code for an address, an exchange spends that code for an access
// and a refresh token, and the token path spends a refresh token for a new pair. Issued access
// tokens also go into the owner's tokens_ set, which decides whether a token is accepted, while
// token_users only says whose it is.
QJsonObject auth_error(int code, const QString& message) {
  return QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}};
}

// Draws each character on its own, bounded(size) giving 0 to size - 1, so the alphabet must not be
// empty. A length of zero gives an empty string.
QString random_text(int length, const char* alphabet) {
  const int size = static_cast<int>(std::strlen(alphabet));
  QString out;
  for (int i = 0; i < length; ++i) out += QChar(alphabet[QRandomGenerator::global()->bounded(size)]);
  return out;
}

}  // namespace

struct RepositoryStandIn::Auth {
  struct User {
    std::int64_t id = 0;
    QString username;
  };
  QList<MailedCode> mailed;
  std::function<void(const QString&, const QString&)> hook;
  std::int64_t lifetime = 3600;
  // Keyed by code, so several codes for one address can be open at once.
  QHash<QString, QString> codes;       // code -> address
  QHash<QString, User> users;          // address -> user
  QHash<QString, User> token_users;    // access token -> user
  QHash<QString, User> refresh_users;  // refresh token -> user
  std::int64_t next_user_id = 5001;

  // Registers both tokens before answering. The access token needs both places: /v1/me checks
  // tokens_ first and then reads the user from token_users. Tokens issued earlier to the same user
  // stay as they are.
  QJsonObject issue(RepositoryStandIn& owner, const User& user) {
    const QString access = random_text(40, "abcdef0123456789");
    const QString refresh = random_text(40, "abcdef0123456789");
    owner.tokens_.insert(access);
    token_users.insert(access, user);
    refresh_users.insert(refresh, user);
    QJsonObject answer{{"code", 200}, {"access_token", access}, {"refresh_token", refresh}};
    // With a lifetime of 600 the answer carries the present Unix time plus 600; zero or less
    // leaves the date out.
    if (lifetime > 0) {
      answer.insert("date_expires", QDateTime::currentSecsSinceEpoch() + lifetime);
    } else {
      answer.insert("expires_in", 3600);
    }
    return answer;
  }
};

RepositoryStandIn::Auth& RepositoryStandIn::auth() {
  if (!auth_) auth_ = std::make_shared<Auth>();
  return *auth_;
}

// A const reader cannot make the state, so before its first use the list is simply empty.
QList<RepositoryStandIn::MailedCode> RepositoryStandIn::mailed_codes() const {
  return auth_ ? auth_->mailed : QList<MailedCode>{};
}

void RepositoryStandIn::set_mail_hook(std::function<void(const QString&, const QString&)> hook) {
  auth().hook = std::move(hook);
}

// Both inserts are needed: the first makes the token accepted, the second keeps it from falling
// back to user 1. Account 7 is named "player7".
void RepositoryStandIn::add_token(const QString& token, std::int64_t account_id) {
  tokens_.insert(token);
  auth().token_users.insert(token, Auth::User{account_id, QString("player%1").arg(account_id)});
}

// An unknown token also gives 1, so the result does not show that a token is accepted.
std::int64_t RepositoryStandIn::account_of(const QString& token) {
  return auth().token_users.value(token, Auth::User{1, "tester"}).id;
}

void RepositoryStandIn::set_token_lifetime(std::int64_t seconds) { auth().lifetime = seconds; }

std::optional<std::pair<int, QJsonObject>> RepositoryStandIn::route_auth(const QHttpServerRequest& request,
                                                                         const QString& path) {
  const bool post = request.method() == QHttpServerRequest::Method::Post;
  const bool get = request.method() == QHttpServerRequest::Method::Get;
  const bool oauth = path.startsWith("/v1/oauth/");
  // No value means the path belongs to another route. An unknown path under /v1/oauth/ is still
  // answered here, with the 404 at the end.
  if (!oauth && !(path == "/v1/me" && get)) return std::nullopt;
  Auth& state = auth();
  if (path == "/v1/me") {
    const QByteArray header = request.value("Authorization");
    // A header without the "Bearer " prefix, seven characters long, leaves the token null.
    const QString token = header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
    if (!tokens_.contains(token))
      return std::pair{401, auth_error(401, "The access token is invalid, expired or revoked.")};
    // Tokens added by hand (add_token) belong to a fixed test user.
    const Auth::User user = state.token_users.value(token, Auth::User{1, "tester"});
    return std::pair{200, QJsonObject{{"data", QJsonObject{{"id", static_cast<qint64>(user.id)},
                                                           {"username", user.username}}}}};
  }
  if (!post) return std::pair{405, auth_error(405, "Method not allowed")};
  // The key is read from the address's query, not from the form. This check and the method check
  // come before the path is looked at, so an unknown path gets its 404 only as a POST with a key.
  if (QUrlQuery(request.url()).queryItemValue("api_key").isEmpty())
    return std::pair{401, auth_error(401, "No api_key")};
  const QUrlQuery form(QString::fromUtf8(request.body()));
  const auto field = [&form](const char* key) { return form.queryItemValue(key, QUrl::FullyDecoded); };
  if (path == "/v1/oauth/emailrequest") {
    const QString email = field("email");
    if (!email.contains('@') || email.trimmed() != email)
      return std::pair{422, auth_error(422, "The email address is not valid.")};
    const QString code = random_text(5, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    state.codes.insert(code, email);
    state.mailed.append({email, code});
    if (state.hook) state.hook(email, code);
    return std::pair{200, QJsonObject{{"code", 200}, {"message", "A security code was sent to " + email}}};
  }
  if (path == "/v1/oauth/emailexchange") {
    const QString code = field("security_code");
    if (!state.codes.contains(code))
      return std::pair{400, auth_error(400, "The security code is invalid or has expired.")};
    // Taking the code removes it, so a second exchange with it gets the 400 above. An address seen
    // for the first time gets the next id, from 5001 on, and the part before the @ as its user
    // name.
    const QString email = state.codes.take(code);
    if (!state.users.contains(email))
      state.users.insert(email, Auth::User{state.next_user_id++, email.section('@', 0, 0)});
    return std::pair{200, state.issue(*this, state.users.value(email))};
  }
  if (path == "/v1/oauth/token") {
    const QString refresh = field("refresh_token");
    if (field("grant_type") != "refresh_token" || !state.refresh_users.contains(refresh))
      return std::pair{401, auth_error(401, "The refresh token is invalid or has been used.")};
    // Taking the refresh token out before issuing is what makes it work once; the new pair goes to
    // the same user.
    return std::pair{200, state.issue(*this, state.refresh_users.take(refresh))};
  }
  return std::pair{404, auth_error(404, "Not found")};
}

}  // namespace repository
