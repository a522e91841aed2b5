// Two machines in one process: each a main scene with its own services, its character select and its
// online match, joined by a memory link. Each side picks its own fighter and the host sends the match
// data; both matches play the same turns through the session's exchange and stay equal; a departure
// shows its text and returns to the menus.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/BaseFighterCache.h"
#include "app/PointerInput.h"
#include "app/chat/ChatWindow.h"
#include "app/core/Global.h"
#include "app/hud/PauseStyleMenu.h"
#include "app/hud/ResimRequestScreen.h"
#include "app/kit/Theme.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterDisplay.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/SelectionArt.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainScene.h"
#include "engine/ClassRegistry.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "net/MemoryLink.h"
#include "net/ModCheck.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"
#include "sim/style/StyleFiles.h"
#include "sim/style/StyleRecord.h"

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
    EXPECT_TRUE(cache_base_fighter(*global));
    window = std::make_unique<QWidget>();
    scene = new MainScene(*global, *window, nullptr, root / name / "user");
    online = new OnlineMatch(*global, *scene, window.get());
    select = new CharacterSelect(*global, nullptr, window.get());
    // The settings panel's part of the match data, as the menus give it.
    select->settings_data = [] { return engine::Dictionary{{"stage_width", 1100}, {"game_length", 600}}; };
    online->set_character_select(select);
    // The lobby the match was reached from, hidden and still listening, as in the game.
    lobby = new NetworkLobby(*global, online->network(), nullptr, window.get());
    lobby->show_lobby();
    lobby->hide();
    // The turn clocks' catch-up takes the time a frame ran late from a running clock: with a wall
    // clock that stands still, a busy machine's slow frames take nothing, and the clocks move only
    // by the frames the test steps.
    scene->ui_layer()->clocks().wall_clock_usec = [] { return std::int64_t{1'000'000}; };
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
  CharacterSelect* select = nullptr;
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
    if (!start_at_once()) return;
    guest_->online->wait_for_host();
    const engine::JsonResult data = engine::parse_json(match_text());
    ASSERT_TRUE(data);
    host_->online->start_as_host(engine::keys_to_ints(data->as_dictionary()));
  }

  virtual const char* match_text() const { return MATCH; }
  // The host's record starts the match at once, without the character select.
  virtual bool start_at_once() const { return true; }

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
  // Both machines' selects are open for the online match.
  bool selects_open() {
    return host_->select->isVisible() && guest_->select->isVisible() && !host_->select->singleplayer() &&
           !guest_->select->singleplayer();
  }
  // A machine picks the select's button at `index` for its own side.
  static std::string pick(Machine& m, std::size_t index) {
    CharacterButton* button = m.select->buttons().at(index);
    button->click();
    return m.select->get_character_data(button).get("name").as_string();
  }
  // Once both machines have loaded the locked-in match the host's start button opens: its press starts
  // the match there at once and on the guest on its next frame.
  bool press_host_start() {
    QPushButton* go = host_->select->go_button();
    if (!run_until([&] { return go->isVisible() && go->isEnabled(); }, 100)) return false;
    go->click();
    return true;
  }
  // What a machine's turn looks like, for a failure's message.
  static std::string describe_turn(Machine& m) {
    if (!m.game()) return "no match";
    const ActionPanel* own = m.scene->action_panel(m.net().player_id);
    return "tick " + std::to_string(m.game()->current_tick) +
           (m.game()->game_paused ? " paused" : " running") + (m.ui().actionable ? " actionable" : "") +
           (own->active() ? " panel-active" : "") + (own->select_button()->isEnabled() ? " select-on" : "") +
           (m.net().undo ? " undo" : "") +
           (m.game()->replay_manager && m.game()->replay_manager->resimulating ? " resimulating" : "") +
           (m.online->bound_game() == m.game() ? " bound" : " unbound");
  }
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
  // Each machine's autosave is written off its game thread, by the scene's replay writer.
  std::mutex mutex;
  std::vector<std::pair<std::filesystem::path, std::thread::id>> written;
  for (Machine* m : {host_.get(), guest_.get()}) {
    m->scene->replay_writer().set_watch([&](const sim::EncodedReplay& file) {
      std::lock_guard lock(mutex);
      written.emplace_back(file.folder, std::this_thread::get_id());
    });
  }
  // The watch goes before what it writes to, whichever way the test ends.
  struct Unwatch {
    std::array<Machine*, 2> machines;
    ~Unwatch() {
      for (Machine* m : machines) {
        m->scene->replay_writer().finish();
        m->scene->replay_writer().set_watch(nullptr);
      }
    }
  } unwatch{{host_.get(), guest_.get()}};
  Machine& quitter = GetParam() ? *guest_ : *host_;
  const std::int64_t side_out = quitter.net().player_id;
  quitter.ui()._on_forfeit_button_pressed();
  ASSERT_TRUE(run_until([&] { return host_->game()->game_finished && guest_->game()->game_finished; }));
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_TRUE(m->game()->forfeit_flag);
    EXPECT_EQ(m->game()->forfeit_player_id, side_out);
    EXPECT_EQ(m->game()->get_winner(), net::Network::opponent_player_id(side_out));
  }
  // The match's end saves its replay once on each machine, under both names, and its replay that
  // plays afterwards saves nothing more.
  for (int i = 0; i < 120; ++i) {
    host_->frame();
    guest_->frame();
  }
  for (Machine* m : {host_.get(), guest_.get()}) {
    m->scene->replay_writer().finish();
    EXPECT_TRUE(m->net().replay_saved);
    const sim::ReplayFolders folders = m->scene->replays().folders();
    {
      std::lock_guard lock(mutex);
      const auto off_thread_autosave = [&](const auto& w) {
        return w.first == folders.autosave && w.second != std::this_thread::get_id();
      };
      EXPECT_EQ(std::count_if(written.begin(), written.end(), off_thread_autosave), 1);
    }
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(folders.autosave))
      saved.push_back(entry.path().filename().string());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved.front().starts_with(host_->net().pid_to_username(1) + "_v_" +
                                          host_->net().pid_to_username(2) + "_"))
        << saved.front();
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
      {std::string(net::MAX_CHAT_MESSAGE_CHARS + 1, 'z'), "", ""},
  };
  // Closed at the start, each chat is opened as its player opens it: with the bar's chat button.
  for (Machine* m : {host_.get(), guest_.get()}) {
    ASSERT_FALSE(m->online->chat_window()->isVisible());
    auto* open_chat = m->window->findChild<QPushButton*>("BottomChatButton");
    ASSERT_NE(open_chat, nullptr);
    open_chat->click();
    ASSERT_TRUE(m->online->chat_window()->isVisible());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString host_before = host_->online->chat_window()->plain_text();
    const QString guest_before = guest_->online->chat_window()->plain_text();
    const std::int64_t serial = host_->game()->get_player(guest_side)->view.emote_serial;
    QLineEdit* input = guest_->online->chat_window()->input();
    input->setText(QString::fromStdString(c.typed));
    Q_EMIT input->returnPressed();
    // The send and the clearing of the line wait for the end of the frame.
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::processEvents();
      host_->frame();
      guest_->frame();
    }
    QCoreApplication::processEvents();
    const bool too_long = net::utf8_chars(c.typed) > net::MAX_CHAT_MESSAGE_CHARS;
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

