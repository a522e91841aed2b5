// stillframe-sim's sign-in commands as processes against the stand-in process: the code it prints is
// typed into `repository signin`, and the token kept serves the next command until `signout`.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace repository {
namespace {

// The path comes from the build. The same program serves as the command under test and, with
// repository-standin, as the service.
QString sim() { return QString(STILLFRAME_SIM_BINARY); }

// The next whole line of the process's standard output, as a JSON object (empty on time-out).
QJsonObject next_line(QProcess& process, int ms = 15000) {
  // A line may already be in the buffer, so canReadLine is asked before any waiting. The short
  // waits of 100 ms let the time limit be checked in between. A line that is no JSON object gives
  // an empty object too, so callers notice it by the fields they compare.
  QElapsedTimer clock;
  clock.start();
  while (!process.canReadLine() && clock.elapsed() < ms) process.waitForReadyRead(100);
  if (!process.canReadLine()) return {};
  return QJsonDocument::fromJson(process.readLine()).object();
}

class ModIOAuthCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    standin_.start(sim(), {"repository-standin", "--port", "0", "--data", dir_.filePath("data")});
    const QJsonObject ready = next_line(standin_);
    ASSERT_GT(ready["port"].toInt(), 0) << standin_.readAllStandardError().toStdString();
    QDir().mkpath(dir_.filePath("user"));
    QFile config(dir_.filePath("user/modio.cfg"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[modio]\napi_key=abc\n");
    config.close();
    common_ = {"--user-dir",      dir_.filePath("user"),
               "--repository",    QString("https://127.0.0.1:%1").arg(ready["port"].toInt()),
               "--repository-ca", ready["cert"].toString()};
  }

  void TearDown() override {
    standin_.kill();
    standin_.waitForFinished(5000);
  }

  struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
  };
  Run run(const QStringList& args) {
    QProcess process;
    process.start(sim(), common_ + args);
    // EXPECT and not ASSERT, because a function with a return value cannot use ASSERT. After a
    // time-out the exit code and output returned still go to the caller's checks.
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  // A signin process up to its prompt; the stand-in's mailed code for it.
  QString start_signin(QProcess& signin, const QString& email) {
    // The three lines are read in their order, which leaves the process waiting for the code on
    // its standard input.
    signin.start(sim(), common_ + QStringList{"repository", "signin", email});
    EXPECT_EQ(next_line(signin)["status"].toString(), "Sending a security code to " + email + "...");
    EXPECT_EQ(next_line(signin)["status"].toString(), "Check your inbox for the Trovix security code.");
    EXPECT_EQ(next_line(signin)["prompt"].toString(), "Enter the security code from your email");
    const QJsonObject mailed = next_line(standin_);
    EXPECT_EQ(mailed["email"].toString(), email);
    return mailed["code"].toString();
  }

  QTemporaryDir dir_;
  QProcess standin_;
  QStringList common_;
};

// Follows the kept token through separate processes: none at first, then signed in, untouched by
// two failed attempts, and gone after the sign-out.
TEST_F(ModIOAuthCommandTest, SignInServesTheNextCommandUntilSignOut) {
  const Run before = run({"repository", "list", "--subscribed"});
  EXPECT_EQ(before.code, 1);
  EXPECT_TRUE(before.err.contains("not signed in")) << before.err.toStdString();

  QProcess signin;
  const QString code = start_signin(signin, "player@example.org");
  ASSERT_FALSE(code.isEmpty());
  // The line break ends the input line, as the Enter key would.
  signin.write((code + "\n").toUtf8());
  ASSERT_TRUE(signin.waitForFinished(30000));
  EXPECT_EQ(signin.exitCode(), 0) << signin.readAllStandardError().toStdString();
  // Only the last line holds the result. Trimming first removes the final line break, which would
  // otherwise make the last piece of the split empty.
  const QJsonObject done =
      QJsonDocument::fromJson(signin.readAllStandardOutput().trimmed().split('\n').last()).object();
  EXPECT_EQ(done["status"].toString(), "signed in");
  EXPECT_EQ(done["username"].toString(), "player");
  EXPECT_EQ(done["user_id"].toInt(), 5001);
  EXPECT_TRUE(QFile::exists(dir_.filePath("user/modio_auth.cfg")));
  // The mask keeps the read bits of the group and of others, so 0 means that neither can read the
  // token file.
  EXPECT_EQ(
      (QFile(dir_.filePath("user/modio_auth.cfg")).permissions() & (QFile::ReadGroup | QFile::ReadOther))
          .toInt(),
      0);

  const Run signed_in = run({"repository", "list", "--subscribed"});
  EXPECT_EQ(signed_in.code, 0) << signed_in.err.toStdString();

  // A wrong code is refused and leaves the kept sign-in alone.
  QProcess wrong;
  // The right code is ignored here, and a made-up one is typed instead.
  start_signin(wrong, "player@example.org");
  wrong.write("NOPE1\n");
  ASSERT_TRUE(wrong.waitForFinished(30000));
  EXPECT_EQ(wrong.exitCode(), 1);
  EXPECT_TRUE(wrong.readAllStandardError().contains("security code is invalid"));
  EXPECT_EQ(run({"repository", "list", "--subscribed"}).code, 0);

  // No code on standard input: an error, nothing signed in anew.
  QProcess none;
  start_signin(none, "other@example.org");
  // Closing the channel gives the process an end of input at the prompt, where it would otherwise
  // go on waiting.
  none.closeWriteChannel();
  ASSERT_TRUE(none.waitForFinished(30000));
  EXPECT_EQ(none.exitCode(), 1);

  const Run out = run({"repository", "signout"});
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(QJsonDocument::fromJson(out.out.trimmed()).object()["status"].toString(), "signed out");
  EXPECT_FALSE(QFile::exists(dir_.filePath("user/modio_auth.cfg")));
  EXPECT_EQ(run({"repository", "list", "--subscribed"}).code, 1);
}

TEST_F(ModIOAuthCommandTest, RefusesAnAddressWithoutAskingTheService) {
  // The address is checked on the spot: exit code 1 for a bad one, while leaving it out is a usage
  // error with code 2.
  const Run bad = run({"repository", "signin", "no-at-sign"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_TRUE(bad.err.contains("Enter a valid email address")) << bad.err.toStdString();
  EXPECT_FALSE(standin_.canReadLine());              // nothing mailed
  EXPECT_EQ(run({"repository", "signin"}).code, 2);  // usage
}

}  // namespace
}  // namespace repository
