// The relay lobby screen and its waiting room against a real relay server on a system-chosen loopback
// port: each side is a screen over its own session and player data, as in two copies of the game.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUdpSocket>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/PointerInput.h"
#include "app/core/Global.h"
#include "app/net/QtRelaySocket.h"
#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/relay/WaitingRoom.h"
#include "net/Network.h"
#include "net/lan/LanSession.h"
#include "relay/RelayServer.h"

namespace app::test {
namespace {

// Drives lobby screens through clicks and typed text, then checks what each side's screen shows
// once messages have passed through the server. The fixture runs the server on its own thread,
// while the sides live on the test's thread and advance only when pump() processes Qt events and
// polls them. So a check of anything that crosses the network has to wait in pump(), whereas the
// local effect of a click can be checked at once. browsing(), host_room() and join_room() bring
// sides to a known state. The challenge tests start from a room of two and swap the room's session
// calls for recorders; the chat colour test needs no server at all.
struct Side {
  Side(const std::filesystem::path& dir, const QString& url) : global(dir) {
    global.relay_url = url.toStdString();
    // The third argument is the LAN session and the fifth picks the LAN screen, as the test with
    // both screens shows; here there is neither. The screen widget is the lobby's parent and
    // deletes it, so lobby is a plain pointer.
    lobby = new RelayLobby(global, network, nullptr, nullptr, false, &screen);
    show_screen(screen);
  }
  // The session goes first, so that the screen's frame already works with what the session has
  // just taken in.
  void poll() {
    network.update(5);
    lobby->frame();
  }
  WaitingRoom* room() const { return lobby->room(); }
  // Members are destroyed in reverse order: screen goes first and takes the lobby with it while
  // the session and the player data it was built over still exist. Moving screen above them would
  // break that.
  Global global;
  net::Network network;
  QWidget screen;
  RelayLobby* lobby = nullptr;
};

class RelayLobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    relay::RelayConfig config;
    config.address = "127.0.0.1";
    config.port = 0;
    server_ = std::make_unique<relay::RelayServer>(config);
    // Listening comes before the thread starts and before url_ is built: with port 0 configured,
    // the real port is known only now, and a client that connects before run() is under way simply
    // waits to be accepted.
    ASSERT_TRUE(server_->listen());
    url_ = QString("ws://127.0.0.1:%1").arg(server_->port());
    thread_ = std::thread([this] { server_->run(); });
  }
  // The sides close while the server still runs. stop() then lets run() return, and the join has
  // to follow, because destroying a thread that is still joinable ends the whole program.
  void TearDown() override {
    sides_.clear();
    server_->stop();
    thread_.join();
  }
  // The name is also the folder of the side's player data, so two sides in one test need different
  // names. Without a url the side uses the fixture's server.
  Side& side(const char* name, const QString& url = {}) {
    sides_.push_back(std::make_unique<Side>(std::filesystem::path(dir_.path().toStdString()) / name,
                                            url.isEmpty() ? url_ : url));
    return *sides_.back();
  }
  // Runs Qt's events and every session until done() holds; the cap only ends a failure.
  bool pump(const std::function<bool()>& done, int ms = 6000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // All sides advance in each round, since a reply for one often depends on another's message
      // going out. done() is tested after that, so even a condition that already holds costs one
      // round.
      for (auto& s : sides_) s->poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A side on the screen, connected for browsing.
  Side& browsing(const char* dir, const char* name) {
    Side& s = side(dir);
    s.lobby->show_lobby();
    s.lobby->name_edit()->setText(name);
    // The host button coming on shows that the connection for browsing stands; a blank name does
    // not hold it back, which the test of blank names uses. EXPECT is needed here because ASSERT
    // works only in functions that return void.
    EXPECT_TRUE(pump([&] { return s.lobby->host_button()->isEnabled(); }));
    return s;
  }
  // Hosts a room: its code once the room view shows it.
  QString host_room(Side& s, bool is_public = true, const QString& room_name = {}) {
    // The options are set before the click that creates the room. They are set on every call, so
    // nothing is left over from an earlier room of the same side.
    s.lobby->public_button()->setChecked(is_public);
    s.lobby->room_name_edit()->setText(room_name);
    s.lobby->host_button()->click();
    EXPECT_TRUE(pump([&] { return s.room()->in_room_view(); }));
    return s.room()->current_room_code();
  }
  // Only presses the button; the caller waits for the outcome. A click on a disabled button does
  // nothing in Qt, so the button is enabled by hand and the attempt goes out for whatever code the
  // test gives.
  void join_room(Side& s, const QString& typed_code) {
    s.lobby->room_code_edit()->setText(typed_code);
    s.lobby->join_button()->setEnabled(true);
    s.lobby->join_button()->click();
  }

  QTemporaryDir dir_;
  std::unique_ptr<relay::RelayServer> server_;
  std::thread thread_;
  QString url_;
  // Held by pointer, so that the references side() returns stay valid when the vector grows.
  std::vector<std::unique_ptr<Side>> sides_;
};

// Follows a room from hosting to the start. The guest types the code with spaces around it and in
// lower case: for a room ABCDEF, "  abcdef " has to lead to ABCDEF.
TEST_F(RelayLobbyTest, HostAndJoinByCodeWithoutCaseThenStartOpensTheSelectOnBoth) {
  Side& host = browsing("host", "Hana");
  Side& guest = browsing("guest", "Gil");
  const QString code = host_room(host);
  ASSERT_EQ(code.size(), 6);
  EXPECT_EQ(host.room()->title_label()->text(), "Waiting Room");
  EXPECT_EQ(host.room()->code_button()->text(), "Room: " + code);
  EXPECT_FALSE(host.lobby->host_button()->isVisible());
  // The code button copies the code alone; a second press within the second shows the mark once.
  host.room()->code_button()->click();
  host.room()->code_button()->click();
  // Had the second press added its mark to the text already shown, there would be two marks here;
  // had it copied that text, the clipboard would hold more than the code.
  EXPECT_EQ(host.room()->code_button()->text(), "Room: " + code + "  (copied!)");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), code);

  int guest_selects = 0;
  guest.network.start_game.connect([&] { ++guest_selects; });
  join_room(guest, "  " + code.toLower() + " ");
  ASSERT_TRUE(pump([&] { return guest.room()->in_room_view(); }));
  EXPECT_EQ(guest.room()->current_room_code(), code);

  // Both are ready on entering: the host's Start comes on once the record lists both.
  ASSERT_TRUE(pump([&] { return host.room()->start_button()->isEnabled(); }));
  // The guest gets the room's record on its own, so the host's view being complete does not mean
  // that the guest's is.
  ASSERT_TRUE(pump([&] { return guest.room()->players_label()->text().contains("Hana"); }));
  // Every listed name ends in a newline, while the "(none)" of an empty list does not. Other tests
  // compare these labels whole and depend on this.
  EXPECT_EQ(host.room()->players_label()->text().toStdString(), "Players\n  Hana\n  Gil\n");
  EXPECT_EQ(host.room()->spectators_label()->text(), "Spectators\n  (none)");
  EXPECT_EQ(host.room()->ready_button()->text(), "ready (2/2)");
  // The guest sees Start but cannot press it, even with both ready: starting is up to the host.
  EXPECT_TRUE(guest.room()->start_button()->isVisible());
  EXPECT_FALSE(guest.room()->start_button()->isEnabled());
  EXPECT_GE(host.room()->challenge_sounds(), 1);

  // A flag taken back disables Start until it is set again.
  guest.room()->ready_button()->click();
  ASSERT_TRUE(pump([&] { return !host.room()->start_button()->isEnabled(); }));
  EXPECT_EQ(host.room()->ready_button()->text(), "ready (1/2)");
  guest.room()->ready_button()->click();
  ASSERT_TRUE(pump([&] { return host.room()->start_button()->isEnabled(); }));

  // The spy has to exist before the click, or it could miss the signal.
  QSignalSpy starting(host.lobby, &RelayLobby::match_starting);
  host.room()->start_button()->click();
  ASSERT_TRUE(pump([&] { return starting.count() == 1 && guest_selects == 1; }));
  EXPECT_FALSE(host.lobby->isVisible());
  EXPECT_TRUE(host.network.ids_synced);
  EXPECT_FALSE(host.network.relay_ready);
}

