// The store lobby browser in the game's own scaled window, against the stand-in store: lobbies that
// other clients made are found through the search and its filters, joined from their row (by code
// too), created from the form, and shown as plain text through the word filter; without the store the
// store choices say it is not running. Every press is a real pointer event on the view. The relay and
// LAN lists of the same window show their own kind of lobby row beside the store's.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/screens/lobby/LobbyEntry.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/room/LobbyRoom.h"
#include "app/screens/lobby/store/SteamLobbyList.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/shell/LobbyRoomEntry.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "sim/replay/Version.h"
#include "store/ServedStoreService.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/StoreService.h"
#include "store/lobby/SteamLobby.h"

namespace app::test {
namespace {

using engine::Variant;

// One process's store stack: the store, its start-up and the lobby service. Without a port it runs on
// the stub, as a game without the store does.
struct StoreStack {
  StoreStack(std::optional<int> port, const std::string& user, const std::string& version) {
    std::unique_ptr<store::StoreBackend> backend;
    if (port) {
      auto connected = store::StandInBackend::connect(*port, user);
      EXPECT_TRUE(connected) << (connected ? "" : connected.error());
      if (connected) backend = std::move(connected).value();
    }
    steam = std::make_unique<store::Steam>(std::move(backend));
    kestro = std::make_unique<store::SteamKestro>(*steam);
    kestro->start();
    store::LobbyHooks hooks;
    hooks.version = [version] { return version; };
    // Another client may publish whatever it likes: only the game's own stack filters what it writes.
    lobby = std::make_unique<store::SteamLobby>(*steam, *kestro, std::move(hooks));
    lobby->start();
  }
  ~StoreStack() {
    if (lobby) lobby->leave_Lobby();
    lobby.reset();
    kestro.reset();
    steam.reset();
  }
  void frame() {
    kestro->process_frame();
    lobby->process_frame(16);
  }
  // Asks for a public lobby.
  void create(const std::string& name, std::int64_t size, bool custom_characters = false) {
    lobby->LOBBY_NAME = name;
    lobby->LOBBY_CHARLOADER_ENABLED = custom_characters;
    lobby->create_lobby(store::LOBBY_AVAILABILITY::PUBLIC, size);
  }

  std::unique_ptr<store::Steam> steam;
  std::unique_ptr<store::SteamKestro> kestro;
  std::unique_ptr<store::SteamLobby> lobby;
};

class StoreBrowserTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    const engine::Expected<int> port = service_.start();
    ASSERT_TRUE(port) << port.error();
    port_ = port.value();
    ScaledWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    game_ = std::make_unique<StoreStack>(store_port(), "zoe", std::string(sim::VERSION));
    attach_store();
  }
  void TearDown() override {
    // The window goes before the store it listens to, the clients before the service.
    stop_game();
    game_.reset();
    clients_.clear();
    service_.stop();
  }
  virtual std::optional<int> store_port() const { return port_; }
  // The store and the lobby room on the window, as the game's main scene gives them.
  void attach_store() {
    main_->attach_store(*game_->steam, *game_->kestro, *game_->lobby, false);
    attach_lobby_room(*main_, *global_, *game_->lobby, ui_.get());
  }

