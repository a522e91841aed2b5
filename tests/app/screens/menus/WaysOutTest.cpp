// The ways out of a match, through the real main window in the real game view at both of its sizes
// (1280x720, scaled 2x, and 640x360): the post-game menu's Quit after a single-player match, one log
// line per match however often its replay loops, a refused match or replay back at the menu it came
// from with the reason, the offline chat closed by Escape, and the end of an opened replay said.
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MenuFixture.h"
#include "app/core/Hotkeys.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/replays/ReplayButton.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SceneView.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* SHORT_MATCH =
    R"({"selected_characters": {"1": {"name": "Ninja"}, "2": {"name": "Robot"}},
        "seed": 5, "stage_width": 1100, "game_length": 40})";

class WaysOutTest : public MenuFixture, public ::testing::WithParamInterface<QSize> {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    view_ = std::make_unique<SceneView>(*global_);
    view_->resize(GetParam());
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    open_main_scene();
  }
  void TearDown() override {
    view_->change_scene(nullptr);
    delete window_;
    view_.reset();
  }

  void open_main_scene() {
    window_ = new MainWindow(*global_, hotkeys_.get(), nullptr);
    view_->change_scene(window_);
    QCoreApplication::processEvents();
  }
  // What Application does on a reload.
  void reload() {
    view_->change_scene(nullptr);
    MainWindow::detach_character_select(*global_);
    delete window_;
    open_main_scene();
  }
  fs::path user() const { return fs::path(dir_.path().toStdString()); }
  MainScene* scene() const { return window_->scene(); }

  // A click where the player sees the widget: its centre mapped through the view's scale.
  void click(const QWidget* widget) {
    ASSERT_TRUE(widget->isVisible());
    const QPointF in_canvas = widget->mapTo(view_->canvas(), QPointF(widget->rect().center()));
    const QPoint at = view_->mapFromScene(in_canvas);
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, at);
  }
  // The widget the view shows at a point of the canvas, as the pointer would find it.
  QWidget* widget_at(QPointF in_canvas) const { return view_->canvas()->childAt(in_canvas.toPoint()); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = user() / name;
    std::ofstream(path) << text;
    return path;
  }

  // Frames until the predicate holds; both sides press on with "Continue" at each turn.
  template <typename Until>
  bool play(Until until, int frames = 20000) {
    for (int i = 0; i < frames; ++i) {
      if (until()) return true;
      sim::Game* game = scene()->game();
      if (!game) return false;
      if (game->p1_turn && game->p2_turn && !scene()->replays().playback) {
        game->p1()->on_action_selected("Continue", {}, {});
        game->p2()->on_action_selected("Continue", {}, {});
      }
      scene()->physics_frame();
    }
    return until();
  }

  std::unique_ptr<Hotkeys> hotkeys_;
  std::unique_ptr<SceneView> view_;
  MainWindow* window_ = nullptr;
};

TEST_P(WaysOutTest, ASinglePlayerMatchEndsOnAPostGameMenuWithQuitOnly) {
  engine::LogCapture log;
  ASSERT_TRUE(scene()->open_match_file(write("short.json", SHORT_MATCH)));
  QWidget* post_game = window_->online()->post_game_buttons();
  ASSERT_NE(post_game, nullptr);
  EXPECT_FALSE(post_game->isVisible());
  ASSERT_TRUE(play([&] { return scene()->game()->game_finished; }));
  scene()->physics_frame();
  ASSERT_TRUE(post_game->isVisible());
  EXPECT_FALSE(window_->online()->rematch_button()->isVisible());
  QPushButton* quit = window_->post_game_quit_button();
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->objectName(), "QuitButton");

  // The end replays for ever; the menu stays, and the end is logged once.
  int ends = 0;
  QObject::connect(scene()->ui_layer(), &UILayer::match_ended, [&] { ++ends; });
  ASSERT_TRUE(play([&] { return ends >= 2; }));
  EXPECT_TRUE(post_game->isVisible());
  std::size_t logged = 0;
  for (const engine::LogLine& line : log.lines())
    if (line.text().find("match ended") != std::string::npos) ++logged;
  EXPECT_EQ(logged, 1u);

  // The button is reached by the pointer where it is drawn, and it leaves.
  EXPECT_EQ(widget_at(quit->mapTo(view_->canvas(), QPointF(quit->rect().center()))), quit);
  int reloads = 0;
  QObject::connect(global_.get(), &Global::reload_requested, [&] { ++reloads; });
  click(quit);
  EXPECT_EQ(reloads, 1);
}