// After a forfeit ends the match, both sides' rematch requests open the character select on both
// machines; each picks its own side and the host's new match data starts the next match on both.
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
  QSignalSpy host_select(host_->online, &OnlineMatch::character_select_requested);
  QSignalSpy guest_select(guest_->online, &OnlineMatch::character_select_requested);
  // The guest alone asks: nothing restarts.
  guest_->online->rematch_button()->click();
  EXPECT_FALSE(guest_->online->rematch_button()->isEnabled());
  for (int i = 0; i < 20; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(host_select.count() + guest_select.count(), 0);
  EXPECT_FALSE(selects_open());
  int replays_asked = 0;
  for (Machine* m : {host_.get(), guest_.get()})
    m->game()->playback_requested.connect([&replays_asked] { ++replays_asked; });
  host_->online->rematch_button()->click();
  ASSERT_TRUE(run_until([&] { return selects_open() && guest_->net().character_select_open; }));
  EXPECT_EQ(host_select.count(), 1);
  EXPECT_EQ(guest_select.count(), 1);
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_FALSE(m->online->post_game_buttons()->isVisible());
    EXPECT_FALSE(m->net().rematch_menu);
  }
  // The finished matches come to their replay behind the open selects: nothing is rebuilt over them,
  // and they go.
  ASSERT_TRUE(run_until([&] { return replays_asked >= 2; }));
  host_->frame();
  guest_->frame();
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_FALSE(m->scene->replays().playback);
    EXPECT_EQ(m->game(), nullptr);
    EXPECT_TRUE(m->select->isVisible());
  }
  const std::string guest_pick = pick(*guest_, 2);
  const std::string host_pick = pick(*host_, 1);
  ASSERT_TRUE(press_host_start());
  // A new match (it may take the old one's place in memory): unfinished and at its first turn.
  ASSERT_TRUE(run_until([&] {
    return turn_open_on_both() && !host_->game()->game_finished && !guest_->game()->game_finished;
  })) << "host: "
      << describe_turn(*host_) << "; guest: " << describe_turn(*guest_);
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_EQ(m->online->bound_game(), m->game());
    EXPECT_FALSE(m->select->isVisible());
    const engine::Dictionary chars = m->scene->match_data().get("selected_characters").as_dictionary();
    EXPECT_EQ(chars.get(host_->net().player_id).as_dictionary().get("name").as_string(), host_pick);
    EXPECT_EQ(chars.get(guest_->net().player_id).as_dictionary().get("name").as_string(), guest_pick);
  }
  ASSERT_TRUE(side(1).scene->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(side(2).scene->action_panel(2)->on_action_submitted("DashBackward"));
  const std::int64_t tick = host_->game()->current_tick;
  ASSERT_TRUE(
      run_until([&] { return host_->game()->current_tick > tick && guest_->game()->current_tick > tick; }));
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  EXPECT_EQ(sim::match_state_hash(*host_->game()), sim::match_state_hash(*guest_->game()));
}

TEST_F(OnlineMatchTest, TheTurnClocksStopWhenTheMatchEnds) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  // Both clocks run in the open turn; one side gives up in it.
  for (int i = 0; i < 30; ++i) {
    host_->frame();
    guest_->frame();
  }
  guest_->ui()._on_forfeit_button_pressed();
  ASSERT_TRUE(run_until([&] {
    return host_->online->post_game_buttons()->isVisible() && guest_->online->post_game_buttons()->isVisible();
  }));
  struct Shown {
    double left;
    QString text;
  };
  const auto shown = [](Machine& m, std::int64_t side) {
    return Shown{m.ui().clocks().clock(side).time_left(), m.ui().timer_label(side)->text()};
  };
  std::vector<Shown> at_end;
  for (Machine* m : {host_.get(), guest_.get()})
    for (std::int64_t side = 1; side <= 2; ++side) at_end.push_back(shown(*m, side));
  // Well over a second of the post-game menu, the finished match's replay included.
  for (int i = 0; i < 150; ++i) {
    host_->frame();
    guest_->frame();
  }
  std::size_t i = 0;
  for (Machine* m : {host_.get(), guest_.get()}) {
    for (std::int64_t side = 1; side <= 2; ++side, ++i) {
      SCOPED_TRACE((m == host_.get() ? "host, side " : "guest, side ") + std::to_string(side));
      EXPECT_DOUBLE_EQ(shown(*m, side).left, at_end[i].left);
      EXPECT_EQ(shown(*m, side).text, at_end[i].text);
    }
  }
}

