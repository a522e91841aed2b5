// The menus in the game's own window at both sizes, worked with a real pointer: single player, two
// characters and start open the match; the credits open and their back button reloads the scene.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/ui/BaseFighterCache.h"
#include "app/ui/Theme.h"
#include "app/ui/menus/CharacterButton.h"
#include "app/ui/menus/CharacterSelect.h"
#include "app/ui/menus/Credits.h"
#include "app/ui/menus/MainMenu.h"
#include "app/ui/menus/MenuLayer.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimLibrary.h"

namespace app::test {
namespace {

class ScaledMenuTest : public ScaledWindowFixture {
 protected:
  // Every registered name in the character cache, each the base fighter's scene, as the menus'
  // own tests have it.
  void before_main_window() override { ASSERT_TRUE(cache_base_fighter(*global_)); }
  void click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
    mouse_->click_at(control, QPointF(control->width() / 2.0, control->height() / 2.0));
  }
  MenuLayer* menus() const { return main_->menus(); }
};

TEST_P(ScaledMenuTest, SinglePlayerTwoCharactersAndStartOpenTheMatch) {
  ASSERT_TRUE(menus()->main_menu()->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->singleplayer_button()));
  CharacterSelect* select = menus()->character_select();
  ASSERT_TRUE(select->isVisible());
  ASSERT_GE(select->buttons().size(), 2u);
  // Every character has a button of its own in the grid: none hidden, none over another.
  const std::vector<CharacterButton*>& buttons = select->buttons();
  QCoreApplication::processEvents();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_TRUE(buttons[i]->isVisible()) << buttons[i]->text().toStdString();
    for (std::size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
          << buttons[i]->text().toStdString() << " and " << buttons[j]->text().toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[0]));
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[1]));
  ASSERT_NO_FATAL_FAILURE(click(select->go_button()));
  scene()->end_frame();
  ASSERT_NE(scene()->game(), nullptr);
  EXPECT_FALSE(select->isVisible());
  EXPECT_FALSE(menus()->main_menu()->isVisible());
  EXPECT_EQ(scene()->match_data().get("singleplayer"), engine::Variant(true));
}

TEST_P(ScaledMenuTest, TheCreditsOpenAndTheirBackButtonReloads) {
  int reloads = 0;
  QObject::connect(global_.get(), &Global::reload_requested, [&] { ++reloads; });
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->credits_button()));
  ASSERT_TRUE(menus()->credits()->isVisible());
  EXPECT_FALSE(menus()->main_menu()->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(menus()->credits()->back_button()));
  EXPECT_EQ(reloads, 1);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledMenuTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