TEST_P(WaysOutTest, QuittingAReplayWatchedFromTheBrowserGoesBackToTheBrowser) {
  bool reload_asked = false;
  const auto watch_reloads = [&] {
    QObject::connect(global_.get(), &Global::reload_requested, window_, [&] { reload_asked = true; });
  };
  // A quit's reload, once the press is over, as the game's next frame does it.
  const auto quit_by = [&](QPushButton* button) {
    ASSERT_NE(button, nullptr);
    reload_asked = false;
    click(button);
    ASSERT_TRUE(reload_asked);
    reload();
    watch_reloads();
  };
  watch_reloads();
  ASSERT_TRUE(scene()->open_match_file(write("short.json", SHORT_MATCH)));
  ASSERT_TRUE(play([&] { return window_->post_game_quit_button()->isVisible(); }));
  ASSERT_TRUE(scene()->replays().save_replay(scene()->match_data(), "watched"));
  // The match itself came from the menu: its quit goes back there.
  ASSERT_NO_FATAL_FAILURE(quit_by(window_->post_game_quit_button()));
  ASSERT_TRUE(window_->menus()->main_menu()->isVisible());
  EXPECT_FALSE(window_->replay_browser()->isVisible());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    click(window_->menus()->main_menu()->replay_button());
    ReplayWindow* browser = window_->replay_browser();
    ASSERT_TRUE(browser->isVisible());
    ReplayButton* row = nullptr;
    for (int i = 0; i < 2000 && !row; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      for (ReplayButton* r : browser->rows_in_order())
        if (r->button()->text() == "watched") row = r;
    }
    ASSERT_NE(row, nullptr);
    click(row->button());
    scene()->end_frame();
    ASSERT_NE(scene()->game(), nullptr) << scene()->error_label()->text().toStdString();
    ASSERT_TRUE(scene()->replays().playback);
    // Quit from the pause panel mid-replay, then from the post-game menu at its end.
    if (round == 0) {
      QTest::keyClick(window_, Qt::Key_Escape);
      ASSERT_TRUE(scene()->pause_panel()->isVisible());
      ASSERT_NO_FATAL_FAILURE(quit_by(scene()->pause_panel()->findChild<QPushButton*>("QuitToMainMenuButton")));
    } else {
      ASSERT_TRUE(play([&] { return window_->post_game_quit_button()->isVisible(); }));
      ASSERT_NO_FATAL_FAILURE(quit_by(window_->post_game_quit_button()));
    }
    EXPECT_TRUE(window_->replay_browser()->isVisible());
    EXPECT_FALSE(window_->menus()->main_menu()->isVisible());
    // The browser's own back leaves it for the menu.
    ASSERT_NO_FATAL_FAILURE(quit_by(window_->replay_browser()->findChild<QPushButton*>("ReplayCancelButton")));
    ASSERT_TRUE(window_->menus()->main_menu()->isVisible());
    EXPECT_FALSE(window_->replay_browser()->isVisible());
  }
}

struct Refusal {
  const char* name;
  const char* file;  // written to the user folder; empty: a file that does not exist
  bool replay;
  const char* reason;  // a piece of the reason shown
};

class RefusedMatchTest : public WaysOutTest {};

