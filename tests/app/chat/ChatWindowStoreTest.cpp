// The chat window in a store lobby, on the game's scaled window and against the stand-in store: lines
// go both ways between members, the one limit and quick repeats hold at the input, hostile names and
// messages show as typed, and the member menu's mute takes a member's lines away and back.

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QPushButton>

#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/chat/ChatStoreFixture.h"

namespace app::test {
namespace {

class ChatWindowStoreTest : public ChatStoreFixture {};

TEST_P(ChatWindowStoreTest, LinesGoBothWaysBetweenTwoMembers) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  ChatMember& ann = join("ann");
  type_line("hello ann");
  ASSERT_TRUE(pump_until([&] { return text_of(ann.chat->lobby_view()).contains("hello ann"); }));
  EXPECT_EQ(text_of(ann.chat->lobby_view()), "<zoe> hello ann");
  // The sender's own line shows once, when the store hands it back, after the member's arrival.
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("hello ann"); }));
  EXPECT_EQ(text_of(chat_->lobby_view()), ":: ann joined.\n<zoe> hello ann");
  EXPECT_TRUE(chat_->input()->text().isEmpty());

  ann.chat->input()->setText("  hi zoe ");
  QTest::mouseClick(ann.chat->findChild<QPushButton*>("ChatSendButton"), Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("hi zoe"); }));
  EXPECT_EQ(text_of(chat_->lobby_view()), ":: ann joined.\n<zoe> hello ann\n<ann> hi zoe");
  EXPECT_EQ(text_of(ann.chat->lobby_view()), "<zoe> hello ann\n<ann> hi zoe");
  // Lobby chat reaches the other member's sound, not the sender's own.
  EXPECT_GE(chat_->chat_sounds(), 1);
  // Outside a match there is no tab strip and every line is in the lobby view.
  EXPECT_FALSE(chat_->tabs()->isVisible());
  EXPECT_TRUE(text_of(chat_->match_view()).isEmpty());
  hold_for_screenshot();
}

TEST_P(ChatWindowStoreTest, AHostileNameAndMessageShowAsTyped) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  const std::string name = "<b>Eve</b>[color=red]";
  ChatMember& eve = join(name);
  const std::string message =
      "<img src=\"x.png\"> [img]ui/unknown2.png[/img] <a href=\"sender:1\">me</a> &amp;";
  eve.chat->store_chat()->send_chat_message(message);
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("&amp;"); }));
  EXPECT_EQ(text_of(chat_->lobby_view()).toStdString(), ":: " + name + " joined.\n<" + name + "> " + message);
  // Nothing of it became markup: no image, one link (the window's own, on the name) and no bold.
  const QString html = chat_->lobby_view()->document()->toHtml();
  EXPECT_FALSE(html.contains("<img")) << html.toStdString();
  EXPECT_EQ(html.count("<a "), 1) << html.toStdString();
  EXPECT_FALSE(html.contains("font-weight:700")) << html.toStdString();
  // A colour that is not six hex digits draws nothing: the member's own "name_color" is ignored.
  EXPECT_FALSE(html.contains("color:#red"));
  hold_for_screenshot();
}

// A view keeps at most its cap of store lines, live ones and those rebuilt from the lobby's record (which
// holds up to 1000), and a member that floods the chat is muted with a system line.
TEST_P(ChatWindowStoreTest, EveryViewKeepsItsCapAndAFloodIsMutedWithALine) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  ChatMember& ann = join("ann");
  const int lines = ChatWindow::MAX_LINES + 100;
  for (int i = 0; i < lines; ++i) own_->lobby->send_chat_message("line " + std::to_string(i));
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("line " + QString::number(lines - 1)); }));
  EXPECT_LE(chat_->lobby_view()->document()->blockCount(), ChatWindow::MAX_LINES);
  // A rebuild from the record (a mute change) keeps the cap too.
  chat_->store_chat()->set_muted(ann.lobby->own_id(), true);
  chat_->store_chat()->set_muted(ann.lobby->own_id(), false);
  EXPECT_LE(chat_->lobby_view()->document()->blockCount(), ChatWindow::MAX_LINES);
  EXPECT_TRUE(text_of(chat_->lobby_view()).endsWith("line " + QString::number(lines - 1)));
  // Ann floods: her allowance shows, then she is muted, and the window says so.
  for (int i = 0; i < 3 * store::CHAT_FLOOD_BURST; ++i)
    ann.steam->sendLobbyChatMsg(ann.lobby->LOBBY_ID, "spam " + std::to_string(i));
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains(":: ann was muted for flooding the chat."); }));
  EXPECT_TRUE(own_->lobby->is_muted(ann.lobby->own_id()));
  EXPECT_LE(chat_->lobby_view()->document()->blockCount(), ChatWindow::MAX_LINES);
}