  StoreStack& client(const std::string& user, const std::string& version = std::string(sim::VERSION)) {
    clients_.push_back(std::make_unique<StoreStack>(port_, user, version));
    return *clients_.back();
  }
  // The game's frames (events, the store's pump and the lobby) and every client's, until done.
  bool pump(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      QCoreApplication::processEvents();
      if (game_) game_->frame();
      for (auto& c : clients_) c->frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // A client's lobby made and written, with its code.
  std::string made_lobby(StoreStack& c, const std::string& name, std::int64_t size = 4,
                         bool custom_characters = false) {
    c.create(name, size, custom_characters);
    EXPECT_TRUE(pump([&] { return c.lobby->connected() && !c.lobby->get_lobby_code().empty(); }));
    return c.lobby->get_lobby_code();
  }

  void click(const QWidget* widget) {
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    mouse_->click_at(widget, QRectF(widget->rect()).center());
  }
  SteamLobbyList* browser() const { return main_->steam_lobby_list(); }
  // The browser's rows once a list has come (the connecting label gone) and the deferred rebuild ran.
  std::vector<LobbyEntry*> listed(std::size_t expected) {
    pump([&] { return !browser()->connecting_label()->isVisible() && browser()->rows().size() == expected; });
    QCoreApplication::processEvents();
    return browser()->rows();
  }
  std::vector<std::string> names(const std::vector<LobbyEntry*>& rows) const {
    std::vector<std::string> out;
    for (LobbyEntry* row : rows) out.push_back(row->name_label()->text().toStdString());
    return out;
  }
  // For a look at the screen: STILLFRAME_SHOTS=DIR keeps the window's picture there.
  void save_shot(const char* name) {
    const char* shots = std::getenv("STILLFRAME_SHOTS");
    if (!shots) return;
    QCoreApplication::processEvents();
    const QString file =
        QString("%1/%2-%3x%4.png").arg(shots, name).arg(GetParam().width()).arg(GetParam().height());
    EXPECT_TRUE(view_->grab().save(file)) << file.toStdString();
  }
  void open_browser() {
    click(main_->menus()->main_menu()->multiplayer_button());
    ASSERT_TRUE(browser()->isVisible());
    EXPECT_FALSE(main_->menus()->main_menu()->button_container()->isVisible());
  }

  std::unique_ptr<StoreStack> game_;
  std::vector<std::unique_ptr<StoreStack>> clients_;

 private:
  store::testing::ServedStoreService service_;
  int port_ = 0;
};

TEST_P(StoreBrowserTest, TheSearchAndItsFiltersFindTheLobbiesOthersMade) {
  StoreStack& ann = client("ann");
  StoreStack& bob = client("bob", "1.0.0");
  made_lobby(ann, "ann plays");
  made_lobby(bob, "bob's old mods", 4, true);
  ASSERT_NO_FATAL_FAILURE(open_browser());
  // Equal counts: the greater name first.
  EXPECT_EQ(names(listed(2)), (std::vector<std::string>{"bob's old mods", "ann plays"}));
  EXPECT_EQ(browser()->rows()[0]->charloader_label()->text(), "Yes");
  EXPECT_EQ(browser()->rows()[1]->charloader_label()->text(), "No");
  EXPECT_EQ(browser()->rows()[1]->count_label()->text(), "1/4");

  // Without lobbies that allow no custom characters only bob's is left; switching the other kind off
  // too brings those back instead, so one kind is always searched for.
  click(browser()->custom_char_off());
  EXPECT_EQ(names(listed(1)), (std::vector<std::string>{"bob's old mods"}));
  click(browser()->custom_char_on());
  EXPECT_FALSE(browser()->custom_char_on()->isChecked());
  EXPECT_TRUE(browser()->custom_char_off()->isChecked());
  EXPECT_EQ(names(listed(1)), (std::vector<std::string>{"ann plays"}));
  click(browser()->custom_char_on());
  ASSERT_EQ(listed(2).size(), 2u);

  // Another version is refused at its row, and the same-version filter leaves it out.
  click(browser()->rows()[0]);
  EXPECT_EQ(browser()->error_label()->text(), SteamLobbyList::MISMATCHED_VERSIONS_TEXT);
  EXPECT_FALSE(game_->lobby->connected());
  EXPECT_TRUE(browser()->rows()[0]->selected_flag);
  click(browser()->filter_incompatible_button());
  EXPECT_EQ(names(listed(1)), (std::vector<std::string>{"ann plays"}));
  // Refresh lists with the filters and without a code.
  click(browser()->filter_incompatible_button());
  click(browser()->refresh_button());
  EXPECT_EQ(listed(2).size(), 2u);
}

TEST_P(StoreBrowserTest, TheSortSelectorAsksAgainAndOrdersByMembersOrByName) {
  StoreStack& ann = client("ann");
  StoreStack& bob = client("bob");
  StoreStack& cat = client("cat");
  made_lobby(ann, "ann plays");
  made_lobby(cat, "cat naps");
  bob.lobby->join_lobby(ann.lobby->LOBBY_ID);
  ASSERT_TRUE(pump([&] { return ann.steam->getNumLobbyMembers(ann.lobby->LOBBY_ID) == 2; }));
  ASSERT_NO_FATAL_FAILURE(open_browser());
  EXPECT_EQ(names(listed(2)), (std::vector<std::string>{"ann plays", "cat naps"}));
  QTest::keyClick(browser()->sort_button(), Qt::Key_Down);
  ASSERT_EQ(browser()->sort_button()->currentIndex(), 1);
  EXPECT_TRUE(browser()->connecting_label()->isVisible());
  EXPECT_EQ(names(listed(2)), (std::vector<std::string>{"cat naps", "ann plays"}));
}

TEST_P(StoreBrowserTest, ALobbyCodeTypedInLowerCaseFindsItsLobbyAndTheRowJoinsIt) {
  StoreStack& ann = client("ann");
  StoreStack& bob = client("bob");
  const std::string code = made_lobby(ann, "ann plays");
  made_lobby(bob, "bob waits");
  ASSERT_EQ(code.size(), 6u);
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_EQ(listed(2).size(), 2u);

  click(browser()->code_search());
  QTest::keyClicks(browser()->code_search(), QString::fromStdString(code).toLower());
  QTest::keyClick(browser()->code_search(), Qt::Key_Return);
  std::vector<LobbyEntry*> rows = listed(1);
  ASSERT_EQ(names(rows), (std::vector<std::string>{"ann plays"}));
  EXPECT_EQ(rows[0]->lobby_id, ann.lobby->LOBBY_ID);

  click(rows[0]);
  EXPECT_EQ(browser()->selected_lobby, ann.lobby->LOBBY_ID);
  EXPECT_TRUE(browser()->lobby_connecting_label()->isVisible());
  EXPECT_FALSE(browser()->lobby_list()->isVisible());
  ASSERT_TRUE(pump([&] { return main_->lobby_room()->isVisible(); }));
  EXPECT_EQ(game_->lobby->LOBBY_ID, ann.lobby->LOBBY_ID);
  EXPECT_FALSE(browser()->isVisible());
  ASSERT_TRUE(pump([&] { return ann.lobby->get_lobby_member(game_->lobby->own_id()) != nullptr; }));
}

TEST_P(StoreBrowserTest, ALobbyMadeInTheFormIsNamedAndSizedAsAskedAndOthersFindIt) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  listed(0);
  // A blank name is the persona's lobby.
  click(browser()->lobby_name());
  QTest::keyClicks(browser()->lobby_name(), "   ");
  EXPECT_EQ(browser()->get_lobby_name(), "zoe's Lobby");
  browser()->lobby_name()->clear();
  QTest::keyClicks(browser()->lobby_name(), "  zoe's dojo  ");
  EXPECT_EQ(browser()->get_lobby_name(), "zoe's dojo");
  // Custom characters need mods: the toggle stays off.
  EXPECT_FALSE(browser()->charloader_button()->isEnabled());
  click(browser()->replay_challenge_button());
  QSlider* size = browser()->lobby_size();
  size->setValue(3);
  EXPECT_EQ(browser()->lobby_size_count()->text(), "3");
  click(browser()->create_button());
  ASSERT_TRUE(pump([&] { return main_->lobby_room()->isVisible(); }));
  store::SteamLobby& made = *game_->lobby;
  ASSERT_TRUE(made.connected());
  EXPECT_FALSE(browser()->isVisible());
  EXPECT_EQ(game_->steam->getLobbyMemberLimit(made.LOBBY_ID), 3);
  EXPECT_EQ(game_->steam->getLobbyData(made.LOBBY_ID, "name"), "zoe's dojo");
  EXPECT_EQ(game_->steam->getLobbyData(made.LOBBY_ID, "charloader"), "No");
  EXPECT_EQ(game_->steam->getLobbyData(made.LOBBY_ID, "replay_challenge"), "No");

