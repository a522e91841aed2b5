// stillframe-sim's Workshop commands against the stand-in store started as its own process.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "WorkshopFixture.h"

namespace workshop_testing {
namespace {

// Runs the simulator binary as a real process: once as a long-lived store serving two item
// folders, then once per client command, judged by exit code and by the JSON objects printed one
// per line. The store has to come up first, because the port it picks is read from its first
// output line and goes into the options the client commands share. The subscribe run leaves state
// in the user folder, which the file check and the subscribed listing after it depend on.
QString sim() { return QString(STILLFRAME_SIM_BINARY); }

QList<QJsonObject> json_lines(const QByteArray& out) {
  QList<QJsonObject> lines;
  // Splitting empty output still gives one empty piece, so without the emptiness test a silent
  // command would count as one empty object. A line that is no JSON object comes back as an empty
  // object and fails the later field checks.
  for (const QByteArray& line : out.trimmed().split('\n'))
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  return lines;
}

TEST(WorkshopCommandTest, ListsAndSubscribesThroughTheStandInStore) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path items = dir.filePath("items").toStdString();
  write_item(items, 21, {{"title", "Hats"}, {"tags", {"Mod"}}, {"owner", "alice"}}, {{"hats.zip", "zip"}});
  write_item(items, 22, {{"title", "Night"}, {"tags", {"Stage"}}});
  QProcess service;
  // Port 0 lets the system choose a free port, so parallel runs do not collide.
  service.start(sim(), {"store", "--port", "0", "--workshop", dir.filePath("items")});
  ASSERT_TRUE(service.waitForReadyRead(10000)) << service.readAllStandardError().toStdString();
  // A first line that does not parse gives 0 here, which the next assertion catches.
  const int port = QJsonDocument::fromJson(service.readLine()).object()["port"].toInt();
  ASSERT_GT(port, 0);
  const QStringList common{"--user-dir", dir.filePath("user"), "--store", QString("127.0.0.1:%1").arg(port),
                           "--store-user", "bob"};

  QProcess list;
  list.start(sim(), common + QStringList{"workshop", "list", "--tag", "Mod"});
  ASSERT_TRUE(list.waitForFinished(20000));
  ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
  const QList<QJsonObject> listed = json_lines(list.readAllStandardOutput());
  // One matching item plus the closing total line: item 22 carries only the Stage tag, so the Mod
  // filter drops it.
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[0]["id"].toString(), "21");
  EXPECT_TRUE(listed[0]["workshop"].toBool());
  EXPECT_EQ(listed[0]["workshop_author"].toString(), "alice");
  EXPECT_EQ(listed[1], (QJsonObject{{"total", 1}}));

  QProcess subscribe;
  subscribe.start(sim(), common + QStringList{"workshop", "subscribe", "21"});
  ASSERT_TRUE(subscribe.waitForFinished(30000));
  EXPECT_EQ(subscribe.exitCode(), 0) << subscribe.readAllStandardError().toStdString();
  const QList<QJsonObject> steps = json_lines(subscribe.readAllStandardOutput());
  // The number of progress lines between start and finish is not fixed, so only the first and last
  // are checked.
  ASSERT_GE(steps.size(), 2);
  EXPECT_EQ(steps.front()["event"].toString(), "install_started");
  EXPECT_EQ(steps.front()["title"].toString(), "Hats");
  EXPECT_EQ(steps.back()["event"].toString(), "install_finished");
  EXPECT_EQ(steps.back()["entry"].toObject()["title"].toString(), "Hats");
  QFile db(dir.filePath("user/workshop_installed.json"));
  ASSERT_TRUE(db.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(db.readAll()).object()["21"].toObject()["state"].toString(), "installed");

  QProcess subscribed;
  subscribed.start(sim(), common + QStringList{"workshop", "list", "--subscribed", "--sort", "subscription"});
  ASSERT_TRUE(subscribed.waitForFinished(20000));
  const QList<QJsonObject> mine = json_lines(subscribed.readAllStandardOutput());
  ASSERT_EQ(mine.size(), 2);
  EXPECT_EQ(mine[0]["workshop_installed"].toObject()["state"].toString(), "installed");

  struct Refused {
    QStringList args;
    int code;
  };
  // Code 1 goes with well-formed commands that cannot be carried out (no store given, unknown item
  // 999, missing items folder), code 2 with arguments that are themselves wrong.
  for (const Refused& r : {Refused{{"--user-dir", dir.filePath("user"), "workshop", "list"}, 1},
                           Refused{common + QStringList{"workshop", "subscribe", "999"}, 1},
                           Refused{common + QStringList{"workshop", "subscribe", "abc"}, 2},
                           Refused{common + QStringList{"workshop", "list", "--offset", "-1"}, 2},
                           Refused{common + QStringList{"workshop", "nothing"}, 2},
                           Refused{{"store", "--port", "0", "--workshop", dir.filePath("none")}, 1}}) {
    QProcess refused;
    refused.start(sim(), r.args);
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitCode(), r.code) << r.args.join(' ').toStdString();
    EXPECT_TRUE(refused.readAllStandardOutput().isEmpty()) << r.args.join(' ').toStdString();
  }
  // The store runs until it is ended; waiting lets it exit before its QProcess and the temporary
  // folder are destroyed.
  service.kill();
  service.waitForFinished(5000);
}

}  // namespace
}  // namespace workshop_testing