// A match that ends by itself, by a time-out or a knock-out: both sides' rematch requests open the
// character select on both machines, and the host's start opens the next match's first turn on both.
struct MatchEndCase {
  const char* name;
  const char* match;
  const char* side1_first;  // side 1's first action; every other action is "Continue"
  const char* end_reason;
};

class MatchEndRematchTest : public OnlineMatchTest, public ::testing::WithParamInterface<MatchEndCase> {
 protected:
  const char* match_text() const override { return GetParam().match; }
};

TEST_P(MatchEndRematchTest, BothRematchRequestsAfterTheEndStartTheNextMatchOnBothMachines) {
  const MatchEndCase c = GetParam();
  bool first = true;
  ASSERT_TRUE(run_until(
      [&] {
        if (host_->game() && host_->game()->game_finished && guest_->game() && guest_->game()->game_finished)
          return true;
        if (turn_open_on_both()) {
          side(1).scene->action_panel(1)->on_action_submitted(first ? c.side1_first : "Continue");
          side(2).scene->action_panel(2)->on_action_submitted("Continue");
          first = false;
        }
        return false;
      },
      6000))
      << "host: " << describe_turn(*host_) << "; guest: " << describe_turn(*guest_);
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_FALSE(m->game()->forfeit_flag);
    EXPECT_EQ(m->game()->replay_frames.get("end_reason"), engine::Variant(c.end_reason));
  }
  ASSERT_TRUE(run_until([&] {
    return host_->online->post_game_buttons()->isVisible() &&
           guest_->online->post_game_buttons()->isVisible();
  }));
  guest_->online->rematch_button()->click();
  host_->online->rematch_button()->click();
  ASSERT_TRUE(run_until([&] { return selects_open() && guest_->net().character_select_open; }));
  pick(*guest_, 2);
  pick(*host_, 1);
  ASSERT_TRUE(press_host_start());
  ASSERT_TRUE(run_until([&] {
    return turn_open_on_both() && !host_->game()->game_finished && !guest_->game()->game_finished;
  })) << "host: "
      << describe_turn(*host_) << "; guest: " << describe_turn(*guest_);
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_EQ(m->online->bound_game(), m->game());
    EXPECT_FALSE(m->select->isVisible());
    EXPECT_FALSE(m->online->post_game_buttons()->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachEnd, MatchEndRematchTest,
    ::testing::Values(
        // Both players wait out every turn until the clock ends the match.
        MatchEndCase{"TimeOut", R"({"singleplayer": true, "selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 30})",
                     "Continue", "timeout"},
        // Side 1 throws side 2, standing within reach, and one hit knocks out.
        MatchEndCase{"KnockOut", R"({"singleplayer": true, "selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "one_hit_ko": true, "char_distance": 10})",
                     "Grab", "ko"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pause panel stands above everything while it is open: opened before the turn, it is not covered
// by the action panels that open with the turn, and its forfeit button takes the press.
TEST_F(OnlineMatchTest, ThePausePanelStaysInFrontWhileTheTurnOpensUnderIt) {
  Machine& m = *guest_;
  ASSERT_TRUE(run_until([&] { return m.game() != nullptr; }));
  m.ui().pause();
  QWidget* forfeit = m.scene->pause_panel()->findChild<QWidget*>("ForfeitButton");
  ASSERT_TRUE(forfeit->isVisible());
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  ASSERT_TRUE(m.scene->pause_panel()->isVisible());
  const QPoint middle = forfeit->mapTo(m.window.get(), forfeit->rect().center());
  QWidget* seen = m.window->childAt(middle);
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(seen == forfeit || forfeit->isAncestorOf(seen))
      << seen->metaObject()->className() << " " << seen->objectName().toStdString();
}

// Online the own panel says "YOU" and is drawn as it is; the opponent's, which only feeds the ghost,
// is drawn dimmed.
TEST_F(OnlineMatchTest, TheOwnPanelSaysYouAndTheOpponentsIsTinted) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  for (Machine* m : {host_.get(), guest_.get()}) {
    const std::int64_t own = m->net().player_id;
    const ActionPanel* mine = m->scene->action_panel(own);
    const ActionPanel* theirs = m->scene->action_panel(net::Network::opponent_player_id(own));
    EXPECT_TRUE(mine->you_label()->isVisible());
    EXPECT_EQ(mine->tint(), QColor(Qt::white));
    EXPECT_FALSE(theirs->you_label()->isVisible());
    EXPECT_EQ(theirs->tint(), QColor(ActionPanel::OPPONENT_TINT));
    // As drawn in the window: the opponent's lock-in button is the own one's colour times the tint.
    const QImage drawn = m->window->grab().toImage();
    const QColor plain = drawn.pixelColor(mine->select_button()->mapTo(m->window.get(), QPoint(5, 5)));
    const QColor dim = drawn.pixelColor(theirs->select_button()->mapTo(m->window.get(), QPoint(5, 5)));
    const std::string seen = plain.name().toStdString() + " " + dim.name().toStdString();
    EXPECT_NEAR(dim.red(), plain.red() * 0xb3 / 255, 2) << seen;
    EXPECT_NEAR(dim.blue(), plain.blue() * 0xb3 / 255, 2) << seen;
  }
}

// A peer that never answers the turn start: the waiting player sends its own again every 3 seconds,
// and once the peer comes the turn opens on both.
TEST_F(OnlineMatchTest, AWaitingPlayerResendsItsTurnStartEveryThreeSeconds) {
  int resent = 0;
  for (int i = 0; i < 600 && !(host_->game() && host_->game()->game_paused); ++i) host_->frame();
  ASSERT_TRUE(host_->game() && host_->game()->game_paused);
  UILayer::Network& ui = host_->ui().network;
  ASSERT_TRUE(ui.resend_turn_start);
  const auto send = ui.resend_turn_start;
  ui.resend_turn_start = [&resent, send](std::int64_t tick) {
    ++resent;
    send(tick);
  };
  // The guest takes no frames: nothing it sends arrives.
  for (int i = 0; i < 170; ++i) host_->frame();
  EXPECT_EQ(resent, 0);
  EXPECT_FALSE(host_->scene->action_panel(host_->net().player_id)->active());
  for (int i = 0; i < 200; ++i) host_->frame();
  EXPECT_EQ(resent, 2);
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  const int at_open = resent;
  for (int i = 0; i < 400; ++i) {
    host_->frame();
    guest_->frame();
  }
  // An open turn sends nothing more.
  EXPECT_EQ(resent, at_open);
}

