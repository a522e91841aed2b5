// The category box: the readout of a move (first active frame and super level) and its notes, the
// hover expand that lifts the grid above the panel and its debounce, and the predict toggle.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/panel/CategoryBox.h"
#include "app/screens/panel/MoveButton.h"
#include "sim/states/CharacterState.h"
#include "sim/states/SuperMove.h"

namespace app {
namespace {

// Tests the category box in two parts: a table of states is turned into readout text without any
// box, and a fixture drives one box through hovering and prediction. The pointer is passed to
// frame_with_pointer() as a position, so no real mouse is involved. Expanding takes a single frame
// with the pointer inside, while collapsing also needs the debounce to be over, which the tests
// end by hand instead of waiting.
TEST(CategoryBoxTest, FrameReadoutOfAMove) {
  struct Case {
    const char* what;
    std::int64_t first_hitbox;
    std::int64_t level_;       // the state's own super level
    std::int64_t super_level;  // a SuperMove's (0: not a SuperMove)
    std::string text;
  };
  // The hitbox part comes first and the level part second, each left out when its number is 0.
  // With 12 and 3 the text is [~12f], a blank and lvl3 inside one center tag. Level 1 is cyan, 2
  // orange, and 3 and 5 share magenta.
  const std::vector<Case> cases = {
      {"no hitbox, no super", 0, 0, 0, ""},
      {"a hitbox only", 7, 0, 0, "[center][color=#808080][~7f][/color][/center]"},
      {"level 1 only", 0, 1, 0, "[center][color=#00ffff]lvl1[/color][/center]"},
      {"a super move of level 2", 0, 0, 2, "[center][color=#ff8000]lvl2[/color][/center]"},
      {"both, with a blank between", 12, 3, 0,
       "[center][color=#808080][~12f][/color] [color=#ff00ff]lvl3[/color][/center]"},
      {"level 5 is still magenta", 4, 0, 5,
       "[center][color=#808080][~4f][/color] [color=#ff00ff]lvl5[/color][/center]"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<sim::CharacterState> state;
    if (c.super_level > 0) {
      auto super = std::make_unique<sim::SuperMove>("Move");
      // super_level belongs to SuperMove, so it is set before the object is moved into the base
      // class pointer.
      super->super_level = c.super_level;
      state = std::move(super);
    } else {
      state = std::make_unique<sim::CharacterState>("Move");
    }
    state->earliest_hitbox = c.first_hitbox;
    state->super_level_ = c.level_;
    // The button gets a plain pointer; the state is declared before it in the loop body and so
    // outlives it.
    MoveButton button("Move", "Move", state.get());
    EXPECT_EQ(CategoryBox::frame_display_text(&button), c.text) << c.what;
  }
  // With no button there is no text, not even the center tags.
  EXPECT_EQ(CategoryBox::frame_display_text(nullptr), "");
}

class CategoryBoxHoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.resize(400, 300);
    box_ = new CategoryBox("Attack", 1, 1, &host_);
    // Placed low in the host so that there is room above the box for the grid to expand into.
    box_->move(10, 200);
    for (int i = 0; i < 12; ++i) {
      auto state = std::make_unique<sim::CharacterState>("Move" + std::to_string(i));
      state->title = "Move " + std::to_string(i);
      // Only this button has a hitbox and a guard break, so a readout or note in the tests can
      // come from no other.
      if (i == 3) {
        state->earliest_hitbox = 9;
        state->is_guard_break = true;
      }
      auto* b = new MoveButton(state->get_name(), state->title, state.get());
      box_->add_button(b);
      buttons_.push_back(b);
      states_.push_back(std::move(state));
    }
    box_->relayout();
    box_->adjustSize();
    host_.show();
  }
  QPoint inside() const { return box_->mapToGlobal(QPoint(4, 4)); }
  QPoint outside() const { return host_.mapToGlobal(QPoint(390, 10)); }
  void debounce() { box_->end_debounce(); }

