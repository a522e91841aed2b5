// The headless upload commands: signed in through the kept token (repository signin), each prints the
// service's answer as one JSON line.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Files.h"
#include "repository/HeadlessRepository.h"
#include "repository/HeadlessRun.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/ModIOUploads.h"

namespace repository {

namespace {

constexpr int POLL_MS = 20;

// Runs the event loop until done() holds; an upload's own limits end it otherwise.
void run_until(const std::function<bool()>& done) { repository::run_until({}, done, -1, POLL_MS); }

// Built and destroyed in a fixed order: `uploads` refers to both others and `auth` to the client,
// so the last member, destroyed first, never outlives what it uses.
struct UploadSession {
  std::unique_ptr<ModIO> client;
  std::unique_ptr<ModIOAuth> auth;
  std::unique_ptr<ModIOUploadAPI> uploads;
};

// 0 with a signed-in session; 1 nobody signed in; 2 not configured.
int open_upload_session(UploadSession& session, std::ostream& err) {
  const std::filesystem::path user = engine::user_data_dir();
  session.client = configured_client(user, err);
  if (!session.client) return 2;
  session.auth = std::make_unique<ModIOAuth>(*session.client, user);
  // An expired token is refreshed first.
  QTimer limit;
  // run_until() above has no limit of its own, so this timer supplies one. Single shot matters: a
  // repeating timer would stay active after firing, and the condition that watches isActive()
  // would not see the time run out.
  limit.setSingleShot(true);
  limit.start(headless_settings().write_timeout_ms + 2000);
  run_until([&] { return !session.auth->is_busy() || !limit.isActive(); });
  // Reached when the refresh is over or the time is up; in both cases the sign-in state at this
  // moment decides.
  if (!session.auth->is_logged_in()) {
    err << json_line(QJsonObject{{"error", "not signed in: run repository signin EMAIL"}}) << "\n";
    return 1;
  }
  // Made last, so `uploads` is set only when 0 is returned; callers must not touch it otherwise.
  session.uploads = std::make_unique<ModIOUploadAPI>(*session.client, *session.auth);
  return 0;
}

// Waits for the file upload's outcome; prints it.
int finish_file_upload(ModIOUploadAPI& uploads, const std::function<void()>& start, std::ostream& out,
                       std::ostream& err) {
  std::optional<QJsonObject> done;
  std::optional<QString> failed;
  // Declared after the two results and so destroyed before them. Its end cuts both connections, so
  // a later signal from `uploads` cannot write to variables that are gone.
  QObject context;
  QObject::connect(&uploads, &ModIOUploadAPI::file_upload_done, &context,
                   [&done](qint64, const QJsonObject& data) { done = data; });
  QObject::connect(&uploads, &ModIOUploadAPI::file_upload_failed, &context,
                   [&failed](const QString& message) { failed = message; });
  // The upload is started here, not by the caller, so that both handlers are connected first and
  // even an outcome reported during the call is caught.
  start();
  // No time limit: a large file may take long, and the wait ends with one of the two signals.
  run_until([&] { return done || failed; });
  if (failed) {
    err << json_line(QJsonObject{{"error", *failed}}) << "\n";
    return 1;
  }
  out << json_line(*done) << std::endl;
  return 0;
}

}  // namespace

// Two steps, where the second needs the id from the first: make the mod with its logo, then upload
// the zip to it. A failure in the first ends the command before any file is sent.
int upload_mod(const std::string& name, const std::string& logo, const std::string& zip, std::ostream& out,
               std::ostream& err) {
  const auto app = headless_core_application();
  UploadSession session;
  if (const int opened = open_upload_session(session, err); opened != 0) return opened;
  ModIOUploadAPI& uploads = *session.uploads;
  const QString zip_path = QString::fromStdString(zip);
  // The zip is checked before the mod is made, so a bad path leaves no empty mod behind.
  if (!QFileInfo(zip_path).isFile()) {
    err << json_line(QJsonObject{{"error", "Zip not found: " + zip_path}}) << "\n";
    return 1;
  }
  // Compares the last suffix without regard to case: "Pack.ZIP" and "a.b.zip" pass, "pack.zip.bak"
  // does not.
  if (QFileInfo(zip_path).suffix().toLower() != "zip") {
    err << json_line(QJsonObject{{"error", "Only .zip files can be uploaded"}}) << "\n";
    return 1;
  }
  std::optional<std::pair<qint64, QJsonObject>> made;
  std::optional<QString> failed;
  QObject context;
  QObject::connect(&uploads, &ModIOUploadAPI::mod_created, &context,
                   [&made](qint64 id, const QJsonObject& data) { made.emplace(id, data); });
  QObject::connect(&uploads, &ModIOUploadAPI::mod_create_failed, &context,
                   [&failed](const QString& message) { failed = message; });
  const QString mod_name = QString::fromStdString(name);
  // The one name given on the command line fills both text arguments.
  uploads.create_mod(mod_name, mod_name, {}, QString::fromStdString(logo));
  run_until([&] { return made || failed; });
  if (failed) {
    err << json_line(QJsonObject{{"error", *failed}}) << "\n";
    return 1;
  }
  // Printed before the upload starts, so the caller learns of the new mod even when the file then
  // fails and the result is 1.
  out << json_line(made->second) << std::endl;
  return finish_file_upload(
      uploads, [&] { uploads.upload_file(made->first, zip_path); }, out, err);
}

int upload_file(const std::string& mod_id, const std::string& zip, std::ostream& out, std::ostream& err) {
  bool ok = false;
  const qint64 id = QString::fromStdString(mod_id).toLongLong(&ok);
  // `ok` is false for an empty text, for "12x" and for a number too large for 64 bits; "0" and
  // "-3" convert but are refused by the second test. This comes before the session, so a bad id
  // costs no request.
  if (!ok || id <= 0) {
    err << "repository upload-file: the mod id must be a positive whole number, not \"" << mod_id << "\"\n";
    return 2;
  }
  const auto app = headless_core_application();
  UploadSession session;
  if (const int opened = open_upload_session(session, err); opened != 0) return opened;
  ModIOUploadAPI& uploads = *session.uploads;
  return finish_file_upload(
      uploads, [&] { uploads.upload_file(id, QString::fromStdString(zip)); }, out, err);
}

}  // namespace repository
