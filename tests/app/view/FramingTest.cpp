// While a turn is open the action panels and the bar over them cover the bottom of the view: the
// camera frames both fighters in the part they leave free, and the panels show their lock-in row
// whole at the game's own size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

#include "app/PanelMatchFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"

namespace app::test {
namespace {

constexpr int PANEL_HEIGHT = 150;
constexpr int BAR_HEIGHT = 20;

class FramingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(poses_.load_for_scene(world_.resources(), "res://characters/BaseChar"), "");
    window_.resize(MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT);
    view_ = new MatchView(&window_);
    view_->setGeometry(0, 0, MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT);
    for (int side = 1; side <= 2; ++side) {
      // Where the main scene puts them.
      auto* panel = new ActionPanel(side, &window_);
      panel->setGeometry(side == 1 ? 0 : MatchView::VIEW_WIDTH / 2, MatchView::VIEW_HEIGHT - PANEL_HEIGHT,
                         MatchView::VIEW_WIDTH / 2, PANEL_HEIGHT);
      panels_[side - 1] = panel;
    }
    bar_ = new QWidget(&window_);
    bar_->setGeometry(0, MatchView::VIEW_HEIGHT - PANEL_HEIGHT - BAR_HEIGHT, MatchView::VIEW_WIDTH,
                      BAR_HEIGHT);
    view_->set_poses(1, &poses_);
    view_->set_poses(2, &poses_);
    world_.run_to_turn();
    view_->set_game(&world_.game());
    for (ActionPanel* p : panels_) p->init(&world_.game());
    window_.show();
  }

  double free_bottom() const { return MatchView::free_bottom_above({panels_[0], panels_[1]}, {bar_}); }

  // The camera settles as it does over frames of a waiting match.
  void settle() {
    view_->free_bottom = free_bottom();
    view_->snapping_camera = true;
    view_->show_state();
    for (int i = 0; i < 120; ++i) {
      view_->follow();
      view_->render_frame(true);
    }
  }

  // A fighter's drawn extent on the logical screen: its feet and the top of its head.
  struct Extent {
    double feet = 0.0;
    double head = 0.0;
    double x = 0.0;
  };
  Extent extent(std::int64_t side) const {
    const Skeleton& s = view_->skeleton(side);
    const engine::Vector2 pos = view_->fighter_draw_position(side);
    const engine::Vector2 feet = view_->world_to_screen(pos);
    const engine::Vector2 head =
        view_->world_to_screen({pos.x, pos.y + s.local(Skeleton::HEAD).y - s.shape().head_radius});
    return {feet.y, head.y, feet.x};
  }

  MatchWorld world_;
  PoseLibrary poses_;
  QWidget window_;
  MatchView* view_ = nullptr;
  std::array<ActionPanel*, 2> panels_{};
  QWidget* bar_ = nullptr;
};

TEST_F(FramingTest, TheFreePartEndsAtTheBarOverTheOpenPanels) {
  for (ActionPanel* p : panels_) p->hide();
  EXPECT_EQ(free_bottom(), MatchView::VIEW_HEIGHT) << "no panel: the bar alone frames nothing";
  panels_[1]->show();
  EXPECT_EQ(free_bottom(), MatchView::VIEW_HEIGHT - PANEL_HEIGHT - BAR_HEIGHT);
  bar_->hide();
  EXPECT_EQ(free_bottom(), MatchView::VIEW_HEIGHT - PANEL_HEIGHT);
}

