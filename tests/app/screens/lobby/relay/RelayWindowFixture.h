#pragma once
// The main window beside a real relay server on the loopback, on a thread of the test: the window's
// relay lobby is set to it, and other sessions or peers meet the window there.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/core/Hotkeys.h"
#include "app/screens/menus/MenuFixture.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "net/Network.h"
#include "relay/RelayConfig.h"
#include "relay/RelayServer.h"

namespace app::test {

class RelayWindowFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    relay::RelayConfig config = relay_config();
    config.address = "127.0.0.1";
    config.port = 0;
    server_ = std::make_unique<relay::RelayServer>(config);
    ASSERT_TRUE(server_->listen());
    url_ = QString("ws://127.0.0.1:%1").arg(server_->port());
    thread_ = std::thread([this] { server_->run(); });
    global_->relay_url = url_.toStdString();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
    window_->show();
  }
  void TearDown() override {
    delete window_;
    server_->stop();
    thread_.join();
  }
  // The server's limits; a test with a headless peer raises the call rate, as a peer plays at the
  // machine's speed.
  virtual relay::RelayConfig relay_config() const { return {}; }

  // The window's own timers run its session and screens, and the game's frames run here as its scene
  // view's timer runs them; another session in this process is polled with them.
  bool pump(const std::function<bool()>& done, net::Network* other = nullptr, int limit_ms = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit_ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (other) other->update(5);
      window_->scene()->physics_frame();
      window_->scene()->render_frame(1.0 / 60.0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::unique_ptr<relay::RelayServer> server_;
  std::thread thread_;
  QString url_;
  std::unique_ptr<Hotkeys> hotkeys_;
  MainWindow* window_ = nullptr;
};

}  // namespace app::test
