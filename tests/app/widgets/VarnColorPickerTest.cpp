// The colour picker and the preset colour button, driven by real pointer and key input.

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QAbstractScrollArea>

#include "app/UiFixture.h"
#include "app/core/DragScroll.h"
#include "app/widgets/ColorRect.h"
#include "app/widgets/SimpleColorButton.h"
#include "app/widgets/ValueRect.h"
#include "app/widgets/VarnColorPicker.h"

#include "app/ScaledWindowFixture.h"

namespace app {
namespace {

using test::Mouse;

QString hex(const QColor& c) { return VarnColorPicker::hex_text(c); }

class VarnColorPickerTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    screen_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen_));
    make();
  }

  void make() {
    picker_.reset();
    picker_ = std::make_unique<VarnColorPicker>(&screen_);
    picker_->move(40, 40);
    picker_->show();
    reports_.clear();
    QObject::connect(picker_.get(), &VarnColorPicker::color_changed,
                     [this](QColor c) { reports_.push_back(c); });
    QCoreApplication::processEvents();
    picker_->frame();
  }

  QWidget* spectrum() const { return picker_->spectrum(); }
  QPointF spot(double u, double v) const { return {u * spectrum()->width(), v * spectrum()->height()}; }
  void click(QWidget* widget) {
    const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    mouse_.press(widget, middle);
    mouse_.release(widget, middle);
  }
  void type(const QString& text) {
    QLineEdit* box = picker_->hex_edit();
    click(box);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(box, Qt::Key_Backspace);
    else
      QTest::keyClicks(box, text);
  }

  std::unique_ptr<VarnColorPicker> picker_;
  std::vector<QColor> reports_;
  Mouse mouse_;
};

// Where the pointer lets go decides the colour; past the edges it is held to them. Towards the corners
// the saturation passes 1 and the lowest channels are held at 0 rather than reported below it.
TEST_F(VarnColorPickerTest, APickGivesTheColourUnderThePointerWithChannelsHeld) {
  struct Case {
    const char* name;
    QPointF press;    // in spectrum fractions
    QPointF release;  // the same, possibly outside
    const char* text;
  };
  const Case cases[] = {
      {"centre", {0.5, 0.5}, {0.5, 0.5}, "ffffff"},
      {"right edge, dragged out", {0.5, 0.5}, {3.0, 0.5}, "ff0000"},
      {"left edge", {0.0, 0.5}, {0.0, 0.5}, "00ffff"},
      {"top-left corner", {0.0, 0.0}, {0.0, 0.0}, "0000ff"},
      {"bottom-right corner, dragged out", {0.9, 0.9}, {4.0, 4.0}, "ffa500"},
      {"below, dragged out", {0.5, 0.6}, {0.5, 9.0}, "80ff00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    // From black, so that every pick is a change.
    picker_->set_color(Qt::black);
    picker_->frame();
    reports_.clear();
    mouse_.press(spectrum(), spot(c.press.x(), c.press.y()));
    picker_->frame();
    mouse_.move(spectrum(), spot(c.release.x(), c.release.y()));
    picker_->frame();
    mouse_.release(spectrum(), spot(c.release.x(), c.release.y()));
    picker_->frame();
    EXPECT_EQ(hex(picker_->current_color), c.text);
    EXPECT_EQ(picker_->hex_edit()->text(), c.text);
    ASSERT_FALSE(reports_.empty());
    const QColor reported = reports_.back();
    EXPECT_EQ(reported, picker_->current_color);
    // A plain colour with every channel in 0..1, never an extended one below 0.
    EXPECT_EQ(reported.spec(), QColor::Rgb);
    for (const float channel : {reported.redF(), reported.greenF(), reported.blueF()}) {
      EXPECT_GE(channel, 0.0f);
      EXPECT_LE(channel, 1.0f);
    }
    // The marker stands on the pick point, held inside the spectrum.
    EXPECT_TRUE(picker_->picker_rect()->isVisible());
    const QPointF held(std::clamp(c.release.x(), 0.0, 1.0), std::clamp(c.release.y(), 0.0, 1.0));
    EXPECT_EQ(picker_->picker_rect()->pos(),
              (spectrum()->pos() + spot(held.x(), held.y()) - QPointF(2, 2)).toPoint());
  }
}

TEST_F(VarnColorPickerTest, AFingerPicksAndIsFollowedPastTheEdges) {
  picker_->set_color(Qt::black);
  picker_->frame();
  test::Touch touch(&screen_);
  touch.press(3, spectrum(), spot(0.5, 0.5).toPoint());
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "ffffff");
  EXPECT_EQ(picker_->spectrum()->touch_id, 3);
  // A second finger elsewhere on the spectrum changes nothing.
  touch.press(4, spectrum(), spot(0.0, 0.5).toPoint());
  touch.move(3, spectrum(), spot(6.0, 0.5).toPoint());
  picker_->frame();
  touch.release(3, spectrum(), spot(6.0, 0.5).toPoint());
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "ff0000");
  EXPECT_EQ(picker_->spectrum()->touch_id, -1);
  EXPECT_FALSE(picker_->spectrum()->mouse_pressed);
  touch.release(4, spectrum(), spot(0.0, 0.5).toPoint());
  // A drag that starts on the spectrum is the picker's, never the page's scroll.
  EXPECT_TRUE(DragScroll::consumes_scroll_drag(spectrum()));
}