TEST_F(RelayLobbyTest, TheListShowsPublicRoomsAndKeepsRowsOfAnUnchangedList) {
  Side& open_host = browsing("a", "Hana");
  Side& private_host = browsing("b", "Ivo");
  host_room(open_host, true, "Hana's dojo");
  host_room(private_host, false);
  Side& viewer = browsing("c", "Gil");
  // Two rooms are open by now, yet one row is expected: the room hosted with is_public false is
  // not listed.
  ASSERT_TRUE(pump([&] { return viewer.lobby->rows().size() == 1; }));
  LobbyEntry* row = viewer.lobby->rows()[0];
  EXPECT_EQ(row->name_label()->text(), "Hana's dojo");
  EXPECT_EQ(row->code(), open_host.room()->current_room_code());
  EXPECT_TRUE(viewer.lobby->active_players()->text().startsWith("Connected players: "));

  // The same list again leaves the row (and its selection) as it was.
  {
    // Highlighted only: a press of the row would join the room.
    const QSignalBlocker quiet(row);
    row->select();
  }
  viewer.lobby->refresh();
  // refresh() only sends the request. The flag drops once it is over, so the rows checked next are
  // those left after the answer.
  ASSERT_TRUE(pump([&] { return !viewer.lobby->match_list_request_in_flight; }));
  ASSERT_EQ(viewer.lobby->rows().size(), 1u);
  // The same pointer shows that the row was kept and not replaced by an equal one, which would
  // have lost the selection.
  EXPECT_EQ(viewer.lobby->rows()[0], row);
  EXPECT_TRUE(row->selected_flag);
  // A search typed without Enter counts at the next rebuild.
  viewer.lobby->code_search()->setText("zzz");
  viewer.lobby->rebuild_rows();
  // With its entry filtered out, row is no longer a listed row, so the steps below take rows()[0]
  // afresh.
  EXPECT_TRUE(viewer.lobby->rows().empty());
  // The search also looks at room names: "dojo" finds "Hana's dojo".
  viewer.lobby->code_search()->setText("dojo");
  viewer.lobby->rebuild_rows();
  ASSERT_EQ(viewer.lobby->rows().size(), 1u);

  // Entering the row joins the room.
  viewer.lobby->rows()[0]->button()->click();
  ASSERT_TRUE(pump([&] { return viewer.room()->in_room_view(); }));
  EXPECT_EQ(viewer.room()->current_room_code(), open_host.room()->current_room_code());
}

