// The slider and the value strip driven by real pointer input through the native window.

#include <QAbstractScrollArea>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/UiFixture.h"
#include "app/core/DragScroll.h"
#include "app/core/TouchReadout.h"
#include "app/widgets/HorizSlider.h"
#include "app/widgets/ValueRect.h"

namespace app {
namespace {

using test::Mouse;
using test::Touch;

// A 0..100 slider whose bar is 200 pixels wide: two pixels a step.
class HorizSliderTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    make({.min = 0, .max = 100});
  }

  // The old slider goes before the new one is built, so two never sit on the screen together. The
  // connection is made after construction, so announced_ misses anything sent while the slider was
  // being built. The events are run last because the bar's width, which the helpers below divide
  // up, is settled only once the slider is shown.
  void make(const HorizSlider::Setup& setup, const QString& name = "Power") {
    slider_.reset();
    slider_ = std::make_unique<HorizSlider>(name, setup, &screen_);
    slider_->setGeometry(100, 100, 200, 60);
    slider_->show();
    slider_->clock = [this] { return now_; };
    announced_.clear();
    QObject::connect(slider_.get(), &HorizSlider::data_changed,
                     [this] { announced_.push_back(slider_->get_value()); });
    QCoreApplication::processEvents();
  }

  QSlider* bar() const { return slider_->direction(); }
  // Takes a value of a 0..100 range, so with another range the argument is a percentage of the
  // bar. On 200 pixels, 10 lands at x = 20 and 150 at x = 300, past the end.
  QPointF on_bar(double value) const { return {value * bar()->width() / 100.0, bar()->height() / 2.0}; }
  // The x is cut to a whole pixel. dy counts from the bar's middle, so half the height has to be
  // added to it to measure from the bottom edge.
  QPoint touch_at(double value, int dy = 0) const {
    return QPoint(static_cast<int>(on_bar(value).x()), bar()->height() / 2 + dy);
  }

  // Deleted before its parent screen_, which belongs to the base class. The other way round the
  // parent would delete the slider first and this pointer would delete it again.
  std::unique_ptr<HorizSlider> slider_;
  std::vector<int> announced_;
  // The time the slider reads through its clock. It stands still until a test adds to it, so taps
  // are exactly as far apart as the test says.
  double now_ = 10.0;
  Mouse mouse_;
};

TEST_F(HorizSliderTest, AMouseDragAnnouncesOnReleaseOrAsItGoesWithQuickCast) {
  for (const bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "quick cast" : "settled");
    global_->quick_cast_hslider = quick;
    make({.min = 0, .max = 100});
    // The slider already stands at 0, so this press changes nothing and the quick list below
    // starts with 2.
    mouse_.press(bar(), on_bar(0));
    for (int v = 2; v <= 10; v += 2) {
      mouse_.move(bar(), on_bar(v));
      slider_->frame();
    }
    EXPECT_EQ(slider_->get_value(), 10);
    EXPECT_EQ(announced_, quick ? (std::vector<int>{2, 4, 6, 8, 10}) : std::vector<int>{});
    // The drag goes on beyond the bar's end, held there.
    mouse_.move(bar(), on_bar(150));
    // No frame runs between these two moves, yet quick cast lists both 100 and 10: there the move
    // itself announces. Without it the trip to the end and back leaves no trace, only the 10 at
    // the release.
    mouse_.move(bar(), on_bar(10));
    mouse_.release(bar(), on_bar(10));
    slider_->frame();
    EXPECT_EQ(announced_, quick ? (std::vector<int>{2, 4, 6, 8, 10, 100, 10}) : std::vector<int>{10});
    EXPECT_EQ(slider_->value_label()->text(), "10");
  }
}

TEST_F(HorizSliderTest, ARightClickOnTheBarResetsAndAnnouncesOnce) {
  make({.min = 0, .max = 100, .value = 40});
  bar()->setValue(70);
  slider_->frame();
  // This point lies outside the slider, which starts at (100, 100), so the click must not reset
  // it.
  mouse_.press(&screen_, QPointF(50, 50), Qt::RightButton);
  mouse_.release(&screen_, QPointF(50, 50), Qt::RightButton);
  EXPECT_EQ(slider_->get_value(), 70);
  // Pressed at 10 on purpose: a right click that moved the bar like a left one would give 10
  // instead of the default 40.
  mouse_.press(bar(), on_bar(10), Qt::RightButton);
  mouse_.release(bar(), on_bar(10), Qt::RightButton);
  slider_->frame();
  EXPECT_EQ(slider_->get_value(), 40);
  EXPECT_EQ(announced_, (std::vector<int>{70, 40}));
}