TEST_P(RefusedMatchTest, ARefusedMatchOrReplayReturnsToTheMainMenuWithTheReason) {
  const Refusal cases[] = {
      {"no length", R"({"selected_characters": {"1": {"name": "Ninja"}, "2": {"name": "Robot"}},
                        "seed": 5, "stage_width": 1100, "game_length": 0})",
       false, "game_length"},
      {"unknown fighter", R"({"selected_characters": {"1": {"name": "Nobody"}, "2": {"name": "Robot"}}})",
       false, "Missing characters"},
      {"missing file", "", true, "gone.replay"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = *c.file ? write("refused.json", c.file) : user() / "gone.replay";
    const bool opened = c.replay ? scene()->open_replay_file(path) : scene()->open_match_file(path);
    EXPECT_FALSE(opened);
    EXPECT_EQ(scene()->game(), nullptr);
    MainMenu* menu = window_->menus()->main_menu();
    EXPECT_TRUE(menu->isVisible());
    ASSERT_TRUE(window_->refusal_notice()->isVisible());
    EXPECT_NE(window_->refusal_notice()->text().toStdString().find(c.reason), std::string::npos)
        << window_->refusal_notice()->text().toStdString();
    // The menu answers the pointer again.
    bool started = false;
    const auto wire = QObject::connect(window_->menus(), &MenuLayer::singleplayer_started, [&] { started = true; });
    click(menu->singleplayer_button());
    EXPECT_TRUE(started);
    QObject::disconnect(wire);
    window_->menus()->character_select()->hide();
    window_->menus()->show_main_menu();
  }
}

TEST_P(RefusedMatchTest, ARefusedMatchFromTheSelectOrTheBrowserGoesBackThere) {
  engine::Dictionary refused;
  engine::Dictionary chars;
  chars.set(1, engine::Dictionary{{"name", "Ninja"}});
  chars.set(2, engine::Dictionary{{"name", "Robot"}});
  refused.set("selected_characters", chars);
  refused.set("seed", 5);
  refused.set("stage_width", 1100);
  refused.set("game_length", 0);

  // From the character select, both picked and started: the select comes back as it was.
  MenuLayer* menus = window_->menus();
  click(menus->main_menu()->singleplayer_button());
  CharacterSelect* select = menus->character_select();
  ASSERT_TRUE(select->isVisible());
  select->hide();
  Q_EMIT select->match_ready(refused);
  scene()->end_frame();
  EXPECT_EQ(scene()->game(), nullptr);
  EXPECT_TRUE(select->isVisible());
  EXPECT_FALSE(menus->main_menu()->isVisible());
  EXPECT_TRUE(window_->refusal_notice()->isVisible());

  // From the replay browser: the browser comes back.
  select->hide();
  ReplayWindow* browser = window_->replay_browser();
  browser->hide();
  refused.set("replay", true);
  Q_EMIT browser->loaded_replay(refused);
  scene()->end_frame();
  EXPECT_EQ(scene()->game(), nullptr);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_TRUE(window_->refusal_notice()->isVisible());
  EXPECT_NE(window_->refusal_notice()->text().toStdString().find("game_length"), std::string::npos);
}

TEST_P(RefusedMatchTest, TheReasonGoesWhenTheNextScreenOpens) {
  const fs::path refused = write("refused.json", R"({"selected_characters": {"1": {"name": "Nobody"}, "2": {"name": "Robot"}}})");
  MainMenu* menu = window_->menus()->main_menu();
  QLabel* notice = window_->refusal_notice();
  // From the main menu to the replay browser, and to the character select.
  for (QPushButton* next : {menu->replay_button(), menu->singleplayer_button()}) {
    SCOPED_TRACE(next->objectName().toStdString());
    EXPECT_FALSE(scene()->open_match_file(refused));
    ASSERT_TRUE(notice->isVisible());
    click(next);
    EXPECT_FALSE(menu->button_container()->isVisible());
    EXPECT_FALSE(notice->isVisible()) << "the notice stays over the next screen";
    window_->replay_browser()->hide();
    window_->menus()->character_select()->hide();
    window_->menus()->show_main_menu();
  }
  // Refused again, it shows again while the player stays on the menu.
  EXPECT_FALSE(scene()->open_match_file(refused));
  EXPECT_TRUE(notice->isVisible());
}

