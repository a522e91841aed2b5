// The style editors' controls together on the game's scaled window, as the customization screen will
// place them: sections holding a colour picker with preset buttons and a column of settings sliders.
// At both window sizes nothing overlaps, nothing leaves its parent and no caption is cut off.
//
// With STILLFRAME_WIDGET_GALLERY_MS set the gallery stays up that long (frames running), to be looked
// at under a display: screenshot OUT.png 3 -- app_tests --gtest_filter='*EditorWidgetsGallery*1280*'

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/SettingsSlider.h"
#include "app/widgets/SimpleColorButton.h"
#include "app/widgets/VarnColorPicker.h"

namespace app {
namespace {

// Real controls are built on the canvas of a scaled window and checked in two ways: a recursive
// walk over the widget tree measures the layout, and a simulated pointer works a header, a slider
// and a reset button. The helper functions create controls without a parent; adding them to a
// layout gives them their owner, so deleting the top widget frees the whole set. Events are
// processed after showing or opening something, because sizes and positions are only settled then.
// The tests are parameterised and run once for each window size.
SettingsSlider* slider(const QString& name, double min, double max, double step, bool exponential, double value) {
  SettingsSlider::Setup setup;
  setup.min_value = min;
  setup.max_value = max;
  setup.step = step;
  setup.exponential = exponential;
  setup.default_value = value;
  return new SettingsSlider(name, setup);
}

CollapsibleSection* section(const QString& name, CollapsibleSection::Level level, bool open) {
  auto* s = new CollapsibleSection(name);
  s->set_section_title(name);
  s->set_level(level);
  s->set_expanded(open);
  return s;
}

// Markers stand over what they mark (the strip's reaches a pixel past its ends); a preset button's
// rectangles lie inside each other.
bool marker(const QWidget* w) { return w->objectName() == "PickerRect" || w->objectName() == "ValuePickerRect"; }
bool layered(const QWidget* w) { return marker(w) || w->objectName() == "Fill" || w->objectName() == "Outline"; }

// Checks each visible child against its parent's rectangle and against the siblings already
// visited, then descends into it. Comparing only with earlier siblings tests each pair once: the
// third child is compared with the first two.
void expect_laid_out(const QWidget* parent) {
  std::vector<const QWidget*> shown;
  for (const QObject* child : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(child);
    // Hidden widgets may hold old geometry, so they are passed over along with their children. The
    // content of a closed section is therefore not measured.
    if (!w || w->isWindow() || !w->isVisible()) continue;
    const std::string name = (parent->objectName() + " > " + w->objectName()).toStdString();
    // Only the markers may stick out. Fill and Outline are excused from the overlap check below,
    // but must still lie inside their button.
    if (!marker(w)) {
      EXPECT_TRUE(parent->rect().contains(w->geometry())) << name << " leaves its parent";
    }
    for (const QWidget* other : shown) {
      if (layered(w) || layered(other)) continue;
      EXPECT_FALSE(w->geometry().intersects(other->geometry()))
          << name << " overlaps " << other->objectName().toStdString();
    }
    shown.push_back(w);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      // Measured against the contents rectangle, which leaves out frame and margins, as that is
      // the room the text really has. The buttons below are measured against their full width.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
          << name << " cuts its text";
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w); button && !button->text().isEmpty()) {
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << name << " cuts its text";
    }
    expect_laid_out(w);
  }
}

class EditorWidgetsGallery : public test::ScaledWindowFixture {};

