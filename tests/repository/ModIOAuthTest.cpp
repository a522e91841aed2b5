// The sign-in service against the stand-in: e-mail code, the sealed token file across restarts,
// refresh, user lookup and sign-out, with the service's clock under the test's control.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/Files.h"
#include "engine/Log.h"
#include "mods/repository/TokenStore.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace repository {
namespace {

namespace fs = std::filesystem;
using mods::repository::AuthTokens;
using mods::repository::TokenStore;

// Every signal of one service, as "name" or "name: argument".
struct Events {
  // Records from here on only, so anything a service emits inside its constructor is not in the
  // list. Answers to requests started there arrive later, through the event loop, and are
  // recorded.
  explicit Events(ModIOAuth& auth) {
    QObject::connect(&auth, &ModIOAuth::login_success, &context, [this] { list.append("login_success"); });
    QObject::connect(&auth, &ModIOAuth::login_failed, &context,
                     [this](const QString& m) { list.append("login_failed: " + m); });
    QObject::connect(&auth, &ModIOAuth::logout_done, &context, [this] { list.append("logout_done"); });
    QObject::connect(&auth, &ModIOAuth::user_updated, &context, [this] { list.append("user_updated"); });
    QObject::connect(&auth, &ModIOAuth::email_code_sent, &context,
                     [this] { list.append("email_code_sent"); });
    QObject::connect(&auth, &ModIOAuth::auth_status, &context,
                     [this](const QString& m) { list.append("auth_status: " + m); });
  }
  bool has(const QString& event) const { return list.contains(event); }
  // Returns at once if the event is already listed. Tests that wait for a second occurrence
  // therefore clear the list first or use a new recorder.
  bool wait(const QString& event) const {
    return wait_until([&] { return has(event); });
  }
  QObject context;  // the connections end with this recorder
  QStringList list;
};

// The key of the token file is derived from this id, so a service or store made with another id
// cannot open the file.
constexpr const char* kDevice = "device-1";

class ModIOAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // A failed ASSERT inside a helper leaves only that helper, so this macro is needed to stop the
    // set-up. The client below is made from the settings filled here, so it has to come second.
    ASSERT_NO_FATAL_FAILURE(serve_standin(standin_, settings_));
    client_ = std::make_unique<ModIO>(ModIOConfig{7, "key", "", "steam", false}, settings_);
    now_ = QDateTime::currentSecsSinceEpoch();
  }

  fs::path user() const { return fs::path(dir_.path().toStdString()); }
  fs::path token_file() const { return user() / "modio_auth.cfg"; }
  // A second reader and writer of the same file, independent of the service, so tests can see what
  // was really stored and prepare a file for the next start.
  TokenStore store(const std::string& device = kDevice) const {
    return TokenStore(user(), device, AUTH_APP_NAME);
  }

  std::unique_ptr<ModIOAuth> make_auth(ModIO* client = nullptr, const std::string& device = kDevice) {
    ModIOAuth::Options options;
    options.device_id = device;
    // The clock is read from the fixture at each call, so changing now_ moves the time of a
    // service that is already running.
    options.now_s = [this] { return now_; };
    return std::make_unique<ModIOAuth>(client ? *client : *client_, user(), options);
  }

  // The whole code sign-in, up to the user lookup's answer.
  void sign_in(ModIOAuth& auth, const QString& email = "player@example.org") {
    // A recorder of its own, so events from an earlier sign-in cannot satisfy the waits below.
    Events events(auth);
    // Counted before the request, because a test may sign in more than once, and the code typed
    // must be the one mailed for this attempt.
    const int mailed = static_cast<int>(standin_.mailed_codes().size());
    auth.request_email_code(email);
    ASSERT_TRUE(events.wait("email_code_sent")) << events.list.join(" | ").toStdString();
    ASSERT_EQ(standin_.mailed_codes().size(), mailed + 1);
    auth.submit_email_code(standin_.mailed_codes().back().code);
    // The lookup comes after login_success. Waiting for its answer means that no request of the
    // sign-in is left running to disturb the counts of the test.
    ASSERT_TRUE(events.wait("user_updated")) << events.list.join(" | ").toStdString();
    ASSERT_TRUE(auth.is_logged_in());
  }

  QTemporaryDir dir_;
  RepositorySettings settings_;
  RepositoryStandIn standin_;
  std::unique_ptr<ModIO> client_;
  std::int64_t now_ = 0;
};

