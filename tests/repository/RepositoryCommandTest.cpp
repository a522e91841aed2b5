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
  // Leaves out the certificate option, so the second listing below can differ from the first in
  // that alone.
  const QStringList common{"--user-dir", dir.filePath("user"), "--repository",
                           QString("https://127.0.0.1:%1").arg(port)};
  QProcess list;
  list.start(sim(), common + QStringList{"--repository-ca", ready["cert"].toString(), "repository", "list"});
  ASSERT_TRUE(list.waitForFinished(20000));
  const QByteArray list_errors = list.readAllStandardError();
  EXPECT_EQ(list.exitCode(), 0) << list_errors.toStdString();
  // Reading the certificate comes after the application exists: Qt has nothing to warn about.
  EXPECT_FALSE(list_errors.contains("invalid nullptr parameter")) << list_errors.toStdString();
  // Trimming removes the last line end, which would otherwise add an empty fourth entry.
  const QList<QByteArray> lines = list.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()["id"].toInt(), 101);
  EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object()["name"].toString(), "Night Stage");

  // Without the stand-in's root the certificate check fails: an error, not a listing.
  QProcess untrusted;
  untrusted.start(sim(), common + QStringList{"repository", "list"});
  ASSERT_TRUE(untrusted.waitForFinished(20000));
  EXPECT_EQ(untrusted.exitCode(), 1);
  // Standard output must stay empty, so that a reader of the JSON lines never takes a failure for
  // records.
  EXPECT_TRUE(untrusted.readAllStandardOutput().isEmpty());

  // Each run has one bad argument: plain http, a host other than the local address, and a
  // certificate file that was never created. All must end with 2, not with the 1 of a failed
  // listing.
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
  // Waits for the process to end before the temporary directory holding its data is removed.
  standin.waitForFinished(5000);
}

// The stand-in's hostile list modes through `repository list`: each refused with its own reason, or (a
// total below what came) listed as it came.
TEST(RepositoryCommandTest, HostileListsAreRefusedWithTheirReasons) {
  // The error text is compared only where the exit code isn't 0, so the empty strings are never
  // looked at.
  const struct {
    const char* mode;
    int exit_code;
    const char* error;
    int lines;
  } cases[] = {
      {"too-large", 1, "answer too large", 0},
      {"deep", 1, "not a valid answer", 0},
      {"array", 1, "not a valid answer", 0},
      {"negative-total", 0, "", 2},
      {"repeated-page", 0, "", 100},
      // Only the record with a whole-number id is listed; the ones with ids of +-1e300 are left out.
      {"huge-numbers", 0, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess standin;
    // Port 0 lets the system pick a free port; the real one comes back in the ready line.
    standin.start(sim(), {"repository-standin", "--port", "0", "--data", dir.filePath("data"), "--hostile", c.mode});
    const QJsonObject ready = next_line(standin);
    ASSERT_GT(ready["port"].toInt(), 0) << standin.readAllStandardError().toStdString();
    QDir().mkpath(dir.filePath("user"));
    QFile config(dir.filePath("user/modio.cfg"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[modio]\napi_key=abc\n");
    config.close();
    QProcess list;
    list.start(sim(), {"--user-dir", dir.filePath("user"), "--repository",
                       QString("https://127.0.0.1:%1").arg(ready["port"].toInt()), "--repository-ca",
                       ready["cert"].toString(), "repository", "list"});
    ASSERT_TRUE(list.waitForFinished(20000));
    EXPECT_EQ(list.exitCode(), c.exit_code);
    const QList<QJsonObject> printed = json_lines(list.readAllStandardOutput());
    EXPECT_EQ(printed.size(), c.lines);
    // Read as a double because toInt() would turn an id of 1e300 into 0 and let it pass this
    // check.
    for (const QJsonObject& line : printed) EXPECT_LT(line["id"].toDouble(), 1e10);
    if (c.exit_code != 0) {
      // Only the last line of the error output has to be the JSON error; other lines may come
      // before it.
      const QList<QByteArray> errors = list.readAllStandardError().trimmed().split('\n');
      const QJsonObject last = QJsonDocument::fromJson(errors.back()).object();
      EXPECT_EQ(last["error"].toString(), c.error);
      EXPECT_EQ(last["code"].toInt(), 200);
    }
    standin.kill();
    standin.waitForFinished(5000);
  }
  QProcess unknown;
  unknown.start(sim(), {"repository-standin", "--port", "0", "--data", "/tmp", "--hostile", "rude"});
  // The process must end on its own: had it accepted the mode and begun to serve, this wait would
  // run out and fail.
  ASSERT_TRUE(unknown.waitForFinished(10000));
  EXPECT_EQ(unknown.exitCode(), 2);
}

}  // namespace
}  // namespace repository
