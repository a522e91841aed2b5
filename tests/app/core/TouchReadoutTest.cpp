/*
 * Checks the text that floats above a finger: its size, place, lifetime, owner and look. The
 * fixture shows it once through the UI manager, which creates it, then swaps in a hand-moved clock
 * and hides it, so each test starts with nothing on show. Tests then go through show(), and read
 * the result straight from the readout. Time passes for it only when a test adds to now_ and calls
 * process_frame().
 */
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/PointerInput.h"
#include "app/UiFixture.h"
#include "app/core/Global.h"
#include "app/core/TouchReadout.h"
#include "app/core/UIManager.h"
#include "app/core/Window.h"

namespace app {
namespace {

class TouchReadoutTest : public test::UiFixture {
 protected:
  void SetUp() override {
    test::UiFixture::SetUp();
    // The first call creates the readout; from then on it runs on the test's clock.
    ui_->show_touch_readout(&owner_, "0", {320, 180});
    readout_ = ui_->touch_readout();
    ASSERT_NE(readout_, nullptr);
    readout_->set_clock([this] { return now_; });
    readout_->hide_readout();
  }

  // Without an owner given, the fixture's owner_ holds the readout, so only tests about ownership
  // need to name one.
  TouchReadout* show(const QString& text, QPointF anchor, QObject* owner = nullptr) {
    ui_->show_touch_readout(owner ? owner : &owner_, text, anchor);
    return readout_;
  }

  QObject owner_;
  TouchReadout* readout_ = nullptr;
  std::int64_t now_ = 5000;
};

TEST_F(TouchReadoutTest, SizeFollowsTheOptionWithinItsRange) {
  struct Case {
    double option;
    int font;
    int outline;
  };
  // The expected fonts are 14 pixels times the option, held between 0.5 and 2: 3.0 gives 28 and
  // not 42, 0.2 gives 7.
  const Case cases[] = {{1.0, 14, 2}, {3.0, 28, 3}, {0.2, 7, 1}, {1.5, 21, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    global_->set_touch_readout_size(c.option);
    show("+25", {320, 180});
    EXPECT_EQ(readout_->font_pixel_size(), c.font);
    EXPECT_EQ(readout_->font().pixelSize(), c.font);
    EXPECT_EQ(readout_->outline_width(), c.outline);
  }
}

TEST_F(TouchReadoutTest, SitsCentredAboveTheFingerAndInsideTheScreen) {
  show("+25   -40", {320, 200});
  const QSize size = readout_->minimumSizeHint();
  const int w = size.width();
  const int h = size.height();
  // Centred, whole pixels rounded half away from zero.
  const int centred_x = static_cast<int>(std::lround(320 - w / 2.0));
  struct Case {
    const char* name;
    QPointF anchor;
    QPoint expected;
  };
  // The bottom edge sits 46 above the anchor and a margin of 4 is kept to the screen's edges. At y
  // 20 the top would be 20 - 46 - h, below zero, so it becomes 4.
  const Case cases[] = {
      {"middle", {320, 200}, {centred_x, 200 - 46 - h}},
      {"near the top", {320, 20}, {centred_x, 4}},
      {"near the left edge", {3, 200}, {4, 200 - 46 - h}},
      {"near the right edge", {639, 200}, {640 - w - 4, 200 - 46 - h}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show("+25   -40", c.anchor);
    EXPECT_EQ(readout_->geometry(), QRect(c.expected, size));
  }
}

TEST_F(TouchReadoutTest, HidesWhenTheTimeIsUpAndEveryShowExtendsIt) {
  show("1", {320, 180});
  now_ += 1199;
  readout_->process_frame();
  EXPECT_TRUE(readout_->is_shown());
  show("2", {320, 180});
  // Shown again at 6199, the text has until 7399. This frame at 7398 is past 6200, where the first
  // show would have ended.
  now_ += 1199;
  readout_->process_frame();
  EXPECT_TRUE(readout_->is_shown());
  EXPECT_EQ(readout_->text(), "2");
  now_ += 1;
  readout_->process_frame();
  EXPECT_FALSE(readout_->is_shown());
  EXPECT_EQ(readout_->owner(), nullptr);
}

TEST_F(TouchReadoutTest, OnlyItsOwnerOrNoOneHidesIt) {
  QObject other;
  show("1", {320, 180});
  ui_->hide_touch_readout(&other);
  EXPECT_TRUE(readout_->is_shown());
  EXPECT_EQ(readout_->owner(), &owner_);
  ui_->hide_touch_readout(&owner_);
  EXPECT_FALSE(readout_->is_shown());

  show("1", {320, 180}, &other);
  ui_->hide_touch_readout(nullptr);
  EXPECT_FALSE(readout_->is_shown());
}

TEST_F(TouchReadoutTest, OptionsAndScreenChangesHideIt) {
  show("1", {320, 180});
  global_->set_touch_readout_enabled(false);
  EXPECT_FALSE(readout_->is_shown());
  // While the option is off a show is dropped, not kept for later.
  show("1", {320, 180});
  EXPECT_FALSE(readout_->is_shown());

  global_->set_touch_readout_enabled(true);
  show("1", {320, 180});
  EXPECT_TRUE(readout_->is_shown());
  global_->set_touch_readout_size(1.2);
  EXPECT_FALSE(readout_->is_shown());

  show("1", {320, 180});
  screen_.resize(600, 340);
  EXPECT_FALSE(readout_->is_shown());
}

TEST_F(TouchReadoutTest, WhiteOutlinedTextAboveEverythingThatNeverTakesTheMouse) {
  auto* window = new Window(&screen_);
  // The window spans y 50 to 249 and the readout ends at y 154, so the two overlap where the
  // topmost check looks.
  window->setGeometry(200, 50, 240, 200);
  window->show();
  show("+25", {320, 200});
  EXPECT_EQ(screen_.children().last(), readout_);
  EXPECT_TRUE(readout_->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The readout does not count as the topmost thing under a finger.
  EXPECT_TRUE(window->is_topmost_at(readout_->mapToGlobal(QPointF(5, 5))));

  const QImage image = readout_->grab().toImage();
  int white = 0;
  int black = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Half-transparent edge pixels are skipped, so blending cannot pass for the white fill or
      // the black outline.
      if (c.alpha() < 250) continue;
      if (c.lightness() > 240) ++white;
      if (c.lightness() < 15) ++black;
    }
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(black, 10);
}

}  // namespace
}  // namespace app
