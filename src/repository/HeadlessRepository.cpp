#include "repository/HeadlessRepository.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>

#include "engine/Files.h"
#include "mods/ModsFolder.h"
#include "mods/repository/InstallStore.h"
#include "repository/HeadlessRun.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/ModIOFetch.h"
#include "repository/RepositoryOptions.h"
#include "repository/RepositoryStandIn.h"

namespace repository {

namespace {

// A function-local static: made on first use and then the same object for the setter above the
// commands and for the readers.
RepositorySettings& settings_store() {
  static RepositorySettings settings;
  return settings;
}

}  // namespace

engine::Expected<void> set_headless_options(const std::optional<std::string>& address,
                                            const std::optional<std::string>& ca_file) {
  return apply_repository_options(settings_store(), address, ca_file);
}

const RepositorySettings& headless_settings() { return settings_store(); }

int run_standin(int port, const std::string& data, const std::string& hostile, std::ostream& out,
                std::ostream& err) {
  const auto app = headless_core_application();
  RepositoryStandIn standin(headless_settings());
  // The mode and the data folder are both settled before listen(), so a bad argument ends with 2
  // and no port is opened.
  if (!hostile.empty()) {
    const std::optional<RepositoryStandIn::HostileList> mode = RepositoryStandIn::hostile_list_named(hostile);
    if (!mode) {
      err << "repository-standin: unknown hostile mode \"" << hostile
          << "\" (too-large, deep, array, negative-total, repeated-page, huge-numbers)\n";
      return 2;
    }
    standin.set_hostile_lists(*mode);
  }
  if (const engine::Expected<void> used = standin.use_data_dir(data); !used) {
    err << "repository-standin: " << used.error() << "\n";
    return 2;
  }
  // Each code it "mails" is a JSON line, so a person or a test can sign in through it.
  standin.set_mail_hook([&out](const QString& email, const QString& code) {
    // std::endl flushes the line at once; a test reading through a pipe would otherwise wait for a
    // code still in the buffer.
    out << json_line(QJsonObject{{"email", email}, {"code", code}}) << std::endl;
  });
  const engine::Expected<int> taken = standin.listen(port);
  if (!taken) {
    err << "repository-standin: " << taken.error() << "\n";
    return 1;
  }
  const std::string cert = (std::filesystem::path(data) / "cert.pem").string();
  // Prints the port that listen() returned and not the argument, since the two differ when 0 was
  // asked for.
  out << json_line(QJsonObject{{"port", *taken}, {"cert", QString::fromStdString(cert)}}) << std::endl;
  return QCoreApplication::exec();
}

namespace {

// The kept sign-in's account id, 0 when nobody is signed in or the lookup does not answer. A pending
// install records it: the health check later removes only the signed-in account's records.
std::int64_t kept_user_id(ModIO& client, const std::filesystem::path& user) {
  ModIOAuth auth(client, user);
  // Being idle is not enough: a signed-in account may still lack its id, so the wait goes on until
  // the id is above 0 or nobody is signed in. It gives up 2 seconds after the read time-out, with
  // a read time-out of 10000 ms after 12000 ms.
  run_until({}, [&auth] { return !auth.is_busy() && (!auth.is_logged_in() || auth.user_id() > 0); },
            headless_settings().read_timeout_ms + 2000, 20);
  // Signed in but without an answer, the id may not be positive yet; max() keeps a negative value
  // out of the record.
  return auth.is_logged_in() ? std::max<std::int64_t>(auth.user_id(), 0) : 0;
}

}  // namespace

int list_mods(std::ostream& out, std::ostream& err) {
  const auto app = headless_core_application();
  const std::unique_ptr<ModIO> configured = configured_client(engine::user_data_dir(), err);
  if (!configured) return 2;
  ModIO& client = *configured;
  QEventLoop loop;
  QObject target;
  std::optional<std::pair<QJsonValue, int>> answer;
  QString refused;
  client.request_mods_page({},
                           Callback{&target, [&](const QJsonValue& parsed, int code, const QVariantList&) {
                                      answer.emplace(parsed, code);
                                      // The refusal is copied in the callback, while it still
                                      // belongs to this answer.
                                      refused = client.refusal();
                                      loop.quit();
                                    }});
  // An answer may come before the request call returns. quit() has no effect on a loop that is not
  // running, so an exec() after it would wait for a second answer; the check skips it.
  if (!answer) loop.exec();
  // A null body counts as a failure even with status 200. The code printed is 0 when there was no
  // answer.
  if (!answer || answer->second != 200 || answer->first.isNull()) {
    err << json_line(
               QJsonObject{{"error", failure_text(refused)}, {"code", answer ? answer->second : 0}})
        << "\n";
    return 1;
  }
  print_mod_lines(out, answer->first);
  return 0;
}

int download_mod(const std::string& mod_id, std::ostream& out, std::ostream& err) {
  // Checked before anything is started, and before std::stoll below, which throws on text that
  // does not begin with a number.
  if (!mods::repository::InstallStore::valid_id(mod_id)) {
    err << "repository download: \"" << mod_id << "\" is not a mod id (decimal digits)\n";
    return 2;
  }
  const auto app = headless_core_application();
  const std::filesystem::path user = engine::user_data_dir();
  const std::unique_ptr<ModIO> client = configured_client(user, err);
  if (!client) return 2;
  // The download further down needs its folders, so they are given to the client before the first
  // request.
  client->set_download_folders(user, mods::mods_folder());
  const std::int64_t id = std::stoll(mod_id);
  QEventLoop loop;
  QObject target;
  auto fail = [&err, &mod_id](const QString& message, int code) {
    err << json_line(QJsonObject{{"id", QString::fromStdString(mod_id)}, {"error", message}, {"code", code}})
        << "\n";
    return 1;
  };

  std::optional<std::pair<QJsonValue, int>> mod;
  client->request_mod(id, Callback{&target, [&](const QJsonValue& parsed, int code, const QVariantList&) {
                                     mod.emplace(parsed, code);
                                     loop.quit();
                                   }});
  if (!mod) loop.exec();
  if (!mod || !mod->first.isObject())
    return fail("the repository did not give the mod", mod ? mod->second : 0);
  // Gathered before the download starts, because it is handed to the fetch as a whole.
  // kept_user_id() runs its own wait here; it gives 0 when nobody is signed in, so a download
  // needs no sign-in.
  const QJsonObject meta{{"name", mod->first["name"].toString()},
                         {"profile_url", mod->first["profile_url"].toString()},
                         {"user_id", static_cast<qint64>(kept_user_id(*client, user))}};

  std::optional<std::pair<bool, QString>> done;
  fetch_newest_file(*client, id, meta,
                    DownloadCallback{&target, [&](bool ok, const QString& payload, const QVariantList&) {
                                       done.emplace(ok, payload);
                                       loop.quit();
                                     }});
  if (!done) loop.exec();
  // The download callback brings a text and no status, so the code in the error line is 0.
  if (!done || !done->first) return fail(done ? done->second : QString("no answer"), 0);
  // The callback gives the file's path but not its id, so the id is read back from the pending
  // record. Without a record for this mod the empty object makes file_id 0.
  const nlohmann::json pending = mods::repository::InstallStore(user, mods::mods_folder())
                                     .modio_pending()
                                     .value(mod_id, nlohmann::json::object());
  out << json_line(QJsonObject{{"id", static_cast<qint64>(id)},
                               {"name", meta["name"]},
                               {"file_id", static_cast<qint64>(pending.value("file_id", std::int64_t{0}))},
                               {"path", done->second}})
      << "\n";
  return 0;
}

}  // namespace repository
