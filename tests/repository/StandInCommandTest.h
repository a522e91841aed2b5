#pragma once
// stillframe-sim's commands as processes against the stand-in as its own process, on a fresh user
// folder that names the game.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

namespace repository {

inline QString sim() { return QString(STILLFRAME_SIM_BINARY); }

// The next whole line of the process's standard output, as a JSON object (empty on time-out).
inline QJsonObject next_line(QProcess& process, int ms = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!process.canReadLine() && clock.elapsed() < ms) process.waitForReadyRead(100);
  if (!process.canReadLine()) return {};
  return QJsonDocument::fromJson(process.readLine()).object();
}

inline QList<QJsonObject> json_lines(const QByteArray& text) {
  QList<QJsonObject> out;
  for (const QByteArray& line : text.trimmed().split('\n'))
    if (!line.isEmpty()) out.append(QJsonDocument::fromJson(line).object());
  return out;
}

// The stand-in process on a free port with its data in `dir`/data; its {"port", "cert"} line.
inline QJsonObject start_standin(QProcess& standin, const QTemporaryDir& dir) {
  standin.start(sim(), {"repository-standin", "--port", "0", "--data", dir.filePath("data")});
  return next_line(standin);
}

class StandInCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const QJsonObject ready = start_standin(standin_, dir_);
    ASSERT_GT(ready["port"].toInt(), 0) << standin_.readAllStandardError().toStdString();
    QDir().mkpath(dir_.filePath("user"));
    write("user/modio.cfg", "[modio]\napi_key=abc\n");
    common_ = {"--user-dir",      dir_.filePath("user"),
               "--repository",    QString("https://127.0.0.1:%1").arg(ready["port"].toInt()),
               "--repository-ca", ready["cert"].toString()};
  }
  void TearDown() override {
    standin_.kill();
    standin_.waitForFinished(5000);
  }

  // `name` below the test's folder with these bytes; its path.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // `repository signin` for the address, with the code the stand-in mailed typed at its prompt; the
  // command's last line into `done` when given.
  void sign_in(const QString& email, QJsonObject* done = nullptr) {
    QProcess signin;
    signin.start(sim(), common_ + QStringList{"repository", "signin", email});
    for (int i = 0; i < 3; ++i) next_line(signin);  // two statuses and the prompt
    const QString code = next_line(standin_)["code"].toString();
    ASSERT_FALSE(code.isEmpty());
    signin.write((code + "\n").toUtf8());
    ASSERT_TRUE(signin.waitForFinished(30000));
    ASSERT_EQ(signin.exitCode(), 0) << signin.readAllStandardError().toStdString();
    if (!done) return;
    *done = QJsonDocument::fromJson(signin.readAllStandardOutput().trimmed().split('\n').last()).object();
  }

  struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
  };
  Run run(const QStringList& args) {
    QProcess process;
    process.start(sim(), common_ + args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  QTemporaryDir dir_;
  QProcess standin_;
  QStringList common_;
};

}  // namespace repository
