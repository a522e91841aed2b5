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

#include <QRegularExpression>

#include <filesystem>
#include <functional>

#include "app/GameProcessFixture.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace app::test {
namespace {

// The game's services reach a stand-in this process serves, so its event loop runs while the game does.
class GameRepositoryOptionsTest : public GameProcessFixture {
 protected:
  GameRepositoryOptionsTest() { serve_events_ = true; }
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
    // Qt may note its environment first (the options are read once the application exists).
    EXPECT_TRUE(result.err.contains(QRegularExpression("(^|\n)stillframe: --repository"))) << result.err.toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user_dir().toStdString()) / "playerdata.json"));
}

TEST_F(GameRepositoryOptionsTest, TheGameReachesTheStandInSignedInByAnEarlierSignIn) {
  repository::RepositoryStandIn standin;
  repository::RepositorySettings settings;
  ASSERT_NO_FATAL_FAILURE(repository::serve_standin(standin, settings));
  const QString cert = home_.filePath("cert.pem");
  {
    QFile file(cert);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(standin.certificate().certificate.toPem());
  }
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
    repository::ModIO modio(repository::read_config(std::nullopt, config, settings), settings);
    repository::ModIOAuth auth(modio, user_dir().toStdString());
    QSignalSpy signed_in(&auth, &repository::ModIOAuth::login_success);
    auth.request_email_code("player@example.test");
    ASSERT_TRUE(repository::wait_until([&] { return !standin.mailed_codes().isEmpty() && !auth.is_busy(); }));
    auth.submit_email_code(standin.mailed_codes().last().code);
    ASSERT_TRUE(repository::wait_until([&] { return signed_in.count() == 1; }));
    token = auth.get_access_token();
    ASSERT_FALSE(token.isEmpty());
  }
  const int lookups = standin.requests("/v1/me");

  const GameRun result =
      run_game({"--user-dir", user_dir(), "--repository",
                QString("https://127.0.0.1:%1").arg(settings.transport_port), "--repository-ca", cert,
                "--quit-after", "4"});
  ASSERT_TRUE(result.finished) << result.err.toStdString();
  EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
  // Its sign-in service read the token file at start and looked the user up at the stand-in.
  EXPECT_GT(standin.requests("/v1/me"), lookups) << result.err.toStdString();
  EXPECT_FALSE(result.err.contains(token));
}

}  // namespace
}  // namespace app::test
