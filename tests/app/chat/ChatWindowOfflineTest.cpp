// The chat window without any link, on the game's scaled window: text shows here as a line of side 1,
// and the emote commands reach the running match's fighters on this machine, bounded by the same limit
// as every link, since the fighter hands each emote to the replay's record.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>

#include "app/chat/ChatStoreFixture.h"
#include "app/core/Hotkeys.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

class ChatWindowOfflineTest : public ChatStoreFixture {};

TEST_P(ChatWindowOfflineTest, WithNoLinkTextShowsHereOnceAPress) {
  ASSERT_NO_FATAL_FAILURE(place_chat(false));
  int messages = 0;
  QObject::connect(chat_->input(), &ChatInputLine::message_ready, [&] { ++messages; });
  // Enter arrives as the send key and as the line's accept: one message.
  type_line("[color=red]hi[/color] <b>there</b>");
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(text_of(chat_->lobby_view()), "<Me> [color=red]hi[/color] <b>there</b>");
  EXPECT_TRUE(chat_->input()->text().isEmpty());
  // Offline the one limit does not hold for plain text: it only shows here.
  const QString long_line(400, 'x');
  chat_->input()->setText(long_line);
  QTest::keyClick(view_.get(), Qt::Key_Return);
  pump(2);
  EXPECT_FALSE(chat_->notice()->isVisible());
  EXPECT_TRUE(text_of(chat_->lobby_view()).endsWith("<Me> " + long_line));
  // Key clicks: at most one each 45 ms, for printable keys and Backspace, never the send key.
  qint64 now = 100000;
  chat_->input()->now_ms = [&now] { return now; };
  const int before = chat_->input()->clicks();
  QTest::keyClicks(view_.get(), "abc");
  EXPECT_EQ(chat_->input()->clicks(), before + 1);
  now += ChatInputLine::CLICK_INTERVAL_MS;
  QTest::keyClick(view_.get(), Qt::Key_Backspace);
  EXPECT_EQ(chat_->input()->clicks(), before + 2);
  now += ChatInputLine::CLICK_INTERVAL_MS;
  QTest::keyClick(view_.get(), Qt::Key_Shift);
  QTest::keyClick(view_.get(), Qt::Key_Return);
  EXPECT_EQ(chat_->input()->clicks(), before + 2);
}

// The send key follows the hotkeys: bound elsewhere, Enter sends nothing and the new key sends once.
TEST_P(ChatWindowOfflineTest, TheSendKeyFollowsTheHotkeys) {
  // The match's chat line reads the window's bindings.
  EXPECT_EQ(main_->online()->chat_window()->input()->hotkeys, hotkeys_.get());
  ASSERT_NO_FATAL_FAILURE(place_chat(false));
  chat_->input()->hotkeys = hotkeys_.get();
  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::SEND_CHAT, Qt::Key_F5));
  int messages = 0;
  QObject::connect(chat_->input(), &ChatInputLine::message_ready, [&] { ++messages; });
  mouse_->click_at(chat_->input(), QPointF(8, chat_->input()->height() / 2.0));
  QTest::keyClicks(view_.get(), "hi");
  QTest::keyClick(view_.get(), Qt::Key_Return);
  pump(2);
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(chat_->input()->text(), "hi");
  QTest::keyClick(view_.get(), Qt::Key_F5);
  pump(2);
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(text_of(chat_->lobby_view()), "<Me> hi");
}

TEST_P(ChatWindowOfflineTest, EmoteCommandsReachTheLocalMatchBounded) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Wizard"));
  ASSERT_NO_FATAL_FAILURE(place_chat(false));
  chat_->running_match = [this] { return scene()->game(); };
  sim::Game* game = scene()->game();
  ASSERT_NE(game, nullptr);
  struct Case {
    QString typed;
    int side;           // whose fighter shows it, 0 for none
    std::string shown;  // what it shows
  };
  const std::string longest(net::MAX_CHAT_MESSAGE_CHARS - 5, 'e');
  const Case cases[] = {
      {"/em2 hi /em2 there", 2, "there"},
      {"/em1 wave", 1, "wave"},
      {"/em hello", 1, "hello"},
      {"/em2 " + QString::fromStdString(longest), 2, longest},
      // A command is consumed even when it shows nothing; "/em" alone is chat text.
      {"/em2 " + QString::fromStdString(longest) + "x", 0, ""},
  };
  std::vector<std::string> recorded;
  for (std::int64_t side : {1, 2})
    game->get_player(side)->emote_recorded.connect(
        [&recorded](std::int64_t, std::int64_t, const std::string& text) { recorded.push_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const std::int64_t serial1 = game->get_player(1)->view.emote_serial;
    const std::int64_t serial2 = game->get_player(2)->view.emote_serial;
    const QString log = text_of(chat_->lobby_view());
    chat_->input()->setText(c.typed);
    mouse_->click_at(chat_->findChild<QPushButton*>("ChatSendButton"), QPointF(4, 4));
    pump(2);
    EXPECT_EQ(text_of(chat_->lobby_view()), log);
    EXPECT_EQ(game->get_player(1)->view.emote_serial, serial1 + (c.side == 1 ? 1 : 0));
    EXPECT_EQ(game->get_player(2)->view.emote_serial, serial2 + (c.side == 2 ? 1 : 0));
    if (c.side != 0) {
      EXPECT_EQ(game->get_player(c.side)->view.emote_text, c.shown);
    }
    // Refused over the limit with the word, kept in the line.
    EXPECT_EQ(chat_->notice()->isVisible(), c.side == 0);
    EXPECT_EQ(chat_->input()->text().isEmpty(), c.side != 0);
  }
  EXPECT_EQ(chat_->notice()->text(), QStringLiteral("message too long (301/300)"));
  // What goes to the replay's record is what was shown, no longer than a link carries.
  ASSERT_FALSE(recorded.empty());
  for (const std::string& text : recorded) EXPECT_TRUE(net::fits_chat_limit(text)) << text.size();
  EXPECT_EQ(recorded.back(), longest);
  chat_->input()->setText("/em");
  mouse_->click_at(chat_->findChild<QPushButton*>("ChatSendButton"), QPointF(4, 4));
  pump(2);
  EXPECT_TRUE(text_of(chat_->lobby_view()).endsWith("<Me> /em"));
}

