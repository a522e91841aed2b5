// Two game windows on one stand-in store, driven by real pointer and key events on their scaled views:
// the lobby's owner sets Stage Width 700 and Game Length 1500 and locks them; the other member
// challenges (so it hosts the match and builds its data), sees the settings read-only in its character
// select, and both matches and their replays play them. During the match each window's chat line shows
// on both windows under its sender.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <string>

#include "app/chat/ChatInputLine.h"
#include "app/chat/ChatWindow.h"
#include "app/screens/lobby/StoreWindowsFixture.h"
#include "app/screens/lobby/room/LobbyUser.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/shell/MainScene.h"
#include "net/Network.h"
#include "sim/replay/ReplayFile.h"

namespace app::test {
namespace {

class StoreLobbyMatchTest : public StoreWindowsFixture {
 protected:
  // Side by side, so that one screenshot shows both.
  GameWindow& open_beside(const std::string& user) {
    GameWindow& w = open_window(user);
    w.app->view()->move(static_cast<int>(windows_.size() - 1) * GetParam().width(), 0);
    return w;
  }
  // A number typed into a settings control, as a player does: click, select all, type, Enter.
  void type_setting(GameWindow& w, const char* control, const QString& value) {
    auto* spin = qobject_cast<QSpinBox*>(w.room()->settings_panel()->control(control));
    ASSERT_NE(spin, nullptr) << control;
    ASSERT_NO_FATAL_FAILURE(click(w, spin));
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, value);
    QTest::keyClick(spin, Qt::Key_Return);
    run_until([] { return false; }, 5);
  }
  void say(GameWindow& w, const QString& text) {
    ChatInputLine* input = w.match_chat()->input();
    ASSERT_NO_FATAL_FAILURE(click(w, input));
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
  }
  void pick(GameWindow& w, const QString& name) {
    for (CharacterButton* b : w.select()->buttons())
      if (b->text() == name) return click(w, b);
    FAIL() << "no button " << name.toStdString();
  }
};

TEST_P(StoreLobbyMatchTest, TheOwnersLockedSettingsAreTheMatchsAndChatGoesBothWays) {
  GameWindow& olga = open_beside("olga");
  GameWindow& chris = open_beside("chris");
  olga.lobby().create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, 4);
  ASSERT_TRUE(run_until([&] { return olga.room() && olga.room()->isVisible() && !olga.lobby().get_lobby_code().empty(); }));
  // The owner sets the two settings in its room and locks them.
  ASSERT_NO_FATAL_FAILURE(type_setting(olga, "StageWidth", "700"));
  ASSERT_NO_FATAL_FAILURE(type_setting(olga, "GameLength", "1500"));
  ASSERT_NO_FATAL_FAILURE(click(olga, olga.room()->lock_button()));
  ASSERT_NO_FATAL_FAILURE(click(olga, olga.room()->lock_confirm_button()));
  ASSERT_TRUE(olga.lobby().is_lobby_settings_locked());
  EXPECT_EQ(olga.lobby().MATCH_SETTINGS.get("stage_width"), engine::Variant(700));
  EXPECT_EQ(olga.lobby().MATCH_SETTINGS.get("game_length"), engine::Variant(1500));

  chris.lobby().join_lobby(olga.lobby().LOBBY_ID);
  ASSERT_TRUE(run_until([&] {
    return chris.room() && chris.room()->isVisible() && chris.lobby().is_lobby_settings_locked() &&
           chris.room()->user_row(olga.lobby().own_id()) != nullptr &&
           chris.lobby().MATCH_SETTINGS.get("stage_width") == engine::Variant(700);
  }));
  // Chris challenges from olga's row: the challenger is side 1 and builds the match data.
  ASSERT_NO_FATAL_FAILURE(click(chris, chris.room()->user_row(olga.lobby().own_id())->status_button()));
  ASSERT_TRUE(run_until([&] { return olga.room()->challenge_dialog()->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(click(olga, olga.room()->accept_button()));
  ASSERT_TRUE(run_until([&] { return olga.select()->isVisible() && chris.select()->isVisible(); }));
  EXPECT_EQ(chris.app->global().online_session->player_id, 1);

  // The select shows the lobby's settings, read-only: locked by the owner.
  for (GameWindow* w : {&olga, &chris}) {
    GameSettingsPanelContainer* panel = w->select()->settings_slot()->findChild<GameSettingsPanelContainer*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* width = qobject_cast<QSpinBox*>(panel->control("StageWidth"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value(), 700);
    EXPECT_FALSE(width->isEnabled());
    EXPECT_EQ(qobject_cast<QSpinBox*>(panel->control("GameLength"))->value(), 1500);
  }
  ASSERT_NO_FATAL_FAILURE(pick(chris, "Ninja"));
  ASSERT_NO_FATAL_FAILURE(pick(olga, "Cowboy"));
  ASSERT_TRUE(run_until([&] { return chris.select()->go_button()->isVisible() && chris.select()->go_button()->isEnabled(); }, 10000));
  ASSERT_NO_FATAL_FAILURE(click(chris, chris.select()->go_button()));
  MainScene* olga_scene = olga.main()->scene();
  MainScene* chris_scene = chris.main()->scene();
  ASSERT_TRUE(run_until([&] { return olga_scene->game() && chris_scene->game(); }, 10000));
  for (MainScene* scene : {olga_scene, chris_scene}) {
    EXPECT_EQ(scene->match_data().get("stage_width"), engine::Variant(700));
    EXPECT_EQ(scene->match_data().get("game_length"), engine::Variant(1500));
  }

  // A line from each window, typed in its match chat, shows on both under its sender.
  for (GameWindow* w : {&olga, &chris})
    if (!w->match_chat()->isVisible()) w->match_chat()->show();
  ASSERT_NO_FATAL_FAILURE(say(olga, "hello from olga"));
  ASSERT_NO_FATAL_FAILURE(say(chris, "hello from chris"));
  const auto shows = [](GameWindow& w, const QString& line) {
    return ChatWindow::plain_text(w.match_chat()->match_view()).contains(line);
  };
  for (GameWindow* w : {&olga, &chris}) {
    EXPECT_TRUE(run_until([&] { return shows(*w, "<olga> hello from olga"); }))
        << ChatWindow::plain_text(w->match_chat()->match_view()).toStdString();
    EXPECT_TRUE(run_until([&] { return shows(*w, "<chris> hello from chris"); }))
        << ChatWindow::plain_text(w->match_chat()->match_view()).toStdString();
  }

  // Each machine's replay records the lobby's settings.
  for (MainScene* scene : {olga_scene, chris_scene}) {
    const sim::ReplaySaveResult saved = scene->replays().save_replay(scene->match_data(), "lobby match");
    ASSERT_TRUE(saved) << saved.error();
    const sim::ReplayReadResult read = sim::read_replay_file(saved.path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->match_data.get("stage_width"), engine::Variant(700));
    EXPECT_EQ(read->match_data.get("game_length"), engine::Variant(1500));
  }
  hold_for_screenshot();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StoreLobbyMatchTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
