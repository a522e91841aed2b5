// The action panel in the game's own window at both sizes, worked with a real pointer: a category box
// opens from any point of it, stays open while the pointer travels from its title into the lifted
// list, and every move in it can be picked; a click meant for the list never reaches the DI wheel
// below it; the wheel scrolls a box and its "..." mark opens it; a jump picked, aimed and locked in
// with the pointer is the jump the fighter makes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineF>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

#include "app/ScaledWindowFixture.h"
#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/XYPlot.h"
#include "app/view/GoodCamera.h"
#include "app/view/MatchView.h"
#include "sim/fighter/Fighter.h"

namespace app::test {
namespace {

class ScaledPanelTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScaledWindowFixture::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_match("Cowboy", "Ninja"));
  }

  // Side 1's box with the most moves.
  CategoryBox* fullest_box() const {
    CategoryBox* best = nullptr;
    for (QWidget* w : panel(1)->row())
      if (auto* box = qobject_cast<CategoryBox*>(w); box && box->isVisible())
        if (!best || box->get_num_available_moves() > best->get_num_available_moves()) best = box;
    return best;
  }
  static std::vector<MoveButton*> shown_buttons(const CategoryBox* box) {
    std::vector<MoveButton*> shown;
    for (MoveButton* b : box->category_buttons())
      if (box->owns(b) && !b->isHidden()) shown.push_back(b);
    return shown;
  }
  static QPointF centre(const QWidget* w) { return QPointF(w->width() / 2.0, w->height() / 2.0); }
  // Far from every panel: over the stage.
  QPointF over_stage() const { return ViewMouse::on_screen(view_->canvas(), QPointF(320, 60)); }
  // Moves in steps with a frame after each, then lets the debounce run out with the pointer still.
  void travel(QPointF global, int steps = 8) {
    mouse_->move_along(global, steps, [this] { frames(1); });
    wait_frames_ms(CategoryBox::UPDATE_MS + 80);
  }
};

TEST_P(ScaledPanelTest, ABoxOpensFromAnyPointOfItAndEveryMoveInItCanBePicked) {
  CategoryBox* box = fullest_box();
  ASSERT_NE(box, nullptr);
  const std::vector<MoveButton*> moves = shown_buttons(box);
  ASSERT_GT(box->button_container()->sizeHint().height(), box->clip_area()->height())
      << "the test needs a box whose moves do not all show while it is closed";
  mouse_->move_to(over_stage());
  frames(2);
  ASSERT_FALSE(box->mouse_over());
  // The lower right corner of the box, not only its top left quarter.
  travel(ViewMouse::on_screen(box, QPointF(box->width() - 3, box->height() - 3)));
  ASSERT_TRUE(box->mouse_over()) << "the box did not open under the pointer";
  // Up to the title near its edge, then up into the lifted list: the rows a closed box never shows.
  travel(ViewMouse::on_screen(box, QPointF(box->width() - 2, 2)));
  ASSERT_TRUE(box->mouse_over()) << "the box closed on its own title";
  QWidget* canvas = view_->canvas();
  MoveButton* first = moves.front();
  MoveButton* top_shown = *std::find_if(moves.begin(), moves.end(),
                                        [&](MoveButton* b) { return b->mapTo(canvas, QPoint(0, 0)).y() >= 0; });
  travel(ViewMouse::on_screen(top_shown, centre(top_shown)));
  ASSERT_TRUE(box->mouse_over()) << "the box closed when the pointer went into its list";
  // A list taller than the screen above the panel comes down under the wheel, to its first move.
  for (int i = 0; i < 40 && first->mapTo(canvas, QPoint(0, 0)).y() < 0; ++i) {
    mouse_->wheel(1);
    frames(1);
  }
  ASSERT_GE(first->mapTo(canvas, QPoint(0, 0)).y(), 0) << "the first move never came on screen";
  travel(ViewMouse::on_screen(first, centre(first)));
  ASSERT_TRUE(box->mouse_over());
  mouse_->click();
  frames(1);
  EXPECT_EQ(panel(1)->current_button(), first) << first->action_name();
  // And one from the middle of the list, moving down to it.
  MoveButton* middle = moves[moves.size() / 2];
  travel(ViewMouse::on_screen(middle, centre(middle)));
  ASSERT_TRUE(box->mouse_over());
  mouse_->click();
  frames(1);
  EXPECT_EQ(panel(1)->current_button(), middle) << middle->action_name();
  // Away from the box and its list it closes.
  travel(over_stage());
  EXPECT_FALSE(box->mouse_over());
}