// The full sign-in with its exact events, including a wrong code in between, which must end the
// step without ending the chance to try the right one.
TEST_F(ModIOAuthTest, SignsInByEmailCodeAndLooksTheUserUp) {
  auto auth = make_auth();
  Events events(*auth);
  EXPECT_FALSE(auth->is_logged_in());
  EXPECT_TRUE(auth->get_access_token().isEmpty());

  auth->request_email_code("  player@example.org \t");
  // The step counts as running as soon as the request is made, before the event loop has turned.
  EXPECT_TRUE(auth->is_busy());
  EXPECT_EQ(auth->pending(), "email");
  ASSERT_TRUE(events.wait("email_code_sent"));
  EXPECT_FALSE(auth->is_busy());
  ASSERT_EQ(standin_.mailed_codes().size(), 1);
  EXPECT_EQ(standin_.mailed_codes()[0].email, "player@example.org");  // sent stripped
  EXPECT_EQ(events.list,
            (QStringList{"auth_status: Sending a security code to player@example.org...",
                         "auth_status: Check your inbox for the Trovix security code.", "email_code_sent"}));
  const auto headers = standin_.last_headers();
  EXPECT_EQ(headers.value("accept"), "application/json");
  EXPECT_EQ(headers.value("origin"), "https://trovix.io");
  EXPECT_EQ(headers.value("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(standin_.last_url().query(), "api_key=key");

  events.list.clear();
  // A refused code gives one login_failed and writes no file. The mailed code stays usable, as the
  // next step shows.
  auth->submit_email_code("WRONG");
  ASSERT_TRUE(wait_until([&] { return !auth->is_busy(); }));
  EXPECT_EQ(events.list, (QStringList{"auth_status: Verifying security code...",
                                      "login_failed: Trovix: The security code is invalid or has expired."}));
  EXPECT_FALSE(auth->is_logged_in());
  EXPECT_FALSE(fs::exists(token_file()));

  events.list.clear();
  // The spaces around the code, as left by copying it from a mail, are stripped like those around
  // the address.
  auth->submit_email_code(" " + standin_.mailed_codes()[0].code + " ");
  ASSERT_TRUE(events.wait("user_updated"));
  // login_success comes before user_updated: the token alone signs in, and the name and id follow
  // from the lookup.
  EXPECT_EQ(events.list,
            (QStringList{"auth_status: Verifying security code...", "login_success", "user_updated"}));
  EXPECT_TRUE(auth->is_logged_in());
  EXPECT_EQ(auth->username(), "player");
  EXPECT_EQ(auth->user_id(), 5001);
  // The last request was the user lookup, and it carried the new token.
  EXPECT_EQ(standin_.last_headers().value("authorization"), "Bearer " + auth->get_access_token().toUtf8());

  // The file holds what the service gave, the looked-up id included.
  const auto read = store().read();
  ASSERT_EQ(read.status, mods::repository::TokenRead::Ok);
  EXPECT_EQ(QString::fromStdString(read.tokens.access_token), auth->get_access_token());
  EXPECT_FALSE(read.tokens.refresh_token.empty());
  EXPECT_EQ(read.tokens.expires_at, auth->expires_at());
  // The id is known only after the lookup, so the file must have been written with it after that
  // answer and not just when the token came.
  EXPECT_EQ(read.tokens.user_id, 5001);

  // The token serves the client's token-bearing reads.
  std::optional<int> code;
  // The callback is tied to this object, which has to live until the answer has been taken.
  QObject target;
  client_->request_subscribed(
      auth->get_access_token(), 0, 10,
      Callback{&target, [&](const QJsonValue&, int c, const QVariantList&) { code = c; }});
  ASSERT_TRUE(wait_until([&] { return code.has_value(); }));
  EXPECT_EQ(*code, 200);
}

// The refusals are emitted during the call itself, so the events are compared without waiting.
// Only one step may run at a time, whichever step it is.
TEST_F(ModIOAuthTest, RefusesBadInputAndASecondStepBeforeAnyRequest) {
  auto auth = make_auth();
  Events events(*auth);
  const struct {
    std::function<void()> call;
    QString message;
  } cases[] = {
      {[&] { auth->request_email_code("name"); }, "Enter a valid email address"},
      {[&] { auth->request_email_code("   "); }, "Enter a valid email address"},
      {[&] { auth->submit_email_code(" \n"); }, "Enter the security code from your email"},
  };
  for (const auto& c : cases) {
    events.list.clear();
    c.call();
    EXPECT_EQ(events.list, QStringList{"login_failed: " + c.message});
    EXPECT_FALSE(auth->is_busy());
  }
  settle(100);
  EXPECT_EQ(standin_.requests("/v1/oauth/emailrequest"), 0);
  EXPECT_EQ(standin_.requests("/v1/oauth/emailexchange"), 0);

  auth->request_email_code("a@b.c");
  // Removes the status line of the first request, so that just the two refusals are compared.
  events.list.clear();
  auth->request_email_code("a@b.c");
  auth->submit_email_code("ABCDE");
  EXPECT_EQ(events.list, (QStringList{"login_failed: Another sign-in is already in progress",
                                      "login_failed: Another sign-in is already in progress"}));
  ASSERT_TRUE(events.wait("email_code_sent"));
  // The first request went through undisturbed, and neither refused call reached the service.
  EXPECT_EQ(standin_.requests("/v1/oauth/emailrequest"), 1);
  EXPECT_EQ(standin_.requests("/v1/oauth/emailexchange"), 0);

  // An API host outside the allowed domains is never contacted: the step ends at once.
  RepositorySettings elsewhere = settings_;
  elsewhere.api_host_template = "g-%1.api.elsewhere.test";
  ModIO stray(ModIOConfig{7, "key", "", "steam", false}, elsewhere);
  auto refused = make_auth(&stray);
  Events refused_events(*refused);
  refused->request_email_code("a@b.c");
  // The failure is there as soon as the call returns, without the event loop having run.
  EXPECT_EQ(refused_events.list.last(), "login_failed: Request failed. Check your connection and try again.");
  EXPECT_FALSE(refused->is_busy());
}

// What each answer to the two steps becomes. For the message, error_description goes before
// message, an error may be an object or plain text, and the HTTP status is the last resort. A
// status of 200 is no success by itself: the body must be a JSON object, and for the exchange it
// must hold a token that is not empty.
TEST_F(ModIOAuthTest, AnswersOfTheSignInStepsTable) {
  const struct {
    const char* path;
    int status;
    QByteArray body;
    QString failure;  // empty: signed in
    // 0 in a case that signs in stands for the expiry date used as the service gave it. Lifetimes
    // are shortened by a minute: 3600 seconds make now + 3540.
    std::int64_t expires_in_from_now = 0;
  } cases[] = {
      {"/v1/oauth/emailrequest", 200, "not json", "Trovix: HTTP 200"},
      {"/v1/oauth/emailrequest", 429, R"({"error":{"code":429,"message":"Slow down"}})", "Trovix: Slow down"},
      {"/v1/oauth/emailrequest", 400, R"({"error_description":"Bad address","message":"ignored"})",
       "Trovix: Bad address"},
      {"/v1/oauth/emailrequest", 400, R"({"error":{"error_description":"Nested"}})", "Trovix: Nested"},
      {"/v1/oauth/emailrequest", 400, R"({"error":"plain text"})", "Trovix: plain text"},
      {"/v1/oauth/emailrequest", 503, R"({"message":"Maintenance"})", "Trovix: Maintenance"},
      {"/v1/oauth/emailrequest", 502, "[1,2]", "Trovix: HTTP 502"},
      {"/v1/oauth/emailexchange", 200, R"({"code":200})", "Trovix: HTTP 200"},
      {"/v1/oauth/emailexchange", 200, R"({"access_token":""})", "No access token in the response"},
      // An expiry date in the past: the lifetime given, less a minute.
      {"/v1/oauth/emailexchange", 200, R"({"access_token":"t1","date_expires":1000,"expires_in":3600})", "",
       3540},
      {"/v1/oauth/emailexchange", 200, R"({"access_token":"t2"})", "", DEFAULT_TOKEN_LIFETIME - 60},
      {"/v1/oauth/emailexchange", 200, R"({"access_token":"t3","date_expires":99999999999})", "", 0},
  };
  // The tokens in the table are invented, so the lookup that follows a sign-in is given a fixed
  // answer for them.
  standin_.set_override("/v1/me", RepositoryStandIn::Override(200, R"({"data":{"id":9,"username":"u"}})"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.toStdString());
    RepositoryStandIn::Override answer(c.status, c.body);
    standin_.set_override(c.path, answer);
    auto auth = make_auth();
    Events events(*auth);
    // The path decides which step is started. The exchange needs no request before it, as the code
    // alone is sent.
    if (QString(c.path).endsWith("emailrequest"))
      auth->request_email_code("a@b.c");
    else
      auth->submit_email_code("ABCDE");
    ASSERT_TRUE(wait_until([&] { return !auth->is_busy(); }));
    if (!c.failure.isEmpty()) {
      EXPECT_EQ(events.list.last(), "login_failed: " + c.failure);
      EXPECT_FALSE(events.has("email_code_sent"));
      EXPECT_FALSE(auth->is_logged_in());
      EXPECT_FALSE(fs::exists(token_file()));
    } else {
      EXPECT_TRUE(events.has("login_success"));
      EXPECT_TRUE(auth->is_logged_in());
      // For "t1" the date given, 1000, is long past, so the lifetime counts instead. For "t3" the
      // date lies ahead and is taken unchanged, without the minute off.
      EXPECT_EQ(auth->expires_at(), c.expires_in_from_now ? now_ + c.expires_in_from_now : 99999999999);
      EXPECT_EQ(store().read().tokens.expires_at, auth->expires_at());
    }
    // Deletes the token file, so that the next case's service does not start signed in.
    auth->logout();
  }
}

TEST_F(ModIOAuthTest, ARestartIsStillSignedInAndAnotherDeviceIsNot) {
  auto first = make_auth();
  sign_in(*first);
  const QString token = first->get_access_token();
  // The first service must be gone before the second is made, as in a real restart, so that only
  // the file links them.
  first.reset();

  auto second = make_auth();
  Events events(*second);
  // True without any waiting: the file is read while the service is being made.
  EXPECT_TRUE(second->is_logged_in());
  EXPECT_EQ(second->get_access_token(), token);
  EXPECT_EQ(second->user_id(), 5001);  // from the file, before the lookup answers
  ASSERT_TRUE(events.wait("user_updated"));
  EXPECT_EQ(second->username(), "player");
  second.reset();

  // The same file on another device does not open: deleted, nobody signed in.
  auto other = make_auth(nullptr, "device-2");
  // The sealed file cannot be opened with a key from another device id, and it is removed before
  // make_auth returns.
  EXPECT_FALSE(other->is_logged_in());
  EXPECT_FALSE(fs::exists(token_file()));
}

TEST_F(ModIOAuthTest, ADamagedTokenFileReadsAsSignedOutAndIsReplaced) {
  auto first = make_auth();
  sign_in(*first);
  first.reset();
  std::string bytes = engine::read_file(token_file(), 1 << 20).value();
  // Flipping a single bit in the middle is enough: the sealed content no longer opens, so no part
  // of it may be used.
  bytes[bytes.size() / 2] ^= 0x01;
  ASSERT_TRUE(engine::write_file_atomic(token_file(), bytes));

  auto second = make_auth();
  EXPECT_FALSE(second->is_logged_in());
  EXPECT_TRUE(second->get_access_token().isEmpty());
  EXPECT_FALSE(fs::exists(token_file()));
  // With the damaged file out of the way, a new sign-in writes one that can be read again.
  sign_in(*second);
  EXPECT_EQ(store().read().status, mods::repository::TokenRead::Ok);

  // Opened but not an object: signed out, and the file is left alone.
  second.reset();
  const auto salt = engine::read_file(user() / "modio_auth.salt", 64).value();
  // The key comes from the device id, the application name and the salt kept in its own file. With
  // it the test can seal a file that opens properly but holds "[]", a JSON array where an object
  // is expected.
  const auto key = TokenStore::derive_key(kDevice, AUTH_APP_NAME, salt);
  ASSERT_TRUE(engine::write_file_atomic(token_file(), TokenStore::seal(key, "[]")));
  auto third = make_auth();
  EXPECT_FALSE(third->is_logged_in());
  // Deletion is for files that do not open. This one did, so it stays although nobody is signed
  // in.
  EXPECT_TRUE(fs::exists(token_file()));
}

// A sign-out does not wait for requests already sent. Their answers still arrive, and must change
// neither the state nor the file.
TEST_F(ModIOAuthTest, SignOutClearsEverythingAndDropsLateAnswers) {
  auto auth = make_auth();
  sign_in(*auth);
  Events events(*auth);
  const std::int64_t generation = auth->generation();
  auth->logout();
  EXPECT_EQ(events.list, QStringList{"logout_done"});
  // Each sign-out raises the number by one, so a value noted before it no longer matches
  // afterwards.
  EXPECT_EQ(auth->generation(), generation + 1);
  EXPECT_FALSE(auth->is_logged_in());
  EXPECT_TRUE(auth->get_access_token().isEmpty());
  EXPECT_TRUE(auth->username().isEmpty());
  EXPECT_EQ(auth->user_id(), 0);
  EXPECT_FALSE(fs::exists(token_file()));

  // A code request answered after a sign-out: no email_code_sent, and a new step may start at once.
  events.list.clear();
  auth->request_email_code("late@example.org");
  auth->logout();
  EXPECT_FALSE(auth->is_busy());
  ASSERT_TRUE(wait_until([&] { return standin_.requests("/v1/oauth/emailrequest") == 2; }));
  settle();
  EXPECT_FALSE(events.has("email_code_sent"));

  // A lookup answered after a sign-out brings back neither the user nor the file.
  sign_in(*auth);
  events.list.clear();
  const int lookups = standin_.requests("/v1/me");
  // The sign-out follows in the same turn, before the event loop can deliver the lookup's answer.
  auth->refresh_user();
  auth->logout();
  ASSERT_TRUE(wait_until([&] { return standin_.requests("/v1/me") == lookups + 1; }));
  settle();
  // A user_updated in this list would mean that the late answer had been taken.
  EXPECT_EQ(events.list, QStringList{"logout_done"});
  EXPECT_EQ(auth->user_id(), 0);
  EXPECT_FALSE(fs::exists(token_file()));
}

// Asking for the token is what starts the refresh. The call cannot wait for it, so it returns an
// empty text, and login_success tells when the new token is there.
TEST_F(ModIOAuthTest, AnExpiredTokenIsRefreshedOnceWhenAsked) {
  auto auth = make_auth();
  sign_in(*auth);
  const QString old_token = auth->get_access_token();
  Events events(*auth);
  now_ += 2 * 3600;  // past the stand-in's one-hour tokens
  EXPECT_FALSE(auth->is_logged_in());
  EXPECT_TRUE(auth->get_access_token().isEmpty());
  EXPECT_EQ(auth->pending(), "refresh");
  EXPECT_TRUE(auth->get_access_token().isEmpty());  // starts no second refresh
  // Put back before the answer is handled: the new token lasts one hour of real time, and a clock
  // two hours ahead would find it expired at once.
  now_ = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(events.wait("login_success"));
  EXPECT_EQ(standin_.requests("/v1/oauth/token"), 1);
  EXPECT_TRUE(auth->is_logged_in());
  EXPECT_NE(auth->get_access_token(), old_token);
  EXPECT_EQ(QString::fromStdString(store().read().tokens.access_token), auth->get_access_token());
  ASSERT_TRUE(events.wait("user_updated"));  // the new token is one the service knows
  EXPECT_EQ(auth->username(), "player");
}

// With an expired token in the file, a service starts a refresh by itself. Only a clear refusal,
// 400 or 401, signs out and deletes the file. Being offline, a server error or an answer without a
// usable token says nothing about the refresh token, so it is kept.
TEST_F(ModIOAuthTest, RefreshAtStartTable) {
  // A port nobody listens on stands for being offline.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  RepositorySettings offline_settings = settings_;
  // The probe was given a free port by the system, and closing it leaves that port without a
  // listener. Only its number is needed here.
  offline_settings.transport_port = probe.serverPort();
  probe.close();
  ModIO offline(ModIOConfig{7, "key", "", "steam", false}, offline_settings);

  const struct {
    int status;  // 0: offline
    QByteArray body;
    bool signed_in;
    bool signed_out;
  } cases[] = {
      {200, R"({"access_token":"fresh","refresh_token":"r2","expires_in":7200})", true, false},
      {400, R"({"error":"invalid_grant"})", false, true},
      {401, R"({"error":{"message":"The refresh token is invalid"}})", false, true},
      {0, {}, false, false},
      {500, R"({"error":{"message":"Internal error"}})", false, false},
      {200, "not json", false, false},
      {200, R"({"access_token":""})", false, false},
  };
  standin_.set_override("/v1/me", RepositoryStandIn::Override(200, R"({"data":{"id":9,"username":"u"}})"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.toStdString());
    // Expired ten seconds ago by the service's clock, with a refresh token and a user id, so that
    // a kept file can be compared in full.
    const AuthTokens expired{"stale-access", "refresh-1", now_ - 10, 42};
    // Written before the service is made, because the refresh begins in its constructor.
    ASSERT_TRUE(store().write(expired));
    standin_.set_override("/v1/oauth/token", RepositoryStandIn::Override(c.status, c.body));
    const int sent = standin_.requests("/v1/oauth/token");
    auto auth = make_auth(c.status == 0 ? &offline : nullptr);
    Events events(*auth);
    EXPECT_EQ(auth->pending(), "refresh");
    EXPECT_FALSE(auth->is_logged_in());
    ASSERT_TRUE(wait_until([&] { return !auth->is_busy(); }, 15000));
    if (c.status != 0) {
      EXPECT_EQ(standin_.requests("/v1/oauth/token"), sent + 1);
    }
    EXPECT_EQ(auth->is_logged_in(), c.signed_in);
    EXPECT_EQ(events.has("logout_done"), c.signed_out);
    // The user asked for nothing here, so a failed refresh must not be reported as a failed
    // sign-in.
    EXPECT_FALSE(events.list.join(' ').contains("login_failed"));
    const auto read = store().read();
    if (c.signed_in) {
      EXPECT_EQ(auth->get_access_token(), "fresh");
      // No date is given, so the lifetime counts, less a minute: now + 7140.
      EXPECT_EQ(auth->expires_at(), now_ + 7200 - 60);
      EXPECT_EQ(read.tokens.access_token, "fresh");
      EXPECT_EQ(read.tokens.refresh_token, "r2");
    } else if (c.signed_out) {
      EXPECT_FALSE(fs::exists(token_file()));
      EXPECT_FALSE(auth->has_refresh_token());
    } else {
      // Kept for a later try: the file and the refresh token stand.
      EXPECT_EQ(read.tokens, expired);
      EXPECT_TRUE(auth->has_refresh_token());
    }
  }

  // An expired token without a refresh token is cleared at start.
  ASSERT_TRUE(store().write({"stale", "", now_ - 10, 0}));
  auto auth = make_auth();
  // Without a refresh token there is nothing to send, so no step is started and the file is
  // already gone.
  EXPECT_FALSE(auth->is_busy());
  EXPECT_FALSE(fs::exists(token_file()));
}

// A 401 alone does not sign out: the message must say that the access token is invalid, and a bare
// "Unauthorized" changes nothing. Other failures, and data that is not an object, leave the
// sign-in and the id from the file as they are.
TEST_F(ModIOAuthTest, UserLookupAnswersTable) {
  const struct {
    int status;
    QByteArray body;
    bool signed_out;
    bool updated;
    std::int64_t user_id;
    bool rewritten;
  } cases[] = {
      {401, R"({"error":{"message":"The access token is invalid"}})", true, false, 0, false},
      {401, R"({"error":{"message":"Unauthorized"}})", false, false, 42, false},
      {500, R"({"message":"down"})", false, false, 42, false},
      {200, R"({"data":[1]})", false, false, 42, false},
      {200, R"({"data":{"id":42,"username":"same"}})", false, true, 42, false},
      {200, R"({"data":{"id":77,"username":"moved"}})", false, true, 77, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body.toStdString());
    ASSERT_TRUE(store().write({"access", "refresh", now_ + 3600, 42}));
    // The sealed bytes are kept for comparison, as they show whether the file was written again,
    // which its contents alone would not.
    const std::string before = engine::read_file(token_file(), 1 << 20).value();
    standin_.set_override("/v1/me", RepositoryStandIn::Override(c.status, c.body));
    const int lookups = standin_.requests("/v1/me");
    auto auth = make_auth();  // a signed-in start looks the user up
    Events events(*auth);
    ASSERT_TRUE(wait_until([&] { return standin_.requests("/v1/me") == lookups + 1; }));
    settle();
    EXPECT_EQ(events.has("logout_done"), c.signed_out);
    EXPECT_EQ(auth->is_logged_in(), !c.signed_out);
    EXPECT_EQ(events.has("user_updated"), c.updated);
    EXPECT_EQ(auth->user_id(), c.user_id);
    if (!c.signed_out) {
      const std::string after = engine::read_file(token_file(), 1 << 20).value();
      // The file is written again only when the id changed: 42 to 77 rewrites it, while 42 again
      // leaves every byte as it was.
      EXPECT_EQ(after != before, c.rewritten);
      EXPECT_EQ(store().read().tokens.user_id, c.user_id);
    }
  }
}

TEST_F(ModIOAuthTest, TokensNeverReachTheLog) {
  // Capturing starts before the service is made, so its first lines are covered too.
  engine::LogCapture log;
  auto auth = make_auth();
  sign_in(*auth);
  const std::string access = auth->get_access_token().toStdString();
  const std::string refresh = store().read().tokens.refresh_token;
  const std::string code = standin_.mailed_codes().back().code.toStdString();
  // A failed refresh and a failed lookup log too.
  now_ += 2 * 3600;
  // A server error keeps the tokens, so they are still held for the failed lookup that follows.
  standin_.set_override("/v1/oauth/token", RepositoryStandIn::Override(500, "{}"));
  EXPECT_TRUE(auth->get_access_token().isEmpty());
  ASSERT_TRUE(wait_until([&] { return !auth->is_busy(); }));
  // Moved back so that the kept access token is valid again and the lookup can be sent with it.
  now_ -= 2 * 3600;
  standin_.set_override("/v1/me", RepositoryStandIn::Override(503, "{}"));
  auth->refresh_user();
  ASSERT_TRUE(wait_until([&] { return log.contains("account check failed"); }));
  auth->logout();

  // These lines prove that the capture worked and that both paths did log. The search below would
  // also pass on an empty log.
  EXPECT_TRUE(log.contains("Trovix sign-in token received"));
  EXPECT_TRUE(log.contains("refresh failed"));
  // An empty text is found in every line, so an empty token would make the search fail for the
  // wrong reason.
  ASSERT_FALSE(access.empty());
  ASSERT_FALSE(refresh.empty());
  // The refresh token and the mailed code are searched for as well as the access token, since each
  // of them could be used to sign in.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.message.find(access), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find(refresh), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find(code), std::string::npos) << line.message;
  }
}

}  // namespace
}  // namespace repository
