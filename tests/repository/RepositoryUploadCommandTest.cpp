// stillframe-sim's upload commands as processes against the stand-in process, signed in through the
// token an earlier `repository signin` kept.
#include "repository/StandInCommandTest.h"

namespace repository {
namespace {

class RepositoryUploadCommandTest : public StandInCommandTest {};

TEST_F(RepositoryUploadCommandTest, UploadsAModAndFilesThenListsIt) {
  const QString logo = write("logo.png", "\x89PNG\r\n\x1a\nlogo");
  // Four leading bytes and 50000 more give the filesize of 50004 expected below.
  const QString zip = write("night.zip", QByteArray("PK\x03\x04") + QByteArray(50000, 'n'));
  // Run before the sign-in with a well-formed id and an existing zip, so that the missing sign-in
  // is what stops it.
  const Run signed_out = run({"repository", "upload-file", "101", zip});
  EXPECT_EQ(signed_out.code, 1);
  EXPECT_TRUE(signed_out.err.contains("not signed in")) << signed_out.err.toStdString();

  ASSERT_NO_FATAL_FAILURE(sign_in("maker@example.org"));
  const Run made = run({"repository", "upload-mod", "Night Stage 2", logo, zip});
  ASSERT_EQ(made.code, 0) << made.err.toStdString();
  const QList<QJsonObject> lines = json_lines(made.out);
  // The mod's line comes first and its file's second; the count is asserted before the lines are
  // indexed.
  ASSERT_EQ(lines.size(), 2) << made.out.toStdString();
  const qint64 mod_id = lines[0]["id"].toInteger();
  EXPECT_GT(mod_id, 0);
  EXPECT_EQ(lines[0]["name"].toString(), "Night Stage 2");
  EXPECT_EQ(lines[1]["mod_id"].toInteger(), mod_id);
  EXPECT_EQ(lines[1]["filesize"].toInteger(), 50004);

  const Run listed = run({"repository", "list"});
  ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.contains("\"Night Stage 2\"")) << listed.out.toStdString();

  const QString next = write("night-2.zip", "PK\x03\x04 v2");
  const Run added = run({"repository", "upload-file", QString::number(mod_id), next});
  ASSERT_EQ(added.code, 0) << added.err.toStdString();
  const QList<QJsonObject> file = json_lines(added.out);
  ASSERT_EQ(file.size(), 1);
  EXPECT_EQ(file[0]["filename"].toString(), "night-2.zip");
  EXPECT_GT(file[0]["id"].toInteger(), lines[1]["id"].toInteger());
}

TEST_F(RepositoryUploadCommandTest, RefusalsSayWhyAndMakeNothing) {
  ASSERT_NO_FATAL_FAILURE(sign_in("maker@example.org"));
  const QString logo = write("logo.png", "img");
  const QString seven = write("mod.7z", "7z");
  // Code 2 marks arguments of the wrong form and 1 a request that was refused. The unknown mod is
  // given a file with a .zip name, so that it passes the check on the file type and fails on the
  // id.
  const struct Case {
    const char* what;
    QStringList args;
    int code;
    QByteArray says;
  } cases[] = {
      {"a bad id", {"upload-file", "abc", seven}, 2, "positive whole number"},
      {"not a zip", {"upload-file", "101", seven}, 1, "Only .zip files can be uploaded"},
      {"no such mod", {"upload-file", "999", write("x.zip", "PK")}, 1, "Trovix: No such mod"},
      // The zip is checked first, so no mod is made without its file.
      {"a mod with a missing zip",
       {"upload-mod", "Lost", logo, dir_.filePath("gone.zip")},
       1,
       "Zip not found"},
      {"a mod without a logo",
       {"upload-mod", "Lost", dir_.filePath("gone.png"), write("y.zip", "PK")},
       1,
       "A logo image is required"},
      {"usage", {"upload-mod", "Only a name"}, 2, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run r = run(QStringList{"repository"} + c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  }
  // Both uploads named Lost were refused for a missing file, and neither may have left a mod
  // behind.
  EXPECT_FALSE(run({"repository", "list"}).out.contains("Lost"));
}

}  // namespace
}  // namespace repository