TEST_F(RelayLobbyTest, BlankNamesAreRefusedBeforeAnythingGoesOut) {
  Side& s = browsing("a", "");
  for (const char* name : {"", "   ", "\t"}) {
    s.lobby->name_edit()->setText(name);
    // Cleared before each press, so that the text found afterwards comes from that press and not
    // from an earlier one.
    s.lobby->error_label()->clear();
    s.lobby->host_button()->click();
    EXPECT_EQ(s.lobby->error_label()->text(), "Invalid username!") << '"' << name << '"';
    EXPECT_TRUE(s.lobby->flashing());
    // link() is null although the side is connected for browsing: that connection is not the
    // session's link, so a null here means that no attempt to host was begun.
    EXPECT_EQ(s.network.link(), nullptr);
    // The code has the right length, which leaves the name as the reason for the refusal.
    s.lobby->room_code_edit()->setText("ABCDEF");
    s.lobby->join_button()->setEnabled(true);
    s.lobby->error_label()->clear();
    s.lobby->join_button()->click();
    EXPECT_EQ(s.lobby->error_label()->text(), "Invalid username!");
    EXPECT_EQ(s.network.link(), nullptr);
  }
  // The name is used trimmed.
  s.lobby->name_edit()->setText("  Hana ");
  host_room(s);
  EXPECT_EQ(s.network.player_name, "Hana");
}

