// stillframe-sim's repository commands: the stand-in as its own process, and a listing through it.
#include "repository/StandInCommandTest.h"

namespace repository {
namespace {

TEST(RepositoryCommandTest, ListsTheStandInsModsAsJsonLines) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess standin;
  const QJsonObject ready = start_standin(standin, dir);
  const int port = ready["port"].toInt();
  ASSERT_GT(port, 0) << standin.readAllStandardError().toStdString();
  ASSERT_EQ(ready["cert"].toString(), dir.filePath("data/cert.pem"));

  QDir().mkpath(dir.filePath("user"));
  QFile config(dir.filePath("user/modio.cfg"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("[modio]\napi_key=abc\n");
  config.close();
  const QStringList common{"--user-dir", dir.filePath("user"), "--repository",
                           QString("https://127.0.0.1:%1").arg(port)};
  QProcess list;
  list.start(sim(), common + QStringList{"--repository-ca", ready["cert"].toString(), "repository", "list"});
  ASSERT_TRUE(list.waitForFinished(20000));
  EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
  const QList<QByteArray> lines = list.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()["id"].toInt(), 101);
  EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()["name"].toString(), "Night Stage");

  // Without the stand-in's root the certificate check fails: an error, not a listing.
  QProcess untrusted;
  untrusted.start(sim(), common + QStringList{"repository", "list"});
  ASSERT_TRUE(untrusted.waitForFinished(20000));
  EXPECT_EQ(untrusted.exitCode(), 1);
  EXPECT_TRUE(untrusted.readAllStandardOutput().isEmpty());

  for (const QStringList& bad :
       {QStringList{"--repository", "http://127.0.0.1:1", "repository", "list"},
        QStringList{"--repository", "https://example.org:1", "repository", "list"},
        QStringList{"--repository-ca", dir.filePath("none.pem"), "repository", "list"}}) {
    QProcess refused;
    refused.start(sim(), bad);
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 2) << bad.join(' ').toStdString();
  }
  standin.kill();
  standin.waitForFinished(5000);
}

}  // namespace
}  // namespace repository