// Both the spectrum and the strip take a press from the left button only; another button is passed on
// and leaves the colour alone.
TEST_F(VarnColorPickerTest, OnlyTheLeftButtonPressesTheSpectrumOrTheStrip) {
  picker_->set_color(Qt::black);
  picker_->frame();
  reports_.clear();
  struct Case {
    const char* name;
    QWidget* control;
    const bool* pressed;
  };
  // The strip first: the spectrum's pick stays picked.
  for (const Case c : {Case{"strip", picker_->value_rect(), &picker_->value_rect()->mouse_pressed},
                       Case{"spectrum", spectrum(), &picker_->spectrum()->mouse_pressed}}) {
    SCOPED_TRACE(c.name);
    const QPointF middle(c.control->width() / 2.0, c.control->height() / 2.0);
    mouse_.press(c.control, middle, Qt::RightButton);
    EXPECT_FALSE(*c.pressed);
    mouse_.release(c.control, middle, Qt::RightButton);
    picker_->frame();
    EXPECT_TRUE(reports_.empty());
    EXPECT_FALSE(picker_->spectrum()->picked);
    mouse_.press(c.control, middle);
    EXPECT_TRUE(*c.pressed);
    mouse_.release(c.control, middle);
    EXPECT_FALSE(*c.pressed);
    picker_->frame();
    reports_.clear();
  }
}

TEST(ColorSpectrum, EveryPointMeansAColourWithChannelsInRange) {
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 20; ++x)
      for (double value : {0.0, 0.5, 1.0}) {
        const QColor c = ColorSpectrum::color_at(QPointF(x / 20.0, y / 20.0), value);
        ASSERT_TRUE(c.isValid()) << x << "," << y;
        EXPECT_GE(c.redF(), 0.0f);
        EXPECT_GE(c.greenF(), 0.0f);
        EXPECT_GE(c.blueF(), 0.0f);
        EXPECT_LE(std::max({c.redF(), c.greenF(), c.blueF()}), static_cast<float>(value) + 1e-4f);
      }
}