// The opponent leaving at the post-game menu takes the rematch away, whichever side leaves.
class RematchDepartureTest : public OnlineMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RematchDepartureTest, HidesRematchForTheOneLeftBehind) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  guest_->ui()._on_forfeit_button_pressed();
  ASSERT_TRUE(run_until([&] {
    return host_->online->post_game_buttons()->isVisible() &&
           guest_->online->post_game_buttons()->isVisible();
  }));
  const bool guest_leaves = GetParam();
  Machine& left = guest_leaves ? *host_ : *guest_;
  EXPECT_TRUE(left.online->rematch_button()->isVisible());
  EXPECT_FALSE(left.ui().quit_on_rematch);
  (guest_leaves ? guest_link_ : host_link_)->drop();
  for (int i = 0; i < 5; ++i) left.frame();
  EXPECT_TRUE(left.ui().quit_on_rematch);
  EXPECT_FALSE(left.online->rematch_button()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EachSide, RematchDepartureTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "GuestLeaves" : "HostLeaves"; });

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

// The first match through the character select on both machines, either side picking first.
class OnlineSelectTest : public OnlineMatchTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool start_at_once() const override { return false; }
};

TEST_P(OnlineSelectTest, EachSidePicksItsOwnFighterAndTheHostsDataStartsBoth) {
  host_->net().begin_game();
  ASSERT_TRUE(run_until([&] { return selects_open(); }, 100));
  for (Machine* m : {host_.get(), guest_.get()}) {
    const int own = static_cast<int>(m->net().player_id);
    // Only the own side is chosen here, and no start button: the host's data starts the match.
    EXPECT_EQ(m->select->current_player(), own);
    EXPECT_FALSE(m->select->go_button()->isVisible());
    EXPECT_TRUE(m->select->display(own)->character_label()->isVisible());
    // The opponent's panel stands ready for its pick: in view, empty, without the menus.
    EXPECT_TRUE(m->select->display(3 - own)->character_label()->isVisible());
    EXPECT_TRUE(m->select->display(3 - own)->character_label()->text().isEmpty());
    EXPECT_FALSE(m->select->display(3 - own)->style_menu_button()->isVisible());
  }
  const bool guest_first = GetParam();
  Machine& first = guest_first ? *guest_ : *host_;
  Machine& second = guest_first ? *host_ : *guest_;
  const int first_side = static_cast<int>(first.net().player_id);
  const std::string first_pick = pick(first, 2);
  ASSERT_TRUE(
      run_until([&] { return second.select->selected_characters().get(first_side).is_dictionary(); }, 100));
  // The pick is shown on the other machine on the picker's side, the picker's buttons are off, and
  // nothing starts with one pick in.
  EXPECT_EQ(second.select->selected_characters().get(first_side).as_dictionary().get("name"),
            engine::Variant(first_pick));
  EXPECT_EQ(second.select->display(first_side)->character_label()->text().toStdString(),
            second.global->characters().registry().shown_name(first_pick));
  EXPECT_TRUE(second.select->display(first_side)->character_label()->isVisible());
  EXPECT_FALSE(second.select->display(first_side)->character_portrait()->portrait().is_null());
  // The picker waits, and says so.
  EXPECT_EQ(first.select->selecting_label()->text(), CharacterSelect::WAITING_PICK_PROMPT);
  EXPECT_FALSE(second.select->selection_art()->portrait(first_side).is_null());
  EXPECT_TRUE(second.select->selection_art()->portrait(3 - first_side).is_null());
  for (CharacterButton* b : first.select->buttons()) EXPECT_FALSE(b->isEnabled());
  for (CharacterButton* b : second.select->buttons()) EXPECT_TRUE(b->isEnabled());
  for (int i = 0; i < 20; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(host_->game(), nullptr);
  EXPECT_EQ(guest_->game(), nullptr);
  const std::string second_pick = pick(second, 4);
  // Locked in: the host's start button opens once the guest has loaded the match; the guest has none,
  // and nothing starts before the press.
  QPushButton* go = host_->select->go_button();
  ASSERT_TRUE(run_until([&] { return go->isVisible() && go->isEnabled(); }, 100));
  EXPECT_FALSE(guest_->select->go_button()->isVisible());
  // Both say where the match stands: the host is to press start, the guest waits for it.
  EXPECT_EQ(host_->select->selecting_label()->text(), CharacterSelect::READY_PROMPT);
  EXPECT_EQ(guest_->select->selecting_label()->text(), CharacterSelect::WAITING_HOST_PROMPT);
  for (int i = 0; i < 20; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(host_->game(), nullptr);
  EXPECT_EQ(guest_->game(), nullptr);
  EXPECT_TRUE(selects_open());
  go->click();
  // The host's match starts at once, the guest's on the frame after the press reached it.
  EXPECT_FALSE(host_->select->isVisible());
  EXPECT_TRUE(guest_->select->isVisible());
  guest_->frame();
  guest_->frame();
  EXPECT_FALSE(guest_->select->isVisible());
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  EXPECT_TRUE(host_->select->match_data_sent());
  EXPECT_FALSE(guest_->select->match_data_sent());
  for (Machine* m : {host_.get(), guest_.get()}) {
    EXPECT_FALSE(m->select->isVisible());
    const engine::Dictionary& data = m->scene->match_data();
    const engine::Dictionary chars = data.get("selected_characters").as_dictionary();
    EXPECT_EQ(chars.get(first.net().player_id).as_dictionary().get("name").as_string(), first_pick);
    EXPECT_EQ(chars.get(second.net().player_id).as_dictionary().get("name").as_string(), second_pick);
    EXPECT_EQ(data.get("singleplayer"), engine::Variant(false));
    EXPECT_TRUE(data.get("seed").is_int());
  }
  EXPECT_EQ(host_->scene->match_data().get("seed"), guest_->scene->match_data().get("seed"));
  ASSERT_TRUE(side(1).scene->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(side(2).scene->action_panel(2)->on_action_submitted("DashForward"));
  const std::int64_t tick = host_->game()->current_tick;
  ASSERT_TRUE(
      run_until([&] { return host_->game()->current_tick > tick && guest_->game()->current_tick > tick; }));
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  EXPECT_EQ(sim::match_state_hash(*host_->game()), sim::match_state_hash(*guest_->game()));
}

INSTANTIATE_TEST_SUITE_P(EitherFirst, OnlineSelectTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "GuestFirst" : "HostFirst"; });

// Each machine's player picks a style of its own files for its own side, one fixed, one drawn from a list:
// the pick travels with the character, and both machines start with the same styles.
TEST_F(OnlineSelectTest, EachSidesStyleFromItsOwnFilesReachesBothMatches) {
  const auto save = [](Machine& m, const char* name, engine::Color color) {
    const sim::StyleResult record =
        sim::sanitize_style(engine::Dictionary{{"style_name", name}, {"character_color", color}});
    ASSERT_TRUE(record);
    ASSERT_TRUE(sim::save_style(*record, m.global->data_dir() / "custom"));
  };
  ASSERT_NO_FATAL_FAILURE(save(*host_, "Host Red", {1, 0, 0, 1}));
  ASSERT_NO_FATAL_FAILURE(save(*guest_, "Guest Blue", {0, 0, 1, 1}));
  ASSERT_NO_FATAL_FAILURE(save(*guest_, "Guest Teal", {0, 1, 1, 1}));
  const std::filesystem::path lists = guest_->global->data_dir() / "lists" / "custom";
  std::filesystem::create_directories(lists);
  std::ofstream(lists / "mine.qvrlist") << R"({"list_name":"mine","active":["Guest Blue","Guest Teal"]})";

  host_->net().begin_game();
  ASSERT_TRUE(run_until([&] { return selects_open(); }, 100));
  for (Machine* m : {host_.get(), guest_.get()}) {
    const int own = static_cast<int>(m->net().player_id);
    EXPECT_TRUE(m->select->display(own)->style_menu_button()->isVisible());
    EXPECT_FALSE(m->select->display(3 - own)->style_menu_button()->isVisible());
  }
  CharacterDisplay* host_panel = host_->select->display(static_cast<int>(host_->net().player_id));
  host_panel->style_menu_button()->click();
  ASSERT_EQ(host_panel->style_items().size(), 2u);
  host_panel->style_items()[1]->click();
  CharacterDisplay* guest_panel = guest_->select->display(static_cast<int>(guest_->net().player_id));
  guest_panel->random_menu_button()->click();
  ASSERT_EQ(guest_panel->random_items().size(), 2u);
  guest_panel->random_items()[1]->click();
  pick(*host_, 0);
  pick(*guest_, 1);
  ASSERT_TRUE(press_host_start());
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  const engine::Variant host_styles = host_->scene->match_data().get("selected_styles");
  EXPECT_EQ(host_styles, guest_->scene->match_data().get("selected_styles"));
  ASSERT_TRUE(host_styles.is_dictionary());
  const auto name_on = [&](std::int64_t s) {
    const engine::Variant style = host_styles.as_dictionary().get(s);
    return style.is_dictionary() ? style.as_dictionary().get("style_name").as_string()
                                 : std::string("(none)");
  };
  EXPECT_EQ(name_on(host_->net().player_id), "Host Red");
  const std::string drawn = name_on(guest_->net().player_id);
  EXPECT_TRUE(drawn == "Guest Blue" || drawn == "Guest Teal") << drawn;
  for (Machine* m : {host_.get(), guest_.get()})
    for (std::int64_t s : {1, 2})
      EXPECT_EQ(m->game()->get_player(s)->applied_style.as_dictionary().get("style_name").as_string(),
                name_on(s));
}

class SelectOnceTest : public OnlineMatchTest {
 protected:
  bool start_at_once() const override { return false; }
  // Both selects open and the guest has picked; gives the guest's pick.
  std::string open_and_pick_on_guest() {
    host_->net().begin_game();
    EXPECT_TRUE(run_until([&] { return selects_open(); }, 100));
    const std::string chosen = pick(*guest_, 2);
    EXPECT_TRUE(run_until(
        [&] { return host_->select->selected_characters().get(guest_->net().player_id).is_dictionary(); },
        100));
    return chosen;
  }
};

// A host whose match does not hold the guest's pick: the guest starts nothing, says why on its screen
// and leaves the session.
TEST_F(SelectOnceTest, AHostsMatchWithoutTheGuestsPickStartsNothingThere) {
  const std::string guest_pick = open_and_pick_on_guest();
  const std::string other =
      host_->select->get_character_data(host_->select->buttons().at(3)).get("name").as_string();
  ASSERT_NE(other, guest_pick);
  const engine::Dictionary wrong{
      {"seed", 4},
      {"selected_characters",
       engine::Dictionary{{guest_->net().player_id, engine::Dictionary{{"name", other}}},
                          {host_->net().player_id, engine::Dictionary{{"name", other}}}}}};
  host_->net().rpc_("send_match_data", {wrong});
  for (int i = 0; i < 30; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(guest_->game(), nullptr);
  EXPECT_FALSE(guest_->net().multiplayer_active);
  EXPECT_TRUE(guest_->select->isVisible());
  EXPECT_TRUE(guest_->select->refusal_label()->isVisible());
  EXPECT_EQ(guest_->select->refusal_label()->text().toStdString(), std::string(net::PICK_MISMATCH_TEXT));
}

// Either machine lacking the locked-in match's characters: both screens say who lacks which, the
// host's start stays closed, and no match starts on either.
class LackingCharactersTest : public SelectOnceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LackingCharactersTest, BothScreensSayWhoLacksThemAndNothingStarts) {
  const bool guest_lacks = GetParam();
  Machine& lacking = guest_lacks ? *guest_ : *host_;
  Machine& other = guest_lacks ? *host_ : *guest_;
  lacking.net().load_match_characters = [](const engine::Dictionary&) {
    return std::vector<std::string>{"Pirate"};
  };
  open_and_pick_on_guest();
  pick(*host_, 1);
  for (int i = 0; i < 30; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(lacking.select->refusal_label()->text().toStdString(),
            std::string(net::SPECTATE_MISSING_MODS_TEXT) + "Pirate");
  EXPECT_EQ(other.select->refusal_label()->text().toStdString(),
            std::string(net::OPPONENT_MISSING_MODS_TEXT) + "Pirate");
  QPushButton* go = host_->select->go_button();
  EXPECT_FALSE(go->isVisible() && go->isEnabled());
  // Even a press made by hand starts nothing.
  host_->select->go();
  for (int i = 0; i < 10; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(host_->game(), nullptr);
  EXPECT_EQ(guest_->game(), nullptr);
  EXPECT_TRUE(selects_open());
}

INSTANTIATE_TEST_SUITE_P(EitherMachine, LackingCharactersTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "GuestLacks" : "HostLacks"; });

// The host's match carries the mods that change it: a guest running another package of a mod refuses
// it at the lock-in, both screens name the difference, and neither starts.
TEST_F(SelectOnceTest, AGuestWithOtherModsThanTheHostsMatchStartsNeither) {
  const auto mod = [](char digit) {
    return engine::Array{engine::Variant(
        engine::Dictionary{{"name", "grapple"}, {"version", "1.0"}, {"hash", std::string(32, digit)}})};
  };
  host_->net().match_mods = mod('a');
  guest_->net().match_mods = mod('b');
  open_and_pick_on_guest();
  pick(*host_, 1);
  for (int i = 0; i < 30; ++i) {
    host_->frame();
    guest_->frame();
  }
  const std::string refusal = std::string(net::MODS_DIFFER_TEXT) + "grapple (diff. versions)";
  EXPECT_EQ(host_->select->refusal_label()->text().toStdString(), refusal);
  EXPECT_EQ(guest_->select->refusal_label()->text().toStdString(), refusal);
  host_->select->go();
  for (int i = 0; i < 10; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_EQ(host_->game(), nullptr);
  EXPECT_EQ(guest_->game(), nullptr);
}

// Without turn clocks: a clock that runs out during the long wait would lock the other side in.
constexpr const char* UNTIMED_MATCH =
    R"({"singleplayer": true, "selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "timer_mode": "none"})";

class ResyncOnlineMatchTest : public OnlineMatchTest {
 protected:
  const char* match_text() const override { return UNTIMED_MATCH; }
};

// The host waits after its lock-in until its resync button shows; the guest agrees, and both machines
// rebuild the match from the host's record, open the same turn afresh and play on alike.
TEST_F(ResyncOnlineMatchTest, AnAgreedResyncRebuildsBothMatchesAndTheTurnOpensAfresh) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  ASSERT_TRUE(side(1).scene->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(side(2).scene->action_panel(2)->on_action_submitted("DashBackward"));
  std::int64_t tick = host_->game()->current_tick;
  ASSERT_TRUE(run_until([&] { return host_->game()->current_tick > tick && turn_open_on_both(); }));
  tick = host_->game()->current_tick;

  QPushButton* button = host_->online->resync_button();
  const std::int64_t host_side = host_->net().player_id;
  ASSERT_TRUE(host_->scene->action_panel(host_side)->on_action_submitted("DashBackward"));
  ASSERT_FALSE(host_->scene->action_panel(host_side)->select_button()->isEnabled());
  // Able to act, or not yet waiting long enough: no button.
  for (int i = 0; i < static_cast<int>(OnlineMatch::RESYNC_BUTTON_SECONDS * 60) - 30; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_FALSE(button->isVisible());
  ASSERT_TRUE(run_until([&] { return button->isVisible(); }, 60));
  EXPECT_EQ(host_->game()->current_tick, tick);
  // Each machine's stalled match asks for its rebuild once.
  int rebuilds[2] = {0, 0};
  host_->game()->playback_requested.connect([&rebuilds] { ++rebuilds[0]; });
  guest_->game()->playback_requested.connect([&rebuilds] { ++rebuilds[1]; });
  button->click();
  EXPECT_FALSE(button->isEnabled());
  ResimRequestScreen* prompt = guest_->scene->resim_request_screen();
  ASSERT_TRUE(run_until([&] { return prompt->isVisible(); }, 100));
  prompt->yes_button()->click();
  // Rebuilt (a new match may take the old one's place in memory): the host's lock-in is open again.
  ASSERT_TRUE(run_until([&] {
    return turn_open_on_both() && host_->scene->action_panel(host_side)->select_button()->isEnabled();
  })) << "host: "
      << describe_turn(*host_) << "; guest: " << describe_turn(*guest_);
  EXPECT_EQ(rebuilds[0], 1);
  EXPECT_EQ(rebuilds[1], 1);
  // The session hears of the opened turn on each machine's next frame.
  host_->frame();
  guest_->frame();
  for (Machine* m : {host_.get(), guest_.get()}) {
    SCOPED_TRACE(m == host_.get() ? "host" : "guest");
    EXPECT_EQ(m->online->bound_game(), m->game());
    EXPECT_EQ(m->game()->current_tick, tick);
    EXPECT_FALSE(m->net().undo);
    EXPECT_FALSE(m->net().auto_);
    EXPECT_EQ(m->net().resim_target_tick, -1);
    EXPECT_FALSE(m->game()->replay_manager->resimulating);
    EXPECT_FALSE(m->game()->replay_manager->playback);
    EXPECT_FALSE(m->online->resync_button()->isVisible());
  }
  EXPECT_EQ(sim::match_state_hash(*host_->game()), sim::match_state_hash(*guest_->game()));
  // The stalled lock-in is gone: both lock in afresh and the match goes on alike.
  ASSERT_TRUE(side(1).scene->action_panel(1)->on_action_submitted("DashForward"));
  ASSERT_TRUE(side(2).scene->action_panel(2)->on_action_submitted("DashForward"));
  ASSERT_TRUE(
      run_until([&] { return host_->game()->current_tick > tick && guest_->game()->current_tick > tick; }));
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  EXPECT_EQ(host_->game()->current_tick, guest_->game()->current_tick);
  EXPECT_EQ(sim::match_state_hash(*host_->game()), sim::match_state_hash(*guest_->game()));
  // What both recorded last is the new pair, not the stalled lock-in.
  for (Machine* m : {host_.get(), guest_.get()}) {
    const engine::Dictionary& frames = m->game()->replay_manager->frames();
    for (int s : {1, 2}) {
      const std::optional<std::int64_t> last = sim::highest_tick(frames, s);
      ASSERT_TRUE(last && *last >= tick) << s;
      EXPECT_EQ(sim::side_actions(frames, s)->get(*last).as_dictionary().get("action"),
                engine::Variant("DashForward"))
          << s;
    }
  }
}

// Both sides wear a style: side 1's lets others save it, side 2's does not.
constexpr const char* STYLE_MATCH =
    R"({"singleplayer": true, "selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600,
  "selected_styles": {"1": {"style_name": "open/one", "allow_others_save": true},
  "2": {"style_name": "fire", "allow_others_save": false}}})";

class StyleSaveTest : public OnlineMatchTest, public ::testing::WithParamInterface<bool> {
 protected:
  const char* match_text() const override { return STYLE_MATCH; }
  static std::filesystem::path style_file(Machine& m, const std::string& name) {
    return m.scene->replays().folders().root.parent_path() / "custom" / (name + ".style");
  }
};

// A style its owner keeps is saved only once the owner said yes in its chat; the owner is asked once
// a match, and the answer reaches both chats. Styles the viewer may save are saved at once.
TEST_P(StyleSaveTest, AKeptStyleIsSavedOnlyWithItsOwnersYes) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  Machine& owner = side(2);
  Machine& viewer = side(1);
  ASSERT_FALSE(owner.game()->get_player(2)->applied_style.is_nil());
  // The viewer's own style, and a style that lets others save it, need no one's leave.
  EXPECT_EQ(viewer.online->save_player_style(1).toStdString(), "saved p1 style as open_one.style");
  EXPECT_TRUE(std::filesystem::exists(style_file(viewer, "open_one")));
  EXPECT_EQ(owner.online->save_player_style(1).toStdString(), "saved p1 style as open_one.style");
  EXPECT_EQ(owner.online->save_player_style(1).toStdString(), "saved p1 style as open_one2.style");

  EXPECT_EQ(viewer.online->save_player_style(2).toStdString(), "asked p2 for permission...");
  EXPECT_EQ(viewer.online->save_player_style(2).toStdString(), "");
  ChatWindow& owner_chat = *owner.online->chat_window();
  ASSERT_TRUE(run_until([&] { return owner_chat.style_request_pending(); }, 100));
  EXPECT_TRUE(owner_chat.plain_text().endsWith(
      QString::fromStdString(":: " + viewer.net().player_name + " wants to save your style, \"fire\"")))
      << owner_chat.plain_text().toStdString();
  EXPECT_TRUE(owner_chat.style_prompt()->isVisible());
  // The viewer's own chat asks nothing: its side is not the one asked about.
  EXPECT_FALSE(viewer.online->chat_window()->style_request_pending());
  EXPECT_FALSE(std::filesystem::exists(style_file(viewer, "fire")));

  const bool allowed = GetParam();
  (allowed ? owner_chat.style_yes_button() : owner_chat.style_no_button())->click();
  EXPECT_FALSE(owner_chat.style_prompt()->isVisible());
  const std::string verdict = allowed ? "granted" : "denied";
  EXPECT_TRUE(owner_chat.plain_text().endsWith(
      QString::fromStdString(":: " + verdict + " save permission to " + viewer.net().player_name + ".")))
      << owner_chat.plain_text().toStdString();
  ASSERT_TRUE(run_until(
      [&] {
        return viewer.online->chat_window()->plain_text().endsWith(
            QString::fromStdString(":: p2 " + verdict + " save permission."));
      },
      100));
  EXPECT_EQ(std::filesystem::exists(style_file(viewer, "fire")), allowed);
  EXPECT_EQ(viewer.scene->save_replay_label()->text().toStdString() == "saved p2 style as fire.style",
            allowed);
  // A repeated answer saves nothing more.
  owner.net().answer_style_save(2, 0, viewer.net().player_name, true);
  for (int i = 0; i < 10; ++i) {
    host_->frame();
    guest_->frame();
  }
  EXPECT_FALSE(std::filesystem::exists(style_file(viewer, "fire2")));
  EXPECT_EQ(std::filesystem::exists(style_file(viewer, "fire")), allowed);
}

