// Two machines in one process: each a main scene with its own services and its online match, joined
// by a memory link. The host sends the match data; both matches play the same turns through the
// session's exchange and stay equal; a departure shows its text and returns to the menus.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "app/panel/ActionPanel.h"
#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "app/ui/PointerInput.h"
#include "app/ui/chat/ChatWindow.h"
#include "app/ui/hud/ResimRequestScreen.h"
#include "app/ui/lobby/NetworkLobby.h"
#include "app/ui/match/OnlineMatch.h"
#include "app/ui/match/UILayer.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "net/MemoryLink.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

constexpr const char* MATCH =
    R"({"singleplayer": true, "selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";
// The same with chess clocks, whose banks go to the peer at each lock-in.
constexpr const char* CHESS_MATCH =
    R"({"singleplayer": true, "selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "timer_mode": "chess", "turn_time": 5})";

struct Machine {
  Machine(const std::filesystem::path& root, const char* name) {
    global = std::make_unique<Global>(root / name / "data");
    window = std::make_unique<QWidget>();
    scene = new MainScene(*global, *window, nullptr, root / name / "user");
    online = new OnlineMatch(*global, *scene, window.get());
    // The lobby the match was reached from, hidden and still listening, as in the game.
    lobby = new NetworkLobby(*global, online->network(), nullptr, window.get());
    lobby->show_lobby();
    lobby->hide();
    show_screen(*window);
  }
  ~Machine() { window.reset(); }
  sim::Game* game() const { return scene->game(); }
  UILayer& ui() const { return *scene->ui_layer(); }
  net::Network& net() const { return online->network(); }
  void frame() {
    online->frame(1.0 / 60.0);
    scene->physics_frame();
    scene->render_frame(1.0 / 60.0);
  }

  std::unique_ptr<Global> global;
  std::unique_ptr<QWidget> window;
  MainScene* scene = nullptr;
  OnlineMatch* online = nullptr;
  NetworkLobby* lobby = nullptr;
};

class OnlineMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const std::filesystem::path root(dir_.path().toStdString());
    host_ = std::make_unique<Machine>(root, "host");
    guest_ = std::make_unique<Machine>(root, "guest");
    auto [host_link, guest_link] = net::MemoryLink::make_pair(7);
    guest_link_ = guest_link.get();
    host_link_ = host_link.get();
    host_->net().open_link(std::move(host_link), "Ana");
    guest_->net().open_link(std::move(guest_link), "Bo");
    ASSERT_TRUE(
        run_until([&] { return host_->net().players.size() == 2 && guest_->net().players.size() == 2; }));
    host_->net().assign_players();
    ASSERT_TRUE(run_until([&] { return host_->net().ids_synced && guest_->net().ids_synced; }));
    guest_->online->wait_for_host();
    const engine::JsonResult data = engine::parse_json(match_text());
    ASSERT_TRUE(data);
    host_->online->start_as_host(engine::keys_to_ints(data->as_dictionary()));
  }

  virtual const char* match_text() const { return MATCH; }

  template <class Done>
  bool run_until(Done done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      host_->frame();
      guest_->frame();
    }
    return done();
  }

  Machine& side(std::int64_t s) { return host_->net().player_id == s ? *host_ : *guest_; }
  bool turn_open_on_both() {
    return host_->game() && guest_->game() && host_->ui().actionable && guest_->ui().actionable &&
           host_->scene->action_panel(host_->net().player_id)->active() &&
           guest_->scene->action_panel(guest_->net().player_id)->active();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Machine> host_, guest_;
  net::MemoryLink* host_link_ = nullptr;
  net::MemoryLink* guest_link_ = nullptr;
};