// The first click leaves custom rooms shown and vanilla ones hidden. Hiding the custom ones as
// well would give false and false, a list that can show nothing, so the screen turns vanilla back
// on and ends at false and true. These are local flags, so the side needs no connection.
TEST_F(RelayLobbyTest, TheCustomCharacterTogglesNeverHideEveryRoom) {
  Side& s = side("a");
  EXPECT_EQ(s.lobby->code_search()->maxLength(), 6);
  EXPECT_EQ(s.lobby->code_search()->placeholderText(), "search by code");
  s.lobby->custom_char_off()->click();
  EXPECT_TRUE(s.lobby->show_custom_character_lobbies);
  EXPECT_FALSE(s.lobby->show_vanilla_lobbies);
  // Turning off the other one too shows the rooms without custom characters instead.
  s.lobby->custom_char_on()->click();
  EXPECT_FALSE(s.lobby->custom_char_on()->isChecked());
  EXPECT_TRUE(s.lobby->custom_char_off()->isChecked());
  EXPECT_FALSE(s.lobby->show_custom_character_lobbies);
  EXPECT_TRUE(s.lobby->show_vanilla_lobbies);
}

TEST_F(RelayLobbyTest, FailuresShowTheirTextAndGiveTheControlsBack) {
  Side& s = browsing("a", "Gil");
  // Six letters, like a real code, but no room has it.
  join_room(s, "nocode");
  ASSERT_TRUE(pump([&] { return !s.lobby->error_label()->text().isEmpty(); }));
  EXPECT_EQ(s.lobby->error_label()->text(), "Room not found.");
  // The error text and the return of the controls are waited for separately, as they need not come
  // in the same frame.
  ASSERT_TRUE(
      pump([&] { return s.lobby->host_button()->isVisible() && s.lobby->host_button()->isEnabled(); }));
  EXPECT_TRUE(s.lobby->name_edit()->isVisible());
  EXPECT_FALSE(s.room()->in_room_view());
}

TEST_F(RelayLobbyTest, OnlyTheOpenScreenAnswersTheSessionsErrors) {
  // The LAN screen over the same session, opened first and left for the relay one.
  Side& s = side("a");
  net::LanSession lan(0);
  // Keeps LAN discovery off the real network: no limited broadcast, no interface addresses to send
  // from, and a target port on this machine.
  lan._ensure_lan_discovery().limited_broadcast = false;
  lan.lan_discovery()->addresses = [] { return std::vector<std::string>{}; };
  // Its probes go to a port nobody holds.
  QUdpSocket spare;
  // Port 0 takes any free port. The socket stays bound until the test ends and is never read, so a
  // probe that reaches it gets no reply.
  spare.bind(QHostAddress::LocalHost, 0);
  lan.lan_discovery()->target_port = spare.localPort();
  auto* lan_screen = new RelayLobby(s.global, s.network, &lan, nullptr, true, &s.screen);
  lan_screen->show_lobby();
  // Both screens are built over one session, so its errors concern both. The hidden one has to
  // ignore them, neither showing the text nor asking for a reload.
  lan_screen->hide_for_other_screen();
  EXPECT_FALSE(lan_screen->isVisible());
  QSignalSpy reloads(&s.global, &Global::reload_requested);
  s.lobby->show_lobby();
  s.lobby->name_edit()->setText("Gil");
  ASSERT_TRUE(pump([&] { return s.lobby->host_button()->isEnabled(); }));
  join_room(s, "NOROOM");
  ASSERT_TRUE(pump([&] { return s.lobby->error_label()->text() == "Room not found."; }));
  EXPECT_TRUE(lan_screen->error_label()->text().isEmpty());
  EXPECT_EQ(reloads.count(), 0);
}

