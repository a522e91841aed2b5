// A character's extra-options panel, built from the fighter's declared extra_options on a real
// match: its widgets follow the common keys in the record, a busy fighter's panel stays hidden and
// gives the defaults, and the fighter's check judges the declared keys by their widgets.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/PlayerExtra.h"
#include "engine/ClassRegistry.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace app {
namespace {

// Runs two real action panels on a started match in which side 1 is a fighter that exists only in
// memory and side 2 is plain BaseChar. The fixture mounts the character, starts the game, steps it
// until both sides have their turn, then builds and links the panels. The tests operate the option
// widgets and read the result in three places: the record submitted on lock-in, get_extra, and the
// action check that the simulation applies to such a record.
constexpr const char* CHARACTER = R"({"inherits": "res://characters/BaseChar", "name": "Extra",
  "props": {"extra_options": [{"name": "explode", "kind": "Check"},
                              {"name": "release_dir", "kind": "Direction", "directions": ["E", "NE", "N"]}]}})";

class ExtraOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader creates objects through this registry, so the classes must be in it before the
    // match loads a character.
    sim::register_all_sim_classes(engine::ClassRegistry::global());
    auto overlay = std::make_shared<engine::MemoryMount>();
    overlay->add("characters/Extra.json", CHARACTER);
    resources_.mount(overlay);
    auto match = std::make_unique<sim::Game>("Game");
    match->scene_loader = &loader_;
    match->replay_manager = &replays_;
    // The tree takes ownership and game_ keeps a plain pointer to the same object. The loader and
    // the replay manager are set first, while the match is still held here.
    game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(match)));
    engine::Dictionary chars;
    chars.set(1, engine::Dictionary{{"name", "res://characters/Extra"}});
    chars.set(2, engine::Dictionary{{"name", "res://characters/BaseChar"}});
    const sim::GameStartResult started = game_->start_game(
        true, engine::Dictionary{{"selected_characters", chars}, {"seed", 1}, {"stage_width", 1100}});
    ASSERT_TRUE(started.ok()) << started.error();
    // Steps the match until both fighters can act. The bound of 2000 frames keeps a match that
    // never gets there from hanging the run.
    for (int i = 0; i < 2000 && !(game_->p1_turn && game_->p2_turn); ++i) {
      driver_.physics_frame(*game_);
      tree_.end_frame();
    }
    for (int side = 1; side <= 2; ++side) {
      panels_.push_back(std::make_unique<ActionPanel>(side));
      panels_.back()->init(game_);
    }
    // Linking needs both panels, so it waits until the loop has built them.
    panels_[0]->set_opponent(panels_[1].get());
    panels_[1]->set_opponent(panels_[0].get());
    // Only side 1 is recorded, and of its selection only the extra record is kept.
    QObject::connect(panels_[0].get(), &ActionPanel::action_selected,
                     [this](const std::string&, const engine::Variant&, const engine::Variant& extra) {
                       submitted_.push_back(extra);
                     });
  }
  void TearDown() override {
    // The panels were given the match in init, so they go before it is taken out of the tree.
    panels_.clear();
    if (game_) tree_.get_root().remove_child(*game_);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      for (auto& p : panels_) p->frame();
  }
  ActionPanel& p1() { return *panels_[0]; }

  engine::SceneTree tree_;
  // Declared before loader_, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  engine::ResourceTree resources_{STILLFRAME_DATA_DIR};
  engine::SceneLoader loader_{resources_, engine::ClassRegistry::global()};
  sim::ReplayManager replays_{std::filesystem::temp_directory_path()};
  sim::FrameDriver driver_;
  // Not owned; the match belongs to tree_ until TearDown removes it.
  sim::Game* game_ = nullptr;
  std::vector<std::unique_ptr<ActionPanel>> panels_;
  std::vector<engine::Variant> submitted_;
};