TEST_F(OnlineMatchTest, BothMachinesPlayTheSameTurnsThroughTheExchange) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  for (Machine* m : {host_.get(), guest_.get()}) {
    // The host's record, with the sides' names, started both; only the own panel is the player's.
    EXPECT_EQ(m->scene->match_data().get("singleplayer"), engine::Variant(false));
    const engine::Dictionary users = m->scene->match_data().get("user_data").as_dictionary();
    EXPECT_EQ(users.get("p1").as_string(), host_->net().pid_to_username(1));
    EXPECT_EQ(users.get("p2").as_string(), host_->net().pid_to_username(2));
    const std::int64_t own = m->net().player_id;
    EXPECT_TRUE(m->scene->action_panel(own)->user_facing);
    EXPECT_FALSE(m->scene->action_panel(net::Network::opponent_player_id(own))->user_facing);
    EXPECT_TRUE(m->ui().online());
    EXPECT_TRUE(m->ui().timer_label(1)->isVisible());
  }
  EXPECT_NE(host_->net().player_id, guest_->net().player_id);

  const std::array<const char*, 3> p1_moves = {"DashForward", "DashBackward", "DashForward"};
  const std::array<const char*, 3> p2_moves = {"DashBackward", "DashForward", "DashForward"};
  for (std::size_t turn = 0; turn < p1_moves.size(); ++turn) {
    SCOPED_TRACE(turn);
    ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
    const std::int64_t tick = host_->game()->current_tick;
    EXPECT_EQ(guest_->game()->current_tick, tick);
    // Undo would part the two matches: it is not offered online.
    EXPECT_FALSE(side(1).scene->action_panel(1)->try_undo());
    EXPECT_FALSE(side(1).scene->action_panel(1)->undo_button()->isEnabled());
    // The first to lock in waits: its match does not move until the other's action is in.
    ASSERT_TRUE(side(1).scene->action_panel(1)->on_action_submitted(p1_moves[turn]));
    for (int i = 0; i < 30; ++i) {
      host_->frame();
      guest_->frame();
    }
    EXPECT_EQ(side(1).game()->current_tick, tick);
    EXPECT_TRUE(side(2).ui().actionable);
    ASSERT_TRUE(side(2).scene->action_panel(2)->on_action_submitted(p2_moves[turn]));
    ASSERT_TRUE(
        run_until([&] { return host_->game()->current_tick > tick && guest_->game()->current_tick > tick; }));
  }
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  EXPECT_EQ(host_->game()->current_tick, guest_->game()->current_tick);
  EXPECT_EQ(sim::match_state_hash(*host_->game()), sim::match_state_hash(*guest_->game()));
}

class ChessOnlineMatchTest : public OnlineMatchTest {
 protected:
  const char* match_text() const override { return CHESS_MATCH; }
};

TEST_F(ChessOnlineMatchTest, TheOwnClockGoesToThePeerAtTheLockIn) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  Machine& first = side(1);
  Machine& second = side(2);
  QSignalSpy synced(&second.ui(), &UILayer::received_synced_time);
  for (int i = 0; i < 60; ++i) {
    host_->frame();
    guest_->frame();
  }
  ASSERT_TRUE(first.scene->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(run_until([&] { return synced.count() > 0; }, 200));
  EXPECT_FALSE(second.ui().timer_bar(1)->isVisible());
  EXPECT_TRUE(second.ui().clocks().clock(1).paused);
}

// Either side's forfeit button gives up that side on both machines, and both matches end alike.
class ForfeitTest : public OnlineMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ForfeitTest, EndsBothMatchesForTheSideThatGaveUp) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  Machine& quitter = GetParam() ? *guest_ : *host_;
  const std::int64_t side_out = quitter.net().player_id;
  quitter.ui()._on_forfeit_button_pressed();
  ASSERT_TRUE(run_until([&] { return host_->game()->game_finished && guest_->game()->game_finished; }));
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_TRUE(m->game()->forfeit_flag);
    EXPECT_EQ(m->game()->forfeit_player_id, side_out);
    EXPECT_EQ(m->game()->get_winner(), net::Network::opponent_player_id(side_out));
  }
}

