// Two machines in one process: each a main scene with its own services and its online match, joined
// by a memory link. The host sends the match data; both matches play the same turns through the
// session's exchange and stay equal; a departure shows its text and returns to the menus.

#include <gtest/gtest.h>

#include <QLabel>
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
#include "app/ui/lobby/NetworkLobby.h"
#include "app/ui/match/OnlineMatch.h"
#include "app/ui/match/UILayer.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "net/MemoryLink.h"
#include "net/Network.h"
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