TEST_F(FramingTest, AnOpenTurnFramesBothFightersAboveThePanels) {
  sim::Game& game = world_.game();
  sim::Fighter* a = game.p1();
  sim::Fighter* b = game.p2();
  const struct {
    const char* what;
    std::int64_t ax, ay, bx, by;
  } cases[] = {
      {"both standing", -60, 0, 60, 0},
      {"far apart", -250, 0, 250, 0},
      {"one high in the air", -40, 0, 40, -260},
      {"both in the air", -40, -150, 40, -200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    a->set_pos(c.ax, c.ay);
    b->set_pos(c.bx, c.by);
    for (ActionPanel* p : panels_) p->show();
    settle();
    const double bottom = free_bottom();
    ASSERT_LT(bottom, MatchView::VIEW_HEIGHT - PANEL_HEIGHT);
    for (std::int64_t side = 1; side <= 2; ++side) {
      const Extent e = extent(side);
      EXPECT_LE(e.feet, bottom - 2.0) << "side " << side << " stands above the bar";
      EXPECT_GE(e.head, 0.0) << "side " << side << " is not cut at the top";
      EXPECT_GE(e.x, 0.0);
      EXPECT_LE(e.x, MatchView::VIEW_WIDTH);
    }
  }
  // Once the panels close the view has the whole height again, and the floor goes back down.
  a->set_pos(std::int64_t{-60}, std::int64_t{0});
  b->set_pos(std::int64_t{60}, std::int64_t{0});
  settle();
  const double framed_feet = extent(1).feet;
  for (ActionPanel* p : panels_) p->hide();
  settle();
  EXPECT_GT(extent(1).feet, framed_feet + 40.0);
}

TEST_F(FramingTest, TheLockInRowIsWholeInsideEachPanel) {
  for (ActionPanel* p : panels_) {
    p->activate();
    p->show();
  }
  QApplication::processEvents();
  for (ActionPanel* p : panels_) {
    SCOPED_TRACE(p->objectName().toStdString());
    QPushButton* lock_in = p->select_button();
    ASSERT_NE(lock_in, nullptr);
    ASSERT_TRUE(lock_in->isVisibleTo(p));
    const QRect r(lock_in->mapTo(p, QPoint(0, 0)), lock_in->size());
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), p->height() - 1) << "the lock-in button ends inside the panel";
    EXPECT_GE(lock_in->height(), lock_in->sizeHint().height()) << "and is not squeezed";
  }
}

// The same in a real match on the main scene under the game's theme, with the fighter whose turn options make
// the tallest top row (the mutant's juke selector).
class SceneFramingTest : public PanelMatchFixture {
 protected:
  void SetUp() override {
    // Under the game's theme, whose fonts and paddings size the panels' buttons.
    ASSERT_TRUE(Theme::apply(window_));
    ASSERT_NO_FATAL_FAILURE(open_match("Mutant"));
  }
};

TEST_F(SceneFramingTest, TheOpenTurnShowsBothFightersAboveThePanelsAndEachLockInRowWhole) {
  frames(120);
  MatchView* view = scene_->view();
  const double bottom = view->free_bottom;
  ASSERT_LT(bottom, MatchView::VIEW_HEIGHT - PANEL_HEIGHT) << "the panels and the bar are up";
  for (std::int64_t side = 1; side <= 2; ++side) {
    SCOPED_TRACE(side);
    const engine::Vector2 feet = view->world_to_screen(view->fighter_draw_position(side));
    EXPECT_LE(feet.y, bottom) << "the fighter stands in the free part";
    EXPECT_GE(feet.x, 0.0);
    EXPECT_LE(feet.x, MatchView::VIEW_WIDTH);
    const ActionPanel* p = panel(static_cast<int>(side));
    EXPECT_LE(p->geometry().bottom(), MatchView::VIEW_HEIGHT - 1) << "the panel ends on the screen";
    const QPushButton* lock_in = p->select_button();
    ASSERT_TRUE(lock_in->isVisibleTo(p));
    const QRect r(lock_in->mapTo(p, QPoint(0, 0)), lock_in->size());
    EXPECT_LE(r.bottom(), p->height() - 1) << "the lock-in button ends inside the panel";
    EXPECT_GE(lock_in->height(), lock_in->sizeHint().height()) << "and is not squeezed";
  }
}

}  // namespace
}  // namespace app::test
