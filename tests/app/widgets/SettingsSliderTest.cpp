// The settings slider: its two mappings, typed values, arrow steps and reset, through real input.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QLocale>

#include "CommaLocale.h"
#include "app/UiFixture.h"
#include "app/core/DragScroll.h"
#include "app/widgets/SettingsSlider.h"

namespace app {
namespace {

using test::Mouse;

// Leaves exponential at the default of Setup, so the value moves on the grid that step lays from
// min to max.
SettingsSlider::Setup linear(double min, double max, double step, double default_value = 0) {
  SettingsSlider::Setup setup;
  setup.min_value = min;
  setup.max_value = max;
  setup.step = step;
  setup.default_value = default_value;
  return setup;
}
// Sets no step: exponential values are kept as given and have no grid to land on.
SettingsSlider::Setup curve(double min, double max, double default_value = 0) {
  SettingsSlider::Setup setup;
  setup.min_value = min;
  setup.max_value = max;
  setup.exponential = true;
  setup.default_value = default_value;
  return setup;
}

class SettingsSliderTest : public test::UiFixture {
 protected:
  // A widget has keyboard focus only while its window is active, and typing, arrow keys and
  // leaving the box all depend on focus. If the window does not become active, the failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    UiFixture::SetUp();
    screen_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen_));
  }

  // Drops the old slider before building the next on the same screen. Reports are collected from
  // after construction on, so the setting of the default value inside the constructor is not among
  // them.
  SettingsSlider& make(const SettingsSlider::Setup& setup, const QString& name = "Lifetime") {
    slider_.reset();
    slider_ = std::make_unique<SettingsSlider>(name, setup, &screen_);
    slider_->setGeometry(20, 20, 400, 24);
    slider_->show();
    reports_.clear();
    QObject::connect(slider_.get(), &SettingsSlider::value_changed, [this](double v) { reports_.push_back(v); });
    QCoreApplication::processEvents();
    return *slider_;
  }

  // Replaces the box's text by typing, as a player does: the box is clicked, its text selected.
  void type(const QString& text) {
    QLineEdit* box = slider_->value_box();
    mouse_.press(box, QPointF(box->width() / 2.0, box->height() / 2.0));
    mouse_.release(box, QPointF(box->width() / 2.0, box->height() / 2.0));
    // A failed assertion only leaves this helper, not the test that called it, so the callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(box->hasFocus());
    // With everything selected, the first typed character replaces the old text instead of adding
    // to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }
  // Moving the focus to the handle is what makes the box give up the raw text and show the
  // formatted value.
  void leave_box() {
    slider_->handle()->setFocus();
    QCoreApplication::processEvents();
  }
  // Fills a style option with the slider's state and asks the style where it draws the knob, in
  // the handle's own coordinates. The answer follows the current value, so it has to be asked
  // again after each drag.
  QPointF knob_centre() const {
    QSlider* handle = slider_->handle();
    QStyleOptionSlider option;
    option.initFrom(handle);
    option.orientation = handle->orientation();
    option.minimum = handle->minimum();
    option.maximum = handle->maximum();
    option.sliderPosition = handle->sliderPosition();
    option.sliderValue = handle->value();
    return QRectF(handle->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, handle))
        .center();
  }

  std::unique_ptr<SettingsSlider> slider_;
  std::vector<double> reports_;
  Mouse mouse_;
};

