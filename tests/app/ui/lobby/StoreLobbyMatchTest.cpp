// Two game windows on one stand-in store, driven by real pointer and key events on their scaled views:
// the lobby's owner sets Stage Width 700 and Game Length 1500 and locks them; the other member
// challenges (so it hosts the match and builds its data), sees the settings read-only in its character
// select, and both matches and their replays play them. During the match each window's chat line shows
// on both windows under its sender.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/shell/Application.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "app/ui/chat/ChatInputLine.h"
#include "app/ui/chat/ChatWindow.h"
#include "app/ui/lobby/room/LobbyRoom.h"
#include "app/ui/lobby/room/LobbyUser.h"
#include "app/ui/match/OnlineMatch.h"
#include "app/ui/menus/CharacterButton.h"
#include "app/ui/menus/CharacterSelect.h"
#include "app/ui/menus/MenuLayer.h"
#include "app/ui/settings/GameSettingsPanelContainer.h"
#include "net/Network.h"
#include "sim/replay/ReplayFile.h"
#include "store/StoreService.h"
#include "store/lobby/SteamLobby.h"

namespace app::test {
namespace {

// A whole game of its own; two of them share this process and its event loop. The mouse is
// declared after the application and so destroyed before it, as it works on the application's
// view.
struct GameWindow {
  GameWindow(int port, const std::string& user, QSize size) {
    app = std::make_unique<Application>();
    app->set_store(port, user);
    app->start();
    app->view()->resize(size);
  }
  // Null until the window has been built. The accessors below go through it without a check, so
  // open_window() waits for it first.
  MainWindow* main() const { return app->main_window(); }
  store::SteamLobby& lobby() const { return *app->steam_lobby(); }
  // Searched for anew at each call, and null for as long as the window has no lobby room; the
  // tests wait for it before use.
  LobbyRoom* room() const { return main()->findChild<LobbyRoom*>(); }
  CharacterSelect* select() const { return main()->menus()->character_select(); }
  ChatWindow* match_chat() const { return main()->online()->chat_window(); }