// An emote sent in a match is in the replay saved from it, at the fighter's tick, and shows again over
// the same fighter when the replay plays; playing it back records nothing more.
TEST_P(ChatWindowOfflineTest, AnEmoteReachesTheSavedReplayAndPlaysBack) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Wizard"));
  // A turn played first, so that the emote comes at a tick the replay runs through.
  const auto next_turn = [this] {
    const std::int64_t from = scene()->game()->current_tick;
    scene()->ui_layer()->lock_in();
    return run_until([&] { return scene()->game()->current_tick > from && panel(1)->active(); });
  };
  ASSERT_TRUE(next_turn());
  ASSERT_NO_FATAL_FAILURE(place_chat(false));
  chat_->running_match = [this] { return scene()->game(); };
  const std::int64_t tick = scene()->game()->get_player(2)->current_tick;
  chat_->input()->setText("/em2 good luck");
  mouse_->click_at(chat_->findChild<QPushButton*>("ChatSendButton"), QPointF(4, 4));
  pump(2);
  const engine::Dictionary* live = scene()->replays().emotes(2);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->size(), 1u);
  EXPECT_EQ(live->get(tick), engine::Variant("good luck"));
  EXPECT_TRUE(scene()->replays().emotes(1)->empty());
  ASSERT_TRUE(next_turn());
  const sim::ReplaySaveResult saved = scene()->replays().save_replay(scene()->match_data(), "emote");
  ASSERT_TRUE(saved) << saved.error();

  ASSERT_TRUE(scene()->open_replay_file(saved.path));
  sim::Game* replay = scene()->game();
  ASSERT_NE(replay, nullptr);
  ASSERT_TRUE(scene()->replays().playback);
  const engine::Dictionary* loaded = scene()->replays().emotes(2);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->get(tick), engine::Variant("good luck"));
  const std::int64_t serial = replay->get_player(2)->view.emote_serial;
  ASSERT_TRUE(run_until([&] { return replay->get_player(2)->view.emote_serial != serial; }));
  EXPECT_EQ(replay->get_player(2)->view.emote_text, "good luck");
  EXPECT_EQ(replay->get_player(2)->current_tick, tick);
  EXPECT_EQ(replay->get_player(1)->view.emote_serial, 0);
  EXPECT_EQ(scene()->replays().emotes(2)->size(), 1u);
}

// The image text unlocks its achievement and is then shown like any other, as typed.
TEST_P(ChatWindowOfflineTest, TheImageTextUnlocksItsAchievementAndShowsAsTyped) {
  ASSERT_NO_FATAL_FAILURE(place_chat(false));
  std::vector<std::string> unlocked;
  chat_->unlock_achievement = [&](const std::string& name) { unlocked.push_back(name); };
  type_line("[img]ui/unknown2.png[/img]");
  EXPECT_EQ(unlocked, std::vector<std::string>{"ACH_JUMPSCARE"});
  EXPECT_EQ(text_of(chat_->lobby_view()), "<Me> [img]ui/unknown2.png[/img]");
  type_line("[img]other.png[/img]");
  EXPECT_EQ(unlocked.size(), 1u);
}

// Relay lines, from the room and from the match, show as typed; a colour is drawn only as six hex
// digits, and a line past the one limit never reaches the window.
TEST_P(ChatWindowOfflineTest, RelayLinesShowAsTypedWithOnlyTheirValidColours) {
  ASSERT_NO_FATAL_FAILURE(place_chat(false));
  network_.relay_server_call("receive_room_chat",
                             engine::Array{"<i>Hana</i>", "[b]hi[/b] <img src=x>", "00ff00"});
  network_.relay_server_call("receive_room_chat", engine::Array{"Gil", "yo", "zz0000"});
  network_.relay_server_call("receive_room_chat",
                             engine::Array{"Gil", std::string(net::MAX_CHAT_MESSAGE_CHARS + 1, 'x'), ""});
  EXPECT_EQ(text_of(chat_->lobby_view()), "<<i>Hana</i>> [b]hi[/b] <img src=x>\n<Gil> yo");
  const QString html = chat_->lobby_view()->document()->toHtml();
  EXPECT_TRUE(html.contains("#00ff00")) << html.toStdString();
  EXPECT_FALSE(html.contains("zz0000")) << html.toStdString();
  EXPECT_FALSE(html.contains("<img")) << html.toStdString();
  EXPECT_FALSE(html.contains("font-style:italic")) << html.toStdString();
  // A rebuild from the session's room record gives the same lines, with the colour the record holds.
  chat_->_rebuild_lobby_container_from_history();
  EXPECT_EQ(text_of(chat_->lobby_view()), "<<i>Hana</i>> [b]hi[/b] <img src=x>\n<Gil> yo");
  EXPECT_TRUE(chat_->lobby_view()->document()->toHtml().contains("#00ff00"));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ChatWindowOfflineTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