TEST_P(ScaledPanelTest, AClickMeantForTheListNeverReachesTheDIWheelBelowIt) {
  XYPlot* di = panel(1)->di();
  ASSERT_TRUE(di && di->isVisible());
  const engine::Variant before = di->get_data();
  // The box whose lifted list covers the wheel, and its move over it.
  mouse_->move_to(over_stage());
  frames(2);
  MoveButton* over_plot = nullptr;
  QPointF spot;  // on the move, over the wheel's circle
  CategoryBox* box = nullptr;
  for (QWidget* w : panel(1)->row()) {
    auto* b = qobject_cast<CategoryBox*>(w);
    if (!b || !b->isVisible()) continue;
    // In by its top left corner, where a box has always opened.
    travel(ViewMouse::on_screen(b, QPointF(4, 4)));
    if (!b->mouse_over()) continue;
    for (MoveButton* m : shown_buttons(b)) {
      for (int x = 2; x < m->width() - 1 && !over_plot; x += 2) {
        for (int y = 2; y < m->height() - 1 && !over_plot; y += 2) {
          // The wheel's circle: under its caption row, around its midpoint.
          const QPointF on_di = di->mapFromGlobal(ViewMouse::on_screen(m, QPointF(x, y)));
          if (QLineF(on_di, QPointF(0, 10) + di->midpoint()).length() < di->radius() - 2) {
            over_plot = m;
            spot = QPointF(x, y);
          }
        }
      }
    }
    if (over_plot) {
      box = b;
      break;
    }
  }
  ASSERT_NE(over_plot, nullptr) << "no lifted list covers the DI wheel";
  travel(ViewMouse::on_screen(over_plot, spot));
  EXPECT_TRUE(box->mouse_over()) << "the box closed under the pointer";
  mouse_->click();
  frames(2);
  EXPECT_EQ(panel(1)->current_button(), over_plot);
  EXPECT_EQ(di->get_data(), before) << "the click changed the DI wheel";
  EXPECT_FALSE(di->dragging());
}

TEST_P(ScaledPanelTest, TheWheelScrollsAClosedBoxAndItsMarkOpensIt) {
  CategoryBox* box = fullest_box();
  ASSERT_NE(box, nullptr);
  MoveButton* first = shown_buttons(box).front();
  mouse_->move_to(over_stage());
  frames(2);
  ASSERT_FALSE(box->mouse_over());
  ASSERT_FALSE(box->too_many_moves()->isHidden());
  // Open it, leave it: it closes, and for a moment after a close the hover does not open it again.
  travel(ViewMouse::on_screen(box, centre(box)));
  ASSERT_TRUE(box->mouse_over());
  mouse_->move_to(over_stage());
  frames(1);
  ASSERT_FALSE(box->mouse_over());
  ASSERT_FALSE(box->can_update());
  QLabel* mark = box->too_many_moves();
  mouse_->move_to(mark, QPointF(mark->width() / 2.0, mark->height() / 2.0));
  frames(1);
  ASSERT_FALSE(box->mouse_over());
  // The wheel brings the rows above into the closed box, and the match behind does not zoom (read
  // with no frame between, as the camera eases between frames).
  const double zoom = scene()->view()->camera().zoom;
  const int first_y = first->mapTo(box, QPoint(0, 0)).y();
  mouse_->wheel(1);
  EXPECT_GT(box->scroll_offset(), 0);
  EXPECT_GT(first->mapTo(box, QPoint(0, 0)).y(), first_y);
  mouse_->wheel(-1);
  EXPECT_EQ(box->scroll_offset(), 0);
  EXPECT_EQ(first->mapTo(box, QPoint(0, 0)).y(), first_y);
  EXPECT_DOUBLE_EQ(scene()->view()->camera().zoom, zoom);
  // "..." opens it at once.
  mouse_->click();
  EXPECT_TRUE(box->mouse_over()) << "the mark did not open the box";
}

TEST_P(ScaledPanelTest, TheMarkOfMoreMovesKeepsToItsListWhileThePredictToggleComesAndGoes) {
  mouse_->move_to(over_stage());
  frames(2);
  int marked = 0;
  for (bool shown : {false, true, false, true}) {
    SCOPED_TRACE(shown ? "toggle shown" : "toggle hidden");
    for (QWidget* w : panel(1)->row())
      if (auto* box = qobject_cast<CategoryBox*>(w)) shown ? box->enable_predict_button() : box->disable_predict_button();
    frames(2);
    for (QWidget* w : panel(1)->row()) {
      auto* box = qobject_cast<CategoryBox*>(w);
      if (!box || !box->isVisible() || box->too_many_moves()->isHidden()) continue;
      SCOPED_TRACE(box->category_name());
      const QRect mark = box->too_many_moves()->geometry();
      const QRect clip = box->clip_area()->geometry();
      // On the list's top right corner, under the row of the label and the toggle.
      EXPECT_LE(std::abs(mark.right() - clip.right()), 1);
      EXPECT_LE(std::abs(mark.top() - clip.top()), 1) << "mark at " << mark.y() << ", list at " << clip.y();
      if (shown) {
        EXPECT_FALSE(mark.intersects(box->predict_button()->geometry())) << "the mark covers the toggle";
      }
      ++marked;
    }
  }
  EXPECT_GT(marked, 0);
}

