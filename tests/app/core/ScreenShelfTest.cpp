// Hidden screens wait off the canvas: the shelf takes a kept screen once it has been hidden and gives
// it back in its place among its siblings as it is shown; in the game's window the screens built up
// front are off the canvas during a match and on it, on top, when opened.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/core/ScreenShelf.h"
#include "app/screens/lobby/NetworkLobby.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/lobby/store/SteamLobbyList.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/screens/settings/OptionsContainer.h"

namespace app {
namespace {

std::vector<QWidget*> widget_children(const QWidget& w) {
  std::vector<QWidget*> out;
  for (QObject* c : w.children())
    if (c->isWidgetType()) out.push_back(static_cast<QWidget*>(c));
  return out;
}

class ScreenShelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.setAttribute(Qt::WA_DontShowOnScreen);
    home_.resize(640, 360);
    for (const char* name : {"A", "B", "C", "D"}) {
      auto* w = new QWidget(&home_);
      w->setObjectName(name);
      w->setGeometry(10, 20, 300, 200);
    }
    home_.show();
  }
  QWidget* child(const char* name) { return home_.findChild<QWidget*>(name); }

  QWidget home_;
};

TEST_F(ScreenShelfTest, AHiddenScreenLeavesItsParentAndComesBackInItsPlace) {
  ScreenShelf shelf(home_);
  QWidget* b = child("B");
  b->hide();
  // Hiding code still finds it where it was until control is back in the event loop.
  shelf.keep(b);
  EXPECT_TRUE(shelf.shelved(b));
  EXPECT_EQ(child("B"), nullptr);
  // The sibling it stood under goes; one made later stands over everything.
  delete child("C");
  auto* e = new QWidget(&home_);
  e->setObjectName("E");
  e->show();
  b->show();
  EXPECT_FALSE(shelf.shelved(b));
  EXPECT_EQ(b->parentWidget(), &home_);
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->geometry(), QRect(10, 20, 300, 200));
  EXPECT_EQ(widget_children(home_), (std::vector<QWidget*>{child("A"), b, child("D"), e}));
}

TEST_F(ScreenShelfTest, AScreenGoesOnceTheEventLoopHasRunAndOnlyIfItIsHiddenStill) {
  ScreenShelf shelf(home_);
  QWidget* b = child("B");
  shelf.keep(b);
  EXPECT_FALSE(shelf.shelved(b));
  b->hide();
  EXPECT_EQ(b->parentWidget(), &home_);
  b->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(b->parentWidget(), &home_);
  EXPECT_TRUE(b->isVisible());
  b->hide();
  QCoreApplication::processEvents();
  EXPECT_TRUE(shelf.shelved(b));
  EXPECT_FALSE(b->isVisible());
  // Shown, then hidden and shown again: back each time, visible, in its place.
  for (int i = 0; i < 2; ++i) {
    b->show();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(widget_children(home_), (std::vector<QWidget*>{child("A"), b, child("C"), child("D")}));
    b->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shelf.shelved(b));
  }
}

TEST_F(ScreenShelfTest, AScreenTakenElsewhereIsLeftThere) {
  QWidget other;
  {
    ScreenShelf shelf(home_);
    QWidget* b = child("B");
    shelf.keep(b);
    b->hide();
    b->setParent(&other);
    QCoreApplication::processEvents();
    EXPECT_EQ(b->parentWidget(), &other);
    b->show();
    EXPECT_EQ(b->parentWidget(), &other);
  }
  // The screens on a shelf go with it; those elsewhere stay.
  EXPECT_NE(other.findChild<QWidget*>("B"), nullptr);
}

}  // namespace

namespace test {
namespace {

class ScaledScreenShelfTest : public ScaledWindowFixture {};

TEST_P(ScaledScreenShelfTest, TheScreensBuiltUpFrontAreOffTheCanvasInAMatchAndOnItWhenOpened) {
  QWidget* canvas = view_->canvas();
  const std::vector<QWidget*> kept{main_->menus()->options(), main_->replay_browser(), main_->lobby(),
                                   main_->relay_lobby(), main_->lan_lobby(), main_->steam_lobby_list(),
                                   main_->menus()->character_select()};
  ASSERT_NO_FATAL_FAILURE(open_match("Robot", "Cowboy"));
  for (QWidget* screen : kept) {
    SCOPED_TRACE(screen->objectName().toStdString());
    EXPECT_TRUE(main_->screen_shelf()->shelved(screen));
    EXPECT_FALSE(canvas->isAncestorOf(screen));
  }
  // The pause panel's options button opens the options over the match, on the canvas and on top.
  QWidget* options = main_->menus()->options();
  QPushButton* button = main_->pause_options_button();
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_TRUE(options->isVisible());
  EXPECT_EQ(options->parentWidget(), main_);
  const QPoint middle = options->geometry().center();
  QWidget* on_top = main_->childAt(middle);
  EXPECT_TRUE(on_top == options || options->isAncestorOf(on_top));
  options->hide();
  QCoreApplication::processEvents();
  EXPECT_TRUE(main_->screen_shelf()->shelved(options));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledScreenShelfTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace test
}  // namespace app