  StoreStack& ann = client("ann");
  engine::Array found;
  ann.lobby->lobby_match_list_received.connect([&](const engine::Array& ids) { found = ids; });
  ann.lobby->request_lobby_list(made.get_lobby_code());
  ASSERT_TRUE(pump([&] { return !found.empty(); }));
  EXPECT_EQ(found[0].as_int(), made.LOBBY_ID);
}

// The notice about the lobby settings shows until the player has opened it once; the flag is saved
// with the next save of the options.
TEST_P(StoreBrowserTest, TheSettingsNoticeOpensOnceAndIsRemembered) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_TRUE(browser()->exclamation_button()->isVisible());
  EXPECT_FALSE(browser()->notice_window()->isVisible());
  click(browser()->exclamation_button());
  EXPECT_TRUE(browser()->notice_window()->isVisible());
  EXPECT_FALSE(browser()->exclamation_button()->isVisible());
  EXPECT_TRUE(global_->seen_custom_character_nag);
  click(browser()->notice_window()->findChild<QPushButton*>("CloseButton"));
  EXPECT_FALSE(browser()->notice_window()->isVisible());
  // Once the options are saved, a later run's browser has no notice button.
  ASSERT_TRUE(global_->save_options());
  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  attach_store();
  ASSERT_NO_FATAL_FAILURE(open_browser());
  EXPECT_FALSE(browser()->exclamation_button()->isVisible());
}