INSTANTIATE_TEST_SUITE_P(EachSide, ForfeitTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Guest" : "Host"; });

// A line typed on the guest: a chat line on both machines (escaped, masked, never a tag), an emote over
// the guest's fighter on both, or refused when the session could not carry it.
TEST_F(OnlineMatchTest, TypedLinesReachBothChatsOrBothFighters) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  const std::string word = net::ProfanityFilter::arr_bad().front();
  const std::int64_t guest_side = guest_->net().player_id;
  struct Case {
    std::string typed;
    std::string line;   // the last line of both logs afterwards, "" for no new line
    std::string emote;  // what the guest's fighter shows on both machines, "" for none
  };
  const Case cases[] = {
      {"  gg  ", "<Bo> gg", ""},
      {"<b>bold</b> [color=red]x[/color]", "<Bo> <b>bold</b> [color=red]x[/color]", ""},
      {"a " + word, "", ""},
      {"/em hi /em there", "", "there"},
      {"/em1 hello", "<Bo> /em1 hello", ""},
      {"   ", "", ""},
      {std::string(net::MAX_CHAT_MESSAGE_BYTES + 1, 'z'), "", ""},
  };
  for (Machine* m : {host_.get(), guest_.get()}) ASSERT_TRUE(m->online->chat_window()->isVisible());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString host_before = host_->online->chat_window()->plain_text();
    const QString guest_before = guest_->online->chat_window()->plain_text();
    const std::int64_t serial = host_->game()->get_player(guest_side)->view.emote_serial;
    QLineEdit* input = guest_->online->chat_window()->input();
    input->setText(QString::fromStdString(c.typed));
    Q_EMIT input->returnPressed();
    for (int i = 0; i < 10; ++i) {
      host_->frame();
      guest_->frame();
    }
    const bool too_long = c.typed.size() > net::MAX_CHAT_MESSAGE_BYTES;
    const bool sent = !too_long && !QString::fromStdString(c.typed).trimmed().isEmpty();
    // A line the session would refuse stays in the input with the notice.
    EXPECT_EQ(input->text().isEmpty(), sent);
    EXPECT_EQ(guest_->online->chat_window()->notice()->isVisible(), too_long);
    for (Machine* m : {host_.get(), guest_.get()}) {
      const QString log = m->online->chat_window()->plain_text();
      const QString before = m == host_.get() ? host_before : guest_before;
      if (c.typed.starts_with("a ")) {
        // The listed word arrives masked, its length kept.
        const QString last = log.split('\n').back();
        EXPECT_TRUE(last.startsWith("<Bo> a ")) << last.toStdString();
        EXPECT_EQ(last.size(), static_cast<qsizetype>(7 + word.size()));
        EXPECT_FALSE(last.toLower().contains(QString::fromStdString(word))) << last.toStdString();
      } else if (c.line.empty()) {
        EXPECT_EQ(log, before);
      } else {
        EXPECT_TRUE(log.endsWith(QString::fromStdString(c.line))) << log.toStdString();
      }
      const sim::Fighter* fighter = m->game()->get_player(guest_side);
      if (!c.emote.empty()) {
        EXPECT_EQ(fighter->view.emote_text, c.emote);
      }
      EXPECT_EQ(fighter->view.emote_serial, serial + (c.emote.empty() ? 0 : 1));
    }
  }
}

// The chat draws what it keeps: the oldest lines go, and the session's errors show as error lines.
TEST_F(OnlineMatchTest, TheChatLogIsCappedAndShowsSessionErrors) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  ChatWindow& chat = *host_->online->chat_window();
  for (int i = 0; i < ChatWindow::MAX_LINES + 20; ++i)
    chat.on_chat_message_received(1, "line " + std::to_string(i));
  const QStringList rows = chat.plain_text().split('\n');
  ASSERT_EQ(rows.size(), ChatWindow::MAX_LINES);
  EXPECT_TRUE(rows.front().endsWith("line 20"));
  EXPECT_TRUE(rows.back().endsWith("line " + QString::number(ChatWindow::MAX_LINES + 19)));
  guest_link_->drop();
  for (int i = 0; i < 3; ++i) host_->frame();
  EXPECT_TRUE(chat.plain_text().endsWith(":: Player Bo disconnected")) << chat.plain_text().toStdString();
}

