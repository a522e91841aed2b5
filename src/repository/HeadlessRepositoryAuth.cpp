// The headless sign-in commands: the same ModIOAuth and token file as the game, so a sign-in made
// here serves the next command (and the game on this machine).
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <istream>
#include <memory>
#include <optional>

#include "engine/Files.h"
#include "repository/HeadlessRepository.h"
#include "repository/HeadlessRun.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"

namespace repository {

namespace {

constexpr int POLL_MS = 20;

// True when `done` held in time, false when the time ran out. The event loop turns meanwhile, so
// the signal handlers that set the awaited flags can run.
bool wait_for(const std::function<bool()>& done, int timeout_ms) {
  return run_until({}, done, timeout_ms, POLL_MS);
}

// The run's client and sign-in on the user folder; nullopt (with the message given) when the client
// is not configured.
struct Session {
  // The order matters: `auth` is built on *client, and members are destroyed last to first, so it
  // goes before the client it uses. Moving a Session moves just the pointers; the client stays at
  // its address.
  std::unique_ptr<ModIO> client;
  std::unique_ptr<ModIOAuth> auth;
};

std::optional<Session> open_session(std::ostream& err) {
  const std::filesystem::path user = engine::user_data_dir();
  Session session;
  session.client = configured_client(user, err);
  if (!session.client) return std::nullopt;
  // Made on the same user folder as the client, which is where a kept token from an earlier
  // command is found.
  session.auth = std::make_unique<ModIOAuth>(*session.client, user);
  return session;
}

// Two seconds longer than the client's own write time-out, so that a request which times out can
// report its own error before this wait gives up: 15000 ms gives 17000.
int wait_limit() { return headless_settings().write_timeout_ms + 2000; }

}  // namespace

// Two exchanges with a line of input between them: ask for the code, read it from `in`, send it
// back. The signals of ModIOAuth set local flags, and the waits between the steps watch those
// flags. They are connected before the first wait, so nothing reported during it is missed.
int sign_in(const std::string& email, std::istream& in, std::ostream& out, std::ostream& err) {
  const auto app = headless_core_application();
  std::optional<Session> session = open_session(err);
  if (!session) return 2;
  ModIOAuth& auth = *session->auth;
  std::optional<QString> failed;
  bool sent = false;
  bool signed_in = false;
  bool user = false;
  QObject::connect(&auth, &ModIOAuth::auth_status, [&out](const QString& message) {
    out << json_line(QJsonObject{{"status", message}}) << std::endl;
  });
  QObject::connect(&auth, &ModIOAuth::login_failed, [&failed](const QString& message) { failed = message; });
  QObject::connect(&auth, &ModIOAuth::email_code_sent, [&sent] { sent = true; });
  QObject::connect(&auth, &ModIOAuth::login_success, [&signed_in] { signed_in = true; });
  QObject::connect(&auth, &ModIOAuth::user_updated, [&user] { user = true; });
  // Shared by both exchanges. `failed` is empty when the wait ran out without a signal, and the
  // fallback text is used then.
  const auto refused = [&] {
    err << json_line(QJsonObject{{"error", failed.value_or("Trovix: no answer")}}) << "\n";
    return 1;
  };
  // A refresh of a kept token may run first.
  wait_for([&] { return !auth.is_busy(); }, wait_limit());
  auth.request_email_code(QString::fromStdString(email));
  // A failure also ends the wait, so that a refusal is reported at once and not after the full
  // limit. The wait then returns true, which is why `failed` is tested again.
  if (!wait_for([&] { return sent || failed; }, wait_limit()) || failed) return refused();
  out << json_line(QJsonObject{{"prompt", "Enter the security code from your email"}}) << std::endl;
  std::string code;
  // Blocks until a line comes, and the event loop stands still meanwhile. End of input is an error
  // here, while an empty line is passed on as a code.
  if (!std::getline(in, code)) {
    err << json_line(QJsonObject{{"error", "no security code given"}}) << "\n";
    return 1;
  }
  auth.submit_email_code(QString::fromStdString(code));
  if (!wait_for([&] { return signed_in || failed; }, wait_limit()) || failed) return refused();
  // The lookup names the user; the sign-in stands even when it does not answer.
  wait_for([&] { return user; }, headless_settings().read_timeout_ms + 2000);
  QJsonObject done{{"status", "signed in"}};
  // The name and id are added only if user_updated arrived; without them the line still says
  // "signed in" and the result is 0.
  if (user) {
    done.insert("username", auth.username());
    done.insert("user_id", static_cast<qint64>(auth.user_id()));
  }
  out << json_line(done) << std::endl;
  return 0;
}

int sign_out(std::ostream& out, std::ostream& err) {
  const auto app = headless_core_application();
  std::optional<Session> session = open_session(err);
  if (!session) return 2;
  // No wait follows: the command reports as soon as logout() returns.
  session->auth->logout();
  out << json_line(QJsonObject{{"status", "signed out"}}) << std::endl;
  return 0;
}

int list_subscribed(std::ostream& out, std::ostream& err) {
  const auto app = headless_core_application();
  std::optional<Session> session = open_session(err);
  if (!session) return 2;
  ModIOAuth& auth = *session->auth;
  // An expired token is refreshed first; the token is asked for after it.
  wait_for([&] { return !auth.is_busy(); }, wait_limit());
  const QString token = auth.get_access_token();
  // An empty token covers both a user who never signed in and a refresh that left no token. No
  // request is sent then.
  if (token.isEmpty()) {
    err << json_line(QJsonObject{{"error", "not signed in: run repository signin EMAIL"}}) << "\n";
    return 1;
  }
  std::optional<std::pair<QJsonValue, int>> answer;
  QObject target;
  QString refused;
  // The callback fills locals of this function, so the wait below has to come before they are
  // read.
  session->client->request_subscribed(
      token, 0, 100, Callback{&target, [&](const QJsonValue& parsed, int code, const QVariantList&) {
                                answer.emplace(parsed, code);
                                refused = session->client->refusal();
                              }});
  wait_for([&] { return answer.has_value(); }, headless_settings().read_timeout_ms + 2000);
  // No answer in time, a status other than 200 and a null body all end here; the code is 0 in the
  // first case.
  if (!answer || answer->second != 200 || answer->first.isNull()) {
    err << json_line(
               QJsonObject{{"error", failure_text(refused)}, {"code", answer ? answer->second : 0}})
        << "\n";
    return 1;
  }
  print_mod_lines(out, answer->first);
  return 0;
}

}  // namespace repository
