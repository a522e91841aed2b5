/*
 * Feeds mouse and touch input to a screen with a scrollable list and checks when DragScroll turns
 * a drag into scrolling. A press in the list stays pending until it has moved more than six
 * pixels; then the list follows the pointer, the pressed row is told to cancel and the button does
 * not click. A release before that is an ordinary click. Controls with drags of their own, a
 * second finger and a loss of focus must start no scroll.
 */
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "app/PointerInput.h"
#include "app/core/DragScroll.h"
#include "app/core/Window.h"

namespace app {
namespace {

// A list row that wants to hear when its press turns into a scroll.
class Row : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Q_INVOKABLE lets code that does not know this class call the method by name through the
  // meta-object.
  Q_INVOKABLE void cancel_press() { ++cancels; }
  int cancels = 0;
};

// An aiming widget: handles its own drags.
class AimWidget : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // The empty body handles nothing. What sets this widget apart from a plain QWidget is that the
  // method can be found by name.
  Q_INVOKABLE void _handle_touch_drag() {}
};

// A scroll area with tall content at the given place.
QScrollArea* make_list(QWidget* parent, QRect geometry) {
  auto* list = new QScrollArea(parent);
  list->setGeometry(geometry);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Created without a parent because setWidget takes ownership. Its 2000 px height leaves plenty
  // to scroll, and the 30 px taken off the width leave room for the vertical bar, which is always
  // on.
  auto* content = new QWidget;
  content->resize(geometry.width() - 30, 2000);
  list->setWidget(content);
  return list;
}

class DragScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = make_list(&screen_, {20, 20, 300, 220});
    QWidget* content = list_->widget();
    row_ = new Row(content);
    row_->setGeometry(0, 0, 260, 50);
    // A child of the row, so a press on the button is also a press inside the row, and the row can
    // count its cancels.
    button_ = new QPushButton("row", row_);
    button_->setGeometry(10, 10, 200, 30);
    slider_ = new QSlider(Qt::Horizontal, content);
    slider_->setGeometry(10, 60, 200, 30);
    spin_ = new QSpinBox(content);
    spin_->setGeometry(10, 100, 100, 30);
    field_ = new QLineEdit(content);
    field_->setGeometry(10, 140, 200, 30);
    aim_ = new AimWidget(content);
    aim_->setGeometry(10, 180, 60, 30);
    test::show_screen(screen_);
    drag_ = std::make_unique<DragScroll>(&screen_);
  }

  int offset() const { return list_->verticalScrollBar()->value(); }
  QPointF button_centre() const { return button_->mapTo(&screen_, QPointF(100, 15)); }

  QWidget screen_;
  // The widget pointers here do not own: each widget belongs to screen_ through its chain of
  // parents.
  QScrollArea* list_ = nullptr;
  Row* row_ = nullptr;
  QPushButton* button_ = nullptr;
  QSlider* slider_ = nullptr;
  QSpinBox* spin_ = nullptr;
  QLineEdit* field_ = nullptr;
  AimWidget* aim_ = nullptr;
  // Declared after screen_, so it is destroyed before the screen it was given.
  std::unique_ptr<DragScroll> drag_;
  test::Mouse mouse_;
};