INSTANTIATE_TEST_SUITE_P(EitherAnswer, StyleSaveTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

// The pause panel's style menu, as the player uses it: it takes the place of the panel's controls,
// saves the own style under the typed name, asks the owner of a kept one (whose button then stays off
// for the match) and gives the panel back as it was.
class StyleMenuTest : public OnlineMatchTest {
 protected:
  const char* match_text() const override { return STYLE_MATCH; }
};

TEST_F(StyleMenuTest, SavesAndAsksFromThePausePanel) {
  ASSERT_TRUE(run_until([&] { return turn_open_on_both(); }));
  Machine& viewer = side(1);
  PauseStyleMenu& menu = *viewer.ui().style_menu();
  QWidget* panel = viewer.scene->pause_panel();
  viewer.ui().pause();
  ASSERT_TRUE(panel->isVisible());
  // Online the forfeit stands where quit would be.
  QWidget* quit = panel->findChild<QWidget*>("QuitToMainMenuButton");
  QWidget* forfeit = panel->findChild<QWidget*>("ForfeitButton");
  ASSERT_TRUE(forfeit->isVisible());
  ASSERT_FALSE(quit->isVisible());
  menu.save_styles_button()->click();
  for (const char* name : PauseStyleMenu::MAIN_CONTROLS) {
    if (QWidget* control = panel->findChild<QWidget*>(name)) {
      EXPECT_FALSE(control->isVisible()) << name;
    }
  }
  for (QWidget* control :
       {static_cast<QWidget*>(menu.style_name()), static_cast<QWidget*>(menu.save_button(1)),
        static_cast<QWidget*>(menu.save_button(2)), static_cast<QWidget*>(menu.back_button())})
    EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();

  QLabel* label = viewer.scene->save_replay_label();
  menu.style_name()->setText("  mine  ");
  menu.save_button(1)->click();
  EXPECT_EQ(label->text().toStdString(), "saved p1 style as mine.style");
  menu.style_name()->clear();
  menu.save_button(1)->click();
  EXPECT_EQ(label->text().toStdString(), "saved p1 style as open_one.style");
  menu.save_button(2)->click();
  EXPECT_EQ(label->text().toStdString(), "asked p2 for permission...");
  EXPECT_FALSE(menu.save_button(2)->isEnabled());
  EXPECT_TRUE(menu.save_button(1)->isEnabled());
  ASSERT_TRUE(run_until([&] { return side(2).online->chat_window()->style_request_pending(); }, 100));

  // Back: the panel as it was, the forfeit shown and quit still hidden.
  menu.back_button()->click();
  EXPECT_FALSE(menu.active());
  EXPECT_TRUE(forfeit->isVisible());
  EXPECT_FALSE(quit->isVisible());
  EXPECT_TRUE(panel->findChild<QWidget*>("ResumeButton")->isVisible());
  EXPECT_FALSE(menu.style_name()->isVisible());
  // Hiding the panel inside the menu leaves it: the panel opens on its own controls.
  menu.save_styles_button()->click();
  ASSERT_TRUE(menu.active());
  viewer.ui().pause();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(menu.active());
  viewer.ui().pause();
  EXPECT_TRUE(panel->findChild<QWidget*>("SaveStylesButton")->isVisible());
  EXPECT_FALSE(menu.save_button(1)->isVisible());
}

// A solo match with styles, paused with the style menu open on its save page.
class PauseStyleMenuOffline : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    machine_ = std::make_unique<Machine>(std::filesystem::path(dir_.path().toStdString()), "solo");
    Machine& solo = *machine_;
    const engine::JsonResult data = engine::parse_json(STYLE_MATCH);
    ASSERT_TRUE(data);
    solo.scene->_on_match_ready(engine::keys_to_ints(data->as_dictionary()));
    for (int i = 0; i < 5; ++i) solo.frame();
    ASSERT_NE(solo.game(), nullptr);
    solo.ui().pause();
    solo.ui().style_menu()->save_styles_button()->click();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Machine> machine_;
};

