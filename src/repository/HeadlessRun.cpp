/*
 * Gives a headless command what it needs around a ModIO client: a Qt application, a client built
 * from the user folder's configuration, a timed event loop and JSON lines for output. The
 * application has to exist before run_until, whose loop and timers depend on it. The done()
 * predicate ties that loop to answers that arrive through callbacks.
 */
#include "repository/HeadlessRun.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <optional>

#include "engine/Files.h"
#include "engine/NumberLocale.h"
#include "repository/HeadlessRepository.h"
#include "repository/JsonNumbers.h"
#include "repository/ModIO.h"

namespace repository {

std::unique_ptr<QCoreApplication> headless_core_application() {
  if (QCoreApplication::instance()) return nullptr;
  // QCoreApplication keeps references to argc and argv for as long as it lives, so they are static
  // and outlast this call.
  static int argc = 1;
  static char name[] = "stillframe-sim";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QCoreApplication>(argc, argv);
  // This follows the construction because on Unix the application applies the system locale, which
  // may write a decimal comma.
  engine::use_point_for_numbers();
  return app;
}

QString failure_text(const QString& refusal) {
  return refusal.isEmpty() ? QString("the repository did not answer") : refusal;
}

std::string json_line(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void print_mod_lines(std::ostream& out, const QJsonValue& page) {
  for (const QJsonValue& mod : page["data"].toArray()) {
    const std::optional<std::int64_t> id = whole_id(mod["id"]);
    if (!id) continue;
    out << json_line(QJsonObject{{"id", static_cast<qint64>(*id)}, {"name", mod["name"]}, {"summary", mod["summary"]}})
        << "\n";
  }
}

std::unique_ptr<ModIO> configured_client(const std::filesystem::path& user, std::ostream& err) {
  std::optional<QByteArray> config;
  if (const auto text = engine::read_file(user / "modio.cfg", 1u << 20))
    config = QByteArray::fromStdString(*text);
  auto client =
      std::make_unique<ModIO>(read_config(std::nullopt, config, headless_settings()), headless_settings());
  if (client->is_configured()) return client;
  err << "repository: not configured: give game_id and api_key in the [modio] section of "
      << (user / "modio.cfg").string() << "\n";
  return nullptr;
}

bool run_until(const std::function<void()>& each_frame, const std::function<bool()>& done, int wait_ms,
               int frame_ms) {
  // The answer may already be there, as get_json answers a cached read before it returns.
  if (done()) return true;
  QEventLoop loop;
  QTimer frame;
  QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
    if (each_frame) each_frame();
    if (done()) loop.quit();
  });
  frame.start(frame_ms);
  if (wait_ms >= 0) QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

}  // namespace repository