TEST_F(DragScrollTest, MovingMoreThanSixPixelsScrollsInsteadOfPressing) {
  struct Case {
    const char* name;
    bool touch;
    int distance;
    bool scrolls;
  };
  const Case cases[] = {
      {"mouse, 6 px", false, 6, false},
      {"mouse, 7 px", false, 7, true},
      {"touch, 6 px", true, 6, false},
      {"touch, 7 px", true, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to the top, so that the offset checked below is this case's movement alone.
    list_->verticalScrollBar()->setValue(0);
    row_->cancels = 0;
    QSignalSpy clicked(button_, &QPushButton::clicked);
    QSignalSpy started(drag_.get(), &DragScroll::scroll_drag_started);
    const QPoint start = button_centre().toPoint();
    const QPoint end = start - QPoint(0, c.distance);
    if (c.touch) {
      test::Touch touch(&screen_);
      touch.press(0, &screen_, start);
      touch.move(0, &screen_, end);
      EXPECT_EQ(drag_->is_scroll_dragging(), c.scrolls);
      touch.release(0, &screen_, end);
    } else {
      mouse_.press(&screen_, start);
      mouse_.move(&screen_, end);
      EXPECT_EQ(drag_->is_scroll_dragging(), c.scrolls);
      mouse_.release(&screen_, end);
    }
    // The movement that crossed the limit counts in full: a 7 px drag ends at offset 7, not at 1.
    EXPECT_EQ(offset(), c.scrolls ? c.distance : 0);
    EXPECT_EQ(started.count(), c.scrolls ? 1 : 0);
    EXPECT_EQ(clicked.count(), c.scrolls ? 0 : 1);
    // Told once when the scroll starts and once when it ends.
    EXPECT_EQ(row_->cancels, c.scrolls ? 2 : 0);
    EXPECT_FALSE(button_->isDown());
    EXPECT_FALSE(drag_->is_scroll_dragging());
  }

  // Qt's press tracking survived the swallowed release: the next tap clicks as usual.
  QSignalSpy clicked(button_, &QPushButton::clicked);
  // The last case left the list scrolled by 7 px. button_centre maps the point anew on each call,
  // so this press still meets the button.
  mouse_.press(&screen_, button_centre());
  mouse_.release(&screen_, button_centre());
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(DragScrollTest, EachMovementScrollsByItsWholePixels) {
  const QPointF start = button_centre();
  mouse_.press(&screen_, start);
  mouse_.move(&screen_, start - QPointF(0, 10));
  EXPECT_EQ(offset(), 10);
  QPointF at = start - QPointF(0, 10);
  for (int i = 0; i < 10; ++i) {
    // Each step is under one pixel and its fraction is not carried over: ten steps move the
    // pointer 9 px up in all, yet the offset stays at 10. The 3 px back down then give 10 - 3 = 7.
    at -= QPointF(0.4, 0.9);
    mouse_.move(&screen_, at);
  }
  EXPECT_EQ(offset(), 10);
  mouse_.move(&screen_, at + QPointF(0, 3));
  EXPECT_EQ(offset(), 7);
  mouse_.release(&screen_, at + QPointF(0, 3));
}

TEST_F(DragScrollTest, ControlsThatUseDragsKeepThem) {
  QScrollBar* bar = list_->verticalScrollBar();
  const std::pair<const char*, QWidget*> cases[] = {
      {"slider", slider_},     {"spin box", spin_}, {"text field", field_},
      {"aiming widget", aim_}, {"scroll bar", bar},
  };
  for (const auto& [name, control] : cases) {
    SCOPED_TRACE(name);
    bar->setValue(0);
    QSignalSpy started(drag_.get(), &DragScroll::scroll_drag_started);
    const QPointF start = control->mapTo(&screen_, QPointF(8, 8));
    // Asked at the very point where the drag will start, in global coordinates; null means that no
    // list would scroll from there.
    EXPECT_EQ(drag_->decide_target(screen_.mapToGlobal(start)), nullptr);
    // The 20 px upwards are well over the limit and would scroll the list if the control did not
    // keep the drag. The 20 px to the right are for the slider.
    mouse_.drag(&screen_, start, {20, -20}, 4);
    EXPECT_EQ(started.count(), 0);
    // The scroll bar is left out because dragging it may move the list by itself.
    if (control != bar) {
      EXPECT_EQ(offset(), 0);
    }
  }
  // Shows that the drag reached the slider and was not merely kept from the list.
  EXPECT_GT(slider_->value(), 0);
}

TEST_F(DragScrollTest, InsideAWindowTheListScrollsAndTheFreeAreaDrags) {
  auto* window = new Window(&screen_);
  window->setGeometry(340, 20, 280, 300);
  new QLabel("title", window);
  QScrollArea* inner = make_list(window, {10, 40, 260, 200});
  // A child added to a screen that is already visible stays hidden until it is shown.
  window->show();

  const QPointF in_list = inner->mapTo(&screen_, QPointF(50, 50));
  mouse_.drag(&screen_, in_list, {0, -20}, 2);
  EXPECT_EQ(inner->verticalScrollBar()->value(), 20);
  EXPECT_EQ(window->pos(), QPoint(340, 20));

  QSignalSpy started(drag_.get(), &DragScroll::scroll_drag_started);
  // The point lies 10 px below the window's top edge, above the inner list, which starts at 40.
  // The window follows the whole movement, from (340, 20) to (320, 40), and the list keeps its
  // offset of 20.
  mouse_.drag(&screen_, window->mapTo(&screen_, QPointF(20, 10)), {-20, 20}, 2);
  EXPECT_EQ(window->pos(), QPoint(320, 40));
  EXPECT_EQ(inner->verticalScrollBar()->value(), 20);
  EXPECT_EQ(started.count(), 0);
}

TEST_F(DragScrollTest, ASecondFingerStartsNothing) {
  // Qt's own two-finger pan of scroll areas is a different feature; keep it out of the way.
  list_->viewport()->ungrabGesture(Qt::PanGesture);
  QSignalSpy started(drag_.get(), &DragScroll::scroll_drag_started);
  const QPoint start = button_centre().toPoint();
  test::Touch touch(&screen_);
  touch.press(0, &screen_, start);
  touch.press(1, &screen_, start + QPoint(0, 60));
  // The second finger moves 40 px, far over the limit, but the gesture belongs to touch 0, so
  // nothing scrolls.
  touch.move(1, &screen_, start + QPoint(0, 20));
  EXPECT_EQ(offset(), 0);
  EXPECT_EQ(started.count(), 0);
  EXPECT_EQ(drag_->touch_id(), 0);
  touch.move(0, &screen_, start - QPoint(0, 10));
  EXPECT_EQ(offset(), 10);
  // Lifting the second finger does not end the scroll. Only the release of touch 0 does, and
  // touch_id then goes back to -1, meaning no finger.
  touch.release(1, &screen_, start + QPoint(0, 20));
  EXPECT_TRUE(drag_->is_scroll_dragging());
  touch.release(0, &screen_, start - QPoint(0, 10));
  EXPECT_FALSE(drag_->is_scroll_dragging());
  EXPECT_EQ(drag_->touch_id(), -1);
}

TEST_F(DragScrollTest, LosingTheFocusDropsTheGesture) {
  const QPointF start = button_centre();
  mouse_.press(&screen_, start);
  QFocusEvent focus_out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // The focus is lost while the button is still down, so the 20 px movement after it has no
  // pending gesture left to turn into a scroll.
  QCoreApplication::sendEvent(test::native_window(&screen_), &focus_out);
  EXPECT_FALSE(drag_->is_pending());
  mouse_.move(&screen_, start - QPointF(0, 20));
  mouse_.release(&screen_, start - QPointF(0, 20));
  EXPECT_EQ(offset(), 0);
}

}  // namespace
}  // namespace app

#include "DragScrollTest.moc"
