// The mod loader's start: what earlier runs downloaded is in place before the search, and what they
// removed is gone.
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
  std::vector<std::string> launch() {
    engine::ResourceTree tree;
    StartedHost host;
    mods::ModLoaderConfig c;
    c.user_dir = user();
    c.mods_dir = mods();
    c.tree = &tree;
    c.scripts = &host;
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

}  // namespace
