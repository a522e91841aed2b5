// The pause panel's forfeit in the game's window, pressed with the real pointer during an online
// match against a peer session: offered only while a press would be taken, taken at any point of the
// turn without a refusal, and a press that cannot be taken says why in the panel.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "app/BaseFighterCache.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/PeerMatchFixture.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterSelect.h"
#include "engine/Log.h"
#include "net/Network.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

class ForfeitPressTest : public PeerMatchFixture {
 protected:
  void before_main_window() override { ASSERT_TRUE(cache_base_fighter(*global_)); }
  void SetUp() override {
    PeerMatchFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(start_match(BASE_FIGHTER, BASE_FIGHTER));
    ASSERT_TRUE(step_until([&] { return ui().online(); }));
    previous_log_ =
        engine::set_log_handler([this](const engine::LogLine& line) { log_.push_back(line.text()); });
  }
  void TearDown() override {
    engine::set_log_handler(previous_log_);
    PeerMatchFixture::TearDown();
  }
  UILayer& ui() const { return *scene()->ui_layer(); }
  QPushButton* forfeit_button() const { return ui().forfeit_button(); }
  bool logged(const std::string& part) const {
    for (const std::string& line : log_)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> log_;
  engine::LogHandler previous_log_;
};

// Pressed while the match runs between turns, the forfeit is taken on both machines with no refusal.
TEST_P(ForfeitPressTest, APressIsTakenAtAnyPointOfTheTurn) {
  ui().pause();
  ASSERT_TRUE(forfeit_button()->isVisible());
  EXPECT_FALSE(ui().quit_button()->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(forfeit_button()));
  EXPECT_FALSE(scene()->pause_panel()->isVisible());
  EXPECT_TRUE(scene()->game()->forfeit_flag);
  EXPECT_EQ(scene()->game()->forfeit_player_id, session_->player_id);
  EXPECT_FALSE(logged("refused an action")) << log_.back();
  ASSERT_TRUE(step_until([&] { return scene()->game()->game_finished; }));
  EXPECT_EQ(scene()->game()->get_winner(), net::Network::opponent_player_id(session_->player_id));
}

// The other player gave up while this one's panel was open: a press in the same frame is not taken
// and says why, and from then on the panel offers Quit.
TEST_P(ForfeitPressTest, APressThatCannotBeTakenSaysWhyInThePanel) {
  ui().pause();
  ASSERT_TRUE(forfeit_button()->isVisible());
  peer_.forfeit();
  pump();
  ASSERT_TRUE(scene()->game()->forfeit_flag);
  ASSERT_NO_FATAL_FAILURE(click(forfeit_button()));
  EXPECT_TRUE(scene()->pause_panel()->isVisible());
  ASSERT_TRUE(ui().forfeit_label()->isVisible());
  EXPECT_EQ(ui().forfeit_label()->text(), "The match is already ending by a forfeit.");
  // Read in full: the panel grows to hold every line of it.
  const QLabel* reason = ui().forfeit_label();
  EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
  EXPECT_LE(reason->geometry().bottom(), scene()->pause_panel()->height());
  EXPECT_EQ(scene()->game()->forfeit_player_id, peer_.player_id);
  EXPECT_FALSE(forfeit_button()->isVisible());
  EXPECT_TRUE(ui().quit_button()->isVisible());
}

// The match ends under the open panel: without a press, Forfeit gives way to Quit.
TEST_P(ForfeitPressTest, TheOpenPanelOffersQuitOnceTheMatchHasEnded) {
  ui().pause();
  ASSERT_TRUE(forfeit_button()->isVisible());
  peer_.forfeit();
  ASSERT_TRUE(step_until([&] { return scene()->game()->game_finished; }));
  frames(1);
  EXPECT_TRUE(scene()->pause_panel()->isVisible());
  EXPECT_FALSE(forfeit_button()->isVisible());
  EXPECT_TRUE(ui().quit_button()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ForfeitPressTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
