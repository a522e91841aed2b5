// The mod loader's start: what earlier runs downloaded is in place before the search, and what they
// removed is gone.
#include <algorithm>
#include <functional>

#include "engine/ResourceTree.h"
#include "files/FileManager.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"
#include "mods/repository/InstallStore.h"

namespace {

namespace fs = std::filesystem;
using mods::repository::InstallStore;

class StartedHost : public mods::ModScriptHost {
 public:
  engine::Expected<void> load_entry(const mods::ModRecord&, const std::string&) override { return {}; }
  engine::Expected<void> start_entry(const mods::ModRecord& record) override {
    started.push_back(record.name());
    return {};
  }
  std::vector<std::string> started;
};

class LoaderInstallTest : public mods_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    write(user() / "modded.json", R"({"modsEnabled": true, "lastLaunchOk": true})");
    fs::create_directories(mods());
  }
  fs::path user() const { return root_ / "user"; }
  fs::path mods() const { return root_ / "game" / "mods"; }
  std::vector<std::string> launch(mods::repository::WorkshopSubscriptions* workshop = nullptr,
                                  StartedHost* seen = nullptr) {
    engine::ResourceTree tree;
    StartedHost own;
    StartedHost& host = seen ? *seen : own;
    mods::ModLoaderConfig c;
    c.user_dir = user();
    c.mods_dir = mods();
    c.tree = &tree;
    c.scripts = &host;
    c.workshop_subscriptions = workshop;
    mods::ModLoader loader(std::move(c));
    loader.launch();
    write(user() / "modded.json", R"({"modsEnabled": true, "lastLaunchOk": true})");
    return host.started;
  }
};

TEST_F(LoaderInstallTest, ADownloadIsStartedAtTheNextLaunchAndARemovalIsGoneAfterTheOneAfter) {
  InstallStore store(user(), mods());
  const auto path = store.modio_download_path("812", {{"filename", "fetched.zip"}});
  ASSERT_TRUE(path);
  mods_test::write_zip(*path, mods_test::mod_entries({{"Fetched", mods_test::manifest("Fetched")}}));
  ASSERT_TRUE(store.modio_record_pending("812", {{"name", "Fetched"}}, *path,
                                         {{"id", 1}, {"filehash", {{"md5", InstallStore::file_md5(*path)}}}}));

  EXPECT_EQ(launch(), std::vector<std::string>{"Fetched"});
  EXPECT_TRUE(fs::exists(mods() / "modio_812_fetched.zip"));

  {
    files::FileManager files(user(), mods());
    InstallStore(user(), mods(), &files).queue_uninstall("812");
  }
  EXPECT_TRUE(launch().empty());
  EXPECT_FALSE(fs::exists(mods() / "modio_812_fetched.zip"));
}

// Asked about an item's state, it looks at what the start has done so far.
class WatchingWorkshop : public mods::repository::WorkshopSubscriptions {
 public:
  bool store_started() const override { return true; }
  std::int64_t running_app_id() const override { return 1; }
  std::int64_t workshop_app_id() const override { return 1; }
  std::uint32_t item_state(std::uint64_t item_id) override {
    asked.push_back(item_id);
    if (on_state) on_state();
    return 0;
  }
  void subscribe_item(std::uint64_t item_id) override { subscribed.push_back(item_id); }
  std::function<void()> on_state;
  std::vector<std::uint64_t> asked;
  std::vector<std::uint64_t> subscribed;
};

// Queued deletions, then the Workshop installs, the repository installs, the clean-up and the
// subscriptions, all before the search, so everything the earlier run fetched starts in this one.
TEST_F(LoaderInstallTest, TheStartUpStepsRunInTheirOrderBeforeTheSearch) {
  InstallStore store(user(), mods());
  // An old copy of the staged item's file, queued for deletion by the earlier run: the deletion must
  // come first, or it would delete the fresh install.
  mods_test::write_zip(mods() / "3001_pack.zip", mods_test::mod_entries({{"Old", mods_test::manifest("Old")}}));
  {
    files::FileManager files(user(), mods());
    ASSERT_EQ(files.mark_for_deletion({(mods() / "3001_pack.zip").string()}), 1);
  }
  const fs::path item = root_ / "steam" / "3001";
  mods_test::write_zip(item / "pack.zip", mods_test::mod_entries({{"Staged", mods_test::manifest("Staged")}}));
  ASSERT_TRUE(store.stage_item("3001", {{"title", "Staged"}}, item));
  const auto path = store.modio_download_path("812", {{"filename", "fetched.zip"}});
  mods_test::write_zip(*path, mods_test::mod_entries({{"Fetched", mods_test::manifest("Fetched")}}));
  ASSERT_TRUE(store.modio_record_pending("812", {{"name", "Fetched"}}, *path,
                                         {{"id", 1}, {"filehash", {{"md5", InstallStore::file_md5(*path)}}}}));
  mods_test::write_zip(mods() / "77_kept.zip", mods_test::mod_entries({{"Kept", mods_test::manifest("Kept")}}));
  nlohmann::json db = store.load_db();
  db["77"] = {{"state", "installed"}, {"mods", {(mods() / "77_kept.zip").string()}}};
  // Pending with copies but nothing left in its inbox: the clean-up drops it before anyone asks.
  db["9"] = {{"state", "pending"}, {"mods", {(mods() / "77_kept.zip").string()}}, {"files", {{"mods", {"9_gone.zip"}}}}};
  store.save_db(db);

  WatchingWorkshop workshop;
  StartedHost host;
  bool checked = false;
  workshop.on_state = [&] {
    if (checked) return;
    checked = true;
    EXPECT_TRUE(host.started.empty());  // before the search
    EXPECT_TRUE(fs::exists(mods() / "3001_pack.zip"));
    EXPECT_TRUE(fs::exists(mods() / "modio_812_fetched.zip"));
    EXPECT_FALSE(InstallStore(user(), mods()).load_db().contains("9"));
  };
  std::vector<std::string> started = launch(&workshop, &host);
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"Fetched", "Kept", "Staged"}));
  EXPECT_TRUE(checked);
  // The staged item has its copy only after its install; the dropped entry is never asked about.
  EXPECT_EQ(workshop.asked, (std::vector<std::uint64_t>{3001, 77}));
  EXPECT_EQ(workshop.subscribed, (std::vector<std::uint64_t>{3001, 77}));
}

}  // namespace
