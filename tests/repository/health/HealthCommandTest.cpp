// stillframe-sim workshop issues: the health checker's records as JSON lines, against the stand-in
// store started as its own process and a user folder prepared with install-store entries.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "store/workshop/WorkshopFixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

QString sim() { return QString(STILLFRAME_SIM_BINARY); }

QStringList lines_of(QProcess& process) {
  QStringList out;
  for (const QByteArray& line : process.readAllStandardOutput().trimmed().split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject record = QJsonDocument::fromJson(line).object();
    out.push_back(record["key"].toString() + " " + record["status"].toString());
  }
  return out;
}

TEST(HealthCommandTest, PrintsTheIssuesOfTheStoresSubscriptions) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path items = dir.filePath("items").toStdString();
  workshop_testing::write_item(items, 21, {{"title", "Hats"}}, {{"hats.zip", "zip"}});
  const fs::path user = dir.filePath("user").toStdString();
  // One item copied into the game whose copy is gone, one the store no longer lists as subscribed,
  // one staged for the next start.
  workshop_testing::write_text(user / "workshop_installed.json",
                               json{{"40",
                                     {{"state", "installed"},
                                      {"source", "local"},
                                      {"title", "Capes"},
                                      {"mods", json::array({(user / "gone.zip").string()})}}},
                                    {"41", {{"state", "installed"}, {"source", "steam"}, {"title", "Boots"}}},
                                    {"42", {{"state", "pending"}, {"source", "local"}}}}
                                   .dump());
  QProcess service;
  service.start(sim(), {"store", "--port", "0", "--workshop", dir.filePath("items")});
  ASSERT_TRUE(service.waitForReadyRead(10000)) << service.readAllStandardError().toStdString();
  const int port = QJsonDocument::fromJson(service.readLine()).object()["port"].toInt();
  ASSERT_GT(port, 0);
  const QStringList common{"--user-dir",   dir.filePath("user"),
                           "--store",      QString("127.0.0.1:%1").arg(port),
                           "--store-user", "bob"};
  QProcess subscribe;
  subscribe.start(sim(), common + QStringList{"workshop", "subscribe", "21"});
  ASSERT_TRUE(subscribe.waitForFinished(30000));
  ASSERT_EQ(subscribe.exitCode(), 0) << subscribe.readAllStandardError().toStdString();

  QProcess issues;
  issues.start(sim(), common + QStringList{"workshop", "issues"});
  ASSERT_TRUE(issues.waitForFinished(30000));
  EXPECT_EQ(issues.exitCode(), 0) << issues.readAllStandardError().toStdString();
  // Item 21 is subscribed and installed: no issue.
  EXPECT_EQ(lines_of(issues),
            (QStringList{"steam:40 The installed files are missing", "steam:41 Not subscribed"}));

  // Without the store nothing of the Workshop is judged, and with no repository configured there is
  // nothing to report.
  QProcess alone;
  alone.start(sim(), {"--user-dir", dir.filePath("user"), "workshop", "issues"});
  ASSERT_TRUE(alone.waitForFinished(30000));
  EXPECT_EQ(alone.exitCode(), 0) << alone.readAllStandardError().toStdString();
  EXPECT_TRUE(lines_of(alone).isEmpty());

  QProcess refused;
  refused.start(sim(), common + QStringList{"workshop", "issues", "extra"});
  ASSERT_TRUE(refused.waitForFinished(30000));
  EXPECT_EQ(refused.exitCode(), 2);
  service.kill();
  service.waitForFinished(5000);
}

}  // namespace