// A refused join says why and gives the list back, without trying the same lobby again by itself.
TEST_P(StoreBrowserTest, ARefusedJoinShowsTheReasonAndTheListAgain) {
  StoreStack& ann = client("ann");
  made_lobby(ann, "ann plays");
  ASSERT_NO_FATAL_FAILURE(open_browser());
  std::vector<LobbyEntry*> rows = listed(1);
  ASSERT_EQ(rows.size(), 1u);
  ann.lobby->leave_Lobby();
  ASSERT_TRUE(pump([&] { return game_->steam->getNumLobbyMembers(rows[0]->lobby_id) == 0; }));
  click(rows[0]);
  EXPECT_TRUE(browser()->lobby_connecting_label()->isVisible());
  ASSERT_TRUE(pump([&] { return !browser()->error_label()->text().isEmpty(); }));
  EXPECT_EQ(browser()->error_label()->text(), "This lobby no longer exists.");
  EXPECT_FALSE(browser()->lobby_connecting_label()->isVisible());
  EXPECT_TRUE(browser()->lobby_list()->isVisible());
  EXPECT_EQ(browser()->selected_lobby, 0);
  EXPECT_TRUE(listed(0).empty());
  EXPECT_FALSE(game_->lobby->connected());
  EXPECT_TRUE(browser()->isVisible());
}

