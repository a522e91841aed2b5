// The stand-in store serving a Workshop folder the test writes, on its own thread, and one client of it
// (wrapper, store start-up, install store, Workshop client) in a fresh user folder. The store is
// pumped while the test waits.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "mods/repository/InstallStore.h"
#include "files/FileManager.h"
#include "repository/workshop/WorkshopAPI.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"

namespace workshop_testing {

namespace fs = std::filesystem;

inline void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// One item folder: its metadata and its content files.
inline void write_item(const fs::path& items, std::int64_t id, const nlohmann::json& meta,
                       const std::vector<std::pair<std::string, std::string>>& files = {{"content.zip", "zip"}}) {
  const fs::path folder = items / std::to_string(id);
  write_text(folder / store::WORKSHOP_ITEM_FILE, meta.dump());
  for (const auto& [name, body] : files) write_text(folder / name, body);
}

class WorkshopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("sf_workshop_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    items_ = root_ / "items";
    user_ = root_ / "user";
    mods_ = root_ / "mods";
    fs::create_directories(items_);
    fs::create_directories(user_);
    fs::create_directories(mods_);
  }
  void TearDown() override {
    api_.reset();
    kestro_.reset();
    steam_.reset();
    if (thread_.joinable()) {
      service_.stop();
      thread_.join();
    }
    fs::remove_all(root_);
  }

  // Serves the items written so far and connects as `user`.
  void start(const std::string& user = "bob", repository::WorkshopSettings settings = {}) {
    ASSERT_TRUE(service_.serve_workshop(items_));
    engine::Expected<int> bound = service_.listen(0);
    ASSERT_TRUE(bound) << bound.error();
    thread_ = std::thread([this] { service_.run(); });
    auto backend = store::StandInBackend::connect(bound.value(), user);
    ASSERT_TRUE(backend) << backend.error();
    steam_ = std::make_unique<store::Steam>(std::move(backend).value());
    kestro_ = std::make_unique<store::SteamKestro>(*steam_);
    kestro_->start();
    files_ = std::make_unique<files::FileManager>(user_, mods_);
    install_ = std::make_unique<mods::repository::InstallStore>(user_, mods_, files_.get());
    api_ = std::make_unique<repository::WorkshopAPI>(*steam_, kestro_.get(), install_.get(), settings);
  }

  // Pumps the store and the event loop until `done` or the time runs out.
  template <class Done>
  bool wait_until(Done done, int ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > ms) return false;
      steam_->run_callbacks();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

  fs::path root_, items_, user_, mods_;
  store::StoreService service_;
  std::thread thread_;
  std::unique_ptr<store::Steam> steam_;
  std::unique_ptr<store::SteamKestro> kestro_;
  std::unique_ptr<files::FileManager> files_;
  std::unique_ptr<mods::repository::InstallStore> install_;
  std::unique_ptr<repository::WorkshopAPI> api_;
};

}  // namespace workshop_testing
