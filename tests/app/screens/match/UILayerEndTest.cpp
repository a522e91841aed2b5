// The end of a match in the match interface: the pause panel offers Quit offline and Quit goes back to
// the main menu; a match that ends by the clock or by a forfeit shows its result and plays itself back.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <cstdint>
#include <filesystem>

#include "app/hud/HudLayer.h"
#include "app/screens/match/MatchUiFixture.h"
#include "app/screens/panel/ActionPanel.h"

namespace app::test {
namespace {

class UILayerEndTest : public MatchUiFixture {
 protected:
  std::size_t autosaves() {
    scene_->replay_writer().finish();
    const std::filesystem::path folder = root() / "user" / "replay" / "autosave";
    if (!std::filesystem::is_directory(folder)) return 0;
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      n += entry.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(UILayerEndTest, OfflineThePausePanelOffersQuitWhichReturnsToTheMainMenu) {
  ASSERT_TRUE(open());
  run_to_turn();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  ASSERT_TRUE(scene_->handle_key(&escape));
  ASSERT_TRUE(scene_->pause_panel()->isVisible());
  EXPECT_FALSE(ui().will_forfeit());
  EXPECT_TRUE(ui().quit_button()->isVisible());
  EXPECT_TRUE(ui().forfeit_button()->isHidden());
  EXPECT_TRUE(scene_->save_replay_button()->isEnabled());
  EXPECT_EQ(scene_->save_replay_button()->text(), "save replay");

  QSignalSpy reload(global_.get(), &Global::reload_requested);
  ui().quit_button()->click();
  EXPECT_EQ(reload.count(), 1);
  EXPECT_FALSE(global_->return_to_multiplayer);
  // The same key closes the panel again.
  scene_->handle_key(&escape);
  EXPECT_TRUE(scene_->pause_panel()->isHidden());
}

TEST_F(UILayerEndTest, AMatchThatRunsOutShowsItsResultAndPlaysItselfBack) {
  scene_->set_ghost_enabled(false);
  QSignalSpy ended(&ui(), &UILayer::match_ended);
  ASSERT_TRUE(open(HOT_SEAT_MATCH, "60"));
  for (int frame = 0; frame < 900 && ended.count() == 0; ++frame) {
    if (game().p1_turn && game().p2_turn && scene_->action_panel(1)->active()) {
      scene_->action_panel(1)->on_action_submitted("Continue");
      scene_->action_panel(2)->on_action_submitted("Continue");
    }
    frames(1);
  }
  ASSERT_EQ(ended.count(), 1);
  EXPECT_TRUE(ui().match_over());
  EXPECT_EQ(scene_->hud()->win_label().text, "DRAW");
  for (int frame = 0; frame < 400 && !scene_->replays().playback; ++frame) frames(1);
  EXPECT_TRUE(scene_->replays().playback);
  EXPECT_EQ(autosaves(), 1u);
}

TEST_F(UILayerEndTest, AForfeitEndsTheMatchForTheInterfaceTooWithTheOtherSideAsWinner) {
  scene_->set_ghost_enabled(false);
  QSignalSpy ended(&ui(), &UILayer::match_ended);
  ASSERT_TRUE(open());
  run_to_turn();
  ASSERT_TRUE(ui().actionable);
  game().forfeit(1);
  frames(2);
  ASSERT_EQ(ended.count(), 1);
  EXPECT_EQ(ended.at(0).at(0).toLongLong(), 2);
  EXPECT_TRUE(ui().match_over());
  EXPECT_FALSE(ui().actionable);
  EXPECT_EQ(scene_->hud()->win_label().text, "P2 WIN");
  // The automatic save of an ended match covers a forfeit.
  EXPECT_EQ(autosaves(), 1u);
  // And the match plays itself back, as every ended match does.
  for (int frame = 0; frame < 400 && !scene_->replays().playback; ++frame) frames(1);
  EXPECT_TRUE(scene_->replays().playback);
  EXPECT_EQ(ended.count(), 1);
}

}  // namespace
}  // namespace app::test