TEST_P(EditorWidgetsGallery, TheControlsFitTogetherAtTheWindowsScale) {
  // Over everything on the canvas, the menus included.
  auto* gallery = new QWidget(view_->canvas());
  gallery->setObjectName("Gallery");
  gallery->setAttribute(Qt::WA_StyledBackground);
  ASSERT_TRUE(Theme::apply(*gallery));
  // setStyleSheet replaces the whole sheet, so the background rule is appended to the theme's own
  // text. The name selector keeps the colour off the child widgets.
  gallery->setStyleSheet(gallery->styleSheet() + "QWidget#Gallery { background-color: #191c24; }");
  gallery->setGeometry(0, 0, Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  auto* columns = new QHBoxLayout(gallery);
  columns->setContentsMargins(8, 8, 8, 8);
  columns->setSpacing(10);

  auto* left = new QVBoxLayout;
  CollapsibleSection* colours = section("Character colour", CollapsibleSection::Level::TOP, true);
  auto* picker = new VarnColorPicker;
  colours->settings_layout()->addWidget(picker);
  auto* presets = new QWidget;
  presets->setObjectName("Presets");
  auto* preset_row = new QHBoxLayout(presets);
  preset_row->setContentsMargins(0, 0, 0, 0);
  const char* pairs[][2] = {{"e04848", "2a0c0c"}, {"4a8cf0", "0c1a33"}, {"f2c94c", "3a2c08"}, {"ffffff", "000000"}};
  for (const auto& pair : pairs) {
    auto* button = new SimpleColorButton;
    ASSERT_TRUE(button->init(pair[0], pair[1]));
    preset_row->addWidget(button);
  }
  preset_row->addStretch(1);
  colours->settings_layout()->addWidget(presets);
  left->addWidget(colours);
  // Closed, as is "Triggers" on the right, so each column mixes open and closed headers.
  left->addWidget(section("Outline colour", CollapsibleSection::Level::TOP, false));
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  CollapsibleSection* emission = section("Emission", CollapsibleSection::Level::TOP, true);
  emission->settings_layout()->addWidget(slider("Amount", 1, 64, 1, false, 16));
  emission->settings_layout()->addWidget(slider("Lifetime", 0.05, 10, 0.01, true, 0.8));
  emission->settings_layout()->addWidget(slider("Spread", -180, 180, 0.5, false, 45));
  CollapsibleSection* trail = section("Trail", CollapsibleSection::Level::SUB, true);
  trail->settings_layout()->addWidget(slider("Width", 0, 30, 0.01, true, 4.568));
  // A section inside a section: the sub-level "Trail" sits among the sliders and is reached by the
  // recursive walk.
  emission->settings_layout()->addWidget(trail);
  right->addWidget(emission);
  right->addWidget(section("Triggers", CollapsibleSection::Level::TOP, false));
  right->addStretch(1);

  // Stretch factors 2 and 3 give the sliders the wider share of the row.
  columns->addLayout(left, 2);
  columns->addLayout(right, 3);
  // A widget added to a parent that is already visible stays hidden until it is shown, and raise()
  // puts it above its siblings.
  gallery->show();
  gallery->raise();
  QCoreApplication::processEvents();

  // A pick, so the marker and a colour show.
  QWidget* spectrum = picker->spectrum();
  mouse_->move_to(spectrum, QPointF(spectrum->width() * 0.7, spectrum->height() * 0.3));
  mouse_->press();
  // frame() is called by hand, once with the button held and once after the release, so the picker
  // meets both states. Releasing before the first call would leave it no press to see.
  picker->frame();
  mouse_->release();
  picker->frame();
  EXPECT_NE(VarnColorPicker::hex_text(picker->current_color), "ffffff");

  // Runs after the pick, so the marker and the chosen colour are part of the measured layout.
  expect_laid_out(gallery);

  if (const char* hold = std::getenv("STILLFRAME_WIDGET_GALLERY_MS")) {
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, picker, [picker] { picker->frame(); });
    frames.start(16);
    // qWait keeps the event loop running, so the timer goes on calling frame() about every 16 ms
    // while the gallery can be looked at and used.
    QTest::qWait(std::atoi(hold));
  }
  // The canvas owns the gallery and would otherwise keep it, lying over everything else, for as
  // long as the canvas lives.
  delete gallery;
}

TEST_P(EditorWidgetsGallery, HeadersSlidersAndResetsAnswerThePointerAtTheWindowsScale) {
  auto* host = new QWidget(view_->canvas());
  ASSERT_TRUE(Theme::apply(*host));
  host->setGeometry(20, 20, 400, 200);
  auto* column = new QVBoxLayout(host);
  CollapsibleSection* emission = section("Emission", CollapsibleSection::Level::TOP, false);
  SettingsSlider* amount = slider("Amount", 0, 50, 1, false, 10);
  emission->settings_layout()->addWidget(amount);
  column->addWidget(emission);
  column->addStretch(1);
  host->show();
  host->raise();
  QCoreApplication::processEvents();

  QWidget* header = emission->header();
  mouse_->click_at(header, QPointF(header->width() / 2.0, header->height() / 2.0));
  ASSERT_TRUE(emission->is_expanded());
  ASSERT_TRUE(amount->isVisible());
  // Opening the section changes the layout. The slider needs its final size before its handle is
  // grabbed and measured.
  QCoreApplication::processEvents();

  // The handle dragged past its end, then the reset button.
  QSlider* handle = amount->handle();
  // The knob is where the theme paints its colour along the handle's middle.
  const QImage drawn = handle->grab().toImage();
  // Scans from the left along the middle row and stops at the first pixel of exactly the knob's
  // colour. If none is found the value stays -1 and the assertion below ends the test.
  int knob_x = -1;
  for (int x = 0; x < drawn.width() && knob_x < 0; ++x)
    if (drawn.pixelColor(x, drawn.height() / 2) == QColor("#f2a541")) knob_x = x;
  ASSERT_GE(knob_x, 0);
  // The grabbed image can have more pixels than the widget has units. With an image 300 wide and a
  // handle 150 wide the ratio is 2, so a knob found at pixel 40 is at 20 in the widget; the 3
  // added moves the pointer from the knob's edge into it.
  const double ratio = drawn.width() / static_cast<double>(handle->width());
  const QPointF knob(knob_x / ratio + 3.0, handle->height() / 2.0);
  mouse_->move_to(handle, knob);
  mouse_->press();
  // The target is twice the handle's width, well past its right end, so the value has to stop at
  // the maximum of 50.
  mouse_->move_along(test::ViewMouse::on_screen(handle, QPointF(handle->width() * 2.0, knob.y())), 5);
  mouse_->release();
  EXPECT_DOUBLE_EQ(amount->get_data(), 50);
  EXPECT_EQ(amount->value_box()->text(), "50");
  QWidget* reset = amount->reset_button();
  mouse_->click_at(reset, QPointF(reset->width() / 2.0, reset->height() / 2.0));
  // The reset goes to the default of 10, which differs from both the minimum of 0 and the 50 just
  // reached, so neither can pass for it.
  EXPECT_DOUBLE_EQ(amount->get_data(), 10);

  mouse_->click_at(header, QPointF(header->width() / 2.0, header->height() / 2.0));
  EXPECT_FALSE(emission->is_expanded());
  EXPECT_FALSE(amount->isVisible());
  delete host;
}

// Runs both tests at each listed window size and names the runs after the size, which is what a
// filter on the test name can select.
INSTANTIATE_TEST_SUITE_P(WindowSizes, EditorWidgetsGallery, ::testing::ValuesIn(test::WINDOW_SIZES),
                         test::window_size_name);

}  // namespace
}  // namespace app
