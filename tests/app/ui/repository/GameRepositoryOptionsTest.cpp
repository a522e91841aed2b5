// The game binary's --repository and --repository-ca: refused when they do not name a loopback
// stand-in and its certificate; accepted, the game's repository services come up before the first
// scene and reach that stand-in, signed in by the token file an earlier sign-in left.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"

namespace app::test {
namespace {

// The defaults describe a run that never got going: a process that fails to start comes back with
// finished false, exit code -1 and empty error text, so asserting finished first keeps the other
// fields meaningful.
struct GameRun {
  bool finished = false;
  int exit_code = -1;
  QString err;
};

class GameRepositoryOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }

  // The game as a process while this one's event loop keeps serving the stand-in.
  GameRun run_game(const QStringList& arguments, int timeout_ms = 60000) {
    QProcess process;
    // The child inherits this environment, then gets its home, data and config folders moved under
    // the temporary directory, so a run neither reads nor changes the real user's files. The
    // offscreen platform and null audio driver let it run without a display or sound device.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ALSOFT_DRIVERS", "null");
    env.insert("HOME", home_.filePath("home"));
    env.insert("XDG_DATA_HOME", home_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    process.start(STILLFRAME_GAME_BINARY, arguments);
    GameRun result;
    if (!process.waitForStarted(10000)) return result;
    // waitForStarted may already have seen a very short run end. Its finished signal would then
    // have come before the loop began, and exec would sit until the timeout.
    if (process.state() != QProcess::NotRunning) loop.exec();
    // A crash also leaves the process not running, so the exit status must be normal as well.
    // After a timeout the child is still running and is killed below.
    result.finished = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
      process.kill();
      process.waitForFinished(5000);
    }
    result.exit_code = process.exitCode();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
  }

  static bool wait_until(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the deadline, so a condition met by the last batch of events still
    // counts.
    return done();
  }

  QString user_dir() const { return home_.filePath("user"); }

  // Each test gets a new fixture, hence an empty folder, which is deleted with it.
  QTemporaryDir home_;
};

TEST_F(GameRepositoryOptionsTest, OptionsThatDoNotNameALocalStandInAreRefused) {
  const QStringList cases[] = {
      {"--repository"},
      {"--repository-ca"},
      {"--repository", "http://127.0.0.1:4443"},
      {"--repository", "https://g-1.api.trovix.io:443"},
      {"--repository", "https://127.0.0.1"},
      {"--repository", "https://user@127.0.0.1:4443"},
      {"--repository", "https://127.0.0.1:4443/v1"},
      {"--repository-ca", home_.filePath("missing.pem")},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const GameRun result = run_game(QStringList{"--user-dir", user_dir()} + arguments, 20000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(result.err.startsWith("stillframe: --repository")) << result.err.toStdString();
  }
  // All cases share one user folder, so this single check shows that no refused run got as far as
  // saving player data.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user_dir().toStdString()) / "playerdata.json"));
}

TEST_F(GameRepositoryOptionsTest, TheGameReachesTheStandInSignedInByAnEarlierSignIn) {
  repository::RepositoryStandIn standin;
  const engine::Expected<int> port = standin.listen(0);
  ASSERT_TRUE(port) << port.error();
  const QString cert = home_.filePath("cert.pem");
  {
    QFile file(cert);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(standin.certificate().certificate.toPem());
  }
  repository::RepositorySettings settings;
  settings.transport_host = "127.0.0.1";
  settings.transport_port = *port;
  settings.extra_ca = {standin.certificate().certificate};
  // The game reads the player's configuration from the user folder.
  const QByteArray config = "[modio]\ngame_id = 7\napi_key = test-key\n";
  ASSERT_TRUE(QDir().mkpath(user_dir()));
  {
    QFile file(user_dir() + "/modio.cfg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(config);
  }
  QString token;
  {
    // These services end with the block, before the game starts, so the game can only get the
    // token from the user folder both were given.
    repository::ModIO modio(repository::read_config(std::nullopt, config, settings), settings);
    repository::ModIOAuth auth(modio, user_dir().toStdString());
    QSignalSpy signed_in(&auth, &repository::ModIOAuth::login_success);
    auth.request_email_code("player@example.test");
    // The code must have been mailed and the request finished before the code is submitted.
    ASSERT_TRUE(wait_until([&] { return !standin.mailed_codes().isEmpty() && !auth.is_busy(); }));
    auth.submit_email_code(standin.mailed_codes().last().code);
    ASSERT_TRUE(wait_until([&] { return signed_in.count() == 1; }));
    token = auth.get_access_token();
    ASSERT_FALSE(token.isEmpty());
  }
  // Counted after the sign-in, so lookups made by this process cannot pass for the game's: if the
  // count is 1 here, it must reach at least 2.
  const int lookups = standin.requests("/v1/me");

  const GameRun result =
      run_game({"--user-dir", user_dir(), "--repository", QString("https://127.0.0.1:%1").arg(*port),
                "--repository-ca", cert, "--quit-after", "4"});
  ASSERT_TRUE(result.finished) << result.err.toStdString();
  EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
  // Its sign-in service read the token file at start and looked the user up at the stand-in.
  EXPECT_GT(standin.requests("/v1/me"), lookups) << result.err.toStdString();
  // The access token must not leak into the game's error output.
  EXPECT_FALSE(result.err.contains(token));
}

}  // namespace
}  // namespace app::test