// The box takes six digits, or eight with alpha first, "#" optional, either case; anything else changes
// nothing and gives way to the current colour once the box is left.
TEST_F(VarnColorPickerTest, TheHexBoxTakesColoursAndRevertsAnythingElse) {
  struct Case {
    const char* typed;
    const char* reported;  // nullptr: nothing
    bool revert_enabled;   // after the frame, while the box holds the typed text
    const char* after;     // the box once left
  };
  const Case cases[] = {
      {"ff8000", "ff8000", false, "ff8000"},
      {"#FF8000", "ff8000", true, "#FF8000"},
      {"80ff8000", "ff8000", true, "80ff8000"},
      {"ff80", nullptr, true, "ffffff"},
      {"gg0000", nullptr, true, "ffffff"},
      {"#ff800", nullptr, true, "ffffff"},
      {"", nullptr, true, "ffffff"},
      {"ff 800", nullptr, true, "ffffff"},
      {"##ff8000", nullptr, true, "ffffff"},
      {"ffffff", nullptr, false, "ffffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    make();
    reports_.clear();
    ASSERT_NO_FATAL_FAILURE(type(c.typed));
    picker_->frame();
    if (c.reported) {
      ASSERT_EQ(reports_.size(), 1u);
      EXPECT_EQ(hex(reports_[0]), c.reported);
      EXPECT_EQ(reports_[0].alpha(), 255);
    } else {
      EXPECT_TRUE(reports_.empty());
      EXPECT_EQ(hex(picker_->current_color), "ffffff");
    }
    EXPECT_EQ(picker_->hex_edit()->text(), c.typed);
    EXPECT_EQ(picker_->revert_button()->isEnabled(), c.revert_enabled);
    picker_->setFocus();
    QCoreApplication::processEvents();
    picker_->frame();
    EXPECT_EQ(picker_->hex_edit()->text(), c.after);
  }
}

TEST_F(VarnColorPickerTest, APastedTextTooLongIsNoColourEvenWhereItBeginsWithOne) {
  QApplication::clipboard()->setText("#12345678a");
  ASSERT_NO_FATAL_FAILURE(type(""));
  QTest::keyClick(picker_->hex_edit(), Qt::Key_V, Qt::ControlModifier);
  picker_->frame();
  EXPECT_EQ(picker_->hex_edit()->text(), "#12345678a");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(hex(picker_->current_color), "ffffff");
}

TEST_F(VarnColorPickerTest, RevertAndEnterPutTheCurrentColourBack) {
  ASSERT_NO_FATAL_FAILURE(type("ff8000"));
  picker_->frame();
  ASSERT_NO_FATAL_FAILURE(type("12ab"));
  picker_->frame();
  EXPECT_TRUE(picker_->revert_button()->isEnabled());
  click(picker_->revert_button());
  picker_->frame();
  EXPECT_EQ(picker_->hex_edit()->text(), "ff8000");
  EXPECT_FALSE(picker_->revert_button()->isEnabled());
  EXPECT_EQ(hex(picker_->current_color), "ff8000");
  ASSERT_NO_FATAL_FAILURE(type("zz"));
  QTest::keyClick(picker_->hex_edit(), Qt::Key_Return);
  EXPECT_EQ(picker_->hex_edit()->text(), "ff8000");
}

TEST_F(VarnColorPickerTest, TypingAColourHidesThePickMarker) {
  mouse_.press(spectrum(), spot(0.25, 0.5));
  mouse_.release(spectrum(), spot(0.25, 0.5));
  picker_->frame();
  EXPECT_TRUE(picker_->picker_rect()->isVisible());
  ASSERT_NO_FATAL_FAILURE(type("123456"));
  picker_->frame();
  EXPECT_FALSE(picker_->picker_rect()->isVisible());
  EXPECT_EQ(hex(picker_->current_color), "123456");
  EXPECT_EQ(picker_->display_color(), QColor("#123456"));
}

TEST_F(VarnColorPickerTest, SetColorReportsEvenTheSameColourAndThenTheOpaqueOne) {
  reports_.clear();
  picker_->set_color(Qt::white);
  EXPECT_EQ(reports_, std::vector<QColor>{QColor(Qt::white)});
  picker_->frame();
  EXPECT_EQ(reports_.size(), 1u);

  reports_.clear();
  const QColor see_through(255, 0, 0, 128);
  picker_->set_color(see_through);
  EXPECT_EQ(picker_->hex_edit()->text(), "ff0000");
  picker_->frame();
  picker_->frame();
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0], see_through);
  EXPECT_EQ(reports_[1], QColor(255, 0, 0));
  // No colour is no colour to show.
  reports_.clear();
  picker_->set_color(QColor());
  picker_->frame();
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(picker_->current_color, QColor(255, 0, 0));
}

TEST_F(VarnColorPickerTest, TheBrightnessStripRepicksFromTheLastPickPoint) {
  ValueRect* strip = picker_->value_rect();
  // No pick yet: the pick point is the top-left corner.
  mouse_.press(strip, QPointF(strip->width() / 2.0, strip->height() / 2.0));
  picker_->frame();
  mouse_.release(strip, QPointF(strip->width() / 2.0, strip->height() / 2.0));
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "000080");
  // A pick at the right edge at that brightness, then the strip to the far right, dragged out.
  mouse_.press(spectrum(), spot(0.5, 0.5));
  mouse_.move(spectrum(), spot(2.0, 0.5));
  mouse_.release(spectrum(), spot(2.0, 0.5));
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "800000");
  picker_->set_color(QColor("#00ff00"));
  mouse_.press(strip, QPointF(strip->width() / 2.0, strip->height() / 2.0));
  picker_->frame();
  mouse_.move(strip, QPointF(strip->width() * 5.0, strip->height() / 2.0));
  picker_->frame();
  mouse_.release(strip, QPointF(strip->width() * 5.0, strip->height() / 2.0));
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "ff0000");
}

