#pragma once
// Several game windows on one stand-in store, each with its own services, scaled view and pointer, at
// the size the test is instantiated with. Every window's event loop runs its own frames; run_until
// turns them all.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/chat/ChatWindow.h"
#include "app/screens/lobby/room/LobbyRoom.h"
#include "app/screens/lobby/store/SteamLobbyList.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "store/ServedStoreService.h"
#include "store/StoreService.h"
#include "store/lobby/SteamLobby.h"

namespace app::test {

// One game: its own services and window on the stand-in store as `user`, and its own pointer.
struct GameWindow {
  GameWindow(int port, const std::string& user, QSize size) {
    app = std::make_unique<Application>();
    app->set_store(port, user);
    app->start();
    app->view()->resize(size);
  }
  MainWindow* main() const { return app->main_window(); }
  store::SteamLobby& lobby() const { return *app->steam_lobby(); }
  SteamLobbyList* browser() const { return main()->steam_lobby_list(); }
  LobbyRoom* room() const { return main()->findChild<LobbyRoom*>(); }
  CharacterSelect* select() const { return main()->menus()->character_select(); }
  ChatWindow* match_chat() const { return main()->online()->chat_window(); }

  std::unique_ptr<Application> app;
  std::unique_ptr<ViewMouse> mouse;
};

class StoreWindowsFixture : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    const engine::Expected<int> port = service_.start();
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    style_sheet_ = qApp->styleSheet();
  }
  void TearDown() override {
    for (auto& w : windows_)
      if (w->app && w->app->steam_lobby()) w->app->steam_lobby()->leave_Lobby();
    // Last opened first: each window's interface manager hands "current" back to the one before it.
    while (!windows_.empty()) windows_.pop_back();
    qApp->setStyleSheet(style_sheet_);
    service_.stop();
  }

  GameWindow& open_window(const std::string& user) {
    windows_.push_back(std::make_unique<GameWindow>(port_, user, GetParam()));
    GameWindow& w = *windows_.back();
    EXPECT_TRUE(run_until([&] { return w.main() != nullptr && w.main()->menus() != nullptr; }));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.app->view()));
    // The windows share one user folder: the next must not find this launch unfinished (and warn).
    EXPECT_TRUE(run_until([&] { return w.app->mod_scan_over(); }));
    w.mouse = std::make_unique<ViewMouse>(*w.app->view());
    return w;
  }
  // Every window's event loop until done() holds or the wait runs out.
  bool run_until(const std::function<bool()>& done, int limit = 5000) {
    for (int i = 0; i < limit && !done(); ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // A real click in the middle of a control, as drawn on that window's scaled view.
  void click(GameWindow& w, QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    w.mouse->click_at(widget, QRectF(widget->rect()).center());
    run_until([] { return false; }, 5);
  }
  void hold_for_screenshot() {
    const int ms = qEnvironmentVariableIntValue("STILLFRAME_HOLD_MS");
    if (ms > 0) QTest::qWait(ms);
  }

  std::vector<std::unique_ptr<GameWindow>> windows_;
  int port_ = 0;

 private:
  store::testing::ServedStoreService service_;
  QString style_sheet_;
};

}  // namespace app::test
