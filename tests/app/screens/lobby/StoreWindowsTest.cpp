// Three game windows on one stand-in store, driven by real pointer events on their scaled views: the
// first creates a lobby from its browser's form, the second finds it through the browser's search by
// its code and joins it from the row, and both list each other; the third joins the lobby where two
// headless peers fight and is let in as a spectator of their match from its match row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessPeer.h"
#include "app/hud/HudLayer.h"
#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/StoreWindowsFixture.h"
#include "app/screens/lobby/room/LobbyMatch.h"
#include "app/screens/lobby/room/LobbyUser.h"
#include "app/screens/match/StoreWatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/match/WatchedMatch.h"
#include "app/screens/menus/MainMenu.h"
#include "app/shell/MainScene.h"
#include "net/Network.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "tools/MatchCommandTestSupport.h"

namespace app::test {
namespace {

using tools::test::ScratchFolder;

class StoreWindowsTest : public StoreWindowsFixture {
 protected:
  void TearDown() override {
    peers_.clear();
    StoreWindowsFixture::TearDown();
  }

  void open_browser(GameWindow& w) {
    ASSERT_TRUE(run_until([&] { return w.main()->menus()->main_menu()->multiplayer_button()->isVisible(); }));
    click(w, w.main()->menus()->main_menu()->multiplayer_button());
    ASSERT_TRUE(run_until([&] { return w.browser()->isVisible(); }));
  }
  // Through the browser's search by the code, then the found row.
  void find_and_join(GameWindow& w, const std::string& code) {
    ASSERT_NO_FATAL_FAILURE(open_browser(w));
    click(w, w.browser()->code_search());
    QTest::keyClicks(w.browser()->code_search(), QString::fromStdString(code));
    QTest::keyClick(w.browser()->code_search(), Qt::Key_Return);
    ASSERT_TRUE(run_until([&] {
      return !w.browser()->connecting_label()->isVisible() && w.browser()->rows().size() == 1;
    }));
    QApplication::processEvents();
    ASSERT_EQ(w.browser()->rows().size(), 1u);
    click(w, w.browser()->rows()[0]);
    ASSERT_TRUE(run_until([&] { return w.room() && w.room()->isVisible(); }));
  }
  static bool lists(GameWindow& w, const GameWindow& other) {
    return w.room() && w.room()->user_row(other.lobby().own_id()) != nullptr;
  }

