// The cowboy's draw toggle in its extra-options panel on a real match: its text says "Draw on Block"
// when the selected move can only draw on block, "Draw" when it schedules a draw.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <filesystem>
#include <memory>
#include <string>

#include "app/panel/ActionPanel.h"
#include "app/panel/PlayerExtra.h"
#include "characters/CharacterClasses.h"
#include "characters/swordandgun/Cowboy.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

class CowboyPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto match = std::make_unique<sim::Game>("Game");
    match->scene_loader = &loader_;
    match->replay_manager = &replays_;
    game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(match)));
    engine::Dictionary chars;
    chars.set(1, engine::Dictionary{{"name", "Cowboy"}});
    chars.set(2, engine::Dictionary{{"name", "Cowboy"}});
    const sim::GameStartResult started = game_->start_game(
        true, engine::Dictionary{{"selected_characters", chars}, {"seed", 1}, {"stage_width", 1100}});
    ASSERT_TRUE(started.ok()) << started.error();
    for (int i = 0; i < 2000 && !(game_->p1_turn && game_->p2_turn); ++i) {
      driver_.physics_frame(*game_);
      tree_.end_frame();
    }
    panel_ = std::make_unique<ActionPanel>(1);
    panel_->init(game_);
  }
  void TearDown() override {
    panel_.reset();
    if (game_) tree_.get_root().remove_child(*game_);
  }
  static engine::ClassRegistry& registry() {
    characters::register_character_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }
  characters::swordandgun::Cowboy& cowboy() {
    return *static_cast<characters::swordandgun::Cowboy*>(game_->get_player(1));
  }
  QString toggle_text(const char* move) {
    PlayerExtra* extra = panel_->fighter_extra();
    extra->show_options();
    extra->selected_move_will_restart = true;
    extra->update_selected_move(dynamic_cast<const sim::CharacterState*>(cowboy().get_state(move)));
    DataWidget* toggle = extra->widget("gun_cancel");
    EXPECT_NE(toggle, nullptr);
    auto* box = toggle ? toggle->findChild<QCheckBox*>() : nullptr;
    EXPECT_NE(box, nullptr);
    return box ? box->text() : QString();
  }

  engine::SceneTree tree_;
  engine::ResourceTree resources_{STILLFRAME_DATA_DIR};
  engine::SceneLoader loader_{resources_, registry()};
  sim::ReplayManager replays_{std::filesystem::temp_directory_path()};
  sim::FrameDriver driver_;
  sim::Game* game_ = nullptr;
  std::unique_ptr<ActionPanel> panel_;
};

TEST_F(CowboyPanelTest, TheDrawToggleSaysWhenItOnlyDrawsOnBlock) {
  // The pommel strike schedules a draw; the low slash draws only on block. Back to a drawing move,
  // the text goes back too.
  EXPECT_EQ(toggle_text("Pommel"), "Draw");
  EXPECT_EQ(toggle_text("LowSlash"), "Draw on Block");
  EXPECT_EQ(toggle_text("Pommel"), "Draw");
}

}  // namespace
}  // namespace app