// A name with "&" is listed in the users view as it is spelt, never as a key shortcut.
TEST_P(ChatWindowStoreTest, AnAmpersandInANameIsNoShortcutInTheUsersView) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  join("Tom & Jerry");
  const auto entries = [&] { return chat_->users_view()->findChildren<QPushButton*>("ChatUserEntry"); };
  ASSERT_TRUE(pump_until([&] {
    for (QPushButton* b : entries())
      if (!b->isHidden() && b->text().contains("Jerry")) return true;
    return false;
  }));
  for (QPushButton* b : entries()) {
    if (b->isHidden() || !b->text().contains("Jerry")) continue;
    EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty()) << b->text().toStdString();
  }
}

TEST_P(ChatWindowStoreTest, TheInputRefusesALineOverTheLimitAndDropsAQuickRepeat) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  ChatMember& ann = join("ann");
  // Over the one limit every link carries: kept in the line with a word, nothing sent.
  const QString too_long(static_cast<int>(net::MAX_CHAT_MESSAGE_CHARS) + 1, 'w');
  type_line(too_long);
  pump(20);
  EXPECT_EQ(chat_->input()->text(), too_long);
  ASSERT_TRUE(chat_->notice()->isVisible());
  EXPECT_EQ(chat_->notice()->text(), QStringLiteral("message too long (301/300)"));
  EXPECT_TRUE(text_of(ann.chat->lobby_view()).isEmpty());
  // At the limit it goes, and the word goes with the next accepted text.
  QTest::keyClick(view_.get(), Qt::Key_Backspace);
  QTest::keyClick(view_.get(), Qt::Key_Return);
  pump(2);
  EXPECT_FALSE(chat_->notice()->isVisible());
  ASSERT_TRUE(pump_until([&] { return !text_of(ann.chat->lobby_view()).isEmpty(); }));
  EXPECT_EQ(text_of(ann.chat->lobby_view()), "<zoe> " + too_long.left(300));
  // The limit counts characters: one of three bytes each, 900 bytes in all, arrives whole.
  const QString euros(static_cast<int>(net::MAX_CHAT_MESSAGE_CHARS), QChar(0x20ac));
  chat_->input()->setText(euros);
  QTest::keyClick(view_.get(), Qt::Key_Return);
  ASSERT_TRUE(pump_until([&] { return text_of(ann.chat->lobby_view()).endsWith(euros); }));
  EXPECT_FALSE(chat_->notice()->isVisible());

  // The same text again within 250 ms is dropped and stays in the line; later it goes again.
  type_line("gg");
  type_line("gg");
  EXPECT_EQ(chat_->input()->text(), "gg");
  wait_frames_ms(static_cast<int>(ChatWindow::REPEAT_MS) + 50);
  mouse_->click_at(chat_->input(), QPointF(8, chat_->input()->height() / 2.0));
  QTest::keyClick(view_.get(), Qt::Key_Return);
  pump(2);
  EXPECT_TRUE(chat_->input()->text().isEmpty());
  ASSERT_TRUE(pump_until([&] { return text_of(ann.chat->lobby_view()).count("<zoe> gg") == 2; }));
  pump(20);
  EXPECT_EQ(text_of(ann.chat->lobby_view()).count("<zoe> gg"), 2);
}

TEST_P(ChatWindowStoreTest, MutingAMemberThroughItsNameTakesItsLinesAwayAndBack) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  ChatMember& ann = join("ann");
  ann.chat->store_chat()->send_chat_message("one");
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("one"); }));
  // The window's own system lines are not recorded: a rebuild keeps the chat only.
  chat_->_replay_chat_history();
  ASSERT_EQ(text_of(chat_->lobby_view()), "<ann> one");

  // The name is a link: a real click on it opens the member menu.
  QTextEdit* view = chat_->lobby_view();
  QTextCursor at(view->document()->firstBlock());
  at.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
  const QRect spot = view->cursorRect(at);
  mouse_->click_at(view->viewport(), QPointF(spot.center()));
  ASSERT_TRUE(pump_until([&] { return chat_->user_menu()->isVisible(); }, 50));
  QStringList items;
  for (QAction* a : chat_->user_menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Open Steam Profile", "Mute", "Block"}));
  chat_->user_menu()->actions()[1]->trigger();
  chat_->user_menu()->hide();
  EXPECT_TRUE(text_of(view).isEmpty());
  ann.chat->store_chat()->send_chat_message("two");
  pump(30);
  EXPECT_TRUE(text_of(view).isEmpty());

  chat_->open_user_menu(ann.lobby->own_id(), QPoint(10, 10));
  items.clear();
  for (QAction* a : chat_->user_menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Open Steam Profile", "Unmute", "Block"}));
  chat_->user_menu()->actions()[1]->trigger();
  chat_->user_menu()->hide();
  // The recorded line is back; the one sent during the mute stays gone.
  EXPECT_EQ(text_of(view), "<ann> one");
  // A block takes the mute item away and offers "Unblock".
  chat_->store_chat()->set_blocked(ann.lobby->own_id(), true);
  chat_->open_user_menu(ann.lobby->own_id(), QPoint(10, 10));
  items.clear();
  for (QAction* a : chat_->user_menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Open Steam Profile", "Unblock"}));
  chat_->user_menu()->hide();
}

TEST_P(ChatWindowStoreTest, JoinsAndLeavesAreSystemLines) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  ChatMember& ann = join("ann");
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("joined."); }));
  EXPECT_EQ(text_of(chat_->lobby_view()), ":: ann joined.");
  ann.lobby->leave_Lobby();
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("left."); }));
  EXPECT_EQ(text_of(chat_->lobby_view()), ":: ann joined.\n:: ann left.");
}