// A click on the strip that is over before the next frame still sets the brightness, and the marker
// goes where it was clicked: the frame reads the strip once a frame, after the release.
TEST_F(VarnColorPickerTest, AClickShorterThanAFrameSetsTheBrightness) {
  ValueRect* strip = picker_->value_rect();
  mouse_.press(spectrum(), spot(0.5, 0.5));
  mouse_.move(spectrum(), spot(2.0, 0.5));
  mouse_.release(spectrum(), spot(2.0, 0.5));
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "ff0000");
  const QPointF quarter(strip->width() / 4.0, strip->height() / 2.0);
  mouse_.press(strip, quarter);
  mouse_.release(strip, quarter);
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "400000");
  EXPECT_NEAR(strip->value_picker_rect()->geometry().center().x(), quarter.x(), 1.0);
  // Read once: the next frame changes nothing.
  picker_->frame();
  EXPECT_EQ(hex(picker_->current_color), "400000");
  EXPECT_FALSE(strip->pressed_since_frame);
}

TEST(SimpleColorButton, ShowsThePairAndKeepsTheBodyColour) {
  struct Case {
    SimpleColorButton::ColorSource fill;
    SimpleColorButton::ColorSource outline;
    bool taken;
    QColor shown_fill;
    QColor shown_outline;
  };
  const Case cases[] = {
      {QColor("#e04040"), QColor("#101010"), true, QColor("#e04040"), QColor("#101010")},
      {"ffcc00", "#202030", true, QColor("#ffcc00"), QColor("#202030")},
      {"80ffcc00", QColor(Qt::black), true, QColor(255, 204, 0, 128), QColor(Qt::black)},
      {"ffcc0", "202030", false, QColor(Qt::white), QColor(Qt::white)},
      {"ffcc00", "nope", false, QColor(Qt::white), QColor(Qt::white)},
  };
  for (const Case& c : cases) {
    SimpleColorButton button;
    EXPECT_EQ(button.init(c.fill, c.outline), c.taken);
    EXPECT_EQ(button.fill()->color(), c.shown_fill);
    EXPECT_EQ(button.outline()->color(), c.shown_outline);
    EXPECT_EQ(button.color, c.taken ? c.shown_fill : QColor());
    EXPECT_EQ(button.findChild<QWidget*>("Fill"), button.fill());
    EXPECT_EQ(button.findChild<QWidget*>("Outline"), button.outline());
  }
}

TEST(SimpleColorButton, APressReachesTheScreen) {
  QWidget screen;
  test::show_screen(screen);
  auto* button = new SimpleColorButton(&screen);
  button->move(10, 10);
  button->show();
  ASSERT_TRUE(button->init("ff0000", "000000"));
  QColor pressed;
  QObject::connect(button, &QPushButton::clicked, [&] { pressed = button->color; });
  Mouse mouse;
  mouse.press(button, QPointF(button->width() / 2.0, button->height() / 2.0));
  mouse.release(button, QPointF(button->width() / 2.0, button->height() / 2.0));
  EXPECT_EQ(pressed, QColor(Qt::red));
}

// Hosted on the game's scaled canvas, picks mean the same points of the spectrum at either window size.
class ScaledColorPickerTest : public test::ScaledWindowFixture {};

TEST_P(ScaledColorPickerTest, PicksLandWhereThePointerIsAtTheWindowsScale) {
  auto* picker = new VarnColorPicker(main_);
  picker->move(100, 60);
  picker->show();
  picker->raise();
  QCoreApplication::processEvents();
  QWidget* spectrum = picker->spectrum();
  const auto at = [&](double u, double v) { return QPointF(u * spectrum->width(), v * spectrum->height()); };
  mouse_->move_to(spectrum, at(0.5, 0.5));
  mouse_->press();
  picker->frame();
  mouse_->release();
  picker->frame();
  EXPECT_EQ(hex(picker->current_color), "ffffff");
  mouse_->move_to(spectrum, at(0.5, 0.5));
  mouse_->press();
  mouse_->move_along(test::ViewMouse::on_screen(spectrum, at(2.5, 0.5)), 4, [&] { picker->frame(); });
  mouse_->release();
  picker->frame();
  EXPECT_EQ(hex(picker->current_color), "ff0000");
  EXPECT_EQ(picker->picker_rect()->pos(), (spectrum->pos() + at(1.0, 0.5) - QPointF(2, 2)).toPoint());
  delete picker;
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledColorPickerTest, ::testing::ValuesIn(test::WINDOW_SIZES),
                         test::window_size_name);

}  // namespace
}  // namespace app
