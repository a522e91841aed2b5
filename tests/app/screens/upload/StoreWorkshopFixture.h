// The game's window at its real size over the stand-in store serving a Workshop folder the test
// reads, attached as the game attaches its store; the store is pumped while the test waits.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/ScaledWindowFixture.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"
#include "store/lobby/SteamLobby.h"

namespace app::test {

namespace fs = std::filesystem;

// Runs the store service on its own thread while the client objects and the game stay on the
// test's thread. SetUp builds them in dependency order: service, window, backend, then the three
// store objects handed to the window. TearDown undoes this in reverse, and pump drives both Qt and
// the store between checks.
class StoreWorkshopFixture : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    items_ = root() / "items";
    fs::create_directories(items_);
    ASSERT_TRUE(service_.serve_workshop(items_));
    // The port is needed by connect below, so listening comes before the thread starts.
    const engine::Expected<int> port = service_.listen(0);
    ASSERT_TRUE(port) << port.error();
    serving_ = std::thread([this] { service_.run(); });
    ScaledWindowFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it must be checked here.
    if (HasFatalFailure()) return;
    auto backend = store::StandInBackend::connect(port.value(), "ada");
    ASSERT_TRUE(backend) << backend.error();
    steam_ = std::make_unique<store::Steam>(std::move(backend).value());
    kestro_ = std::make_unique<store::SteamKestro>(*steam_);
    kestro_->start();
    lobby_ = std::make_unique<store::SteamLobby>(*steam_, *kestro_, store::LobbyHooks{});
    main_->attach_store(*steam_, *kestro_, *lobby_, false);
  }
  void TearDown() override {
    stop_game();
    // The lobby was built from the other two objects, so it goes first.
    lobby_.reset();
    kestro_.reset();
    steam_.reset();
    service_.stop();
    // Not joinable if SetUp failed before starting the thread.
    if (serving_.joinable()) serving_.join();
  }

  fs::path root() const { return fs::path(dir_.path().toStdString()); }
  // Into $STILLFRAME_SCREENSHOTS when set.
  bool pump(const std::function<bool()>& done, int limit = 3000) {
    // 3000 rounds of 2 ms wait at least 6 seconds.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      QCoreApplication::processEvents();
      kestro_->process_frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last round's events may have met the condition.
    return done();
  }
  fs::path items_;
  store::StoreService service_;
  std::thread serving_;
  std::unique_ptr<store::Steam> steam_;
  std::unique_ptr<store::SteamKestro> kestro_;
  std::unique_ptr<store::SteamLobby> lobby_;
};

}  // namespace app::test
