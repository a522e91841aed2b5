// The game's window on screens of every size: it opens within the screen's available area at the
// canvas's shape (twice the canvas where that fits), and full screen takes the whole screen and gives
// the window its place back.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <filesystem>

#include "app/core/Global.h"
#include "app/shell/SceneView.h"

namespace app::test {
namespace {

TEST(SceneViewTest, OpensWithinTheAvailableAreaAtTheCanvasShape) {
  const struct {
    QRect available;
    QRect opened;
  } cases[] = {
      {{0, 0, 1920, 1040}, {320, 160, 1280, 720}},
      {{0, 0, 1280, 720}, {0, 0, 1280, 720}},
      // A small screen: the window fills its width, at the canvas's scale of 1.
      {{0, 0, 640, 360}, {0, 0, 640, 360}},
      // A panel takes the bottom of the screen; a second screen stands to the right of the first.
      {{0, 0, 1024, 728}, {0, 76, 1024, 576}},
      {{1920, 24, 800, 600}, {1920, 99, 800, 450}},
      // Never under half the canvas.
      {{0, 0, 200, 100}, {-60, -40, 320, 180}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1x%2").arg(c.available.width()).arg(c.available.height()).toStdString());
    EXPECT_EQ(SceneView::opening_geometry(c.available), c.opened);
  }
}

TEST(SceneViewTest, TheWindowOpensOnTheScreenAndFullScreenTakesAllOfIt) {
  const QScreen* display = QGuiApplication::primaryScreen();
  ASSERT_NE(display, nullptr);
  Global global(std::filesystem::temp_directory_path() / "stillframe-sceneview-test");
  SceneView view(global);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The platform may shift it by its frame; its size is the one that fits.
  EXPECT_EQ(view.size(), SceneView::opening_geometry(display->availableGeometry()).size());
  EXPECT_LE(view.width(), display->availableGeometry().width());
  EXPECT_LE(view.height(), display->availableGeometry().height());
  const QRect normal = view.geometry();

  global.set_fullscreen(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.geometry(), display->geometry());
  global.set_fullscreen(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.geometry(), normal);
}

}  // namespace
}  // namespace app::test
