// stillframe-sim's sign-in commands as processes against the stand-in process: the code it prints is
// typed into `repository signin`, and the token kept serves the next command until `signout`.
#include "repository/StandInCommandTest.h"

namespace repository {
namespace {

class ModIOAuthCommandTest : public StandInCommandTest {
 protected:
  // A signin process up to its prompt; the stand-in's mailed code for it.
  QString start_signin(QProcess& signin, const QString& email) {
    signin.start(sim(), common_ + QStringList{"repository", "signin", email});
    EXPECT_EQ(next_line(signin)["status"].toString(), "Sending a security code to " + email + "...");
    EXPECT_EQ(next_line(signin)["status"].toString(), "Check your inbox for the Trovix security code.");
    EXPECT_EQ(next_line(signin)["prompt"].toString(), "Enter the security code from your email");
    const QJsonObject mailed = next_line(standin_);
    EXPECT_EQ(mailed["email"].toString(), email);
    return mailed["code"].toString();
  }
};

TEST_F(ModIOAuthCommandTest, SignInServesTheNextCommandUntilSignOut) {
  const Run before = run({"repository", "list", "--subscribed"});
  EXPECT_EQ(before.code, 1);
  EXPECT_TRUE(before.err.contains("not signed in")) << before.err.toStdString();

  QProcess signin;
  const QString code = start_signin(signin, "player@example.org");
  ASSERT_FALSE(code.isEmpty());
  signin.write((code + "\n").toUtf8());
  ASSERT_TRUE(signin.waitForFinished(30000));
  EXPECT_EQ(signin.exitCode(), 0) << signin.readAllStandardError().toStdString();
  const QJsonObject done =
      QJsonDocument::fromJson(signin.readAllStandardOutput().trimmed().split('\n').last()).object();
  EXPECT_EQ(done["status"].toString(), "signed in");
  EXPECT_EQ(done["username"].toString(), "player");
  EXPECT_EQ(done["user_id"].toInt(), 5001);
  EXPECT_TRUE(QFile::exists(dir_.filePath("user/modio_auth.cfg")));
  EXPECT_EQ(
      (QFile(dir_.filePath("user/modio_auth.cfg")).permissions() & (QFile::ReadGroup | QFile::ReadOther))
          .toInt(),
      0);

  const Run signed_in = run({"repository", "list", "--subscribed"});
  EXPECT_EQ(signed_in.code, 0) << signed_in.err.toStdString();

  // A wrong code is refused and leaves the kept sign-in alone.
  QProcess wrong;
  start_signin(wrong, "player@example.org");
  wrong.write("NOPE1\n");
  ASSERT_TRUE(wrong.waitForFinished(30000));
  EXPECT_EQ(wrong.exitCode(), 1);
  EXPECT_TRUE(wrong.readAllStandardError().contains("security code is invalid"));
  EXPECT_EQ(run({"repository", "list", "--subscribed"}).code, 0);

  // No code on standard input: an error, nothing signed in anew.
  QProcess none;
  start_signin(none, "other@example.org");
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
  const Run bad = run({"repository", "signin", "no-at-sign"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_TRUE(bad.err.contains("Enter a valid email address")) << bad.err.toStdString();
  EXPECT_FALSE(standin_.canReadLine());              // nothing mailed
  EXPECT_EQ(run({"repository", "signin"}).code, 2);  // usage
}

}  // namespace
}  // namespace repository