// After a forfeit ends the match, both sides' rematch requests open the host's character select and
// the guest waits; the host's new match data starts the next match on both machines.
TEST_F(OnlineMatchTest, BothRematchRequestsStartTheNextMatchOnBothMachines) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  guest_->ui()._on_forfeit_button_pressed();
  ASSERT_TRUE(run_until([&] {
    return host_->online->post_game_buttons()->isVisible() &&
           guest_->online->post_game_buttons()->isVisible();
  }));
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_TRUE(m->net().rematch_menu);
    EXPECT_TRUE(m->lobby->rematch_menu());
  }
  QSignalSpy select(host_->online, &OnlineMatch::character_select_requested);
  // The guest alone asks: nothing restarts.
  guest_->online->rematch_button()->click();
  EXPECT_FALSE(guest_->online->rematch_button()->isEnabled());
  for (int i = 0; i < 20; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(select.count(), 0);
  host_->online->rematch_button()->click();
  ASSERT_TRUE(run_until([&] { return select.count() == 1 && guest_->net().character_select_open; }));
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_FALSE(m->online->post_game_buttons()->isVisible());
    EXPECT_FALSE(m->net().rematch_menu);
  }
  const engine::JsonResult data = engine::parse_json(MATCH);
  ASSERT_TRUE(data);
  host_->online->start_as_host(engine::keys_to_ints(data->as_dictionary()));
  // A new match (it may take the old one's place in memory): unfinished and at its first turn.
  ASSERT_TRUE(run_until([&] {
    return !host_->game()->game_finished && !guest_->game()->game_finished && turn_open_on_both();
  }));
  for (Machine* m : {host_.get(), guest_.get()}) EXPECT_EQ(m->online->bound_game(), m->game());
  ASSERT_TRUE(side(1).scene->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(side(2).scene->action_panel(2)->on_action_submitted("DashBackward"));
  const std::int64_t tick = host_->game()->current_tick;
  ASSERT_TRUE(
      run_until([&] { return host_->game()->current_tick > tick && guest_->game()->current_tick > tick; }));
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  EXPECT_EQ(sim::match_state_hash(*host_->game()), sim::match_state_hash(*guest_->game()));
}

// A resync request opens the opponent's prompt; its refusal closes it and both chats say so.
TEST_F(OnlineMatchTest, AResyncRequestIsAskedAndRefusedThroughThePrompt) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  ResimRequestScreen* prompt = guest_->scene->resim_request_screen();
  ASSERT_FALSE(prompt->isVisible());
  host_->online->request_resync();
  ASSERT_TRUE(run_until([&] { return prompt->isVisible(); }, 100));
  EXPECT_FALSE(host_->scene->resim_request_screen()->isVisible());
  prompt->no_button()->click();
  EXPECT_FALSE(prompt->isVisible());
  ASSERT_TRUE(run_until(
      [&] {
        return host_->online->chat_window()->plain_text().contains(
            QString::fromUtf8(net::RESYNC_DENY_LINE.data(), net::RESYNC_DENY_LINE.size()));
      },
      100));
  for (Machine* m : {host_.get(), guest_.get()}) {
    const QString log = m->online->chat_window()->plain_text();
    EXPECT_TRUE(log.startsWith("<Ana> -- wants to resync.")) << log.toStdString();
    EXPECT_TRUE(log.contains("denied resync request.")) << log.toStdString();
  }
  // The matches go on as before.
  EXPECT_TRUE(turn_open_on_both());
}

// Each side vanishing in turn: the one left behind says who went, stops, and goes back to the menus.
class DepartureTest : public OnlineMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DepartureTest, ShowsItsTextStopsTheMatchAndReturnsToTheMenus) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  const bool guest_leaves = GetParam();
  Machine& left = guest_leaves ? *host_ : *guest_;
  const std::string expected = guest_leaves ? "Player " + guest_->net().player_name + " disconnected"
                                            : std::string("Server disconnected");
  QSignalSpy reload(left.global.get(), &Global::reload_requested);
  (guest_leaves ? guest_link_ : host_link_)->drop();
  for (int i = 0; i < 5; ++i) left.frame();
  EXPECT_EQ(left.online->message_label()->text().toStdString(), expected);
  EXPECT_EQ(left.lobby->error_label()->text().toStdString(), expected);
  EXPECT_TRUE(left.online->message_label()->isVisible());
  EXPECT_FALSE(left.net().multiplayer_active);
  // Nothing is simulated on, and the menus come back after a moment.
  const std::int64_t tick = left.game()->current_tick;
  ASSERT_TRUE(left.scene->action_panel(left.net().player_id)->on_action_submitted("DashForward"));
  ASSERT_TRUE(left.scene->action_panel(net::Network::opponent_player_id(left.net().player_id))
                  ->on_action_submitted("DashForward"));
  for (int i = 0; i < 60; ++i) left.frame();
  EXPECT_EQ(left.game()->current_tick, tick);
  EXPECT_EQ(reload.count(), 0);
  for (int i = 0; i < static_cast<int>(OnlineMatch::RETURN_DELAY_SECONDS * 60); ++i) left.frame();
  EXPECT_EQ(reload.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachSide, DepartureTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "GuestLeaves" : "HostLeaves"; });

}  // namespace
}  // namespace app::test
