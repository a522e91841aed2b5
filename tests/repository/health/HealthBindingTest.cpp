// The health checker on the real repository client and sign-in, against the stand-in service: the
// signed-in player's subscriptions become issues, an unsubscribed install of that player is queued for
// removal while one of no known user stays, an update downloads into the inbox and is recorded with
// the player's id, an unsubscribe reaches the service.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/Log.h"
#include "files/FileManager.h"
#include "mods/repository/InstallStore.h"
#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"
#include "repository/health/HealthBindings.h"

namespace repository::health {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Parsing without exceptions turns a missing or broken file into a discarded value, which fails
// the comparison that uses it instead of ending the test with a throw.
json read_json(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in, nullptr, false);
}

// One long run in which each stage needs the one before: sign in, subscribe to 101 and 102, lay
// down installs of 103 and 104, scan, update 101, unsubscribe from 102. The client answers through
// the event loop, so each request is followed by a wait for its visible effect. Results are
// checked where they end up, in the JSON files of the user folder and in the service's own
// subscription list, as well as in the checker's issues.
TEST(HealthBindingTest, ScansUpdatesAndUnsubscribesOnTheStandIn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path user = fs::path(dir.path().toStdString()) / "user";
  const fs::path mods = fs::path(dir.path().toStdString()) / "mods";
  fs::create_directories(user);
  fs::create_directories(mods);
  RepositoryStandIn standin;
  RepositorySettings settings;
  ASSERT_NO_FATAL_FAILURE(serve_standin(standin, settings));
  ModIO client(ModIOConfig{7, "key", "", "steam", false}, settings);
  client.set_download_folders(user, mods);
  ModIOAuth::Options options;
  options.device_id = "device-1";
  ModIOAuth auth(client, user, options);
  auth.request_email_code("player@example.org");
  ASSERT_TRUE(wait_until([&] { return !standin.mailed_codes().isEmpty() && !auth.is_busy(); }));
  auth.submit_email_code(standin.mailed_codes().back().code);
  // The account id is awaited along with the login, because the installs written below need it as
  // their owner.
  ASSERT_TRUE(wait_until([&] { return auth.is_logged_in() && auth.user_id() > 0 && !auth.is_busy(); }));
  const std::int64_t me = auth.user_id();

  int subscribed = 0;
  QObject context;
  for (const std::int64_t id : {101, 102}) {
    client.set_subscription(auth.get_access_token(), id, true,
                            {&context, [&](const QJsonValue&, int code, const QVariantList&) {
                               // Only a 201 counts, so a refused subscription keeps the total
                               // below 2 and the wait runs out.
                               subscribed += code == 201 ? 1 : 0;
                             }});
  }
  ASSERT_TRUE(wait_until([&] { return subscribed == 2; }));

  files::FileManager files(user, mods);
  for (const auto& [id, owner] : {std::pair{"103", me}, std::pair{"104", std::int64_t{0}}}) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // scan; the same holds for the JSON written next.
    std::ofstream(mods / (std::string("modio_") + id + ".zip")) << "zip";
  }
  std::ofstream(user / "modio_installed.json")
      << json{{"103", {{"file_id", 1}, {"path", (mods / "modio_103.zip").string()}, {"user_id", me}}},
              {"104", {{"file_id", 1}, {"path", (mods / "modio_104.zip").string()}, {"user_id", 0}}}}
             .dump();

  ModIOAccess access(client, &auth);
  HealthChecker checker(mods::repository::InstallStore(user, mods, &files), &access, nullptr, nullptr);
  // Has to exist before check() starts, or the removal message would be missed.
  engine::LogCapture log;
  checker.check();
  ASSERT_TRUE(wait_until([&] { return !checker.scanning(); }));
  std::vector<std::string> found;
  for (const auto& [key, issue] : checker.visible_issues())
    found.push_back(key.as_string() + " " + issue.as_dictionary().get("status").as_string());
  // The stand-in keeps subscriptions unordered.
  std::sort(found.begin(), found.end());
  // 101 and 102 are subscribed but have neither an install nor a pending record. 103 and 104 are
  // installed without a subscription and must not show up as issues.
  EXPECT_EQ(found, (std::vector<std::string>{"modio:101 Not downloaded", "modio:102 Not downloaded"}));
  EXPECT_TRUE(log.contains("Trovix: removing unsubscribed mod 103"));
  // 103 carried the signed-in player's id and loses its record. 104 has user_id 0, which matches
  // no account, so its record must stay exactly as written.
  EXPECT_EQ(read_json(user / "modio_installed.json"),
            (json{{"104", {{"file_id", 1}, {"path", (mods / "modio_104.zip").string()}, {"user_id", 0}}}}));

  checker.update_issue("modio:101");
  // wait_until tests its condition before turning the loop, so this relies on update_issue marking
  // the issue busy before it returns.
  ASSERT_TRUE(
      wait_until([&] { return !checker.issues().get("modio:101").as_dictionary().get("busy").as_bool(); }));
  EXPECT_EQ(checker.issues().get("modio:101").as_dictionary().get("status").as_string(),
            "Downloaded. Queued for the next launch.");
  const json pending = read_json(user / "modio_pending.json");
  EXPECT_EQ(pending["101"]["user_id"], me);
  // The pending record holds just the file's name; the folder is the inbox with the mod's id below
  // it.
  EXPECT_TRUE(fs::exists(user / "modio_inbox" / "101" / pending["101"]["filename"].get<std::string>()));

  checker.unsubscribe_issue("modio:102");
  ASSERT_TRUE(wait_until([&] { return !checker.issues().has("modio:102"); }));
  std::optional<QJsonValue> mine;
  // The issue going away shows only the checker's view, so the service is asked for the list
  // itself: of 101 and 102, just 101 may be left.
  client.request_subscribed(
      auth.get_access_token(), 0, 100,
      {&context, [&](const QJsonValue& parsed, int, const QVariantList&) { mine = parsed; }});
  ASSERT_TRUE(wait_until([&] { return mine.has_value(); }));
  const QJsonArray left = mine->toObject().value("data").toArray();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].toObject().value("id").toInteger(), 101);
}

}  // namespace
}  // namespace repository::health