TEST_P(ScaledPanelTest, APlayerPicksTheJumpAimsItLocksInAndTheFighterJumpsThatWay) {
  MoveButton* jump = panel(1)->button("Jump");
  ASSERT_NE(jump, nullptr);
  CategoryBox* box = jump->container;
  ASSERT_NE(box, nullptr);
  mouse_->move_to(over_stage());
  frames(2);
  travel(ViewMouse::on_screen(box, centre(box)));
  ASSERT_TRUE(box->mouse_over());
  for (int i = 0; i < 40 && jump->mapTo(view_->canvas(), QPoint(0, 0)).y() < 0; ++i) mouse_->wheel(1);
  travel(ViewMouse::on_screen(jump, centre(jump)));
  mouse_->click();
  frames(2);
  ASSERT_EQ(panel(1)->current_button(), jump);
  auto* arc = static_cast<XYPlot*>(jump->data_node()->widget("JumpArc"));
  ASSERT_TRUE(arc && arc->isVisible());
  // Up and to the right, on the plot's own pixels (its caption row above).
  travel(ViewMouse::on_screen(arc, QPointF(0, 10) + arc->midpoint() + QPointF(20, -20)));
  EXPECT_FALSE(box->mouse_over());
  mouse_->click();
  frames(2);
  const engine::Dictionary aimed = jump->get_data().as_dictionary();
  EXPECT_GT(aimed.get("x").to_int(), 0);
  EXPECT_LT(aimed.get("y").to_int(), 0);

  sim::Fighter* fighter = scene()->game()->p1();
  const engine::Vector2i before = fighter->get_pos();
  for (int side : {2, 1}) {
    QWidget* lock_in = panel(side)->select_button();
    mouse_->click_at(lock_in, centre(lock_in));
    frames(1);
  }
  ASSERT_TRUE(run_until([&] { return fighter->current_state_name() == "Jump"; }, 60));
  EXPECT_TRUE(panel(1)->locked_in());
  frames(15);
  EXPECT_GT(fighter->get_pos().x, before.x);
  EXPECT_LT(fighter->get_pos().y, before.y);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledPanelTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

// The robot's attacks, more than a one-column list holds above the panel, on both sides (side 2's by
// the window's right edge).
class ScaledLongListTest : public ScaledPanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScaledWindowFixture::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_match("Robot", "Robot"));
  }
};

TEST_P(ScaledLongListTest, AnOpenListShowsEveryMoveOnScreenAndTheHoveredName) {
  QWidget* canvas = view_->canvas();
  const QRect screen(QPoint(0, 0), canvas->size());
  for (int side : {1, 2}) {
    SCOPED_TRACE("side " + std::to_string(side));
    CategoryBox* box = nullptr;
    for (QWidget* w : panel(side)->row())
      if (auto* b = qobject_cast<CategoryBox*>(w); b && b->isVisible())
        if (!box || b->get_num_available_moves() > box->get_num_available_moves()) box = b;
    ASSERT_NE(box, nullptr);
    const std::vector<MoveButton*> moves = shown_buttons(box);
    ASSERT_GT(int(moves.size()) * (MoveButton::ICON_SIZE + 5), box->mapTo(canvas, QPoint(0, 0)).y())
        << "the test needs a list taller than the room above the panel";
    mouse_->move_to(over_stage());
    frames(2);
    travel(ViewMouse::on_screen(box, centre(box)));
    ASSERT_TRUE(box->mouse_over());
    // Every move whole on screen, with no wheel.
    for (MoveButton* m : moves)
      EXPECT_TRUE(screen.contains(QRect(m->mapTo(canvas, QPoint(0, 0)), m->size()))) << m->action_name();
    // Its name readable while it is hovered: in the label's row, or on the line above the list.
    const std::vector<MoveButton*> picks = {moves.front(), moves[moves.size() / 2], moves.back()};
    for (MoveButton* m : picks) {
      SCOPED_TRACE(m->action_name());
      travel(ViewMouse::on_screen(m, centre(m)));
      ASSERT_TRUE(box->mouse_over());
      // The name of a move of the list (the pointer's path may leave the last one it crossed named).
      const QString name = box->full_label();
      ASSERT_TRUE(std::any_of(moves.begin(), moves.end(),
                              [&](const MoveButton* b) { return QString::fromStdString(b->action_title()) == name; }))
          << name.toStdString();
      QLabel* line = box->frame_label();
      const bool on_line = line->isVisible() && line->text().contains(name.toHtmlEscaped()) &&
                           screen.contains(QRect(line->mapTo(canvas, QPoint(0, 0)), line->size()));
      const QRect row(box->label()->mapTo(canvas, QPoint(0, 0)), box->label()->size());
      const bool in_row = box->label()->text() == name &&
                          !QRect(box->button_container()->mapTo(canvas, QPoint(0, 0)),
                                 box->button_container()->size()).intersects(row);
      EXPECT_TRUE(on_line || in_row) << "the name is under the list or off the screen";
    }
    // Each one picked with the pointer alone.
    for (MoveButton* m : picks) {
      travel(ViewMouse::on_screen(m, centre(m)));
      ASSERT_TRUE(box->mouse_over());
      mouse_->click();
      frames(1);
      EXPECT_EQ(panel(side)->current_button(), m) << m->action_name();
    }
    travel(over_stage());
    EXPECT_FALSE(box->mouse_over());
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScaledLongListTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
