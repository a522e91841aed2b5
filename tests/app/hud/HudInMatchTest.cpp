// The HUD in the main scene's running match: the initiative markers follow the sides and their action
// panels, and the screen shows both health bars, both super meters and the clock.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/core/Global.h"
#include "app/hud/HudLayer.h"
#include "app/hud/HudPalette.h"
#include "app/hud/PlayerInfo.h"
#include "app/hud/ResimRequestScreen.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/shell/MainScene.h"
#include "app/view/MatchFixture.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Both sides play the same character and the seed is fixed, so the match runs alike each time.
constexpr const char* MATCH = R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";

// Runs the real scene from a match file up to the first moment when both sides have their turn
// open. Members are destroyed in reverse order, so the window goes before the Global the scene was
// built on, and the temporary directory goes last.
class HudInMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(root() / "data");
    window_.setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
    scene_ = new MainScene(*global_, window_, nullptr, root() / "user");
    const fs::path file = root() / "match.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // scene opens a complete file on the next one.
    std::ofstream(file, std::ios::binary) << MATCH;
    ASSERT_TRUE(scene_->open_match_file(file));
    // Plays until both turns are open. The limit of 3000 frames makes a match that never gets
    // there fail the check below instead of hanging.
    for (int i = 0; i < 3000 && !(game().p1_turn && game().p2_turn); ++i) scene_->physics_frame();
    ASSERT_TRUE(game().game_paused);
  }
  fs::path root() const { return fs::path(dir_.path().toStdString()); }
  // Valid once SetUp has opened the match, as this and hud() dereference the scene's pointers
  // unchecked.
  sim::Game& game() { return *scene_->game(); }
  HudLayer& hud() { return *scene_->hud(); }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  QWidget window_;
  MainScene* scene_ = nullptr;
};

TEST_F(HudInMatchTest, TheInitiativeMarkerShowsOverAnOpenPanelOfTheSideWithoutTheInitiative) {
  struct Case {
    const char* name;
    bool p1_busy;  // busy interrupts take the initiative from the other side
    bool p2_busy;
    bool paused;
    bool p1_panel_shown;
    bool p1_marker;
    bool p2_marker;
  };
  // A marker needs an open turn, the side's own panel showing and the other side alone being busy.
  // Taking away any one of these from the second row, as the first and the last two rows do,
  // leaves side 1 without its marker.
  const Case cases[] = {
      {"both have it", false, false, true, true, false, false},
      {"side 2 busy: side 1 lacks it", false, true, true, true, true, false},
      {"side 1 busy: side 2 lacks it", true, false, true, true, false, true},
      {"side 1's panel closed", false, true, true, false, false, false},
      {"no turn open", false, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // isHidden() tells whether the panel itself was hidden, whatever its parents do, so it also
    // works if the window isn't on screen.
    ASSERT_FALSE(scene_->action_panel(1)->isHidden());
    ASSERT_FALSE(scene_->action_panel(2)->isHidden());
    game().p1()->busy_interrupt = c.p1_busy;
    game().p2()->busy_interrupt = c.p2_busy;
    game().game_paused = c.paused;
    scene_->action_panel(1)->setVisible(c.p1_panel_shown);
    // Ticks the HUD alone. A frame of the scene would run the match as well, and could overwrite
    // the fields just set.
    hud().physics_tick();
    EXPECT_EQ(hud().side(1).initiative_marker.visible, c.p1_marker);
    EXPECT_EQ(hud().side(2).initiative_marker.visible, c.p2_marker);
    // Puts back what the case changed, so the next one starts from open panels, no busy side and
    // an open turn.
    scene_->action_panel(1)->show();
    game().p1()->busy_interrupt = game().p2()->busy_interrupt = false;
    game().game_paused = true;
  }
}

TEST_F(HudInMatchTest, TheScreenShowsBothHealthBarsBothSuperMetersAndTheClock) {
  // Half a meter gives no full level, so the bar shows its charging fill. Side 2 gets nothing and
  // serves as the empty counterpart.
  game().p1()->gain_super_meter_raw(sim::Fighter::MAX_SUPER_METER / 2);
  scene_->physics_frame();
  QImage image(window_.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  window_.render(&image);
  for (std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    const QRect bar = HudLayer::health_bar_rect(side);
    EXPECT_TRUE(test::near_color(image.pixel(bar.center()), side == 1 ? hud::SIDE_1 : hud::SIDE_2, 2));
    // The super meter's frame; side 1's half-filled meter has its charging fill from its own end.
    const QRect meter = HudLayer::super_meter_rect(side);
    EXPECT_TRUE(test::near_color(image.pixel(meter.topLeft() + QPoint(meter.width() / 2, 0)), hud::RULE, 2));
    // Each meter fills from its outer end, side 1 from the left and side 2 from the right. Four
    // pixels in clears the frame and lies well within a half-full bar.
    const QPoint near_end = side == 1 ? QPoint(meter.left() + 4, meter.center().y())
                                      : QPoint(meter.right() - 4, meter.center().y());
    EXPECT_EQ(test::near_color(image.pixel(near_end), hud::DUST, 2), side == 1);
  }
  // The clock reads the ticks left, drawn in the box between the bars.
  EXPECT_EQ(hud().timer_text(), QString::number(game().get_ticks_left()));
  const QRect clock((Global::RESOLUTION_WIDTH - 72) / 2, 6, 72, 24);
  int chalk = 0;
  // QRect's bottom() and right() are the last pixels inside the rectangle, hence the <= in both
  // loops.
  for (int y = clock.top(); y <= clock.bottom(); ++y)
    for (int x = clock.left(); x <= clock.right(); ++x)
      chalk += test::near_color(image.pixel(x, y), hud::CHALK, 30);
  // The exact shapes depend on the font, so a count of text-coloured pixels in the 72 by 24 box
  // stands for the digits being there.
  EXPECT_GT(chalk, 20);
}

TEST_F(HudInMatchTest, BothInfoPanelsShowTheFightersPortrait) {
  for (std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    const PlayerInfo* panel = hud().info_panel(side);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->portrait().isNull());
    const QImage image = panel->portrait().toImage();
    int figure = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) figure += qAlpha(image.pixel(x, y)) > 0;
    // Over a twentieth of the pixels must have some opacity, which a blank or nearly blank
    // portrait fails.
    EXPECT_GT(figure, image.width() * image.height() / 20) << "the portrait draws the figure";
  }
}

TEST_F(HudInMatchTest, TheMainSceneHoldsAHiddenResyncPrompt) {
  ResimRequestScreen* prompt = scene_->resim_request_screen();
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->isHidden());
  EXPECT_EQ(prompt->parentWidget(), &window_);
}

}  // namespace
}  // namespace app
