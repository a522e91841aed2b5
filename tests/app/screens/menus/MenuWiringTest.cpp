// The main window's wiring through its real widgets: the settings panel in the character select
// reaches the match, the replay browser opens a saved replay into playback, and the pause panel
// reaches the options.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "MenuFixture.h"
#include "app/core/Hotkeys.h"
#include "app/hud/HudLayer.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/replays/ReplayButton.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/screens/settings/OptionsContainer.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

// Builds the real main window over the fixture's Global, works it through its widgets or a match
// file, and reads the outcome from the scene, the HUD and Global. Opening a match or pressing go
// is followed by end_frame() before game() is read. A reload is played out by hand: the old window
// is deleted and a new one built on the same Global, hotkeys and ui, so only what those hold
// carries over. MATCH is the plain two-character match for the tests that skip the character
// select.
constexpr const char* MATCH = R"({"selected_characters": {"1": {"name": "Ninja"}, "2": {"name": "Robot"}},
  "seed": 5, "stage_width": 1100, "game_length": 600})";

class MenuWiringTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
  }
  // Runs before the fixture's members are destroyed, so the window goes while the hotkeys it was
  // given still exist. A null window_ is fine here.
  void TearDown() override { delete window_; }

  MainWindow* open_main_scene() {
    window_ = new MainWindow(*global_, hotkeys_.get(), ui_.get(), &screen_);
    window_->show();
    return window_;
  }
  // What Application does on a reload.
  MainWindow* reload() {
    // The select must leave the old window before the delete, or it would be destroyed along with
    // it. The settings panel keeping its address across reloads rests on this order.
    MainWindow::detach_character_select(*global_);
    delete window_;
    // Cleared so that TearDown cannot delete the same window twice if building the next one fails.
    window_ = nullptr;
    return open_main_scene();
  }
  fs::path user() const { return fs::path(dir_.path().toStdString()); }

  // Plays the first turn of a local match and saves it as a replay.
  void record_replay(const std::string& name) {
    const fs::path match = user() / "match.json";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the match is opened.
    std::ofstream(match) << MATCH;
    MainScene* scene = window_->scene();
    ASSERT_TRUE(scene->open_match_file(match));
    scene->end_frame();
    ASSERT_NE(scene->game(), nullptr);
    // Steps the game until both sides may choose an action. The cap of 3000 frames keeps a game
    // that never gets there from hanging the test.
    auto run_to_turn = [scene] {
      for (int i = 0; i < 3000 && !(scene->game()->p1_turn && scene->game()->p2_turn); ++i)
        scene->physics_frame();
    };
    run_to_turn();
    scene->game()->p1()->on_action_selected("DashForward", {}, {});
    scene->game()->p2()->on_action_selected("DashBackward", {}, {});
    // A few frames carry the game past the choice just made. Without them run_to_turn could find
    // both turn flags still set and stop at once, saving a replay with nothing played.
    for (int i = 0; i < 5; ++i) scene->physics_frame();
    run_to_turn();
    const sim::ReplaySaveResult saved = scene->replays().save_replay(scene->match_data(), name);
    ASSERT_TRUE(saved) << saved.error();
  }

  // Pumps the event loop in slices of up to 20 ms until the browser's pass ends, for 20 seconds at
  // most. The rows are read only after this.
  void finish_pass(ReplayWindow* browser) {
    QElapsedTimer clock;
    clock.start();
    while (browser->pass_running() && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(browser->pass_running());
  }

  std::unique_ptr<Hotkeys> hotkeys_;
  MainWindow* window_ = nullptr;
};

TEST_F(MenuWiringTest, AStageWidthSetInTheSelectReachesTheMatch) {
  MainWindow* window = open_main_scene();
  MenuLayer* menus = window->menus();
  menus->main_menu()->singleplayer_button()->click();
  CharacterSelect* select = menus->character_select();
  GameSettingsPanelContainer* panel = menus->settings_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget(), select->settings_slot());
  EXPECT_TRUE(panel->isVisible());
  // The cast gives null if the control is missing or is no spin box, which the next check catches.
  auto* width = qobject_cast<QSpinBox*>(panel->control("StageWidth"));
  ASSERT_NE(width, nullptr);
  width->setValue(700);

  // The first press picks side 1 and the second side 2, which the names Ninja and Robot below
  // confirm.
  select->buttons()[0]->click();
  select->buttons()[3]->click();
  select->go_button()->click();
  window->scene()->end_frame();

  sim::Game* game = window->scene()->game();
  ASSERT_NE(game, nullptr) << window->scene()->error_label()->text().toStdString();
  EXPECT_EQ(window->scene()->match_data().get("stage_width"), engine::Variant(700));
  EXPECT_EQ(game->stage_width, 700);
  // The test sets no seed, yet the started match must carry one, and as an integer.
  EXPECT_TRUE(window->scene()->match_data().get("seed").is_int());
  EXPECT_EQ(global_->current_game(), game);
  // The sides are named by the registry, never by their scene.
  EXPECT_EQ(window->scene()->hud()->side(1).username.text, "Ninja");
  EXPECT_EQ(window->scene()->hud()->side(2).username.text, "Robot");

  // The match goes with its scene; no screen may read it after.
  reload();
  EXPECT_EQ(global_->current_game(), nullptr);
}

