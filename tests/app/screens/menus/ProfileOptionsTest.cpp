// The options window's profile section in the game's own window at both sizes, worked with a real
// pointer and keys: the colour preview shows the name it previews, and Tab through the name field keeps
// the list where the focus is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <cstdlib>
#include <string>

#include "app/ScaledWindowFixture.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/settings/OptionsContainer.h"

namespace app::test {
namespace {

class ProfileOptionsTest : public ScaledWindowFixture {
 protected:
  MenuLayer* menus() const { return main_->menus(); }
  OptionsContainer* open_options() {
    click(menus()->main_menu()->options_button());
    OptionsContainer* options = menus()->options();
    EXPECT_TRUE(options && options->isVisible());
    return options;
  }
  // Scrolls the list so that the widget stands in view, as the jump button of its section would.
  void bring_into_view(OptionsContainer* options, QWidget* widget) {
    options->options_scroll()->ensureWidgetVisible(widget, 4, 40);
    QCoreApplication::processEvents();
  }
};

TEST_P(ProfileOptionsTest, ThePreviewShowsTheTypedNameInItsColour) {
  OptionsContainer* options = open_options();
  ASSERT_NE(options, nullptr);
  auto* preview = options->findChild<QLabel*>("NameColorPreview");
  auto* name = options->findChild<QLineEdit*>("CustomName");
  auto* hue = options->findChild<QSlider*>("NameHueSlider");
  ASSERT_TRUE(preview && name && hue);
  bring_into_view(options, preview);
  // Without a name there is nothing to preview but the word.
  EXPECT_EQ(preview->text(), "preview");
  ASSERT_NO_FATAL_FAILURE(click(name));
  ASSERT_TRUE(name->hasFocus());
  QTest::keyClicks(view_->viewport(), "<b>Rin</b>");
  QCoreApplication::processEvents();
  EXPECT_EQ(preview->text(), "<b>Rin</b>");
  EXPECT_EQ(preview->textFormat(), Qt::PlainText) << "a typed name is shown as typed, never as markup";
  mouse_->click_at(hue, QPointF(hue->width() * 0.4, hue->height() / 2.0));
  EXPECT_TRUE(preview->styleSheet().contains("color")) << "the preview takes the name colour";
  screenshot("profile-preview");
  click(options->findChild<QPushButton*>("CustomNameReset"));
  EXPECT_EQ(preview->text(), "preview");
}

TEST_P(ProfileOptionsTest, TabFromTheNameFieldKeepsTheFocusedControlInView) {
  OptionsContainer* options = open_options();
  ASSERT_NE(options, nullptr);
  auto* name = options->findChild<QLineEdit*>("CustomName");
  ASSERT_NE(name, nullptr);
  bring_into_view(options, name);
  QScrollBar* bar = options->options_scroll()->verticalScrollBar();
  ASSERT_GT(bar->value(), 0) << "the profile section must lie below the top for this test";
  ASSERT_NO_FATAL_FAILURE(click(name));
  ASSERT_TRUE(name->hasFocus());
  QTest::keyClicks(view_->viewport(), "Rin");
  frames(3);
  QWidget* viewport = options->options_scroll()->viewport();
  for (int step = 0; step < 6; ++step) {
    const int before = bar->value();
    QTest::keyClick(view_->viewport(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QWidget* focused = view_->canvas()->focusWidget();
    ASSERT_NE(focused, nullptr);
    const std::string what = focused->objectName().toStdString();
    ASSERT_TRUE(viewport->isAncestorOf(focused)) << "Tab left the options list for " << what;
    const QRect seen(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
    EXPECT_TRUE(viewport->rect().contains(seen)) << what << " is out of view";
    EXPECT_LT(std::abs(bar->value() - before), viewport->height()) << "the list jumped on Tab to " << what;
  }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ProfileOptionsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