TEST_F(ExtraOptionsTest, TheDeclaredOptionsFollowTheCommonKeysAndReachTheFighter) {
  EXPECT_EQ(panels_[1]->fighter_extra(), nullptr) << "a fighter that declares nothing has no extra panel";
  PlayerExtra* extra = p1().fighter_extra();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->player_id(), 1);
  for (auto& p : panels_) p->activate();
  frames(3);
  ASSERT_FALSE(extra->isHidden());
  auto* explode = extra->widget("explode");
  // The cast is unchecked and relies on release_dir being declared with the kind Direction.
  auto* dir = static_cast<EightWay*>(extra->widget("release_dir"));
  ASSERT_TRUE(explode && dir);
  explode->findChild<QCheckBox*>()->click();
  dir->set_dir("NE");
  p1().request_lock_in();
  // The request is not read back at once: the panels are given frames in which to submit.
  frames(5);
  ASSERT_EQ(submitted_.size(), 1u);
  const engine::Dictionary record = submitted_[0].as_dictionary();
  std::vector<std::string> keys;
  for (const engine::Variant& k : record.keys()) keys.push_back(k.as_string());
  // Compares the order as well as the names: the declared options come after the four common keys,
  // in the order the character lists them.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"DI", "reverse", "feint", "prediction", "explode", "release_dir"}));
  EXPECT_EQ(record.get("explode"), engine::Variant(true));
  EXPECT_EQ(record.get("release_dir"), engine::Variant(engine::Dictionary{{"x", 1}, {"y", -1}}));
}

TEST_F(ExtraOptionsTest, EachOpeningStartsTheOptionsAtTheirDefaults) {
  PlayerExtra* extra = p1().fighter_extra();
  p1().activate();
  extra->widget("explode")->findChild<QCheckBox*>()->click();
  ASSERT_EQ(p1().get_extra().get("explode"), engine::Variant(true));
  // Undoes the click and puts the direction on E, the first enabled one in the selector's
  // precedence, which reads as (1, 0).
  extra->reset();
  EXPECT_EQ(p1().get_extra().get("explode"), engine::Variant(false));
  EXPECT_EQ(p1().get_extra().get("release_dir"), engine::Variant(engine::Dictionary{{"x", 1}, {"y", 0}}));
  // A hidden panel (a busy fighter's) gives the defaults whatever its widgets hold.
  extra->widget("explode")->findChild<QCheckBox*>()->click();
  // The box was just ticked again and stays so; false is given because the panel is hidden, not
  // because the widget changed.
  extra->hide();
  EXPECT_EQ(p1().get_extra().get("explode"), engine::Variant(false));
}

TEST_F(ExtraOptionsTest, TheCheckJudgesDeclaredKeysByTheirWidgets) {
  const sim::Fighter& fighter = *p1().fighter();
  // Gives the reason for a refusal, where an empty string means accepted. The action and its data
  // are the same empty values in each call, so differing answers come from the extra record. The
  // tests compare with the empty string alone, leaving the wording free to change.
  const auto check = [&](const engine::Variant& extra) {
    return sim::check_action(fighter, "", {}, extra, sim::ActionSource::Peer).reason;
  };
  EXPECT_EQ(
      check(engine::Dictionary{{"explode", true}, {"release_dir", engine::Dictionary{{"x", 0}, {"y", -1}}}}),
      "");
  // A Check option takes a boolean, so a number is refused even though the key is declared.
  EXPECT_NE(check(engine::Dictionary{{"explode", 3}}), "");
  // West is the mirror of east, so allowed; south is not declared.
  EXPECT_EQ(check(engine::Dictionary{{"release_dir", engine::Dictionary{{"x", -1}, {"y", 0}}}}), "");
  EXPECT_NE(check(engine::Dictionary{{"release_dir", engine::Dictionary{{"x", 0}, {"y", 1}}}}), "");
  // Keys the fighter does not declare keep the general shape rule.
  EXPECT_EQ(check(engine::Dictionary{{"other", true}}), "");
}

}  // namespace
}  // namespace app