  std::unique_ptr<Application> app;
  std::unique_ptr<ViewMouse> mouse;
};

class StoreLobbyMatchTest : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override {
    // Listening starts on this thread, so the port is known before the service loop is handed to
    // its own.
    const engine::Expected<int> port = service_.listen(0);
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    serving_ = std::thread([this] { service_.run(); });
    style_sheet_ = qApp->styleSheet();
  }
  void TearDown() override {
    // Every member leaves its lobby before any window closes, and all this happens while the
    // service still answers.
    for (auto& w : windows_)
      if (w->app && w->app->steam_lobby()) w->app->steam_lobby()->leave_Lobby();
    while (!windows_.empty()) windows_.pop_back();
    qApp->setStyleSheet(style_sheet_);
    service_.stop();
    // There is no thread to join when SetUp() failed before starting it.
    if (serving_.joinable()) serving_.join();
  }
  // The reference returned stays valid when further windows open: the vector holds pointers, so
  // its growth moves those and not the windows. Failures are recorded with EXPECT because a
  // function returning a value cannot use ASSERT.
  GameWindow& open_window(const std::string& user) {
    windows_.push_back(std::make_unique<GameWindow>(port_, user, GetParam()));
    GameWindow& w = *windows_.back();
    EXPECT_TRUE(run_until([&] { return w.main() != nullptr && w.main()->menus() != nullptr; }));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.app->view()));
    // Side by side, so that one screenshot shows both.
    w.app->view()->move(static_cast<int>(windows_.size() - 1) * GetParam().width(), 0);
    w.mouse = std::make_unique<ViewMouse>(*w.app->view());
    return w;
  }
  // Serves both windows at once, since they share the event loop. The limit counts rounds of at
  // least 2 ms, so 5000 means no less than 10 seconds and 10000 no less than 20.
  bool run_until(const std::function<bool()>& done, int limit = 5000) {
    for (int i = 0; i < limit && !done(); ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void click(GameWindow& w, QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    w.mouse->click_at(widget, QRectF(widget->rect()).center());
    // The condition never holds, so this is simply five rounds of events, giving the click time to
    // take effect in both windows.
    run_until([] { return false; }, 5);
  }
  // A number typed into a settings control, as a player does: click, select all, type, Enter.
  void type_setting(GameWindow& w, const char* control, const QString& value) {
    auto* spin = qobject_cast<QSpinBox*>(w.room()->settings_panel()->control(control));
    ASSERT_NE(spin, nullptr) << control;
    ASSERT_NO_FATAL_FAILURE(click(w, spin));
    // Selecting everything makes the typed digits replace the old value; without it 700 would be
    // mixed into the number already there.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, value);
    // Enter ends the editing, so the value counts as entered before the next control is clicked.
    QTest::keyClick(spin, Qt::Key_Return);
    run_until([] { return false; }, 5);
  }
  // Returns without waiting for delivery; the test waits for the line on each window.
  void say(GameWindow& w, const QString& text) {
    ChatInputLine* input = w.match_chat()->input();
    ASSERT_NO_FATAL_FAILURE(click(w, input));
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
  }
  void pick(GameWindow& w, const QString& name) {
    // The first button with this text is clicked and ends the function, so the failure below is
    // reached only when none matches.
    for (CharacterButton* b : w.select()->buttons())
      if (b->text() == name) return click(w, b);
    FAIL() << "no button " << name.toStdString();
  }
  void hold_for_screenshot() {
    // The variable is in milliseconds and is halved because each round sleeps 2 ms: 1000 gives 500
    // rounds, about one second. Unset it reads as 0, and there is no pause.
    const int ms = qEnvironmentVariableIntValue("STILLFRAME_HOLD_MS");
    if (ms > 0) run_until([] { return false; }, ms / 2);
  }

  std::vector<std::unique_ptr<GameWindow>> windows_;
  int port_ = 0;

 private:
  store::StoreService service_;
  // Has to be joined in TearDown(), as destroying a std::thread that is still joinable terminates
  // the program.
  std::thread serving_;
  QString style_sheet_;
};

TEST_P(StoreLobbyMatchTest, TheOwnersLockedSettingsAreTheMatchsAndChatGoesBothWays) {
  GameWindow& olga = open_window("olga");
  GameWindow& chris = open_window("chris");
  olga.lobby().create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
  ASSERT_TRUE(run_until([&] { return olga.room() && olga.room()->isVisible() && !olga.lobby().get_lobby_code().empty(); }));
  // The owner sets the two settings in its room and locks them.
  ASSERT_NO_FATAL_FAILURE(type_setting(olga, "StageWidth", "700"));
  ASSERT_NO_FATAL_FAILURE(type_setting(olga, "GameLength", "1500"));
  // Locking takes two clicks, the button and then its confirmation.
  ASSERT_NO_FATAL_FAILURE(click(olga, olga.room()->lock_button()));
  ASSERT_NO_FATAL_FAILURE(click(olga, olga.room()->lock_confirm_button()));
  ASSERT_TRUE(olga.lobby().is_lobby_settings_locked());
  // Checked at the owner first, so a setting that was never entered is not mistaken later for one
  // that was lost on the way.
  EXPECT_EQ(olga.lobby().MATCH_SETTINGS.get("stage_width"), engine::Variant(700));
  EXPECT_EQ(olga.lobby().MATCH_SETTINGS.get("game_length"), engine::Variant(1500));

  chris.lobby().join_lobby(olga.lobby().LOBBY_ID);
  // The lock, the owner's row and the settings may arrive at different moments. All are awaited,
  // since the next click needs the row and the later checks need the settings.
  ASSERT_TRUE(run_until([&] {
    return chris.room() && chris.room()->isVisible() && chris.lobby().is_lobby_settings_locked() &&
           chris.room()->user_row(olga.lobby().own_id()) != nullptr &&
           chris.lobby().MATCH_SETTINGS.get("stage_width") == engine::Variant(700);
  }));
  // Chris challenges from olga's row: the challenger is side 1 and builds the match data.
  ASSERT_NO_FATAL_FAILURE(click(chris, chris.room()->user_row(olga.lobby().own_id())->status_button()));
  // The dialog opens in the other window only when the challenge has travelled through the store;
  // its accept button cannot be clicked before.
  ASSERT_TRUE(run_until([&] { return olga.room()->challenge_dialog()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(click(olga, olga.room()->accept_button()));
  ASSERT_TRUE(run_until([&] { return olga.select()->isVisible() && chris.select()->isVisible(); }));
  // Side 1 belongs to the challenger, not to the lobby's owner.
  EXPECT_EQ(chris.app->global().online_session->player_id, 1);

  // The select shows the lobby's settings, read-only: locked by the owner.
  for (GameWindow* w : {&olga, &chris}) {
    // Searched under the select's own slot, so the panel in the lobby room cannot be found by
    // mistake.
    GameSettingsPanelContainer* panel = w->select()->settings_slot()->findChild<GameSettingsPanelContainer*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* width = qobject_cast<QSpinBox*>(panel->control("StageWidth"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value(), 700);
    // Holds in both windows: once locked, the owner can no longer change the value here either.
    EXPECT_FALSE(width->isEnabled());
    EXPECT_EQ(qobject_cast<QSpinBox*>(panel->control("GameLength"))->value(), 1500);
  }
  ASSERT_NO_FATAL_FAILURE(pick(chris, "Ninja"));
  ASSERT_NO_FATAL_FAILURE(pick(olga, "Cowboy"));
  // Only side 1 presses the button, and it may stay disabled until both picks are known there,
  // hence the longer wait.
  ASSERT_TRUE(run_until([&] { return chris.select()->go_button()->isVisible() && chris.select()->go_button()->isEnabled(); }, 10000));
  ASSERT_NO_FATAL_FAILURE(click(chris, chris.select()->go_button()));
  MainScene* olga_scene = olga.main()->scene();
  MainScene* chris_scene = chris.main()->scene();
  // Each machine runs its own simulation, so both must have a game before their data is compared.
  ASSERT_TRUE(run_until([&] { return olga_scene->game() && chris_scene->game(); }, 10000));
  for (MainScene* scene : {olga_scene, chris_scene}) {
    // Chris's data was built from the lobby's settings and olga's came over the link, so equal
    // values show that neither window fell back to its own.
    EXPECT_EQ(scene->match_data().get("stage_width"), engine::Variant(700));
    EXPECT_EQ(scene->match_data().get("game_length"), engine::Variant(1500));
  }

  // A line from each window, typed in its match chat, shows on both under its sender.
  for (GameWindow* w : {&olga, &chris})
    if (!w->match_chat()->isVisible()) w->match_chat()->show();
  ASSERT_NO_FATAL_FAILURE(say(olga, "hello from olga"));
  ASSERT_NO_FATAL_FAILURE(say(chris, "hello from chris"));
  const auto shows = [](GameWindow& w, const QString& line) {
    // Compared as plain text, so the markup around a name does not matter; the expected line has
    // the sender in angle brackets.
    return ChatWindow::plain_text(w.match_chat()->match_view()).contains(line);
  };
  for (GameWindow* w : {&olga, &chris}) {
    // Four checks in all: the sender's own window has to show the line as well as the other one.
    EXPECT_TRUE(run_until([&] { return shows(*w, "<olga> hello from olga"); }))
        << ChatWindow::plain_text(w->match_chat()->match_view()).toStdString();
    EXPECT_TRUE(run_until([&] { return shows(*w, "<chris> hello from chris"); }))
        << ChatWindow::plain_text(w->match_chat()->match_view()).toStdString();
  }

  // Each machine's replay records the lobby's settings.
  for (MainScene* scene : {olga_scene, chris_scene}) {
    // Saved while the match is still running. Both windows use the same name, so each file is
    // found by the path returned and read back before the next one is saved.
    const sim::ReplaySaveResult saved = scene->replays().save_replay(scene->match_data(), "lobby match");
    ASSERT_TRUE(saved) << saved.error();
    const sim::ReplayReadResult read = sim::read_replay_file(saved.path);
    ASSERT_TRUE(read) << read.error();
    // Read from the file rather than from the scene, so this covers what a later playback would
    // start from.
    EXPECT_EQ(read->match_data.get("stage_width"), engine::Variant(700));
    EXPECT_EQ(read->match_data.get("game_length"), engine::Variant(1500));
  }
  hold_for_screenshot();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StoreLobbyMatchTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
