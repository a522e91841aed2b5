// The main scene's menus driven through their real widgets: single player, two characters, start,
// and the match is on screen; reloads keep one character select; the main menu's own buttons.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "app/core/ScreenShelf.h"
#include "app/screens/menus/BgCircle.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/Credits.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/menus/SelectionArt.h"
#include "app/shell/MainScene.h"
#include "app/shell/MainWindow.h"
#include "app/view/MatchView.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

// Runs the main window as a user would, by clicking the buttons its menus expose and then checking
// which screens are visible and what state the scene and the global object hold. Tests open a
// window on the fixture's screen and delete it themselves before they end. The character select is
// the exception to that ownership: across a reload it is detached from the old window and taken up
// by the next one, so pointers to it stay valid while pointers to the window and its other menus
// do not.
class MenuFlowTest : public MenuFixture {
 protected:
  MainWindow* open_main_scene() {
    auto* window = new MainWindow(*global_, nullptr, ui_.get(), &screen_);
    window->show();
    return window;
  }
  // What Application does on a reload.
  MainWindow* reload(MainWindow* old) {
    // Must come before the delete: a Qt parent destroys its children, so a select still attached
    // to the old window would die with it.
    MainWindow::detach_character_select(*global_);
    delete old;
    return open_main_scene();
  }
};

TEST_F(MenuFlowTest, SinglePlayerTwoCharactersAndStartOpenTheMatch) {
  MainWindow* window = open_main_scene();
  MenuLayer* menus = window->menus();
  ASSERT_TRUE(menus->main_menu()->isVisible());
  menus->main_menu()->singleplayer_button()->click();
  CharacterSelect* select = menus->character_select();
  ASSERT_TRUE(select->isVisible());
  EXPECT_FALSE(menus->main_menu()->isVisible());
  // The next lines index buttons 0 and 1, so a short list has to stop the test here.
  ASSERT_GE(select->buttons().size(), 2u);
  select->buttons()[0]->click();
  select->buttons()[1]->click();
  select->go_button()->click();
  // The match is looked up only after the frame has been closed, not straight after the click on
  // the go button.
  window->scene()->end_frame();

  sim::Game* game = window->scene()->game();
  // An assertion, since the checks below describe a started match; on failure it prints the
  // scene's own error text.
  ASSERT_NE(game, nullptr) << window->scene()->error_label()->text().toStdString();
  EXPECT_TRUE(window->scene()->view()->isVisible());
  EXPECT_FALSE(select->isVisible());
  EXPECT_FALSE(menus->main_menu()->isVisible());
  EXPECT_FALSE(menus->background()->isVisible());
  EXPECT_EQ(window->scene()->match_data().get("singleplayer"), engine::Variant(true));
  delete window;
}

TEST_F(MenuFlowTest, ReloadingTwiceKeepsOneCharacterSelectAndResetsIt) {
  MainWindow* window = open_main_scene();
  CharacterSelect* first = window->menus()->character_select();
  ASSERT_EQ(global_->character_select_node.data(), first);
  for (int reloads = 1; reloads <= 2; ++reloads) {
    SCOPED_TRACE(reloads);
    // Each round dirties the select first. Slot 1 has to show the reveal animation before the
    // reload, or finding RESET afterwards would prove nothing.
    first->init(true);
    first->buttons()[0]->click();
    ASSERT_EQ(first->selection_art()->animation(1), "reveal");
    // The old window is gone after this call, so the variable must take the new one; the select
    // pointer is kept on purpose.
    window = reload(window);
    EXPECT_EQ(window->menus()->character_select(), first);
    // Counts across the whole application, so a second select left hidden on a shelf would be
    // caught too.
    EXPECT_EQ(live_widgets<CharacterSelect>(), 1u);
    // Hidden, it waits on the new window's shelf, off the canvas.
    EXPECT_TRUE(window->screen_shelf()->shelved(first));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->selection_art()->animation(1), "RESET");
    EXPECT_TRUE(window->menus()->main_menu()->isVisible());
  }
  // The kept select still opens and lists its characters.
  window->menus()->main_menu()->singleplayer_button()->click();
  EXPECT_TRUE(first->isVisible());
  // Once opened, the select is a direct child of the new window, no longer on its shelf.
  EXPECT_EQ(first->parentWidget(), window);
  EXPECT_EQ(first->buttons().size(), 5u);
  delete window;
}

TEST_F(MenuFlowTest, MainMenuShowingAndHiding) {
  MainWindow* window = open_main_scene();
  MenuLayer* menus = window->menus();
  menus->hide_main_menu();
  // Hiding works on the menu's contents: the widget itself stays visible while its buttons and
  // title go.
  EXPECT_TRUE(menus->main_menu()->isVisible());
  EXPECT_FALSE(menus->main_menu()->button_container()->isVisible());
  EXPECT_FALSE(menus->main_menu()->title()->isVisible());
  menus->show_main_menu();
  EXPECT_TRUE(menus->main_menu()->button_container()->isVisible());

  menus->main_menu()->credits_button()->click();
  EXPECT_TRUE(menus->credits()->isVisible());
  EXPECT_FALSE(menus->main_menu()->isVisible());

  menus->character_select()->init(true);
  // With the character select initialised, the same call that restored the buttons above must not
  // bring the main menu back over it.
  menus->show_main_menu();
  EXPECT_FALSE(menus->main_menu()->isVisible());
  delete window;
}

TEST_F(MenuFlowTest, TheReplaysButtonAsksForTheBrowserAndTheFolderOpensWithoutAShell) {
  MainWindow* window = open_main_scene();
  MenuLayer* menus = window->menus();
  int asked = 0;
  QObject::connect(menus, &MenuLayer::replays_requested, [&] { ++asked; });
  menus->main_menu()->replay_button()->click();
  EXPECT_EQ(asked, 1);

  QTemporaryDir user;
  // Points the menus at a temporary directory, so the replay folder is created there and removed
  // with it.
  menus->user_dir = user.path().toStdString();
  std::vector<QUrl> opened;
  // Stands in for the desktop's opener: it records the URL and reports success, so no file browser
  // starts during the test.
  menus->open_url = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  menus->main_menu()->open_replay_folder_button()->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(opened[0].toLocalFile(), user.filePath("replay"));
  // The temporary directory starts out empty, so the replay folder can exist only because the
  // button's handler made it.
  EXPECT_TRUE(std::filesystem::is_directory(user.filePath("replay").toStdString()));
  delete window;
}

TEST_F(MenuFlowTest, SinglePlayerTurnsFrameAdvanceOff) {
  MainWindow* window = open_main_scene();
  // Set after the window is open, so the click is what has to clear it.
  global_->frame_advance = true;
  window->menus()->main_menu()->singleplayer_button()->click();
  EXPECT_FALSE(global_->frame_advance);
  delete window;
}

TEST_F(MenuFlowTest, CreditsBackReloadsOnlyWhileShown) {
  MainWindow* window = open_main_scene();
  int reloads = 0;
  QObject::connect(global_.get(), &Global::reload_requested, [&] { ++reloads; });
  Credits* credits = window->menus()->credits();
  // The credits are still hidden here, so neither the back swipe nor a direct call of the button's
  // handler may request a reload.
  Q_EMIT ui_->swiped_back();
  credits->_on_Button_pressed();
  EXPECT_EQ(reloads, 0);
  window->menus()->main_menu()->credits_button()->click();
  // The same handler path now counts, because the credits are on screen: exactly one request.
  credits->back_button()->click();
  EXPECT_EQ(reloads, 1);
  delete window;
}

}  // namespace
}  // namespace app::test
