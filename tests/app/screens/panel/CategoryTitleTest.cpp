// The category boxes' titles are whole: each title's text fits the room its box's row leaves it,
// beside the predict toggle and never under it, drawn at the game's size (a 640x360 screen) and at
// twice it (1280x720), in the desktop and the touch layouts; all under the game's theme, which sets
// every widget's font and colour.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>

#include "app/PanelMatchFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

constexpr const char* CATEGORIES[] = {"Movement", "Attack", "Special", "Super", "Defense"};

// The title's drawn width at a screen scale against its label's, and the label inside its box and
// clear of the predict toggle.
void expect_title_whole(const CategoryBox& box, const QString& title) {
  SCOPED_TRACE(box.category_name() + ": " + title.toStdString());
  const QLabel* label = box.label();
  ASSERT_EQ(label->text(), title);
  ASSERT_TRUE(label->isVisibleTo(&box));
  const QRect in_box(label->mapTo(&box, QPoint(0, 0)), label->size());
  EXPECT_TRUE(box.rect().contains(in_box)) << "the label stands inside its box";
  if (box.predict_button()->isVisibleTo(&box)) {
    const QPushButton* predict = box.predict_button();
    EXPECT_FALSE(in_box.intersects(QRect(predict->mapTo(&box, QPoint(0, 0)), predict->size())))
        << "the predict toggle leaves the title alone";
  }
  const int room = label->contentsRect().width();
  for (const int scale : {1, 2}) {
    QFont drawn = label->font();
    drawn.setPixelSize(QFontInfo(label->font()).pixelSize() * scale);
    EXPECT_LE(QFontMetricsF(drawn).horizontalAdvance(title), room * scale) << "at " << scale << "x";
  }
  EXPECT_GE(QFontInfo(label->font()).pixelSize(), CategoryBox::MIN_LABEL_PIXELS);
}

TEST(CategoryTitleTest, EveryTitleFitsItsBoxInEachLayout) {
  struct Layout {
    const char* what;
    QSize size;  // the box's least size in that layout
    bool short_label;
  };
  const Layout layouts[] = {
      {"desktop", QSize(52, 67), false},
      {"touch, focused", QSize(166, 86), false},
      {"touch, a strip", QSize(35, 86), true},
  };
  QWidget panel;
  ASSERT_TRUE(Theme::apply(panel));
  panel.resize(400, 200);
  panel.show();
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    for (const char* category : CATEGORIES) {
      for (const bool predict : {false, true}) {
        SCOPED_TRACE(predict ? "with the predict toggle" : "without it");
        CategoryBox box(category, 0, 1, &panel);
        box.set_short_label(layout.short_label);
        predict ? box.enable_predict_button() : box.disable_predict_button();
        box.setFixedSize(layout.size);
        box.show();
        box.layout()->activate();
        expect_title_whole(
            box, layout.short_label ? CategoryBox::abbreviation(category) : QString::fromStdString(category));
      }
    }
  }
}

TEST(CategoryTitleTest, AShortTitleKeepsThePanelsFontAndALongOneShrinksNoFurtherThanItNeeds) {
  QWidget panel;
  ASSERT_TRUE(Theme::apply(panel));
  CategoryBox box("Super", 0, 1, &panel);
  box.setFixedSize(52, 67);
  panel.show();
  box.layout()->activate();
  EXPECT_EQ(QFontInfo(box.label()->font()).pixelSize(), 9);
  box.set_label_text("Movement");
  const int fitted = QFontInfo(box.label()->font()).pixelSize();
  ASSERT_LT(fitted, 9);
  QFont larger = box.label()->font();
  larger.setPixelSize(fitted + 1);
  EXPECT_FALSE(CategoryBox::label_fits(larger, "Movement", box.label()->contentsRect().width()));
  // Back to a short text, back to the panel's size.
  box.set_label_text("Super");
  EXPECT_EQ(QFontInfo(box.label()->font()).pixelSize(), 9);
}

TEST(CategoryTitleTest, TheLabelShowsItsStateInItsColour) {
  QWidget panel;
  ASSERT_TRUE(Theme::apply(panel));
  CategoryBox box("Attack", 1, 1, &panel);
  sim::CharacterState state("Jab");
  state.title = "Jab";
  auto* jab = new MoveButton("Jab", "Jab", &state);
  box.add_button(jab);
  box.setFixedSize(52, 67);
  panel.show();
  const auto colour = [&] {
    box.label()->ensurePolished();
    return box.label()->palette().color(QPalette::WindowText);
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    QColor colour;
  };
  const Case cases[] = {
      {"nothing chosen: dim", [&] { box.refresh(); }, QColor(255, 255, 255, 64)},
      {"a move hovered: green", [&] { box.on_button_mouse_entered(jab); }, QColor(0, 255, 0)},
      {"a move chosen: cyan",
       [&] {
         jab->setChecked(true);
         box.refresh();
       },
       QColor(0, 255, 255)},
      {"chosen, then released: dim again",
       [&] {
         jab->setChecked(false);
         box.refresh();
       },
       QColor(255, 255, 255, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(colour(), c.colour);
  }
  box.guard_break_label()->ensurePolished();
  EXPECT_EQ(box.guard_break_label()->palette().color(QPalette::WindowText).red(), 255)
      << "the notes keep their own colours too";
}

// A fighter with a box of every category, in the real panels of a local match.
class CategoryTitleMatchTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Theme::apply(window_));
    ASSERT_NO_FATAL_FAILURE(open_match("res://characters/swordandgun/SwordGuy", R"(, "starting_meter": 2)"));
  }
};

TEST_F(CategoryTitleMatchTest, EachPanelShowsItsBoxesTitlesWholeOnTheDesktopAndTheTouchLayout) {
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "touch" : "desktop");
    for (const int side : {1, 2}) {
      ActionPanel* p = panel(side);
      SCOPED_TRACE(p->objectName().toStdString());
      p->adjust_ui(mobile);
      frames(2);
      p->layout()->activate();
      for (const char* category : CATEGORIES) {
        CategoryBox* box = p->box(category);
        ASSERT_NE(box, nullptr) << category;
        ASSERT_TRUE(box->isVisible()) << category;
        box->layout()->activate();
        const bool strip = mobile && box != p->focused_container();
        expect_title_whole(*box,
                           strip ? CategoryBox::abbreviation(category) : QString::fromStdString(category));
      }
    }
  }
}

}  // namespace
}  // namespace app
