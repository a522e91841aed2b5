// stillframe-sim repository download: a mod's newest file from the stand-in process into the inbox,
// recorded pending (with the kept sign-in's account id), and started by the mod loader at the next
// launch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "engine/ResourceTree.h"
#include "mods/ModLoader.h"
#include "mods/repository/InstallStore.h"
#include "repository/StandInCommandTest.h"

namespace repository {
namespace {

// Runs the download command as a child process, then reads what it left on disk through an
// InstallStore opened on the same user and mods folders. The first test goes on to launch a mod
// loader in-process on those folders, with this host accepting each entry and noting its name as
// it starts, so the test can tell which mods got that far. The second test compares the account id
// in the pending record before and after a sign-in. Each store is made before some of the writes
// it reports, so the tests need it to read the disk afresh.
class StartedHost : public mods::ModScriptHost {
 public:
  engine::Expected<void> load_entry(const mods::ModRecord&, const std::string&) override { return {}; }
  engine::Expected<void> start_entry(const mods::ModRecord& record) override {
    started.push_back(record.name());
    return {};
  }
  std::vector<std::string> started;
};

// The commands with the game's mods folder too.
class RepositoryDownloadCommandTest : public StandInCommandTest {
 protected:
  void SetUp() override {
    StandInCommandTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it is looked for
    // here. The base also assigns common_, which would wipe out anything appended earlier.
    if (HasFatalFailure()) return;
    QDir().mkpath(mods());
    common_ += QStringList{"--mods", mods()};
  }
  QString user() const { return dir_.filePath("user"); }
  QString mods() const { return dir_.filePath("game/mods"); }
};

TEST_F(RepositoryDownloadCommandTest, DownloadsIntoTheInboxAndTheNextLaunchStartsIt) {
  const Run downloaded = run({"repository", "download", "102"});
  ASSERT_EQ(downloaded.code, 0) << downloaded.err.toStdString();
  const QJsonObject line = QJsonDocument::fromJson(downloaded.out.trimmed()).object();
  const QString inbox = user() + "/modio_inbox/102/modio_102_retro-palette.zip";
  EXPECT_EQ(line["id"].toInt(), 102);
  EXPECT_EQ(line["name"].toString(), "Retro Palette");
  EXPECT_EQ(line["file_id"].toInt(), 1002);
  EXPECT_EQ(line["path"].toString(), inbox);
  EXPECT_TRUE(QFile::exists(inbox));
  EXPECT_TRUE(QDir(mods()).isEmpty());
  const mods::repository::InstallStore store(user().toStdString(), mods().toStdString());
  EXPECT_EQ(store.modio_pending()["102"].value("name", ""), "Retro Palette");

  // Code 2 is for arguments that can't be used and 1 for a refusal by the service: 99x must not
  // pass as 99, while 999 is well formed and gets the service's 404.
  for (const auto& [args, exit_code, text] :
       {std::tuple{QStringList{"repository", "download", "99x"}, 2, "is not a mod id"},
        std::tuple{QStringList{"repository", "download", "999"}, 1, "\"code\":404"},
        std::tuple{QStringList{"repository", "download"}, 2, "usage"}}) {
    const Run refused = run(args);
    EXPECT_EQ(refused.code, exit_code) << args.join(' ').toStdString();
    EXPECT_TRUE(refused.out.isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(refused.err.contains(text)) << refused.err.toStdString();
  }
  // With the service gone, the launch below can only work from the files already on disk.
  standin_.kill();
  standin_.waitForFinished(5000);

  // The next launch: the loader installs the pending file before it looks for mods.
  write("user/modded.json", R"({"modsEnabled": true, "lastLaunchOk": true})");
  engine::ResourceTree tree;
  StartedHost host;
  mods::ModLoaderConfig config;
  config.user_dir = user().toStdString();
  config.mods_dir = mods().toStdString();
  config.tree = &tree;
  config.scripts = &host;
  mods::ModLoader loader(std::move(config));
  loader.launch();
  // The name comes from the mod's own record and differs from the "Retro Palette" that the
  // repository lists.
  EXPECT_EQ(host.started, std::vector<std::string>{"RetroPalette"});
  EXPECT_TRUE(QFile::exists(mods() + "/modio_102_retro-palette.zip"));
  EXPECT_EQ(store.get_installed("102").value("file_id", 0), 1002);
  EXPECT_FALSE(QFile::exists(inbox));
  EXPECT_TRUE(store.modio_pending().empty());
}

// The health check removes only the signed-in account's records, so the download must carry its id.
TEST_F(RepositoryDownloadCommandTest, ADownloadRecordsTheKeptSignInsAccountIdOrNoneWithoutOne) {
  const mods::repository::InstallStore store(user().toStdString(), mods().toStdString());
  // Gives -1 when the mod has no pending record or the record has no user_id, which keeps that
  // apart from the 0 recorded when nobody is signed in.
  auto download = [&](const QString& id) {
    QProcess p;
    p.start(sim(), common_ + QStringList{"repository", "download", id});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return store.modio_pending().value(id.toStdString(), nlohmann::json::object()).value("user_id", -1);
  };

  EXPECT_EQ(download("101"), 0) << "nobody signed in";

  QJsonObject done;
  ASSERT_NO_FATAL_FAILURE(sign_in("player@example.org", &done));
  const std::int64_t account = done["user_id"].toInteger();
  // An account of 0 would let the checks below pass for a download that recorded no account.
  ASSERT_GT(account, 0) << QJsonDocument(done).toJson().toStdString();

  EXPECT_EQ(download("102"), account);
  // Mod 101 still has the pending record with 0 from the first download, and this one must replace
  // it.
  EXPECT_EQ(download("101"), account) << "a new download of the same mod takes the account too";
}

}  // namespace
}  // namespace repository