// In a store match the tab strip shows and the match tab is current: a line typed there carries the
// scope "match" and lands in the match views of both fighters; on the lobby tab, through a real press
// on it, the scope is "lobby"; an idle member's lines go to the lobby view and mark its tab until it
// is current.
TEST_P(ChatWindowStoreTest, InAStoreMatchTheTabsChooseTheScope) {
  ASSERT_NO_FATAL_FAILURE(place_chat(true));
  ASSERT_NO_FATAL_FAILURE(create_lobby());
  ChatMember& ann = join("ann");
  ChatMember& cid = join("cid");
  std::vector<std::string> scopes;
  ann.lobby->chat_message_received.connect(
      [&](std::int64_t sender, const std::string&, const std::string& scope, const std::string&) {
        if (sender == own_->lobby->own_id()) scopes.push_back(scope);
      });
  // An idle line first: empty scope.
  type_line("before");
  ASSERT_TRUE(pump_until([&] { return scopes.size() == 1; }));
  EXPECT_EQ(scopes[0], "");
  own_->lobby->challenge_user(*own_->lobby->get_lobby_member(ann.lobby->own_id()));
  ASSERT_TRUE(pump_until([&] { return ann.lobby->CHALLENGER_STEAM_ID == own_->lobby->own_id(); }));
  ann.lobby->accept_challenge();
  ASSERT_TRUE(pump_until(
      [&] { return own_->lobby->is_fighting() && ann.lobby->is_fighting() && chat_->tabs()->isVisible(); }));
  EXPECT_EQ(chat_->tabs()->currentIndex(), ChatWindow::TAB_MATCH);
  EXPECT_TRUE(chat_->match_view()->isVisible());

  type_line("in the match");
  ASSERT_TRUE(pump_until([&] { return scopes.size() == 2; }));
  EXPECT_EQ(scopes[1], "match");
  ASSERT_TRUE(pump_until([&] { return text_of(ann.chat->match_view()).contains("in the match"); }));
  EXPECT_TRUE(text_of(chat_->match_view()).endsWith("<zoe> in the match"));
  EXPECT_FALSE(text_of(chat_->lobby_view()).contains("in the match"));

  cid.lobby->send_chat_message("idle talk");
  cid.lobby->send_chat_message("to the lobby", "lobby");
  ASSERT_TRUE(pump_until([&] { return text_of(chat_->lobby_view()).contains("to the lobby"); }));
  EXPECT_TRUE(text_of(chat_->lobby_view()).endsWith("<cid> idle talk\n<cid> to the lobby"));
  EXPECT_FALSE(text_of(chat_->match_view()).contains("cid"));
  EXPECT_TRUE(chat_->unread_lobby());
  EXPECT_EQ(chat_->tabs()->tabText(ChatWindow::TAB_LOBBY), "*lobby");
  const QRect lobby_tab = chat_->tabs()->tabRect(ChatWindow::TAB_LOBBY);
  mouse_->click_at(chat_->tabs(), QPointF(lobby_tab.center()));
  pump(2);
  EXPECT_EQ(chat_->tabs()->currentIndex(), ChatWindow::TAB_LOBBY);
  EXPECT_FALSE(chat_->unread_lobby());
  EXPECT_TRUE(chat_->lobby_view()->isVisible());
  type_line("from the lobby tab");
  ASSERT_TRUE(pump_until([&] { return scopes.size() == 3; }));
  EXPECT_EQ(scopes[2], "lobby");

  // The users tab lists the match's people, side 1 first; the idle member is not among them. A
  // muted one is marked.
  store::SteamLobby& lobby = *own_->lobby;
  const auto entries = [&] {
    QStringList names;
    for (QPushButton* b : chat_->users_view()->findChildren<QPushButton*>("ChatUserEntry"))
      if (!b->isHidden()) names << b->text();
    return names;
  };
  const QRect users_tab = chat_->tabs()->tabRect(ChatWindow::TAB_PLAYERS);
  mouse_->click_at(chat_->tabs(), QPointF(users_tab.center()));
  pump(2);
  ASSERT_TRUE(chat_->users_view()->isVisible());
  const QString side1 = lobby.steam_id_for_match_side(1) == lobby.own_id() ? "zoe" : "ann";
  const QString side2 = side1 == "zoe" ? "ann" : "zoe";
  EXPECT_EQ(entries(), (QStringList{side1, side2}));
  chat_->store_chat()->set_muted(ann.lobby->own_id(), true);
  pump(2);
  EXPECT_TRUE(entries().contains("[M] ann")) << entries().join(",").toStdString();
  // Lines typed on the users tab carry the empty scope.
  type_line("from the users tab");
  ASSERT_TRUE(pump_until([&] { return scopes.size() == 4; }));
  EXPECT_EQ(scopes[3], "");
  hold_for_screenshot();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ChatWindowStoreTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
