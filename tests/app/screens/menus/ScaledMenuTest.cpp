// The menus in the game's own window at both sizes, worked with a real pointer: single player, two
// characters and start open the match; the credits open and their back button reloads the scene; a
// wheel passing over an options slider scrolls the options and leaves the setting alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseFighterCache.h"
#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/Credits.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/menus/SelectionArt.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/screens/settings/OptionsContainer.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "net/Network.h"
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
  // A new main scene over the same run, as Global.reload makes one: the kept select passes to it.
  void reload_scene() {
    MainWindow::detach_character_select(*global_);
    main_ = new MainWindow(*global_, hotkeys_.get(), ui_.get());
    view_->change_scene(main_);
    QCoreApplication::processEvents();
  }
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

// The middle of a button as drawn.
QRgb face_of(QWidget* button) {
  return button->grab().toImage().pixel(button->width() / 2, button->height() / 4);
}

TEST_P(ScaledMenuTest, BothPicksLeaveTheSelectReadyAndTheNextOpeningShowsNoOldPick) {
  // The game's look, in which the open start is lit.
  ASSERT_TRUE(Theme::apply(*view_->canvas()));
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->singleplayer_button()));
  CharacterSelect* select = menus()->character_select();
  mouse_->move_to(select->selecting_label(), QPointF(1, 1));
  const QRgb closed = face_of(select->go_button());
  ASSERT_GE(select->buttons().size(), 2u);
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[0]));
  ASSERT_NO_FATAL_FAILURE(click(select->buttons()[1]));
  // Nobody is left to choose: the screen says that the start is next, and the start is open.
  EXPECT_EQ(select->selecting_label()->text(), CharacterSelect::READY_PROMPT);
  EXPECT_TRUE(select->selecting_label()->isVisible());
  EXPECT_TRUE(select->go_button()->isVisible());
  EXPECT_TRUE(select->go_button()->isEnabled());
  ASSERT_FALSE(select->display(2)->character_portrait()->portrait().is_null());
  mouse_->move_to(select->selecting_label(), QPointF(1, 1));
  EXPECT_NE(face_of(select->go_button()), closed) << "the open start looks as it did closed";
  EXPECT_NE(face_of(select->go_button()), face_of(select->quit_button())) << "the open start is not lit";
  screenshot("select-ready");

  // Back to the menu and in again: the last picks are gone from both panels and the side art, until
  // the pointer is over a button again.
  ASSERT_NO_FATAL_FAILURE(click(select->quit_button()));
  ASSERT_NO_FATAL_FAILURE(reload_scene());
  ASSERT_EQ(menus()->character_select(), select);
  mouse_->move_to(menus()->main_menu()->singleplayer_button(), QPointF(2, 2));
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->singleplayer_button()));
  ASSERT_TRUE(select->isVisible());
  EXPECT_TRUE(select->display(2)->character_portrait()->portrait().is_null()) << "P2's panel still shows the last pick";
  EXPECT_TRUE(select->display(2)->character_label()->text().isEmpty());
  EXPECT_EQ(select->selection_art()->animation(2), "RESET");
  EXPECT_EQ(select->selecting_label()->text(), CharacterSelect::P1_PROMPT);
  screenshot("select-open");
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

