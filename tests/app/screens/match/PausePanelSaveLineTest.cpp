// The save lines on the game's window at both sizes, with real keys and pointer: a long "saved replay
// to ..." line shows in full in the pause panel and covers none of its buttons; the save hotkey's toast
// stays over the open turn's panels.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/BaseFighterCache.h"
#include "app/ScaledWindowFixture.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

class PausePanelSaveLineTest : public ScaledWindowFixture {
 protected:
  void before_main_window() override { ASSERT_TRUE(cache_base_fighter(*global_)); }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view_->windowHandle(), k, modifiers);
    QCoreApplication::processEvents();
  }
};

TEST_P(PausePanelSaveLineTest, ALongSavedLineShowsInFullAndCoversNoButton) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Cowboy"));
  QWidget* pause = scene()->pause_panel();
  QLabel* line = scene()->save_replay_label();
  // Saved twice under one long name: the second line is the longest the panel shows.
  for (int save = 0; save < 2; ++save) {
    key(Qt::Key_Escape);
    ASSERT_TRUE(pause->isVisible());
    ASSERT_NO_FATAL_FAILURE(click(scene()->replay_name()));
    scene()->replay_name()->setText("the evening rematch after the second round");
    ASSERT_NO_FATAL_FAILURE(click(scene()->save_replay_button()));
    frames(2);
    ASSERT_TRUE(line->text().startsWith("saved replay to ")) << line->text().toStdString();
    if (save == 0) {
      key(Qt::Key_Escape);
      ASSERT_TRUE(pause->isHidden());
      // The next turn opens the save button again.
      const std::int64_t tick = scene()->game()->current_tick;
      scene()->game()->p1()->on_action_selected("Continue", {}, {});
      scene()->game()->p2()->on_action_selected("Continue", {}, {});
      ASSERT_TRUE(run_until([&] { return scene()->game()->current_tick > tick && panel(1)->active(); }));
    }
  }
  EXPECT_TRUE(line->text().endsWith("(replaced the earlier one)")) << line->text().toStdString();
  EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "the line is cut";
  EXPECT_TRUE(pause->rect().contains(line->geometry()));
  for (QPushButton* button : pause->findChildren<QPushButton*>()) {
    if (button->isHidden()) continue;
    EXPECT_FALSE(line->geometry().intersects(button->geometry())) << button->objectName().toStdString();
  }
  // Under a virtual display, STILLFRAME_HOLD_MS keeps the panel up for a screenshot.
  if (const int ms = qEnvironmentVariableIntValue("STILLFRAME_HOLD_MS"); ms > 0) wait_frames_ms(ms);
}

TEST_P(PausePanelSaveLineTest, TheHotkeysToastStaysOverThePanels) {
  ASSERT_NO_FATAL_FAILURE(open_match("Ninja", "Cowboy"));
  key(Qt::Key_S, Qt::ControlModifier);
  const QLabel* toast = scene()->toast();
  ASSERT_NE(toast, nullptr);
  // The next turn opens under it, bringing the panels forward.
  const std::int64_t tick = scene()->game()->current_tick;
  scene()->game()->p1()->on_action_selected("Continue", {}, {});
  scene()->game()->p2()->on_action_selected("Continue", {}, {});
  ASSERT_TRUE(run_until([&] { return scene()->game()->current_tick > tick && panel(1)->active(); }));
  frames(2);
  ASSERT_EQ(scene()->toast(), toast);
  ASSERT_TRUE(toast->isVisible());
  // The window's children later in its list than the one holding the toast are drawn over it.
  const QWidget* holder = toast;
  while (holder->parentWidget() != main_) holder = holder->parentWidget();
  const QRect strip(toast->mapTo(main_, QPoint(0, 0)), toast->size());
  const QObjectList& siblings = main_->children();
  for (qsizetype i = siblings.indexOf(holder) + 1; i < siblings.size(); ++i) {
    const auto* above = qobject_cast<const QWidget*>(siblings[i]);
    if (above && above->isVisible() && above->geometry().intersects(strip))
      ADD_FAILURE() << above->objectName().toStdString() << " covers the toast";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PausePanelSaveLineTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace app::test
