#pragma once
// The repository sign-in for the whole run: e-mail security code, the bearer token kept sealed in the
// user folder (TokenStore), refresh of an expired token, the user lookup, and sign-out. The screens
// drive it through the calls below and listen to its signals; the repository client's token reads and
// writes take `get_access_token()`.
//
// Only one step (a code request, a code exchange or a refresh) runs at a time. A sign-out raises the
// generation, and every answer sent before it (the lookup's too) is dropped when it arrives. A refresh
// signs out only when the service refuses it (400 or 401): offline or a server fault keeps the sign-in
// and its file for a later try.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "mods/repository/TokenStore.h"

namespace repository {

class ModIO;

inline constexpr std::int64_t DEFAULT_TOKEN_LIFETIME = 31536000;
// The application name the token file's key is built from; the game and the headless tool share it,
// so a sign-in made by one serves the other.
inline constexpr const char* AUTH_APP_NAME = "Stillframe";

class ModIOAuth : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::string device_id;                 // empty: the machine's id (TokenStore::device_id)
    std::string app_name = AUTH_APP_NAME;  // empty: TokenStore's fixed name
    std::function<std::int64_t()> now_s;   // seconds since 1970; empty: the system clock
  };

  // Reads user_dir's token file at once; a user lookup (or a refresh of an expired token) may start.
  // client must outlive this service.
  ModIOAuth(ModIO& client, std::filesystem::path user_dir, QObject* parent = nullptr);
  ModIOAuth(ModIO& client, std::filesystem::path user_dir, Options options, QObject* parent = nullptr);
  ~ModIOAuth() override;

  // A token that has not expired.
  bool is_logged_in() const;
  // A code request, code exchange or refresh runs.
  bool is_busy() const { return !_pending.isEmpty(); }
  // Empty when none or expired; an expired one starts a refresh (when possible and idle).
  QString get_access_token();

  void request_email_code(const QString& email);
  void submit_email_code(const QString& code);
  void logout();
  void refresh_user();

  const QString& username() const { return username_; }
  std::int64_t user_id() const { return user_id_; }
  std::int64_t expires_at() const { return expires_at_; }
  bool has_refresh_token() const { return !refresh_token_.isEmpty(); }
  // "", "email" or "refresh".
  const QString& pending() const { return _pending; }
  std::int64_t generation() const { return _generation; }
  std::filesystem::path token_path() const { return store_.path(); }

 Q_SIGNALS:
  void login_success();
  void login_failed(const QString& message);
  void logout_done();
  void user_updated();
  void email_code_sent();
  void auth_status(const QString& message);

 private:
  enum class Step { CodeRequest, CodeExchange, Refresh };

  void read_token_file();
  bool start_refresh();
  void start_lookup();
  // Sends a form step; false (the step already ended with login_failed) when it cannot start.
  bool send_form(Step step, const QString& path, const QByteArray& form);
  void on_form_answer(Step step, int status, const QByteArray& body, bool complete);
  void on_lookup_answer(int status, const QByteArray& body, bool complete);
  void take_token(const QJsonObject& answer);
  void clear_sign_in();
  void write_token_file();
  QString address(const QString& path) const;
  std::int64_t now() const;

  ModIO& client_;
  mods::repository::TokenStore store_;
  std::function<std::int64_t()> now_s_;

  QString access_token_;
  QString refresh_token_;
  std::int64_t expires_at_ = 0;
  QString username_;
  std::int64_t user_id_ = 0;
  QString _pending;
  std::int64_t _generation = 0;
};

}  // namespace repository