TEST_F(MenuWiringTest, AMatchThatNamesItsScenesShowsTheRegistryNames) {
  open_main_scene();
  const fs::path match = user() / "by_path.json";
  // Side 1 is given by a scene path and side 2 by a prefixed name: "F-1a2b__Robot" must show as
  // "Robot", without the part up to the double underscore.
  std::ofstream(match) << R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
    "2": {"name": "F-1a2b__Robot"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";
  ASSERT_TRUE(window_->scene()->open_match_file(match));
  window_->scene()->end_frame();
  ASSERT_NE(window_->scene()->game(), nullptr) << window_->scene()->error_label()->text().toStdString();
  // Every registered name stands for the base fighter here; its path shows the first of them.
  EXPECT_EQ(window_->scene()->hud()->side(1).username.text, "Ninja");
  EXPECT_EQ(window_->scene()->hud()->side(2).username.text, "Robot");
}

TEST_F(MenuWiringTest, TheSelectKeepsOneSettingsPanelAndItsValuesAcrossReloads) {
  open_main_scene();
  GameSettingsPanelContainer* panel = window_->menus()->settings_panel();
  ASSERT_NE(panel, nullptr);
  // Set before the select has been opened, so the value has to live in the panel itself through
  // both reloads.
  qobject_cast<QSpinBox*>(panel->control("StageWidth"))->setValue(900);
  for (int reloads = 1; reloads <= 2; ++reloads) {
    SCOPED_TRACE(reloads);
    reload();
    // Compares addresses: it must be the same panel, not a new one filled with equal values. The
    // count below then rules out a second panel built beside it.
    EXPECT_EQ(window_->menus()->settings_panel(), panel);
    EXPECT_EQ(live_widgets<GameSettingsPanelContainer>(), 1u);
  }
  window_->menus()->main_menu()->singleplayer_button()->click();
  EXPECT_EQ(window_->menus()->character_select()->get_match_data().get("stage_width"), engine::Variant(900));
}

TEST_F(MenuWiringTest, OpeningTheSelectResetsTheMatchInterface) {
  open_main_scene();
  window_->scene()->show_pause_panel(true);
  // isHidden() tells of the panel's own state. isVisible() would also be false under a hidden
  // parent, so it could not show that the panel itself was reset.
  ASSERT_FALSE(window_->scene()->pause_panel()->isHidden());
  window_->menus()->main_menu()->singleplayer_button()->click();
  EXPECT_TRUE(window_->scene()->pause_panel()->isHidden());
}

TEST_F(MenuWiringTest, ASavedReplayOpensFromTheMainMenuIntoPlayback) {
  open_main_scene();
  record_replay("wired");
  // A new window has no match open, so the replay is reached from the main menu as on a later
  // visit, with only the saved file to go by.
  MainWindow* window = reload();
  MenuLayer* menus = window->menus();
  ReplayWindow* browser = window->replay_browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_FALSE(browser->isVisible());

  menus->main_menu()->replay_button()->click();
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(menus->main_menu()->isVisible());
  finish_pass(browser);
  ReplayButton* row = nullptr;
  // Finds the row by its caption, the name given to record_replay, and so does not depend on the
  // order of the list.
  for (ReplayButton* r : browser->rows_in_order())
    if (r->button()->text() == "wired") row = r;
  ASSERT_NE(row, nullptr);
  row->button()->click();
  EXPECT_FALSE(browser->isVisible());
  // As with a match file, the game is looked for only after the frame ends.
  window->scene()->end_frame();

  sim::Game* game = window->scene()->game();
  ASSERT_NE(game, nullptr) << window->scene()->error_label()->text().toStdString();
  EXPECT_TRUE(window->scene()->match_data().has("replay"));
  EXPECT_TRUE(window->scene()->replays().playback);
  EXPECT_FALSE(menus->main_menu()->isVisible());
  EXPECT_EQ(global_->current_game(), game);
}

TEST_F(MenuWiringTest, TheBrowsersBackReloadsToTheMainMenu) {
  open_main_scene();
  int reloads = 0;
  // Here the signal is only counted and nothing reloads in answer, so window_ is still valid after
  // the press and the test calls reload() itself.
  QObject::connect(global_.get(), &Global::reload_requested, [&] { ++reloads; });
  window_->menus()->main_menu()->replay_button()->click();
  window_->replay_browser()->cancel_button()->click();
  EXPECT_FALSE(window_->replay_browser()->isVisible());
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(reload()->menus()->main_menu()->button_container()->isVisible());
}

TEST_F(MenuWiringTest, ThePausePanelsOptionsButtonShowsTheOptions) {
  open_main_scene();
  const fs::path match = user() / "match.json";
  std::ofstream(match) << MATCH;
  ASSERT_TRUE(window_->scene()->open_match_file(match));
  window_->scene()->end_frame();
  ASSERT_NE(window_->scene()->game(), nullptr);
  window_->scene()->ui_layer()->pause();
  QPushButton* options = window_->pause_options_button();
  ASSERT_NE(options, nullptr);
  // isVisible() needs every parent shown too, so this also proves that pause() brought up the
  // panel holding the button.
  ASSERT_TRUE(options->isVisible());
  EXPECT_EQ(options->parentWidget(), window_->scene()->pause_panel());
  // The options must start out hidden, or the check after the click would prove nothing.
  ASSERT_FALSE(window_->menus()->options()->isVisible());
  options->click();
  EXPECT_TRUE(window_->menus()->options()->isVisible());
}

}  // namespace
}  // namespace app::test