// Linear values land on the step grid; exponential ones are kept exactly, the handle on its 0.001 grid.
TEST_F(SettingsSliderTest, SetValueClampsMapsAndFormatsInBothModes) {
  struct Case {
    const char* name;
    SettingsSlider::Setup setup;
    double set;
    double value;
    // For a linear slider this counts steps from the minimum: 5 in -5..5 by 0.5 is step 20. For an
    // exponential one it is the position in thousandths.
    int handle;
    const char* text;
  };
  // 0.37 on tenths is 3.7 steps, so it goes to step 4 and 0.4. In 0..1 by 0.3 the maximum is 3.33
  // steps up; it gets a step of its own, the fourth, so that 1 can still be reached. On the 0..1
  // curve 0.37 sits at log2(1.37), about 0.454, so the handle stands at 454 while the value stays
  // 0.37.
  const Case cases[] = {
      {"whole steps", linear(0, 100, 1), 42.4, 42, 42, "42"},
      {"tenths", linear(0, 10, 0.1), 0.37, 0.4, 4, "0.4"},
      {"above the range", linear(-5, 5, 0.5), 100, 5, 20, "5"},
      {"below the range", linear(-5, 5, 0.5), -7.2, -5, 0, "-5"},
      {"step not dividing the range", linear(0, 1, 0.3), 1, 1, 4, "1"},
      {"geometric middle", curve(1, 100), 10, 10, 500, "10.00"},
      {"shifted middle", curve(0, 30), 4.568, 4.568, 500, "4.57"},
      {"exact off the grid", curve(0, 1), 0.37, 0.37, 454, "0.37"},
      {"exponential clamp", curve(0.5, 8), 0.01, 0.5, 0, "0.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.setup);
    slider_->set_value(c.set);
    EXPECT_DOUBLE_EQ(slider_->get_data(), c.value);
    EXPECT_EQ(slider_->handle()->value(), c.handle);
    EXPECT_EQ(slider_->value_box()->text(), c.text);
    // Stops before back() is called on an empty list. Only the last report is compared, as an
    // exponential slider may send an earlier one from its handle.
    ASSERT_FALSE(reports_.empty());
    EXPECT_DOUBLE_EQ(reports_.back(), c.value);
  }
}

TEST(SettingsSliderCurve, TheExponentialCurveAndItsInverse) {
  struct Case {
    double min, max, t, v;
  };
  // Above zero the curve is min * (max / min)^t: 1..100 at one half is 10. A range that starts at
  // zero or below is first shifted so that its low end becomes 1: 0..30 turns into 1..31, whose
  // middle is sqrt(31), less the shift of 1. For -1..1 the shift is 2, which gives sqrt(3) - 2.
  const Case cases[] = {{1, 100, 0.5, 10}, {1, 100, 0, 1}, {1, 100, 1, 100}, {0, 30, 0.5, std::sqrt(31.0) - 1},
                        {-1, 1, 0.5, std::sqrt(3.0) - 2}, {0.01, 10, 0.25, 0.01 * std::pow(1000.0, 0.25)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " at " + std::to_string(c.t));
    EXPECT_NEAR(SettingsSlider::exp_value(c.t, c.min, c.max), c.v, 1e-12);
    // The way back from the same pair, so the two functions are held to being inverses of each
    // other.
    EXPECT_NEAR(SettingsSlider::exp_position(c.v, c.min, c.max), c.t, 1e-12);
  }
  EXPECT_NEAR(SettingsSlider::exp_value(0.5, 0, 30), 4.568, 0.001);
  // Held to the range before it becomes a position.
  EXPECT_DOUBLE_EQ(SettingsSlider::exp_position(1000, 1, 100), 1.0);
  EXPECT_DOUBLE_EQ(SettingsSlider::exp_position(-3, 0, 30), 0.0);
}

TEST_F(SettingsSliderTest, EverySetValueReportsAndTheLastReportIsTheFinalValue) {
  make(curve(0, 1));
  reports_.clear();
  slider_->set_value(0.37);
  // The handle's own report (its rounded position's value), then the exact one.
  ASSERT_EQ(reports_.size(), 2u);
  // The handle stops at 454, and 2^0.454 - 1 is about 0.3698, close to 0.37 but not equal. That is
  // why the exact value has to be sent after it.
  EXPECT_NEAR(reports_[0], 0.37, 0.002);
  EXPECT_DOUBLE_EQ(reports_[1], 0.37);
  reports_.clear();
  // The handle already stands at 454 and does not move, so its own report falls away and just the
  // exact one is left.
  slider_->set_value(0.37);
  EXPECT_EQ(reports_, std::vector<double>{0.37});
}

// A player whose system writes decimals with a comma types and reads the game's own point.
TEST_F(SettingsSliderTest, TypedValuesReadTheSameUnderACommaDecimalLocale) {
  STILLFRAME_COMMA_LOCALE(comma);
  const QLocale before;
  // The default locale holds for the whole process. The earlier one is kept in before and put back
  // at the end, so the tests that follow do not run in German.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const struct {
    const char* typed;
    double value;
    const char* after;
  } cases[] = {// A comma ends the number: "7,6" is taken as far as "7".
               {"7.6", 7.6, "7.6"}, {"0.25", 0.25, "0.25"}, {"-1.5e-1", -0.15, "-0.15"}, {"7,6", 7, "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The step of 0.01 is fine enough to keep 7.6 and -0.15 as typed, and the default of 3 differs
    // from each expected value, so an entry that was not taken would show.
    make(linear(-10, 10, 0.01, 3));
    ASSERT_NO_FATAL_FAILURE(type(c.typed));
    EXPECT_NEAR(slider_->get_data(), c.value, 1e-9);
    leave_box();
    EXPECT_EQ(slider_->value_box()->text(), c.after);
  }
  QLocale::setDefault(before);
}

TEST_F(SettingsSliderTest, TypedValuesFollowAsTypedAndAreClamped) {
  // The value follows each keystroke: "7.6" passes through 7 and ends on step 8. A text that
  // starts with a number is read up to where the number ends, so "12..5" is 12. A number outside
  // the range is held to its end, even "1e999", but "nan", "inf" and a lone sign or point leave
  // the 30 alone.
  struct Case {
    const char* typed;
    double value;        // after typing
    int reports_at_end;  // reports of the whole entry; 0 when nothing was taken
    const char* after;   // the box once left
  };
  // A 0..100 slider at 30 with whole steps.
  const Case cases[] = {
      {"150", 100, 1, "100"},  {"-", 30, 0, "30"},     {".", 30, 0, "30"},     {"-.", 30, 0, "30"},
      {"-5", 0, 1, "0"},       {"abc", 30, 0, "30"},   {"1e1", 10, 1, "10"},   {"1e999", 100, 1, "100"},
      {" 42 ", 42, 1, "42"},   {"nan", 30, 0, "30"},   {"inf", 30, 0, "30"},   {"7.6", 8, 1, "8"},
      {"+12", 12, 1, "12"},    {"12..5", 12, 1, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    make(linear(0, 100, 1, 30));
    reports_.clear();
    ASSERT_NO_FATAL_FAILURE(type(c.typed));
    EXPECT_DOUBLE_EQ(slider_->get_data(), c.value);
    // The count serves as a yes or no. An entry such as "150" can report at several of its
    // keystrokes, so the exact number is not compared.
    EXPECT_EQ(reports_.empty(), c.reports_at_end == 0);
    if (!reports_.empty()) {
      EXPECT_DOUBLE_EQ(reports_.back(), c.value);
    }
    // The raw text stays while the box has focus, and the handle has followed.
    EXPECT_EQ(slider_->value_box()->text(), c.typed);
    // With a minimum of 0 and a step of 1 the handle's position and the value are the same number.
    EXPECT_EQ(slider_->handle()->value(), static_cast<int>(c.value));
    leave_box();
    EXPECT_EQ(slider_->value_box()->text(), c.after);
  }
}

TEST_F(SettingsSliderTest, EnterLeavesTheBoxAndShowsTheClampedValue) {
  make(linear(0, 100, 1));
  ASSERT_NO_FATAL_FAILURE(type("150"));
  // Return has the same effect as moving the focus away: the raw "150" is replaced by the value it
  // was held to.
  QTest::keyClick(slider_->value_box(), Qt::Key_Return);
  EXPECT_FALSE(slider_->value_box()->hasFocus());
  EXPECT_EQ(slider_->value_box()->text(), "100");
}

TEST_F(SettingsSliderTest, ArrowKeysOnTheHandleStepTheValue) {
  struct Case {
    const char* name;
    SettingsSlider::Setup setup;
    double start;
    Qt::Key key;
    bool shift;
    double value;
  };
  const SettingsSlider::Setup unit_exp = curve(0, 1);
  const SettingsSlider::Setup wide_exp = curve(1, 1000);
  const SettingsSlider::Setup tenths = linear(0, 10, 0.1);
  // An exponential slider steps the value itself by 0.01, or 0.1 with Shift, however wide its
  // range: 10 in 1..1000 goes to 10.01. A linear one moves by one step, or ten with Shift, so 5 on
  // tenths goes to 6. The start of 0.05 is half a step; whichever way it is rounded, one step to
  // the left ends at 0.
  const Case cases[] = {
      {"exp right", unit_exp, 0.5, Qt::Key_Right, false, 0.51},
      {"exp shift right", unit_exp, 0.5, Qt::Key_Right, true, 0.6},
      {"exp left", unit_exp, 0.5, Qt::Key_Left, false, 0.49},
      {"exp right, wide range", wide_exp, 10, Qt::Key_Right, false, 10.01},
      {"exp shift left, wide range", wide_exp, 10, Qt::Key_Left, true, 9.9},
      {"linear right", tenths, 5, Qt::Key_Right, false, 5.1},
      {"linear shift right", tenths, 5, Qt::Key_Right, true, 6},
      {"linear left", tenths, 5, Qt::Key_Left, false, 4.9},
      {"held at the top", tenths, 10, Qt::Key_Right, true, 10},
      {"held at the bottom", tenths, 0.05, Qt::Key_Left, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.setup);
    slider_->set_value(c.start);
    slider_->handle()->setFocus();
    ASSERT_TRUE(slider_->handle()->hasFocus());
    // Forgets the reports of set_value, so what is checked below comes from the key press.
    reports_.clear();
    QTest::keyClick(slider_->handle(), c.key, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_NEAR(slider_->get_data(), c.value, 1e-9);
    // Holds for the case at the top too: a key that cannot move the value any further still
    // reports it.
    ASSERT_FALSE(reports_.empty());
    EXPECT_NEAR(reports_.back(), c.value, 1e-9);
  }
}

TEST_F(SettingsSliderTest, ArrowKeysInTheTextBoxLeaveTheValueAlone) {
  make(linear(0, 10, 0.1, 5));
  ASSERT_NO_FATAL_FAILURE(type("5"));
  // Typing "5" may have reported the value already. From here on a report could only come from the
  // arrow keys, which in the box move the cursor or the selection.
  reports_.clear();
  QTest::keyClick(slider_->value_box(), Qt::Key_Right);
  QTest::keyClick(slider_->value_box(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(slider_->get_data(), 5);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(SettingsSliderTest, TheResetButtonReturnsToTheDefault) {
  make(linear(0, 10, 0.5, 2.5));
  slider_->set_value(7);
  reports_.clear();
  QPushButton* reset = slider_->reset_button();
  mouse_.press(reset, QPointF(reset->width() / 2.0, reset->height() / 2.0));
  mouse_.release(reset, QPointF(reset->width() / 2.0, reset->height() / 2.0));
  EXPECT_DOUBLE_EQ(slider_->get_data(), 2.5);
  ASSERT_FALSE(reports_.empty());
  // The way from 7 to 2.5 moves the handle as well, so only the last report is compared here.
  EXPECT_DOUBLE_EQ(reports_.back(), 2.5);
  EXPECT_EQ(slider_->value_box()->text(), "2.5");
  // Already at the default: still reported.
  reports_.clear();
  mouse_.press(reset, QPointF(reset->width() / 2.0, reset->height() / 2.0));
  mouse_.release(reset, QPointF(reset->width() / 2.0, reset->height() / 2.0));
  // The handle has nowhere to go this time, so exactly one report comes, from the reset itself.
  EXPECT_EQ(reports_, std::vector<double>{2.5});
}

TEST_F(SettingsSliderTest, DraggingTheHandleMovesTheValueToTheRangesEnds) {
  // 10 is the geometric middle of 1..100, so the knob starts at half way with room to drag on both
  // sides.
  make(curve(1, 100, 10));
  QSlider* handle = slider_->handle();
  const QPointF knob = knob_centre();
  // The press has to hit the knob. Beside it the slider would take the press as a click on its
  // groove, not as the start of a drag.
  mouse_.press(handle, knob);
  mouse_.move(handle, QPointF(handle->width() * 3.0, knob.y()));
  mouse_.release(handle, QPointF(handle->width() * 3.0, knob.y()));
  EXPECT_DOUBLE_EQ(slider_->get_data(), 100);
  EXPECT_EQ(slider_->value_box()->text(), "100.00");
  ASSERT_FALSE(reports_.empty());
  EXPECT_DOUBLE_EQ(reports_.back(), 100);
  // A drag that starts on the slider is the slider's, never the page's scroll.
  EXPECT_TRUE(DragScroll::consumes_scroll_drag(slider_.get()));
  // The knob is now at the right end, so the point used for the first drag no longer lies on it.
  const QPointF top = knob_centre();
  mouse_.press(handle, top);
  mouse_.move(handle, QPointF(-handle->width(), top.y()));
  mouse_.release(handle, QPointF(-handle->width(), top.y()));
  EXPECT_DOUBLE_EQ(slider_->get_data(), 1);
}

TEST_F(SettingsSliderTest, TheCaptionIsTheLabelTextOrTheNodeName) {
  make(SettingsSlider::Setup(), "Spread");
  EXPECT_EQ(slider_->label()->text(), "Spread");
  slider_->set_label_text("Spread angle");
  EXPECT_EQ(slider_->label()->text(), "Spread angle");
  SettingsSlider::Setup captioned;
  // A label text in the setup wins over the name, here the helper's default "Lifetime".
  captioned.label_text = "Speed";
  make(captioned);
  EXPECT_EQ(slider_->label()->text(), "Speed");
  // The parts can also be found by their object names, and these must keep leading to the same
  // widgets as the accessors.
  EXPECT_EQ(slider_->findChild<QSlider*>("HSlider"), slider_->handle());
  EXPECT_EQ(slider_->findChild<QLineEdit*>("Value"), slider_->value_box());
}

TEST(SettingsSliderRange, ARangeUpsideDownHoldsEveryValueAtItsMinimum) {
  for (const bool exponential : {false, true}) {
    // No value lies between a minimum of 5 and a maximum of 1, so the minimum wins for whatever is
    // set, above or below. The default of 3 is held the same way, before any set_value.
    SettingsSlider slider("Broken", exponential ? curve(5, 1, 3) : linear(5, 1, 1, 3));
    EXPECT_DOUBLE_EQ(slider.get_data(), 5);
    slider.set_value(100);
    EXPECT_DOUBLE_EQ(slider.get_data(), 5);
    slider.set_value(-100);
    EXPECT_DOUBLE_EQ(slider.get_data(), 5);
  }
}

TEST(SettingsSliderFormat, LinearIsPlainExponentialHasTwoDecimals) {
  SettingsSlider plain("L", linear(-10, 10, 0.1));
  SettingsSlider exp("E", curve(0, 10));
  EXPECT_EQ(plain.format_value(3), "3");
  // 0.1 * 3 is slightly more than 0.3 in binary; the text must not show the stray digits.
  EXPECT_EQ(plain.format_value(0.1 * 3), "0.3");
  // Formatting does not round to the step: -2.25 is off the 0.1 grid and is still written in full.
  EXPECT_EQ(plain.format_value(-2.25), "-2.25");
  // Negative zero equals zero but carries a sign, which must not reach the text.
  EXPECT_EQ(plain.format_value(-0.0), "0");
  EXPECT_EQ(exp.format_value(0.3), "0.30");
  EXPECT_EQ(exp.format_value(7), "7.00");
}

}  // namespace
}  // namespace app