TEST_P(WaysOutTest, TheOfflineChatClosesWithEscape) {
  ASSERT_TRUE(scene()->open_match_file(write("short.json", SHORT_MATCH)));
  auto* open_chat = window_->findChild<QPushButton*>("BottomChatButton");
  ASSERT_NE(open_chat, nullptr);
  open_chat->click();
  QWidget* chat = window_->findChild<QWidget*>("ChatWindow");
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(chat->isVisible());
  auto* input = chat->findChild<QLineEdit*>();
  ASSERT_NE(input, nullptr);
  QTest::keyClick(input, Qt::Key_Escape);
  EXPECT_FALSE(chat->isVisible());
  // Escape went to the chat, not to the pause panel.
  EXPECT_FALSE(scene()->pause_panel()->isVisible());
}

TEST_P(WaysOutTest, AnOpenedReplayThatRunsOutSaysPlayGoesOnLive) {
  // One turn of a long match, saved mid-match: a record without an end.
  ASSERT_TRUE(scene()->open_match_file(write(
      "long.json", R"({"selected_characters": {"1": {"name": "Ninja"}, "2": {"name": "Robot"}},
                       "seed": 5, "stage_width": 1100, "game_length": 6000})")));
  sim::Game* game = scene()->game();
  ASSERT_TRUE(play([&] { return game->p1_turn && game->p2_turn; }));
  game->p1()->on_action_selected("DashForward", {}, {});
  game->p2()->on_action_selected("DashBackward", {}, {});
  scene()->physics_frame();
  ASSERT_TRUE(play([&] { return scene()->game()->p1_turn && scene()->game()->p2_turn; }));
  const sim::ReplaySaveResult saved = scene()->replays().save_replay(scene()->match_data(), "unfinished");
  ASSERT_TRUE(saved) << saved.error();

  ASSERT_TRUE(scene()->open_replay_file(user() / "replay" / (saved.file_name)));
  ASSERT_TRUE(scene()->replays().playback);
  EXPECT_FALSE(scene()->replay_live_notice()->isVisible());
  ASSERT_TRUE(play([&] { return !scene()->replays().playback; }));
  scene()->physics_frame();
  EXPECT_TRUE(scene()->replay_live_notice()->isVisible());
  EXPECT_EQ(scene()->replay_live_notice()->text(), MainScene::LIVE_NOTICE_TEXT);
}

TEST_P(WaysOutTest, AFinishedMatchsReplayPlaysToItsEndWithoutSayingPlayGoesOnLive) {
  ASSERT_TRUE(scene()->open_match_file(write("short.json", SHORT_MATCH)));
  ASSERT_TRUE(play([&] { return scene()->game()->game_finished; }));
  const sim::ReplaySaveResult saved = scene()->replays().save_replay(scene()->match_data(), "finished");
  ASSERT_TRUE(saved) << saved.error();

  ASSERT_TRUE(scene()->open_replay_file(user() / "replay" / (saved.file_name)));
  ASSERT_TRUE(scene()->replays().playback);
  // The record stops a few ticks short of the end; the match ends from it with no live turn between.
  bool said = false;
  ASSERT_TRUE(play([&] {
    said = said || scene()->replay_live_notice()->isVisible();
    return scene()->game()->game_finished;
  }));
  for (int i = 0; i < 10; ++i) {
    scene()->physics_frame();
    said = said || scene()->replay_live_notice()->isVisible();
  }
  EXPECT_FALSE(said) << "the replay ran to the match's end";
}

TEST_P(WaysOutTest, ThePostGameButtonsStandClearOfTheTurnClocks) {
  // Online the turn clocks stay up after the end: the rematch and quit buttons lay under their bars.
  ASSERT_TRUE(scene()->open_match_file(write("short.json", SHORT_MATCH)));
  ASSERT_TRUE(play([&] { return scene()->game()->game_finished; }));
  scene()->physics_frame();
  QWidget* post_game = window_->online()->post_game_buttons();
  ASSERT_TRUE(post_game->isVisible());
  const QRect buttons(post_game->mapTo(view_->canvas(), QPoint(0, 0)), post_game->size());
  for (const char* name : {"P1TurnTimerBar", "P2TurnTimerBar", "P1TurnTimerLabel", "P2TurnTimerLabel",
                           "P1TurnDebtLabel", "P2TurnDebtLabel"}) {
    const auto* clock = scene()->ui_layer()->findChild<QWidget*>(name);
    ASSERT_NE(clock, nullptr) << name;
    const QRect at(clock->mapTo(view_->canvas(), QPoint(0, 0)), clock->size());
    EXPECT_FALSE(buttons.intersects(at)) << name << " at y " << at.y() << ", the buttons at y " << buttons.y();
  }
}

TEST_P(WaysOutTest, AForfeitedMatchsReplayEndsWithoutALiveTurn) {
  // Saved names carry the time to the second; a clock that moves a second a call keeps them apart.
  int seconds = 0;
  scene()->replays().set_clock([&seconds] {
    sim::LocalDateTime t;
    t.year = 2026;
    t.minute = seconds / 60;
    t.second = seconds++ % 60;
    return t;
  });
  // One turn played, then the first side gives up at the next: the record ends on the forfeit.
  ASSERT_TRUE(scene()->open_match_file(write(
      "long.json", R"({"selected_characters": {"1": {"name": "Ninja"}, "2": {"name": "Robot"}},
                       "seed": 5, "stage_width": 1100, "game_length": 6000})")));
  sim::Game* game = scene()->game();
  ASSERT_TRUE(play([&] { return game->p1_turn && game->p2_turn; }));
  game->p1()->on_action_selected("DashForward", {}, {});
  game->p2()->on_action_selected("DashBackward", {}, {});
  scene()->physics_frame();
  ASSERT_TRUE(play([&] { return scene()->game()->p1_turn && scene()->game()->p2_turn; }));
  scene()->game()->forfeit(1);
  ASSERT_TRUE(play([&] { return scene()->game()->game_finished; }));
  const sim::ReplaySaveResult saved = scene()->replays().save_replay(scene()->match_data(), "forfeited");
  ASSERT_TRUE(saved) << saved.error();

  const auto autosaves = [&] {
    scene()->replay_writer().finish();
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(user() / "replay" / "autosave"))
      n += entry.is_regular_file() ? 1 : 0;
    return n;
  };
  const std::size_t autosaved = autosaves();
  ASSERT_EQ(autosaved, 1u) << "the live match saved itself";

  ASSERT_TRUE(scene()->open_replay_file(user() / "replay" / (saved.file_name)));
  ASSERT_TRUE(scene()->replays().playback);
  bool turned_live = false;
  const auto live_turn = [&] {
    const sim::Game* now = scene()->game();
    return now && !now->game_finished && now->is_waiting_on_player() && !scene()->replays().playback;
  };
  ASSERT_TRUE(play([&] {
    turned_live = turned_live || live_turn() || scene()->replay_live_notice()->isVisible();
    return scene()->game()->game_finished;
  }, 3000)) << "the forfeited match's replay did not reach its end";
  for (int i = 0; i < 30; ++i) {
    scene()->physics_frame();
    turned_live = turned_live || live_turn() || scene()->replay_live_notice()->isVisible();
  }
  EXPECT_FALSE(turned_live) << "the decided match went on live";
  EXPECT_EQ(scene()->replays().end_reason(), "forfeit");
  // Watched to its end, the replay is no live match: it leaves no second automatic save.
  EXPECT_EQ(autosaves(), autosaved);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, WaysOutTest, ::testing::Values(QSize(1280, 720), QSize(640, 360)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });
INSTANTIATE_TEST_SUITE_P(BothSizes, RefusedMatchTest, ::testing::Values(QSize(1280, 720), QSize(640, 360)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace app::test