TEST_F(RelayLobbyTest, AnUnreachableServerIsConnectionFailed) {
  // A port nothing listens on.
  QTcpServer probe;
  // Listening and closing again yields a port number that was free a moment ago, so a connection
  // to it is refused.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const QString url = QString("ws://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  Side& s = side("a", url);
  s.lobby->show_lobby();
  ASSERT_TRUE(pump([&] { return s.lobby->error_label()->text() == "Connection failed."; }));
  s.lobby->name_edit()->setText("Gil");
  // The first failure came from opening the screen. Without clearing it, the next wait would be
  // met by the old text before hosting had failed.
  s.lobby->error_label()->clear();
  s.lobby->host_button()->click();
  ASSERT_TRUE(pump([&] { return s.lobby->error_label()->text() == "Connection failed."; }, 8000));
  ASSERT_TRUE(pump([&] { return s.lobby->host_button()->isVisible(); }));
}

TEST_F(RelayLobbyTest, RoomChatShowsMarkupAsTypedAndTheHostsLeavingClosesTheRoom) {
  Side& host = browsing("host", "Hana");
  Side& guest = browsing("guest", "Gil");
  const QString code = host_room(host);
  join_room(guest, code);
  // Waits for both ends, so that the host counts the guest as a player before the chat begins.
  ASSERT_TRUE(pump([&] { return guest.room()->in_room_view() && host.network.players.size() == 2; }));

  // A line of blanks must not be sent: it would show up as an extra line in the exact comparisons
  // of both histories below.
  guest.room()->chat_edit()->setText("   ");
  guest.room()->chat_send_button()->click();
  guest.room()->chat_edit()->setText("<b>hi</b> & bye");
  guest.room()->chat_send_button()->click();
  EXPECT_TRUE(guest.room()->chat_edit()->text().isEmpty());
  ASSERT_TRUE(pump([&] { return host.room()->chat_history()->toPlainText().contains("bye"); }));
  // Had the tags been taken as markup, the plain text would read "hi & bye" without them.
  EXPECT_EQ(host.room()->chat_history()->toPlainText(), "<Gil> <b>hi</b> & bye");
  EXPECT_EQ(guest.room()->chat_history()->toPlainText(), "<Gil> <b>hi</b> & bye");

  host.room()->leave_button()->click();
  // The one who leaves is out at once, while the other side learns of it through the server and
  // has to be waited for.
  EXPECT_FALSE(host.room()->in_room_view());
  ASSERT_TRUE(pump([&] { return !guest.room()->in_room_view(); }));
  EXPECT_EQ(guest.lobby->error_label()->text(), "The room was closed by Hana.");
  EXPECT_TRUE(guest.lobby->host_button()->isVisible());
  // Back in the browse state, the list is asked for on the connection that stayed open.
  ASSERT_TRUE(pump([&] { return guest.lobby->show_match_list && host.lobby->host_button()->isEnabled(); }));
  // The screen opened anew (from the menu, or back from a match) starts without it.
  guest.lobby->hide();
  guest.lobby->show_lobby();
  EXPECT_TRUE(guest.lobby->error_label()->text().isEmpty()) << guest.lobby->error_label()->text().toStdString();
}

// Unlike the host's leaving, which closes the room, the guest's only takes it off the record.
// Start goes off because the host is alone again.
TEST_F(RelayLobbyTest, TheGuestsLeavingKeepsTheHostInTheRoom) {
  Side& host = browsing("host", "Hana");
  Side& guest = browsing("guest", "Gil");
  const QString code = host_room(host);
  join_room(guest, code);
  ASSERT_TRUE(pump([&] { return host.room()->start_button()->isEnabled(); }));
  guest.room()->leave_button()->click();
  EXPECT_FALSE(guest.room()->in_room_view());
  ASSERT_TRUE(pump([&] { return !host.room()->start_button()->isEnabled(); }));
  ASSERT_TRUE(pump([&] { return host.room()->players_label()->text() == "Players\n  Hana\n"; }));
  EXPECT_TRUE(host.room()->in_room_view());
}