// Offline both fighters are the player's: either style is saved without asking, a kept one too.
TEST_F(PauseStyleMenuOffline, SavesEitherSidesStyleWithoutAsking) {
  Machine& solo = *machine_;
  PauseStyleMenu& menu = *solo.ui().style_menu();
  menu.save_button(2)->click();
  EXPECT_EQ(solo.scene->save_replay_label()->text().toStdString(), "saved p2 style as fire.style");
  menu.save_button(2)->click();
  EXPECT_EQ(solo.scene->save_replay_label()->text().toStdString(), "saved p2 style as fire2.style");
  EXPECT_TRUE(menu.save_button(2)->isEnabled());
}

// The name a style is saved under follows the style files' one naming rule, inside "custom" whatever is
// typed, and a long name taken already still finds a free one (the number is not cut off again).
TEST_F(PauseStyleMenuOffline, SavesUnderASafeFreeNameInsideCustom) {
  Machine& solo = *machine_;
  PauseStyleMenu& menu = *solo.ui().style_menu();
  const std::filesystem::path custom = solo.scene->replays().folders().root.parent_path() / "custom";
  const std::string long_name(120, 'x');
  const std::string cut(sim::MAX_STYLE_NAME_BYTES, 'x');
  const std::string room(sim::MAX_STYLE_NAME_BYTES - 10, 'x');
  const struct {
    std::string typed;
    std::string file;  // the stem written
  } cases[] = {
      {"..", "__"},
      {"../../outside", "___.._outside"},
      {"a/b\\c", "a_b_c"},
      {".hidden", "_hidden"},
      {long_name, cut},
      {long_name, room + "2"},
      {long_name, room + "3"},
  };
  for (const auto& c : cases) {
    menu.style_name()->setText(QString::fromStdString(c.typed));
    menu.save_button(1)->click();
    EXPECT_EQ(solo.scene->save_replay_label()->text().toStdString(), "saved p1 style as " + c.file + ".style")
        << c.typed;
    EXPECT_TRUE(std::filesystem::exists(custom / (c.file + ".style"))) << c.typed;
  }
  // Nothing was written beside "custom".
  for (const auto& entry : std::filesystem::directory_iterator(custom.parent_path()))
    EXPECT_NE(entry.path().extension(), ".style") << entry.path();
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
