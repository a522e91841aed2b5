// A local match on the main scene, played through the action panels as a player would: pick the jump,
// aim it on its plot with the mouse, lock in both sides, and the fighter jumps the way it was aimed.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/panel/ActionPanel.h"
#include "app/panel/MoveButton.h"
#include "app/panel/MoveDataPanel.h"
#include "app/panel/XYPlot.h"
#include "app/shell/Global.h"
#include "app/shell/MainScene.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* MATCH = R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";

class PanelMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const fs::path root(dir_.path().toStdString());
    global_ = std::make_unique<Global>(root / "data");
    window_.setFixedSize(640, 360);
    scene_ = new MainScene(*global_, window_, nullptr, root / "user");
    const fs::path file = root / "match.json";
    // The unnamed stream closes at the end of this statement, so the whole match is on disk before
    // open_match_file() reads it.
    std::ofstream(file) << MATCH;
    ASSERT_TRUE(scene_->open_match_file(file));
    window_.show();
  }
  // The test steps the scene itself, one physics step and one drawn frame at a time, so the match
  // moves on only as far as it asks.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_->physics_frame();
      scene_->render_frame(1.0 / 60.0);
    }
  }
  // The condition is asked before each frame and once more after the last, so one that already
  // holds costs no frame. A limit of 60 means at most 60 frames.
  bool run_until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  // Members go in reverse order: the window before the Global the scene refers to, and the folder
  // last.
  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  QWidget window_;
  MainScene* scene_ = nullptr;
};

TEST_F(PanelMatchTest, APlayerAimsAJumpLocksInAndTheFighterJumpsThatWay) {
  ActionPanel* p1 = scene_->action_panel(1);
  ActionPanel* p2 = scene_->action_panel(2);
  ASSERT_TRUE(run_until([&] { return p1->active() && p2->active() && !p1->isHidden(); }));
  frames(2);
  MoveButton* jump = p1->button("Jump");
  ASSERT_NE(jump, nullptr);
  ASSERT_TRUE(jump->isVisible());
  QTest::mouseClick(jump, Qt::LeftButton);
  ASSERT_EQ(p1->current_button(), jump);
  auto* arc = static_cast<XYPlot*>(jump->data_node()->widget("JumpArc"));
  ASSERT_TRUE(arc && arc->isVisible());
  // Up and to the right, on the plot's own pixels.
  const QPoint aim = (QPointF(0, 10) + arc->midpoint() + QPointF(25, -25)).toPoint();
  QTest::mousePress(arc, Qt::LeftButton, Qt::NoModifier, aim);
  QTest::mouseRelease(arc, Qt::LeftButton, Qt::NoModifier, aim);
  const engine::Dictionary aimed = jump->get_data().as_dictionary();
  // Screen y grows downwards, so 25 pixels up from the midpoint must read as a negative y, and 25
  // to the right as a positive x.
  EXPECT_GT(aimed.get("x").to_int(), 0);
  EXPECT_LT(aimed.get("y").to_int(), 0);
  frames(2);

  sim::Fighter* fighter = scene_->game()->p1();
  // Taken before either side locks in, so the comparison at the end covers the whole jump.
  const engine::Vector2i before = fighter->get_pos();
  QTest::mouseClick(p2->select_button(), Qt::LeftButton);
  QTest::mouseClick(p1->select_button(), Qt::LeftButton);
  ASSERT_TRUE(run_until([&] { return fighter->current_state_name() == "Jump"; }, 60));
  EXPECT_TRUE(p1->locked_in());
  // Entering the state does not yet show a direction. Fifteen more frames let the position change,
  // and here too a smaller y is higher.
  frames(15);
  const engine::Vector2i after = fighter->get_pos();
  EXPECT_GT(after.x, before.x);
  EXPECT_LT(after.y, before.y);
}

}  // namespace
}  // namespace app