TEST_F(RelayLobbyTest, ASpectatorWaitsInTheRoomAndAnEmptyRoomDeclinesIt) {
  Side& host = browsing("host", "Hana");
  const QString code = host_room(host);
  Side& early = browsing("early", "Sam");
  early.lobby->room_code_edit()->setText(code.toLower());
  early.lobby->spectate_button()->setEnabled(true);
  early.lobby->spectate_button()->click();
  // Checked without pump(): the room view opens on the press itself, before the server has
  // answered.
  EXPECT_EQ(early.room()->title_label()->text(), "Spectating");
  EXPECT_EQ(early.room()->status_label()->text(), "Requesting to spectate...");
  EXPECT_FALSE(early.room()->start_button()->isVisible());
  // No second player yet: the request is declined and the screen browses again, without a message.
  ASSERT_TRUE(pump([&] { return !early.room()->in_room_view(); }));
  EXPECT_TRUE(early.lobby->error_label()->text().isEmpty());
  // The side has to be back to browsing before it can ask a second time.
  ASSERT_TRUE(pump([&] { return early.lobby->host_button()->isEnabled(); }));

  Side& guest = browsing("guest", "Gil");
  join_room(guest, code);
  ASSERT_TRUE(pump([&] { return guest.room()->in_room_view(); }));
  early.lobby->room_code_edit()->setText(code);
  early.lobby->spectate_button()->setEnabled(true);
  early.lobby->spectate_button()->click();
  ASSERT_TRUE(pump([&] { return host.room()->spectators_label()->text() == "Spectators\n  Sam\n"; }));
  EXPECT_TRUE(early.room()->in_room_view());
  EXPECT_FALSE(early.room()->ready_button()->isVisible());
  EXPECT_FALSE(early.room()->start_button()->isVisible());
  // Leaving takes the spectator out of the room's record.
  early.room()->leave_button()->click();
  EXPECT_FALSE(early.room()->in_room_view());
  ASSERT_TRUE(pump([&] { return host.room()->spectators_label()->text() == "Spectators\n  (none)"; }));
}

// Two players in a room, both ready, with the session's challenge calls recorded.
class ReplayChallengeTest : public RelayLobbyTest {
 protected:
  // The base class has to set up the server first, since browsing() connects to it.
  void SetUp() override {
    RelayLobbyTest::SetUp();
    host_ = &browsing("host", "Hana");
    guest_ = &browsing("guest", "Gil");
    join_room(*guest_, host_room(*host_));
    for (Side* s : {host_, guest_}) {
      // Both rooms report to the same recorders, so a test sees that a call was made but not from
      // which side. None of these calls reaches the session.
      WaitingRoom::ChallengeCalls& calls = s->room()->challenge;
      calls.send = [this](const engine::Dictionary& data, std::int64_t side) {
        sent = data;
        sent_side = side;
      };
      calls.accept = [this] { ++accepted; };
      calls.decline = [this] { ++declined; };
      calls.cancel = [this] { ++cancelled; };
      // Reads the field at the time of the call, so a test can change the answer simply by setting
      // pending.
      calls.pending = [this] { return pending; };
      calls.open_picker = [this](const std::string& opponent) { picker_for = opponent; };
    }
    ASSERT_TRUE(pump([&] { return host_->room()->start_button()->isEnabled(); }));
    // The roles (and the challenge button) follow the next room record.
    ASSERT_TRUE(pump([&] { return host_->room()->challenge_button()->isVisible(); }));
  }
  // Builds match data with "Ninja" as player 1 and "Robot" as player 2, then adds the given clock
  // entries on top. An empty clock gives a replay without any timer settings.
  static engine::Dictionary replay(const engine::Dictionary& clock) {
    engine::Dictionary data{
        {"selected_characters", engine::Dictionary{{1, engine::Dictionary{{"name", "Ninja"}}},
                                                   {2, engine::Dictionary{{"name", "Robot"}}}}}};
    for (const auto& [key, value] : clock) data.set(key, value);
    return data;
  }

