/*
 * Sends back requests into the native window under the test screen and counts the UIManager's
 * swiped_back signals. Key presses, auto-repeats and the mouse's back button go in at that window,
 * so a count covers the whole way from input to signal. The second test holds a scroll drag across
 * a request, then stops the manager, after which the count stands still.
 */
#include <QKeyEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/PointerInput.h"
#include "app/UiFixture.h"
#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/kit/SwipeBack.h"

namespace app {
namespace {

class SwipeBackTest : public test::UiFixture {
 protected:
  QWindow* window() const { return test::native_window(&screen_); }

  // QTest::keyClick sends no auto-repeat, so a held key's event is built by hand. sendEvent
  // delivers it before returning.
  void send_key(QEvent::Type type, Qt::Key key, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window(), &event);
  }
};

TEST_F(SwipeBackTest, EachBackRequestIsOneSignal) {
  QSignalSpy swiped(ui_.get(), &UIManager::swiped_back);
  QTest::keyClick(window(), Qt::Key_Back);
  EXPECT_EQ(swiped.count(), 1);
  // A held key repeats but stays one request; other keys are no request.
  send_key(QEvent::KeyPress, Qt::Key_Back, true);
  QTest::keyClick(window(), Qt::Key_Escape);
  QTest::keyClick(window(), Qt::Key_Backspace);
  EXPECT_EQ(swiped.count(), 1);
  QTest::keyClick(window(), Qt::Key_Back);
  EXPECT_EQ(swiped.count(), 2);

  test::Mouse mouse;
  mouse.press(&screen_, {10, 10}, Qt::BackButton);
  mouse.release(&screen_, {10, 10}, Qt::BackButton);
  EXPECT_EQ(swiped.count(), 3);
}

TEST_F(SwipeBackTest, ComesThroughDuringAScrollAndNotAfterStop) {
  auto* list = new QScrollArea(&screen_);
  list->setGeometry(20, 20, 200, 200);
  auto* content = new QWidget;
  content->resize(180, 1000);
  list->setWidget(content);
  list->show();
  QSignalSpy swiped(ui_.get(), &UIManager::swiped_back);
  test::Mouse mouse;
  mouse.press(&screen_, {100, 150});
  // The button is still down here, so these thirty pixels make the scroll drag that the back key
  // must leave running.
  mouse.move(&screen_, {100, 120});
  ASSERT_TRUE(ui_->is_scroll_dragging());
  QTest::keyClick(window(), Qt::Key_Back);
  EXPECT_EQ(swiped.count(), 1);
  EXPECT_TRUE(ui_->is_scroll_dragging());
  mouse.release(&screen_, {100, 120});

  ui_->stop();
  QTest::keyClick(window(), Qt::Key_Back);
  EXPECT_EQ(swiped.count(), 1);
}

}  // namespace
}  // namespace app
