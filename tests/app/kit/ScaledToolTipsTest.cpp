// A control's tool tip in the game's window stands at the canvas's scale: twice the theme's text size
// at 1280x720, as written at 640x360. The tip is asked for as the window asks for it, through the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "app/core/Global.h"
#include "app/kit/ScaledToolTips.h"
#include "app/shell/SceneView.h"

namespace app::test {
namespace {

QLabel* shown_tip() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) return static_cast<QLabel*>(w);
  return nullptr;
}

class ScaledToolTipsTest : public ::testing::TestWithParam<int> {};

TEST_P(ScaledToolTipsTest, ATipInTheScaledWindowTakesTheWindowsScale) {
  Global global;
  SceneView view(global);
  view.resize(GetParam(), GetParam() * 9 / 16);
  auto* scene = new QWidget;
  auto* button = new QPushButton("Jab", scene);
  button->setGeometry(100, 100, 40, 20);
  button->setToolTip("Jab & Cross");
  view.change_scene(scene);
  view.show();
  QApplication::processEvents();
  const double scale = view.canvas_scale();
  ASSERT_DOUBLE_EQ(scale, GetParam() / 640.0);

  // The pointer comes over the button, then rests: the window asks for the tip.
  const QPoint at = view.mapFromScene(QPointF(120, 110));
  QTest::mouseMove(view.viewport(), at - QPoint(30, 30));
  QTest::mouseMove(view.viewport(), at);
  QApplication::processEvents();
  QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &help);
  QLabel* tip = shown_tip();
  ASSERT_NE(tip, nullptr) << "the tip shows";
  EXPECT_TRUE(tip->text().contains("Jab &amp; Cross") || tip->text() == "Jab & Cross") << tip->text().toStdString();
  EXPECT_EQ(tip->text(), ScaledToolTips::scaled_text("Jab & Cross", scale));
  // Its text stands as tall, in window pixels, as the canvas's text drawn at the window's scale.
  QLabel plain;
  plain.setText("Jab & Cross");
  QFont canvas_font = plain.font();
  canvas_font.setPixelSize(ScaledToolTips::BASE_PIXELS);
  plain.setFont(canvas_font);
  EXPECT_GE(tip->sizeHint().height(), plain.sizeHint().height() * scale * 0.9);
  QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Widths, ScaledToolTipsTest, ::testing::Values(1280, 640));

TEST(ScaledToolTipsTextTest, PlainTextIsEscapedAndRichTextKept) {
  EXPECT_EQ(ScaledToolTips::scaled_text("a < b", 1.0), "a < b");
  EXPECT_EQ(ScaledToolTips::scaled_text("a < b", 2.0), "<span style=\"font-size: 18px;\">a &lt; b</span>");
  EXPECT_EQ(ScaledToolTips::scaled_text("<b>Hold</b>", 2.0), "<span style=\"font-size: 18px;\"><b>Hold</b></span>");
}

}  // namespace
}  // namespace app::test