  Side* host_ = nullptr;
  Side* guest_ = nullptr;
  // Optional, so that "nothing was sent" can be told apart from an empty record.
  std::optional<engine::Dictionary> sent;
  std::int64_t sent_side = 0;
  int accepted = 0, declined = 0, cancelled = 0;
  bool pending = false;
  std::string picker_for;
};

TEST_F(ReplayChallengeTest, TheSidePickerNamesTheSidesAndSendsTheChosenOne) {
  WaitingRoom* room = host_->room();
  room->challenge_button()->click();
  EXPECT_EQ(picker_for, "Gil");
  const QString p1 = QString::fromStdString(Global::character_display_name("Ninja"));
  const QString p2 = QString::fromStdString(Global::character_display_name("Robot"));
  // The box for restoring timers needs a saved chess_timer_state and a chess clock. timer_mode
  // decides about the clock when present, so "none" wins over chess_timer being true; without it,
  // chess_timer counts. The fourth case has the mode but no saved state, so there is nothing to
  // restore.
  const struct {
    engine::Dictionary clock;
    bool restore;
  } cases[] = {
      {{{"timer_mode", "chess"}, {"chess_timer_state", engine::Dictionary{}}}, true},
      {{{"chess_timer", true}, {"chess_timer_state", engine::Dictionary{}}}, true},
      {{{"timer_mode", "none"}, {"chess_timer", true}, {"chess_timer_state", engine::Dictionary{}}}, false},
      {{{"timer_mode", "chess"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    sent.reset();
    room->on_replay_picked(replay(c.clock), "a.replay");
    ASSERT_TRUE(room->side_picker()->isVisible());
    // Looked up by object name, so renaming "SideLabel" or "CancelButton" in the room makes these
    // lookups return null.
    EXPECT_EQ(room->side_picker()->findChild<QLabel*>("SideLabel")->text(),
              "Pick your side\n" + p1 + " vs " + p2);
    EXPECT_EQ(room->side_button(1)->text(), "P1 (" + p1 + ")");
    EXPECT_EQ(room->side_button(2)->text(), "P2 (" + p2 + ")");
    EXPECT_EQ(room->restore_timers_box()->isVisible(), c.restore);
    room->side_button(2)->click();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent_side, 2);
    // The test never touches the box, so where it is shown it starts ticked. Where it is hidden,
    // the value sent is false.
    EXPECT_EQ(sent->get("restore_timers"), engine::Variant(c.restore));
    EXPECT_FALSE(room->side_picker()->isVisible());
    EXPECT_TRUE(room->pending_replay_match_data().is_nil());
  }
  // Cancel drops the picked replay; a pick that is no record is ignored.
  room->on_replay_picked(replay({}), "a.replay");
  room->side_picker()->findChild<QPushButton*>("CancelButton")->click();
  EXPECT_TRUE(room->pending_replay_match_data().is_nil());
  room->on_replay_picked(engine::Variant("not a record"), "a.replay");
  EXPECT_FALSE(room->side_picker()->isVisible());
}

TEST_F(ReplayChallengeTest, AnIncomingChallengeIsAnsweredAndARefusalExplained) {
  WaitingRoom* room = guest_->room();
  const QString p1 = QString::fromStdString(Global::character_display_name("Ninja"));
  const QString p2 = QString::fromStdString(Global::character_display_name("Robot"));
  // The last argument is the side the challenger takes: with 1 Hana plays P1 and the guest P2, and
  // with 2 it is the other way round.
  room->on_challenge_received("Hana", replay({}), 1);
  ASSERT_TRUE(room->incoming_dialog()->isVisible());
  EXPECT_EQ(room->incoming_label()->text(), "Hana wants to replay-challenge you.\n" + p1 + " vs " + p2 +
                                                "\nThey'd play P1 (" + p1 + ") \u2014 you'd play P2 (" + p2 +
                                                ").");
  room->accept_button()->click();
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(room->incoming_dialog()->isVisible());
  room->on_challenge_received("Hana", replay({}), 2);
  EXPECT_TRUE(room->incoming_label()->text().endsWith("P2 (" + p2 + ") \u2014 you'd play P1 (" + p1 + ")."));
  // A challenge withdrawn by the other side closes the dialog without an answer, so it does not
  // count as declined.
  room->on_challenge_cancelled();
  EXPECT_FALSE(room->incoming_dialog()->isVisible());

  // The detail's type depends on the reason: a list for missing mods, a text for the version,
  // nothing for the rest. List items are joined with commas whatever their type, so "Wizard" and 7
  // give "Wizard, 7". An unknown reason falls back to the general text.
  const struct {
    const char* reason;
    engine::Variant detail;
    const char* text;
  } refusals[] = {
      {"missing_mods", engine::Array{"Wizard", 7}, "Opponent is missing required mods:\nWizard, 7"},
      {"missing_mods", engine::Array{}, "Opponent is missing required mods:\n"},
      {"version", "1.9.0", "Opponent is on a different game version (1.9.0)."},
      {"busy", {}, "Opponent is busy right now."},
      {"other", {}, "Replay challenge declined."},
  };
  for (const auto& r : refusals) {
    room->on_challenge_declined(r.reason, r.detail);
    EXPECT_EQ(room->incoming_label()->text().toStdString(), r.text);
    // The notice reuses the dialog for incoming challenges, with the accept button hidden and the
    // decline button serving as "ok".
    EXPECT_FALSE(room->accept_button()->isVisible());
    EXPECT_EQ(room->decline_button()->text(), "ok");
    // "ok" only closes the notice.
    room->decline_button()->click();
    EXPECT_FALSE(room->incoming_dialog()->isVisible());
  }
  // The decline button was pressed for every refusal above, yet no decline went out.
  EXPECT_EQ(declined, 0);
}

// What leaving calls depends on pending: true means that a challenge still awaits this player's
// answer, so it is declined; false leads to cancel. The host has sent no challenge here, so cancel
// can also come with nothing to withdraw.
TEST_F(ReplayChallengeTest, LeavingDeclinesAnAwaitedChallengeOrWithdrawsTheOwn) {
  pending = true;
  guest_->room()->leave_button()->click();
  EXPECT_EQ(declined, 1);
  EXPECT_EQ(cancelled, 0);
  pending = false;
  host_->room()->leave_button()->click();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(declined, 1);
}

TEST(WaitingRoomChatTest, ColoursAreDrawnOnlyWhenSixHexDigits) {
  // Hands the text back unchanged, so the html shows only what chat_line_html itself does.
  const auto same = [](const std::string& s) { return s; };
  // Six hex digits in either case pass; a leading #, five or seven digits, or other letters do
  // not. The last entry would end the attribute and open a tag if it were put into the html as it
  // is.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ff8800", true}, {"A0b1C2", true},   {"", false},       {"#ff8800", false},
      {"ff880", false}, {"ff88000", false}, {"gg8800", false}, {"red\"><b", false},
  };
  for (const auto& [color, drawn] : cases) {
    const QString html = WaitingRoom::chat_line_html("<Zed>", "a < b", color, same);
    EXPECT_EQ(html.contains("color:"), drawn) << color;
    // A refused colour costs the line only its colour: name and text are still there, with their
    // angle brackets escaped.
    EXPECT_TRUE(html.contains("&lt;Zed&gt;")) << color;
    EXPECT_TRUE(html.endsWith("a &lt; b")) << color;
  }
}

}  // namespace
}  // namespace app::test