TEST_F(HorizSliderTest, ValuesSetByCodeAreAnnouncedInTheNextFrameUnlessAlreadyAnnounced) {
  bar()->setValue(20);
  EXPECT_TRUE(announced_.empty());
  slider_->frame();
  // The second frame finds nothing pending, so 20 is not sent twice.
  slider_->frame();
  EXPECT_EQ(announced_, std::vector<int>{20});
  // Away and back between two frames: the value equals the last one announced, so the frame stays
  // silent.
  bar()->setValue(25);
  bar()->setValue(20);
  slider_->frame();
  EXPECT_EQ(announced_, std::vector<int>{20});
  // A caller that announces a change itself keeps the slider quiet about it.
  bar()->setValue(30);
  // Both are set: the flag says nothing is waiting, and the remembered value makes 30 count as
  // already sent.
  slider_->buffer_value_changed = false;
  slider_->last_emitted_value = 30;
  slider_->frame();
  EXPECT_EQ(announced_, std::vector<int>{20});
}

TEST_F(HorizSliderTest, ATouchCountsWithinTwentyPixelsOfTheBar) {
  Touch touch(&screen_);
  const int below = bar()->height() / 2;
  touch.press(1, bar(), touch_at(50, below + 15));
  touch.release(1, bar(), touch_at(50, below + 15));
  slider_->frame();
  EXPECT_EQ(announced_, std::vector<int>{50});
  // Enough time for the next touch not to pass as the second half of a double tap, which would
  // reset the value and hide what is tested here.
  now_ += 1.0;
  touch.press(1, bar(), touch_at(80, below + 25));
  touch.release(1, bar(), touch_at(80, below + 25));
  slider_->frame();
  EXPECT_EQ(slider_->get_value(), 50);
  EXPECT_EQ(announced_, std::vector<int>{50});
}

TEST_F(HorizSliderTest, ADoubleTapResetsToTheDefault) {
  make({.min = 0, .max = 100, .value = 10});
  Touch touch(&screen_);
  touch.press(1, bar(), touch_at(30));
  touch.release(1, bar(), touch_at(30));
  // No frame has run yet: the release of a touch announces by itself.
  EXPECT_EQ(announced_, std::vector<int>{30});
  // The second tap comes 0.2 later and 20 pixels away (30 to 40 at two pixels a step), which still
  // makes a double tap.
  now_ += 0.2;
  touch.press(1, bar(), touch_at(40));
  EXPECT_EQ(slider_->get_value(), 30);  // the second tap does not move the value
  touch.release(1, bar(), touch_at(40));
  slider_->frame();
  EXPECT_EQ(slider_->get_value(), 10);
  EXPECT_EQ(announced_, (std::vector<int>{30, 10}));

  // Too slow, or too far: a new jump each time.
  touch.press(1, bar(), touch_at(60));
  touch.release(1, bar(), touch_at(60));
  // 60 to 62 is only 4 pixels, so it is the 0.4 that makes this pair too slow.
  now_ += 0.4;
  touch.press(1, bar(), touch_at(62));
  touch.release(1, bar(), touch_at(62));
  // Here the time is short enough, but 62 to 90 is 56 pixels, so the distance makes it a new jump.
  now_ += 0.1;
  touch.press(1, bar(), touch_at(90));
  touch.release(1, bar(), touch_at(90));
  EXPECT_EQ(announced_, (std::vector<int>{30, 10, 60, 62, 90}));
}

TEST_F(HorizSliderTest, TheReadoutShowsTheSignedValueOnTouchDevices) {
  global_->is_mobile_device = true;
  make({.min = -10, .max = 10});
  Touch touch(&screen_);
  // on_bar assumes 0..100, so this range needs its own sum: 5 lies 15 of 20 units along, at pixel
  // 150 of 200.
  const auto at = [&](int value) {
    return QPoint(static_cast<int>((value + 10) * bar()->width() / 20.0), 5);
  };
  struct Case {
    int value;
    const char* text;
  };
  // Only a value above zero gets a plus sign; zero stands bare and a negative one brings its own
  // minus.
  for (const Case c : {Case{5, "Power: +5"}, Case{0, "Power: 0"}, Case{-3, "Power: -3"}}) {
    touch.press(1, bar(), at(c.value));
    ASSERT_NE(ui_->touch_readout(), nullptr);
    EXPECT_EQ(ui_->touch_readout()->text(), c.text);
    touch.release(1, bar(), at(c.value));
    now_ += 1.0;
  }
  EXPECT_FALSE(ui_->touch_readout()->is_shown());
}

TEST_F(HorizSliderTest, RangeSettingsApplyWhenTheControlIsMade) {
  // Without centering the bar starts at 0 although min is -50, while the default keeps its -20
  // even though the bar cannot show it.
  make({.min = -50, .max = 50, .value = -20, .centered = false});
  EXPECT_EQ(bar()->minimum(), 0);
  EXPECT_EQ(slider_->default_value, -20);
  // min_value and max_value take the place of min and max on the bar. The default stays 0, below
  // the new range, so the bar holds the value at 5, which is what get_data gives at the end.
  make({.min = -50, .max = 50, .value = 0, .apply_top_node_range = true, .min_value = 5, .max_value = 15});
  EXPECT_EQ(bar()->minimum(), 5);
  EXPECT_EQ(bar()->maximum(), 15);
  EXPECT_EQ(slider_->default_value, 0);
  // The starting value is never announced.
  slider_->frame();
  EXPECT_TRUE(announced_.empty());
  EXPECT_EQ(slider_->get_data(), engine::Variant(engine::Dictionary{{"x", 5}}));
}