TEST_P(ScaledMenuTest, AWheelOverAnOptionsSliderScrollsOnUntilTheSliderIsClicked) {
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->options_button()));
  OptionsContainer* options = menus()->options();
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(options->isVisible());
  auto* slider = options->findChild<QSlider*>("MasterSlider");
  ASSERT_NE(slider, nullptr);
  QScrollArea* scroll = nullptr;
  for (QWidget* p = slider->parentWidget(); p && !scroll; p = p->parentWidget())
    scroll = qobject_cast<QScrollArea*>(p);
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(slider, 4, 4);
  QCoreApplication::processEvents();
  ASSERT_TRUE(slider->isVisible());
  ASSERT_LT(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum())
      << "the options must be able to scroll on for this test";
  const int value = slider->value();
  const int scrolled = scroll->verticalScrollBar()->value();
  mouse_->move_to(slider, QPointF(slider->width() / 2.0, slider->height() / 2.0));
  mouse_->wheel(-1);
  EXPECT_EQ(slider->value(), value) << "a passing wheel changed the volume";
  EXPECT_GT(scroll->verticalScrollBar()->value(), scrolled) << "the wheel did not scroll the options";
  // Clicked, it has focus, and then the wheel is its own.
  scroll->ensureWidgetVisible(slider, 4, 4);
  QCoreApplication::processEvents();
  mouse_->click_at(slider, QPointF(slider->width() / 2.0, slider->height() / 2.0));
  ASSERT_TRUE(slider->hasFocus());
  const int clicked = slider->value();
  mouse_->wheel(1);
  EXPECT_NE(slider->value(), clicked) << "a focused slider ignored the wheel";
}

TEST_P(ScaledMenuTest, AClickOnAVolumeTrackPutsTheHandleThere) {
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->options_button()));
  auto* slider = menus()->options()->findChild<QSlider*>("MasterSlider");
  ASSERT_NE(slider, nullptr);
  QScrollArea* scroll = nullptr;
  for (QWidget* p = slider->parentWidget(); p && !scroll; p = p->parentWidget())
    scroll = qobject_cast<QScrollArea*>(p);
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(slider, 4, 4);
  QCoreApplication::processEvents();
  const int range = slider->maximum() - slider->minimum();
  for (double at : {0.1, 0.8, 0.3}) {
    mouse_->click_at(slider, QPointF(slider->width() * at, slider->height() / 2.0));
    const double reached = double(slider->value() - slider->minimum()) / range;
    EXPECT_NEAR(reached, at, 0.08) << "clicked at " << at << " of the track";
  }
}

TEST_P(ScaledMenuTest, SavingFromThePausePanelKeepsTheFocusOffQuit) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Cowboy"));
  QTest::keyClick(view_->viewport(), Qt::Key_Escape);
  QWidget* panel = scene()->pause_panel();
  ASSERT_TRUE(run_until([&] { return panel->isVisible(); }, 10));
  QPushButton* save = scene()->save_replay_button();
  auto* quit = panel->findChild<QPushButton*>("QuitToMainMenuButton");
  ASSERT_NE(quit, nullptr);
  ASSERT_NO_FATAL_FAILURE(click(save));
  ASSERT_FALSE(save->isEnabled()) << "the replay was not saved";
  EXPECT_FALSE(quit->hasFocus()) << "a key press after saving would quit the match";
  QWidget* focused = main_->focusWidget();
  EXPECT_TRUE(focused && panel->isAncestorOf(focused))
      << "the focus left the pause panel: " << (focused ? focused->objectName().toStdString() : "none");
  screenshot("pause-saved");
}

TEST_P(ScaledMenuTest, AnOnlineGuestsSelectShowsNoEmptySettingsFrame) {
  CharacterSelect* select = menus()->character_select();
  QWidget* slot = select->settings_slot();
  auto* form = slot->findChild<GameSettingsPanelContainer*>();
  ASSERT_NE(form, nullptr);
  // The guest of a session (no link of its own here): the host sets the match, so its form stays
  // hidden, and so does the frame about it.
  global_->online_session = std::make_shared<net::Network>();
  global_->online_session->multiplayer_active = true;
  CharacterSelect::Online guest;
  guest.player_id = 2;
  select->init_online(std::move(guest));
  QCoreApplication::processEvents();
  ASSERT_TRUE(select->isVisible());
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(slot->isVisible()) << "an empty settings frame stands in the guest's screen";
  // Single player after it: the form and its frame are back.
  select->hide();
  global_->online_session.reset();
  ASSERT_NO_FATAL_FAILURE(click(menus()->main_menu()->singleplayer_button()));
  ASSERT_TRUE(select->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(slot->isVisible());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledMenuTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