  QWidget host_;
  CategoryBox* box_ = nullptr;
  std::vector<std::unique_ptr<sim::CharacterState>> states_;
  std::vector<MoveButton*> buttons_;
};

TEST_F(CategoryBoxHoverTest, ExpandsUpwardWhileThePointerIsOverItAndCollapsesAfterTheDebounce) {
  box_->frame_with_pointer(outside());
  EXPECT_FALSE(box_->mouse_over());
  EXPECT_FALSE(box_->too_many_moves()->isHidden()) << "three rows in a two-row window";
  box_->frame_with_pointer(inside());
  ASSERT_TRUE(box_->mouse_over());
  EXPECT_TRUE(box_->too_many_moves()->isHidden());
  // The grid stands over the screen above the box at its full height, bottom edge on the clip area's.
  QWidget* grid = box_->button_container();
  // Qt clips a child widget to its parent, so the grid has to move to the host to be seen outside
  // the clip area.
  EXPECT_EQ(grid->parentWidget(), &host_);
  EXPECT_GT(grid->height(), box_->clip_area()->height());
  // The two now have different parents, so their bottom edges are compared in global coordinates.
  EXPECT_EQ(grid->mapToGlobal(QPoint(0, grid->height())).y(),
            box_->clip_area()->mapToGlobal(QPoint(0, box_->clip_area()->height())).y());
  // Ownership must hold even while the grid, with its buttons, is no longer a child of the box.
  EXPECT_TRUE(box_->owns(buttons_[0]));
  // Leaving before the debounce ran out changes nothing; then the box collapses.
  box_->frame_with_pointer(outside());
  EXPECT_TRUE(box_->mouse_over());
  debounce();
  // Ending the debounce does not collapse the box by itself; it takes a further frame with the
  // pointer outside.
  box_->frame_with_pointer(outside());
  EXPECT_FALSE(box_->mouse_over());
  EXPECT_EQ(grid->parentWidget(), box_->clip_area());
  EXPECT_FALSE(box_->too_many_moves()->isHidden());
}

TEST_F(CategoryBoxHoverTest, HoverShowsTheTitleReadoutAndNotesUnlessThePredictionIsOn) {
  box_->frame_with_pointer(inside());
  box_->on_button_mouse_entered(buttons_[3]);
  EXPECT_EQ(box_->label()->text(), "Move 3");
  EXPECT_EQ(box_->frame_text(), "[center][color=#808080][~9f][/color][/center]");
  EXPECT_EQ(box_->shown_labels(), std::vector<QString>{CategoryBox::GUARD_BREAK_NOTE});
  box_->frame_with_pointer(inside());
  EXPECT_FALSE(box_->guard_break_label()->isHidden());
  box_->on_button_mouse_exited();
  EXPECT_EQ(box_->label()->text(), "Attack");
  EXPECT_EQ(box_->frame_text(), "");
  // With the prediction on, hovering leaves the label alone.
  box_->enable_predict_button();
  box_->predict_button()->click();
  ASSERT_TRUE(box_->get_prediction());
  box_->on_button_mouse_entered(buttons_[3]);
  EXPECT_EQ(box_->label()->text(), "Attack");
}

TEST_F(CategoryBoxHoverTest, PredictToggleCaptionNamesTheOtherSide) {
  EXPECT_EQ(box_->predict_label()->text(), "P2 Prediction");
  // The third argument is the side the box belongs to, and the caption names the other one, as the
  // guess is the opponent's.
  CategoryBox side2("Attack", 1, 2, &host_);
  EXPECT_EQ(side2.predict_label()->text(), "P1 Prediction");
  QSignalSpy selected(box_, &CategoryBox::prediction_selected);
  box_->enable_predict_button();
  box_->predict_button()->click();
  EXPECT_EQ(selected.count(), 1);
  // Pressed but hidden is no prediction.
  box_->disable_predict_button();
  EXPECT_FALSE(box_->get_prediction());
}

}  // namespace
}  // namespace app
