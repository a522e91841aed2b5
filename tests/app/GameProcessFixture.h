#pragma once
// The built game as its own process, headless, on a fresh home: whatever the arguments, nothing
// reaches the real home.
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace app::test {

struct GameRun {
  bool finished = false;
  int exit_code = -1;
  QString out;
  QString err;
};

class GameProcessFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }

  // The game to its end, killed when it outlasts the time-out. With serve_events_ this process's
  // event loop keeps running meanwhile (for a stand-in served from the test itself).
  GameRun run_game(const QStringList& arguments, int timeout_ms = 60000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ALSOFT_DRIVERS", "null");
    env.insert("HOME", home_.filePath("home"));
    env.insert("XDG_DATA_HOME", home_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    process.setProcessEnvironment(env);
    process.start(STILLFRAME_GAME_BINARY, arguments);
    GameRun result;
    if (!process.waitForStarted(10000)) return result;
    if (serve_events_) {
      QEventLoop loop;
      QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
      QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
      if (process.state() != QProcess::NotRunning) loop.exec();
      result.finished =
          process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
    } else {
      result.finished = process.waitForFinished(timeout_ms) && process.exitStatus() == QProcess::NormalExit;
    }
    if (!result.finished) process.kill();
    process.waitForFinished(5000);
    result.exit_code = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
  }

  QString user_dir() const { return home_.filePath("user"); }

  QTemporaryDir home_;
  bool serve_events_ = false;
};

}  // namespace app::test
