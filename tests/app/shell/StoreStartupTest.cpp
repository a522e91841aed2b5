// The game with and without the stand-in store: the store's start-up never stops the game.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include "store/StoreService.h"

namespace app {
namespace {

// The defaults describe a process that never started, so tests check finished before they trust
// the exit code.
struct GameRun {
  bool finished = false;
  int exit_code = -1;
  QString err;
};

// Runs the real binary without a screen or sound device. Its home, data, config and user folders
// all lie in the caller's temporary directory, so runs share no saved state with each other or
// with the user.
GameRun run_game(const QTemporaryDir& home, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ALSOFT_DRIVERS", "null");
  env.insert("HOME", home.filePath("home"));
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  process.setProcessEnvironment(env);
  process.start(STILLFRAME_GAME_BINARY, QStringList{"--user-dir", home.filePath("user")} + arguments);
  GameRun run;
  if (!process.waitForStarted(10000)) return run;
  // A crash counts as not finished, as does running longer than 60 seconds.
  run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
  // After a kill, the wait that follows lets the process end, so that the exit code and the error
  // output are read from a finished process.
  if (!run.finished) process.kill();
  process.waitForFinished(5000);
  run.exit_code = process.exitCode();
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(StoreStartup, WithoutTheStoreTheGameRunsOffline) {
  QTemporaryDir home;
  const GameRun run = run_game(home, {"--quit-after", "3"});
  ASSERT_TRUE(run.finished) << run.err.toStdString();
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Steam: backend=stub")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Steam unavailable, continuing offline: Dummy Steam"))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Application: main scene ready")) << run.err.toStdString();
}

TEST(StoreStartup, TheGameMeetsTheStandInAsItsUser) {
  store::StoreService service;
  const engine::Expected<int> port = service.listen(0);
  ASSERT_TRUE(port) << port.error();
  // Served on its own thread, because run_game() blocks this one until the game has quit.
  std::thread serving([&service] { service.run(); });
  QTemporaryDir home;
  const GameRun run = run_game(
      home, {"--quit-after", "3", "--store", QString("127.0.0.1:%1").arg(*port), "--store-user", "zoe"});
  // Stopped and joined before any fatal assertion: returning early with a joinable std::thread
  // would terminate the whole test program.
  service.stop();
  serving.join();
  ASSERT_TRUE(run.finished) << run.err.toStdString();
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Steam: backend=native")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("SteamKestro: retrieved user stats")) << run.err.toStdString();
}

TEST(StoreStartup, AnUnreachableStandInLeavesTheGameOffline) {
  int port = 0;
  {
    store::StoreService probe;
    // Port 0 lets the system choose a free port. The probe closes at the end of the block, which
    // leaves a number that nothing is expected to listen on.
    port = probe.listen(0).value();
  }
  QTemporaryDir home;
  const GameRun run = run_game(home, {"--quit-after", "2", "--store", QString("127.0.0.1:%1").arg(port)});
  ASSERT_TRUE(run.finished) << run.err.toStdString();
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("cannot reach the store service")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Steam: backend=stub")) << run.err.toStdString();
}

TEST(StoreStartup, BadStoreOptionsAreRefused) {
  // An address other than this machine's, a missing value, a user without a store, and port 0. No
  // --quit-after is passed, so a game that accepted one would run into the time limit.
  for (const QStringList& args :
       {QStringList{"--store", "192.168.0.1:5000"}, QStringList{"--store"},
        QStringList{"--store-user", "zoe"}, QStringList{"--store", "127.0.0.1:0"}}) {
    QTemporaryDir home;
    const GameRun run = run_game(home, args);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 2) << args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace app