TEST_F(HorizSliderTest, DragsStartingOnTheControlsAreTheirsNotTheMenus) {
  ValueRect strip(&screen_);
  EXPECT_TRUE(DragScroll::consumes_scroll_drag(slider_.get()));
  EXPECT_TRUE(DragScroll::consumes_scroll_drag(&strip));
}

TEST_F(HorizSliderTest, ABarWithoutWidthIgnoresPositions) {
  bar()->setValue(40);
  // A position becomes a value by its share of the width, and a width of zero has no shares; the
  // value must stay as it was.
  bar()->setFixedWidth(0);
  QCoreApplication::processEvents();
  slider_->_set_value_from_position(bar()->mapToGlobal(QPointF(0, 0)));
  EXPECT_EQ(slider_->get_value(), 40);
}

TEST_F(HorizSliderTest, HidingEndsADragAndKeepsThePendingChange) {
  mouse_.press(bar(), on_bar(0));
  mouse_.move(bar(), on_bar(30));
  slider_->hide();
  // A frame of a hidden slider ends the drag but does not announce. The change to 30 waits through
  // the late release as well and goes out in the first frame after the slider is shown again.
  slider_->frame();
  EXPECT_FALSE(slider_->mouse_clicked);
  mouse_.release(bar(), on_bar(30));
  EXPECT_TRUE(announced_.empty());
  slider_->show();
  slider_->frame();
  EXPECT_EQ(announced_, std::vector<int>{30});
}

TEST(HorizSliderFormat, ValuesAreWholeOrInHundredths) {
  struct Case {
    double value;
    const char* text;
  };
  // A value within a hair of a whole number counts as whole, so 2.999995 reads "3". Anything else
  // gets two decimals, even when one would do, as in "1.50".
  for (const Case c :
       {Case{2.999995, "3"}, Case{2.456, "2.46"}, Case{0.0, "0"}, Case{-4.0, "-4"}, Case{1.5, "1.50"}})
    EXPECT_EQ(HorizSlider::_format_value(c.value), c.text) << c.value;
}

TEST_F(HorizSliderTest, TheValueStripFollowsThePointerHeldToItsEnds) {
  ValueRect strip(&screen_);
  strip.setGeometry(100, 250, 200, 12);
  strip.show();
  QCoreApplication::processEvents();
  strip.frame();
  EXPECT_EQ(strip.value, 1.0);
  // The starting value does not place the picker: 1.0 would put it near the right end, yet after a
  // frame without pointer input it is at -1.
  EXPECT_EQ(strip.value_picker_rect()->x(), -1);

  mouse_.press(&strip, QPointF(0, 6));
  EXPECT_TRUE(strip.mouse_pressed);
  EXPECT_DOUBLE_EQ(strip.value, 0.0);
  mouse_.move(&strip, QPointF(260, 6));
  EXPECT_DOUBLE_EQ(strip.value, 1.0);
  // Only x counts. The y of 30 is below the 12 pixel strip, and the drag goes on regardless.
  mouse_.move(&strip, QPointF(-40, 30));
  EXPECT_DOUBLE_EQ(strip.value, 0.0);
  // The release sets the value too: 50 of 200 pixels is 0.25, though the last move had left it at
  // 0.
  mouse_.release(&strip, QPointF(50, 6));
  EXPECT_FALSE(strip.mouse_pressed);
  EXPECT_DOUBLE_EQ(strip.value, 0.25);
  strip.frame();
  // A quarter of 200 is 50, and the picker stands one pixel to the left of that.
  EXPECT_EQ(strip.value_picker_rect()->x(), 49);
  // Not pressed: the pointer no longer moves it.
  mouse_.move(&strip, QPointF(150, 6));
  EXPECT_DOUBLE_EQ(strip.value, 0.25);

  Touch touch(&screen_);
  // The strip remembers which finger holds it. The finger is then held to the ends like the mouse,
  // and its release at 20 of 200 pixels gives 0.1.
  touch.press(3, &strip, QPoint(100, 6));
  EXPECT_EQ(strip.touch_id, 3);
  touch.move(3, &strip, QPoint(400, 6));
  EXPECT_DOUBLE_EQ(strip.value, 1.0);
  touch.release(3, &strip, QPoint(20, 6));
  EXPECT_FALSE(strip.mouse_pressed);
  EXPECT_DOUBLE_EQ(strip.value, 0.1);
}

}  // namespace
}  // namespace app
