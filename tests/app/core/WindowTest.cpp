/*
 * Puts windows on a shared parent screen, feeds them synthetic mouse and touch input, and checks
 * where they end up, which one lies on top and which position is kept as the player's own. The
 * tests build windows through the fixture, press, move and release in that order, then read the
 * window's position, the screen's child order and the stored origin. A grab lasts from press to
 * release, and the origin stored by it is what a later resize goes back to. The last test covers a
 * column that takes in widgets in order.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/PointerInput.h"
#include "app/core/Window.h"
#include "app/shell/WindowColumn.h"

namespace app {
namespace {

// A control that offers a value without being a Qt range control (an aiming widget, say).
class ValueWidget : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Q_INVOKABLE enters the method in the meta-object, so code that holds just a QWidget can find
  // it by name. That is the one thing that marks this widget as a control.
  Q_INVOKABLE int get_value() const { return 0; }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { test::show_screen(screen_); }

  // A window with a label filling its top half and an empty lower half.
  Window* make_window(QRect geometry, const QString& name = "TestWindow") {
    // The screen is the parent and deletes the window with itself, so tests may keep a bare
    // pointer. A test that wraps the window in a unique_ptr deletes it earlier, which also takes
    // it off the screen's child list.
    auto* window = new Window(&screen_);
    window->setObjectName(name);
    window->setGeometry(geometry);
    auto* label = new QLabel("title", window);
    label->setGeometry(0, 0, geometry.width(), geometry.height() / 2);
    window->show();
    return window;
  }

  // Qt keeps child widgets in stacking order and raise() moves a widget to the end of the list, so
  // the last widget child is the one drawn on top. Null if the screen has no widget children.
  QWidget* top_child() const {
    QWidget* top = nullptr;
    for (QObject* child : screen_.children())
      if (auto* w = qobject_cast<QWidget*>(child)) top = w;
    return top;
  }

  QWidget screen_;
  test::Mouse mouse_;
};

TEST_F(WindowTest, DragsByItsFreeAreaAndRemembersWhereItWasPut) {
  Window* window = make_window({100, 100, 200, 150});
  EXPECT_TRUE(window->property(Window::GROUP_PROPERTY).toBool());
  EXPECT_EQ(window->toolTip(), "TestWindow");

  mouse_.press(&screen_, {120, 110});  // on the label
  // The press at (120, 110) grabs the window 20 right of and 10 below its corner at (100, 100).
  // That offset holds for the whole drag, so the pointer at (150, 130) puts the corner at (130,
  // 120).
  ASSERT_TRUE(window->drag_position);
  mouse_.move(&screen_, {130, 120});
  mouse_.move(&screen_, {150, 130});
  EXPECT_EQ(window->pos(), QPoint(130, 120));
  mouse_.release(&screen_, {150, 130});
  EXPECT_FALSE(window->drag_position);
  ASSERT_TRUE(window->_user_origin);
  EXPECT_EQ(*window->_user_origin, QPoint(130, 120));

  // The empty lower half drags too.
  mouse_.drag(window, {100, 120}, {-10, 0});
  EXPECT_EQ(window->pos(), QPoint(120, 120));
}

TEST_F(WindowTest, PressOnAControlOperatesItInsteadOfDragging) {
  using Make = std::function<QWidget*(QWidget*)>;
  const std::pair<const char*, Make> cases[] = {
      {"button", [](QWidget* p) { return new QPushButton("ok", p); }},
      {"slider", [](QWidget* p) { return new QSlider(Qt::Horizontal, p); }},
      {"spin box", [](QWidget* p) { return new QSpinBox(p); }},
      {"text field", [](QWidget* p) { return new QLineEdit(p); }},
      {"scroll area", [](QWidget* p) { return new QScrollArea(p); }},
      {"tab bar",
       [](QWidget* p) {
         auto* tabs = new QTabBar(p);
         tabs->addTab("one");
         return tabs;
       }},
      {"value widget", [](QWidget* p) { return new ValueWidget(p); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // Deleted at the end of each case, so the next control is tried on a screen without the last
    // window.
    std::unique_ptr<Window> window(make_window({100, 100, 200, 150}));
    QWidget* control = make(window.get());
    // The label ends at y 75, half of the window's 150, so a control at y 90 lies clear of it and
    // the press meets the control itself.
    control->setGeometry(10, 90, 120, 30);
    control->show();
    EXPECT_FALSE(window->_can_drag_at(control->mapToGlobal(QPointF(5, 5))));
    mouse_.drag(control, {5, 5}, {40, 30});
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    EXPECT_FALSE(window->_user_origin);
  }
}

TEST_F(WindowTest, OnlyTheTopmostOfOverlappingWindowsRaisesAndDrags) {
  Window* below = make_window({50, 50, 200, 150}, "Below");
  Window* above = make_window({150, 100, 200, 150}, "Above");

  // In the overlap: only the one drawn on top moves.
  mouse_.drag(&screen_, {200, 150}, {10, 10});
  EXPECT_EQ(above->pos(), QPoint(160, 110));
  EXPECT_EQ(below->pos(), QPoint(50, 50));
  EXPECT_EQ(top_child(), above);

  // Where only the lower one is, it comes to the front and drags.
  mouse_.drag(&screen_, {60, 60}, {5, 0});
  EXPECT_EQ(top_child(), below);
  EXPECT_EQ(below->pos(), QPoint(55, 50));
  EXPECT_EQ(above->pos(), QPoint(160, 110));
}

TEST_F(WindowTest, PressOutsideNeitherRaisesNorDrags) {
  Window* window = make_window({50, 50, 100, 100}, "Window");
  Window* other = make_window({300, 50, 100, 100}, "Other");
  mouse_.drag(&screen_, {20, 300}, {30, 0});
  // The window made last starts on top, so finding it there still shows that the press raised
  // nothing.
  EXPECT_EQ(top_child(), other);
  EXPECT_EQ(window->pos(), QPoint(50, 50));
  EXPECT_FALSE(window->_user_origin);
}

TEST_F(WindowTest, StaysInsideTheScreen) {
  struct Case {
    const char* name;
    QPointF delta;
    QPoint expected;
  };
  // The screen is 640 by 360 and the window 200 by 150, so the corner can go no further than x 640
  // - 200 = 440 and y 360 - 150 = 210. The other coordinate stays at 100, as each delta runs along
  // one axis.
  const Case cases[] = {
      {"past the left edge", {-500, 0}, {0, 100}},
      {"past the top edge", {0, -500}, {100, 0}},
      {"past the right edge", {900, 0}, {440, 100}},
      {"past the bottom edge", {0, 900}, {100, 210}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Window> window(make_window({100, 100, 200, 150}));
    mouse_.drag(window.get(), {10, 10}, c.delta, 4);
    EXPECT_EQ(window->pos(), c.expected);
    // The origin kept is the position after clamping, not the one the pointer asked for.
    EXPECT_EQ(*window->_user_origin, c.expected);
  }

  // Larger than the screen: lines up with the right and bottom edges.
  std::unique_ptr<Window> huge(make_window({10, 10, 700, 400}));
  huge->snap_to_boundaries();
  // 640 - 700 = -60 and 360 - 400 = -40: when both edges of an axis can't be met, the right and
  // bottom ones win.
  EXPECT_EQ(huge->pos(), QPoint(-60, -40));
}

TEST_F(WindowTest, ReturnsToWhereThePlayerPutItWhenItsSizeChanges) {
  Window* placed = make_window({100, 100, 200, 150}, "Placed");
  mouse_.drag(placed, {10, 10}, {20, 20});
  ASSERT_EQ(placed->pos(), QPoint(120, 120));
  placed->move(0, 0);  // a layout pass elsewhere
  // A plain move() leaves the player's origin alone, and the resize is what brings the window back
  // to it. A window without such an origin, as below, stays where code last moved it.
  placed->resize(220, 170);
  EXPECT_EQ(placed->pos(), QPoint(120, 120));

  Window* never_moved = make_window({300, 100, 100, 100}, "NeverMoved");
  never_moved->move(310, 110);
  never_moved->resize(120, 120);
  EXPECT_EQ(never_moved->pos(), QPoint(310, 110));
}

TEST_F(WindowTest, StaticWindowIgnoresPressesDragsAndTouches) {
  Window* window = make_window({100, 100, 200, 150}, "Static");
  Window* other = make_window({400, 100, 100, 100}, "Other");
  window->static_ = true;
  // Both input paths are tried, since a static window must turn down mouse and touch alike,
  // raising included.
  mouse_.drag(window, {10, 10}, {30, 30});
  test::Touch touch(&screen_);
  touch.press(0, window, {10, 10});
  touch.move(0, window, {40, 40});
  touch.release(0, window, {40, 40});
  EXPECT_EQ(window->pos(), QPoint(100, 100));
  EXPECT_EQ(top_child(), other);
  EXPECT_FALSE(window->_user_origin);
}

TEST_F(WindowTest, OneFingerDragsASecondOnlyRaises) {
  Window* window = make_window({100, 100, 200, 150}, "Window");
  Window* other = make_window({250, 150, 100, 100}, "Other");
  test::Touch touch(&screen_);
  touch.press(0, window, {10, 10});
  EXPECT_EQ(window->_touch_id, 0);
  touch.move(0, &screen_, {130, 120});
  EXPECT_EQ(window->pos(), QPoint(120, 110));

  // Other fingers raise what they touch, but the drag stays with the first one.
  EXPECT_EQ(top_child(), window);
  // The dragged window now spans x 120 to 320, so (340, 240) hits just the other one, and (130,
  // 120) below hits just the dragged one.
  touch.press(1, &screen_, {340, 240});
  EXPECT_EQ(top_child(), other);
  touch.release(1, &screen_, {340, 240});
  touch.press(2, &screen_, {130, 120});
  EXPECT_EQ(top_child(), window);
  touch.move(2, &screen_, {200, 200});
  EXPECT_EQ(window->pos(), QPoint(120, 110));
  EXPECT_EQ(window->_touch_id, 0);

  touch.move(0, &screen_, {140, 120});
  EXPECT_EQ(window->pos(), QPoint(130, 110));
  touch.release(2, &screen_, {200, 200});
  touch.release(0, &screen_, {140, 120});
  // -1 stands for no finger holding the window. It comes with the release of the dragging finger,
  // not with that of fingers 1 and 2.
  EXPECT_EQ(window->_touch_id, -1);
  EXPECT_FALSE(window->drag_position);
  EXPECT_EQ(*window->_user_origin, QPoint(130, 110));
}

TEST(WindowColumnTest, AddsItemsInOrder) {
  WindowColumn column;
  auto* first = new QLabel("first");
  auto* second = new QPushButton("second");
  column.add_item(first);
  column.add_item(second);
  // A null item is skipped and leaves no gap in the list. The two real ones become children of the
  // column's list widget, which then owns them.
  column.add_item(nullptr);
  EXPECT_EQ(column.get_items(), (QList<QWidget*>{first, second}));
  EXPECT_EQ(first->parentWidget(), column.list());
  EXPECT_EQ(column.list()->objectName(), WindowColumn::LIST_NAME);
}

}  // namespace
}  // namespace app

#include "WindowTest.moc"
