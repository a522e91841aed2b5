// Escape from the first frame of a match, with real keys on the game's window at both sizes: whether
// the match was opened from the character select by the pointer or from a match file, the first press
// opens the pause panel and the second closes it again.

#include <gtest/gtest.h>

#include <QTest>

#include "app/BaseFighterCache.h"
#include "app/ScaledWindowFixture.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"

namespace app::test {
namespace {

class EscapeAtStartTest : public ScaledWindowFixture {
 protected:
  // The select's buttons: every registered name, each the base fighter's scene.
  void before_main_window() override { ASSERT_TRUE(cache_base_fighter(*global_)); }
  void escape() {
    QTest::keyClick(view_->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
  void expect_escape_pauses() {
    QWidget* pause = scene()->pause_panel();
    ASSERT_TRUE(pause->isHidden());
    escape();
    EXPECT_TRUE(pause->isVisible());
    escape();
    EXPECT_TRUE(pause->isHidden());
  }
};

TEST_P(EscapeAtStartTest, TheFirstEscapeOfAMatchFromTheSelectOpensThePausePanel) {
  ASSERT_NO_FATAL_FAILURE(click(main_->menus()->main_menu()->singleplayer_button()));
  CharacterSelect* select = main_->menus()->character_select();
  ASSERT_TRUE(select->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[0]));
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[1]));
  ASSERT_NO_FATAL_FAILURE(click(select->go_button()));
  scene()->end_frame();
  ASSERT_NE(scene()->game(), nullptr);
  frames(1);
  ASSERT_NO_FATAL_FAILURE(expect_escape_pauses());
}

TEST_P(EscapeAtStartTest, TheFirstEscapeOfAMatchFromAFileOpensThePausePanel) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Cowboy"));
  ASSERT_NO_FATAL_FAILURE(expect_escape_pauses());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, EscapeAtStartTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
