// stillframe-sim repository download: a mod's newest file from the stand-in process into the inbox,
// recorded pending (with the kept sign-in's account id), and started by the mod loader at the next
// launch.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "engine/ResourceTree.h"
#include "mods/ModLoader.h"
#include "mods/repository/InstallStore.h"
#include "repository/StandInCommandTest.h"

namespace repository {
namespace {

class StartedHost : public mods::ModScriptHost {
 public:
  engine::Expected<void> load_entry(const mods::ModRecord&, const std::string&) override { return {}; }
  engine::Expected<void> start_entry(const mods::ModRecord& record) override {
    started.push_back(record.name());
    return {};
  }
  std::vector<std::string> started;
};

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(RepositoryDownloadCommandTest, DownloadsIntoTheInboxAndTheNextLaunchStartsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess standin;
  const QJsonObject ready = start_standin(standin, dir);
  ASSERT_GT(ready["port"].toInt(), 0) << standin.readAllStandardError().toStdString();

  const QString user = dir.filePath("user");
  const QString mods = dir.filePath("game/mods");
  QDir().mkpath(mods);
  write(user + "/modio.cfg", "[modio]\napi_key=abc\n");
  const QStringList common{"--user-dir",      user,
                           "--mods",          mods,
                           "--repository",    QString("https://127.0.0.1:%1").arg(ready["port"].toInt()),
                           "--repository-ca", ready["cert"].toString()};
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(sim(), common + args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return std::tuple{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  };

  const auto [code, out, err] = run({"repository", "download", "102"});
  ASSERT_EQ(code, 0) << err.toStdString();
  const QJsonObject line = QJsonDocument::fromJson(out.trimmed()).object();
  const QString inbox = user + "/modio_inbox/102/modio_102_retro-palette.zip";
  EXPECT_EQ(line["id"].toInt(), 102);
  EXPECT_EQ(line["name"].toString(), "Retro Palette");
  EXPECT_EQ(line["file_id"].toInt(), 1002);
  EXPECT_EQ(line["path"].toString(), inbox);
  EXPECT_TRUE(QFile::exists(inbox));
  EXPECT_TRUE(QDir(mods).isEmpty());
  const mods::repository::InstallStore store(user.toStdString(), mods.toStdString());
  EXPECT_EQ(store.modio_pending()["102"].value("name", ""), "Retro Palette");

  for (const auto& [args, exit_code, text] :
       {std::tuple{QStringList{"repository", "download", "99x"}, 2, "is not a mod id"},
        std::tuple{QStringList{"repository", "download", "999"}, 1, "\"code\":404"},
        std::tuple{QStringList{"repository", "download"}, 2, "usage"}}) {
    const auto [c, o, e] = run(args);
    EXPECT_EQ(c, exit_code) << args.join(' ').toStdString();
    EXPECT_TRUE(o.isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(e.contains(text)) << e.toStdString();
  }
  standin.kill();
  standin.waitForFinished(5000);

  // The next launch: the loader installs the pending file before it looks for mods.
  write(user + "/modded.json", R"({"modsEnabled": true, "lastLaunchOk": true})");
  engine::ResourceTree tree;
  StartedHost host;
  mods::ModLoaderConfig config;
  config.user_dir = user.toStdString();
  config.mods_dir = mods.toStdString();
  config.tree = &tree;
  config.scripts = &host;
  mods::ModLoader loader(std::move(config));
  loader.launch();
  EXPECT_EQ(host.started, std::vector<std::string>{"RetroPalette"});
  EXPECT_TRUE(QFile::exists(mods + "/modio_102_retro-palette.zip"));
  EXPECT_EQ(store.get_installed("102").value("file_id", 0), 1002);
  EXPECT_FALSE(QFile::exists(inbox));
  EXPECT_TRUE(store.modio_pending().empty());
}

QJsonObject next_line(QProcess& process, int ms = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!process.canReadLine() && clock.elapsed() < ms) process.waitForReadyRead(100);
  return process.canReadLine() ? QJsonDocument::fromJson(process.readLine()).object() : QJsonObject{};
}

// The health check removes only the signed-in account's records, so the download must carry its id.
TEST(RepositoryDownloadCommandTest, ADownloadRecordsTheKeptSignInsAccountIdOrNoneWithoutOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess standin;
  standin.start(sim(), {"repository-standin", "--port", "0", "--data", dir.filePath("data")});
  const QJsonObject ready = next_line(standin);
  ASSERT_GT(ready["port"].toInt(), 0) << standin.readAllStandardError().toStdString();
  const QString user = dir.filePath("user");
  const QString mods = dir.filePath("game/mods");
  QDir().mkpath(mods);
  write(user + "/modio.cfg", "[modio]\napi_key=abc\n");
  const QStringList common{"--user-dir",      user,
                           "--mods",          mods,
                           "--repository",    QString("https://127.0.0.1:%1").arg(ready["port"].toInt()),
                           "--repository-ca", ready["cert"].toString()};
  const mods::repository::InstallStore store(user.toStdString(), mods.toStdString());
  auto download = [&](const QString& id) {
    QProcess p;
    p.start(sim(), common + QStringList{"repository", "download", id});
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return store.modio_pending().value(id.toStdString(), nlohmann::json::object()).value("user_id", -1);
  };

  EXPECT_EQ(download("101"), 0) << "nobody signed in";

  QProcess signin;
  signin.start(sim(), common + QStringList{"repository", "signin", "player@example.org"});
  for (int i = 0; i < 3; ++i) next_line(signin);  // two status lines and the prompt
  const QString code = next_line(standin)["code"].toString();
  ASSERT_FALSE(code.isEmpty());
  signin.write((code + "\n").toUtf8());
  ASSERT_TRUE(signin.waitForFinished(30000));
  const QJsonObject done =
      QJsonDocument::fromJson(signin.readAllStandardOutput().trimmed().split('\n').last()).object();
  const std::int64_t account = done["user_id"].toInteger();
  ASSERT_GT(account, 0) << signin.readAllStandardError().toStdString();

  EXPECT_EQ(download("102"), account);
  EXPECT_EQ(download("101"), account) << "a new download of the same mod takes the account too";
  standin.kill();
  standin.waitForFinished(5000);
}

}  // namespace
}  // namespace repository