  std::vector<std::unique_ptr<HeadlessPeer>> peers_;
};

TEST_P(StoreWindowsTest, AWindowsLobbyIsFoundAndJoinedAndAThirdSpectatesAPeersMatchFromItsRow) {
  GameWindow& ann = open_window("ann");
  GameWindow& ben = open_window("ben");
  // Ann's lobby from the browser's form.
  ASSERT_NO_FATAL_FAILURE(open_browser(ann));
  click(ann, ann.browser()->create_button());
  ASSERT_TRUE(run_until([&] { return ann.room() && ann.room()->isVisible() && !ann.lobby().get_lobby_code().empty(); }));
  const std::string code = ann.lobby().get_lobby_code();
  // Ben finds it by its code and joins; each lists the other.
  ASSERT_NO_FATAL_FAILURE(find_and_join(ben, code));
  EXPECT_EQ(ben.lobby().LOBBY_ID, ann.lobby().LOBBY_ID);
  ASSERT_TRUE(run_until([&] { return lists(ann, ben) && lists(ben, ann); }));
  EXPECT_EQ(ann.room()->user_row(ben.lobby().own_id())->name_label()->text(), "ben");
  EXPECT_EQ(ben.room()->user_row(ann.lobby().own_id())->name_label()->text(), "ann");

  // Two headless peers fight in a lobby of their own; the third window joins it by the code.
  const ScratchFolder a("store-windows-a"), b("store-windows-b");
  const std::string store = "--store 127.0.0.1:" + std::to_string(port_) + " --store-user ";
  const std::string match = a.write("match.json", tools::test::base_match_json(20000, 140, 3));
  peers_.push_back(std::make_unique<HeadlessPeer>(a, store + "dee peer --create-lobby " + match + " --random 3"));
  const std::string peers_code = peers_.back()->wait_for("^\\{\"lobby\":\"([0-9A-Za-z]+)\"\\}");
  ASSERT_EQ(peers_code.size(), 6u) << peers_.back()->err();
  peers_.push_back(std::make_unique<HeadlessPeer>(b, store + "eve peer --join-lobby " + peers_code + " --random 4"));
  ASSERT_NE(peers_.back()->wait_for("^(\\{\"tick\")"), "(none)") << peers_.back()->err();
  GameWindow& cal = open_window("cal");
  ASSERT_NO_FATAL_FAILURE(find_and_join(cal, peers_code));
  ASSERT_TRUE(run_until([&] { return cal.room()->match_rows().size() == 1; }));
  run_until([] { return false; }, 30);
  LobbyMatch* row = cal.room()->match_rows().front();
  EXPECT_EQ(row->name_label(1)->text().toStdString() + " vs " + row->name_label(2)->text().toStdString(),
            "dee vs eve");
  EXPECT_EQ(row->character_label(1)->text(), "BaseChar");
  // Nothing is watched yet: the lobby's watch check sleeps.
  const StoreWatch* store_watch = cal.main()->findChild<StoreWatch*>();
  EXPECT_TRUE(store_watch == nullptr || !store_watch->checking());
  ASSERT_NO_FATAL_FAILURE(click(cal, row->spectate_button()));
  // A fighter takes the request: the third window is one of the match's spectators.
  ASSERT_TRUE(run_until([&] { return cal.lobby().SPECTATING && cal.lobby().REQUESTING_TO_SPECTATE == 0; }))
      << peers_[0]->err().substr(0, 3000);
  std::vector<std::string> fighters;
  for (const store::LobbyMember& m : cal.lobby().LOBBY_MEMBERS)
    if (m.steam_id == cal.lobby().SPECTATING_ID) fighters.push_back(m.steam_name);
  EXPECT_TRUE(fighters == std::vector<std::string>{"dee"} || fighters == std::vector<std::string>{"eve"})
      << cal.lobby().SPECTATING_ID;

  // The acceptance opens the watched match on the third window: bound to the match view, the room
  // gone, the players' names over their fighters, never the spectator's.
  WatchedMatch* watch = cal.main()->spectated();
  ASSERT_TRUE(run_until([&] { return watch->watched_game() != nullptr; })) << peers_[0]->err().substr(0, 3000);
  MainScene* scene = cal.main()->scene();
  sim::Game* game = watch->watched_game();
  EXPECT_EQ(scene->game(), game);
  EXPECT_EQ(scene->hud()->game(), game);
  EXPECT_TRUE(scene->ui_layer()->spectating());
  const QWidget* room_screen = cal.main()->lobby_room();
  EXPECT_TRUE(room_screen == nullptr || !room_screen->isVisible());
  // The store's match data names no players: each side shows its fighter's name.
  for (int side : {1, 2}) EXPECT_EQ(scene->hud()->side(side).username.text.toStdString(), "BaseChar") << side;
  // It follows the turns the peers play after it: later frames reach the record the match plays, and
  // the match plays on through them.
  net::Network& session = cal.main()->online()->network();
  const auto highest = [](const engine::Dictionary& frames) {
    return std::max(sim::highest_tick(frames, 1).value_or(-1), sim::highest_tick(frames, 2).value_or(-1));
  };
  const std::int64_t accepted = highest(session.relay_spectator_frames);
  const std::int64_t bound_at = game->current_tick;
  ASSERT_TRUE(run_until([&] { return highest(scene->replays().frames()) > accepted; }, 10000))
      << "frames " << highest(session.relay_spectator_frames) << " accepted " << accepted;
  ASSERT_TRUE(run_until([&] { return watch->watched_game() == game && game->current_tick > bound_at + 10; }));
  EXPECT_TRUE(watch->watching());
  EXPECT_TRUE(cal.lobby().SPECTATING);
  store_watch = cal.main()->findChild<StoreWatch*>();
  ASSERT_NE(store_watch, nullptr);
  EXPECT_TRUE(store_watch->checking());
  hold_for_screenshot();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, StoreWindowsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
