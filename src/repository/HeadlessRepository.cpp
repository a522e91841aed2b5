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
#include "repository/ModIO.h"
#include "repository/RepositoryOptions.h"
#include "repository/RepositoryStandIn.h"

namespace repository {

namespace {

RepositorySettings& settings_store() {
  static RepositorySettings settings;
  return settings;
}

// A core application for the command's lifetime, unless one already runs (the tests).
std::unique_ptr<QCoreApplication> core_application() {
  if (QCoreApplication::instance()) return nullptr;
  static int argc = 1;
  static char name[] = "stillframe-sim";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QCoreApplication>(argc, argv);
}

std::string json_line(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<QByteArray> read_text(const std::filesystem::path& path) {
  const std::optional<std::string> text = engine::read_file(path, 1u << 20);
  if (!text) return std::nullopt;
  return QByteArray::fromStdString(*text);
}

}  // namespace

engine::Expected<void> set_headless_options(const std::optional<std::string>& address,
                                            const std::optional<std::string>& ca_file) {
  return apply_repository_options(settings_store(), address, ca_file);
}

const RepositorySettings& headless_settings() { return settings_store(); }

int run_standin(int port, const std::string& data, std::ostream& out, std::ostream& err) {
  const auto app = core_application();
  RepositoryStandIn standin(headless_settings());
  if (const engine::Expected<void> used = standin.use_data_dir(data); !used) {
    err << "repository-standin: " << used.error() << "\n";
    return 2;
  }
  // Each code it "mails" is a JSON line, so a person or a test can sign in through it.
  standin.set_mail_hook([&out](const QString& email, const QString& code) {
    out << json_line(QJsonObject{{"email", email}, {"code", code}}) << std::endl;
  });
  const engine::Expected<int> taken = standin.listen(port);
  if (!taken) {
    err << "repository-standin: " << taken.error() << "\n";
    return 1;
  }
  const std::string cert = (std::filesystem::path(data) / "cert.pem").string();
  out << json_line(QJsonObject{{"port", *taken}, {"cert", QString::fromStdString(cert)}}) << std::endl;
  return QCoreApplication::exec();
}

int list_mods(std::ostream& out, std::ostream& err) {
  const auto app = core_application();
  const std::filesystem::path user = engine::user_data_dir();
  ModIO client(read_config(std::nullopt, read_text(user / "modio.cfg"), headless_settings()),
               headless_settings());
  if (!client.is_configured()) {
    err << "repository: not configured: give game_id and api_key in the [modio] section of "
        << (user / "modio.cfg").string() << "\n";
    return 2;
  }
  QEventLoop loop;
  QObject target;
  std::optional<std::pair<QJsonValue, int>> answer;
  client.request_mods_page({},
                           Callback{&target, [&](const QJsonValue& parsed, int code, const QVariantList&) {
                                      answer.emplace(parsed, code);
                                      loop.quit();
                                    }});
  if (!answer) loop.exec();
  if (!answer || answer->second != 200 || answer->first.isNull()) {
    err << json_line(
               QJsonObject{{"error", "the repository did not answer"}, {"code", answer ? answer->second : 0}})
        << "\n";
    return 1;
  }
  for (const QJsonValue& mod : answer->first["data"].toArray()) {
    out << json_line(QJsonObject{{"id", mod["id"]}, {"name", mod["name"]}, {"summary", mod["summary"]}})
        << "\n";
  }
  return 0;
}

}  // namespace repository