// The store lists only lobbies with room, but one can fill up between the search and the reading of
// its counts: such a row is left out, or, through the full filter, faded and not to be chosen.
TEST_P(StoreBrowserTest, ALobbyFullWhenItsListArrivesIsShownOnlyThroughItsFilterAndCannotBeChosen) {
  StoreStack& ann = client("ann");
  StoreStack& bob = client("bob");
  made_lobby(ann, "ann plays", 2);
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_EQ(listed(1).size(), 1u);
  const engine::Array found{Variant(ann.lobby->LOBBY_ID)};
  bob.lobby->join_lobby(ann.lobby->LOBBY_ID);
  ASSERT_TRUE(pump([&] { return game_->steam->getNumLobbyMembers(ann.lobby->LOBBY_ID) == 2; }));

  browser()->_on_lobby_match_list_received(found);
  EXPECT_TRUE(browser()->rows().empty());
  // The full filter takes effect with the next list.
  click(browser()->filter_full_button());
  EXPECT_TRUE(browser()->rows().empty());
  browser()->_on_lobby_match_list_received(found);
  std::vector<LobbyEntry*> rows = browser()->rows();
  ASSERT_EQ(rows.size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_EQ(rows[0]->count_label()->text(), "2/2");
  EXPECT_FALSE(rows[0]->enter_enabled);
  EXPECT_DOUBLE_EQ(rows[0]->label_opacity(), LobbyEntry::DISABLED_OPACITY);
  EXPECT_EQ(rows[0]->button()->cursor().shape(), Qt::ArrowCursor);
  mouse_->move_to(rows[0], QRectF(rows[0]->rect()).center());
  EXPECT_FALSE(rows[0]->hovered());
  click(rows[0]);
  EXPECT_FALSE(rows[0]->selected_flag);
  pump([] { return false; }, 50);
  EXPECT_FALSE(game_->lobby->connected());
  EXPECT_TRUE(browser()->lobby_list()->isVisible());
}

TEST_P(StoreBrowserTest, AHostileLobbyNameShowsAsPlainTextWithItsListedWordsMasked) {
  const std::string bad = net::ProfanityFilter::arr_bad().front();
  const std::string hostile = "<b>loud</b> <img src=x> <a href='x'>" + bad + "</a>";
  StoreStack& eve = client("eve");
  made_lobby(eve, hostile);
  ASSERT_NO_FATAL_FAILURE(open_browser());
  std::vector<LobbyEntry*> rows = listed(1);
  ASSERT_EQ(rows.size(), 1u);
  QLabel* name = rows[0]->name_label();
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  const std::string shown = name->text().toStdString();
  EXPECT_EQ(shown.size(), hostile.size());
  EXPECT_EQ(shown.find(bad), std::string::npos);
  EXPECT_EQ(shown.rfind("<b>loud</b> <img src=x> <a href='x'>", 0), 0u);
  // The pointer over a row that may be chosen lights it.
  mouse_->move_to(rows[0], QRectF(rows[0]->rect()).center());
  EXPECT_TRUE(rows[0]->hovered());
}

// Back from a lobby match the main scene is made anew: its window opens the room of the lobby the
// player is still in, and another online screen leaves that lobby.
TEST_P(StoreBrowserTest, ANewWindowInALobbyOpensItsRoomAndAnotherOnlineScreenLeavesIt) {
  StoreStack& ann = client("ann");
  made_lobby(ann, "ann plays");
  game_->lobby->join_lobby(ann.lobby->LOBBY_ID);
  ASSERT_TRUE(pump([&] { return main_->lobby_room()->isVisible(); }));
  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  attach_store();
  EXPECT_FALSE(main_->lobby_room()->isVisible());
  ASSERT_TRUE(pump([&] { return main_->lobby_room()->isVisible(); }));
  EXPECT_FALSE(main_->menus()->main_menu()->isVisible());
  EXPECT_FALSE(browser()->isVisible());

  main_->relay_lobby()->steam_lobbies_requested();
  EXPECT_FALSE(game_->lobby->connected());
  EXPECT_FALSE(main_->lobby_room()->isVisible());
  EXPECT_TRUE(browser()->isVisible());
}

TEST_P(StoreBrowserTest, BackAndTheTabsLeaveTheBrowser) {
  ASSERT_NO_FATAL_FAILURE(open_browser());
  EXPECT_FALSE(browser()->steam_tab()->isEnabled());
  click(browser()->relay_tab());
  EXPECT_FALSE(browser()->isVisible());
  ASSERT_TRUE(main_->relay_lobby()->isVisible());
  click(main_->relay_lobby()->steam_tab());
  EXPECT_TRUE(browser()->isVisible());
  EXPECT_FALSE(main_->relay_lobby()->isVisible());
  click(browser()->direct_tab());
  EXPECT_TRUE(main_->lan_lobby()->isVisible());
  click(main_->lan_lobby()->steam_tab());
  ASSERT_TRUE(browser()->isVisible());
  // The direct-connection screen of the main menu has the same tabs.
  click(browser()->back_button());
  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  attach_store();
  click(main_->menus()->main_menu()->direct_connect_button());
  ASSERT_TRUE(main_->lobby()->isVisible());
  // A direct host made there ends with its screen.
  main_->lobby()->name_edit()->setText("zoe");
  main_->lobby()->port_edit()->setText("0");
  click(main_->lobby()->host_button());
  ASSERT_TRUE(main_->online()->network().multiplayer_active);
  click(main_->lobby()->steam_tab());
  EXPECT_FALSE(main_->online()->network().multiplayer_active);
  EXPECT_FALSE(main_->lobby()->isVisible());
  ASSERT_TRUE(browser()->isVisible());
  click(browser()->direct_tab());
  EXPECT_TRUE(main_->lan_lobby()->isVisible());
  EXPECT_FALSE(browser()->isVisible());
  click(main_->lan_lobby()->steam_tab());
  ASSERT_TRUE(browser()->isVisible());
  bool reloaded = false;
  QObject::connect(global_.get(), &Global::reload_requested, [&] { reloaded = true; });
  click(browser()->back_button());
  EXPECT_TRUE(reloaded);
}

// Each list builds its own kind of row: the store browser's row is one button with the lobby's columns
// and fades a full lobby; the relay and LAN lists sum a room up on one line beside "join" (and "watch"
// on the relay), and a full room keeps its colours with "join" closed.
TEST_P(StoreBrowserTest, EachLobbyListShowsItsOwnKindOfRow) {
  // No relay answers here: the relay list is filled by hand below.
  global_->relay_url = "ws://127.0.0.1:1";
  StoreStack& ann = client("ann");
  StoreStack& cat = client("cat");
  made_lobby(ann, "ann plays");
  made_lobby(cat, "cat is full", 2);
  ASSERT_NO_FATAL_FAILURE(open_browser());
  ASSERT_EQ(listed(2).size(), 2u);
  StoreStack& dan = client("dan");
  dan.lobby->join_lobby(cat.lobby->LOBBY_ID);
  ASSERT_TRUE(pump([&] { return game_->steam->getNumLobbyMembers(cat.lobby->LOBBY_ID) == 2; }));
  click(browser()->filter_full_button());
  // The store lists only lobbies with room: the full one comes as if it filled up meanwhile.
  browser()->_on_lobby_match_list_received(engine::Array{Variant(ann.lobby->LOBBY_ID), Variant(cat.lobby->LOBBY_ID)});
  const std::vector<LobbyEntry*> lobbies = listed(2);
  ASSERT_EQ(names(lobbies), (std::vector<std::string>{"cat is full", "ann plays"}));
  for (LobbyEntry* row : lobbies) {
    EXPECT_EQ(row->look(), LobbyEntry::Look::Store);
    EXPECT_EQ(row->info_label(), nullptr);
    EXPECT_TRUE(row->button()->text().isEmpty());
    EXPECT_TRUE(row->spectate_button()->isHidden());
  }
  EXPECT_EQ(lobbies[0]->count_label()->text(), "2/2");
  EXPECT_DOUBLE_EQ(lobbies[0]->label_opacity(), LobbyEntry::DISABLED_OPACITY);
  EXPECT_DOUBLE_EQ(lobbies[1]->label_opacity(), 1.0);
  save_shot("store");

  const auto room = [](const char* name, const char* code, int players) {
    return engine::Dictionary{{"code", code},       {"name", name},
                              {"players", players}, {"max_players", 2},
                              {"version", std::string(sim::VERSION)}, {"charloader_enabled", true}};
  };
  struct Case {
    RelayLobby* list;
    const char* shot;
    bool watch;
  };
  for (const Case& c : {Case{main_->relay_lobby(), "relay", true}, Case{main_->lan_lobby(), "lan", false}}) {
    SCOPED_TRACE(c.shot);
    browser()->hide();
    c.list->show_lobby();
    c.list->show_match_list = true;
    c.list->match_list = {room("Hana's dojo", "127.0.0.1:5000", 1), room("full house", "127.0.0.1:5001", 2)};
    c.list->filter_full_button()->setChecked(true);
    c.list->rebuild_rows();
    const std::vector<LobbyEntry*> rooms = c.list->rows();
    ASSERT_EQ(rooms.size(), 2u);
    for (LobbyEntry* row : rooms) {
      EXPECT_EQ(row->look(), LobbyEntry::Look::Relay);
      EXPECT_EQ(row->count_label(), nullptr);
      EXPECT_EQ(row->button()->text(), "join");
      EXPECT_EQ(!row->spectate_button()->isHidden(), c.watch);
      EXPECT_DOUBLE_EQ(row->label_opacity(), 1.0);
    }
    const bool open_first = rooms[0]->name_label()->text() == "Hana's dojo";
    LobbyEntry* open = rooms[open_first ? 0 : 1];
    LobbyEntry* full = rooms[open_first ? 1 : 0];
    EXPECT_EQ(open->info_label()->text(), QString("1/2  v%1  custom: Yes").arg(QString::fromUtf8(sim::VERSION.data(), sim::VERSION.size())));
    EXPECT_TRUE(open->button()->isEnabled());
    EXPECT_EQ(full->name_label()->text(), "full house");
    EXPECT_FALSE(full->button()->isEnabled());
    save_shot(c.shot);
    c.list->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoreBrowserTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

// The game's store on the stub: every store choice says so and nothing else changes.
class StubStoreBrowserTest : public StoreBrowserTest {
 protected:
  std::optional<int> store_port() const override { return std::nullopt; }
};

TEST_P(StubStoreBrowserTest, TheStoreChoicesSayTheStoreIsNotRunning) {
  EXPECT_NE(game_->kestro->LAST_INIT_STATUS, 1);
  EXPECT_FALSE(main_->store_lobbies_available());
  // Multiplayer goes to the relay screen, whose store tab opens the browser that says why it is idle.
  click(main_->menus()->main_menu()->multiplayer_button());
  EXPECT_FALSE(browser()->isVisible());
  ASSERT_TRUE(main_->relay_lobby()->isVisible());
  click(main_->relay_lobby()->steam_tab());
  ASSERT_TRUE(browser()->isVisible());
  EXPECT_TRUE(browser()->not_running_label()->isVisible());
  EXPECT_EQ(browser()->not_running_label()->text(), SteamLobbyList::NOT_RUNNING_TEXT);
  EXPECT_FALSE(browser()->connecting_label()->isVisible());
  EXPECT_FALSE(browser()->create_button()->isEnabled());
  EXPECT_FALSE(browser()->refresh_button()->isEnabled());
  // Presses on the idle form change nothing.
  mouse_->click_at(browser()->create_button(), QRectF(browser()->create_button()->rect()).center());
  mouse_->click_at(browser()->refresh_button(), QRectF(browser()->refresh_button()->rect()).center());
  pump([] { return false; }, 20);
  EXPECT_FALSE(game_->lobby->connected());
  EXPECT_TRUE(browser()->rows().empty());
  EXPECT_TRUE(browser()->isVisible());
  click(browser()->relay_tab());
  EXPECT_TRUE(main_->relay_lobby()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, StubStoreBrowserTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
