// The ninja's turn options and HUD part in a local ninja match on the main scene, played through the
// action panels as a player would.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/PanelMatchFixture.h"
#include "app/characters/stickman/NinjaPlayerInfo.h"
#include "app/hud/HudLayer.h"
#include "app/hud/PlayerInfo.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/screens/panel/XYPlot.h"
#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/Ninja.h"
#include "sim/match/Game.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

using characters::stickman::Ninja;

// Opens a match with a ninja on each side and drives it as a player would, by clicking move and
// select buttons. Tests set fields on the fighter directly to reach a situation, then let the
// panel read them again through show_options or a new turn.
class NinjaPanelsTest : public test::PanelMatchFixture {
 protected:
  // The ninja's HUD part is registered before the match opens, so that it is known by the time the
  // HUD needs it. A fatal failure inside open_match returns only from that function; the wrapper
  // makes it end SetUp too.
  void SetUp() override {
    NinjaPlayerInfo::register_in(PlayerInfoRegistry::instance());
    ASSERT_NO_FATAL_FAILURE(open_match("res://characters/stickman/Stickman"));
  }
  Ninja& ninja(int side) const { return fighter<Ninja>(side); }
};

// Two separate things are checked on each option: show_options decides from the fighter's state
// whether it is visible, and update_selected_move decides from the picked move whether the release
// is enabled.
TEST_F(NinjaPanelsTest, EachSideShowsTheOptionsTheTurnOffers) {
  for (const int side : {1, 2}) {
    SCOPED_TRACE(side);
    ASSERT_NE(dynamic_cast<Ninja*>(scene_->game()->get_player(side)), nullptr);
    PlayerExtra* options = extra(side);
    ASSERT_NE(options, nullptr);
    // Declared once on the fighter, built in its order, each with its text.
    ASSERT_EQ(options->widgets().size(), 5u);
    const char* names[] = {"explode", "pull", "detach", "release", "release_dir"};
    // Position matters here as well as presence: explode has to be the first widget and
    // release_dir the fifth.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(options->widgets()[i]->objectName(), names[i]);
    auto* release_box = options->widget("release")->findChild<QCheckBox*>();
    ASSERT_NE(release_box, nullptr);
    EXPECT_EQ(release_box->text(), "Release");

    // A fresh ninja has no store, no bomb out and no hook.
    options->show_options();
    for (const char* name : names) EXPECT_FALSE(shown(options, name)) << name;
    // The store brings up the release and the thrown bomb brings up explode. There is still no
    // hook, so pull and detach stay hidden after the second show_options.
    ninja(side).momentum_stores = 1;
    ninja(side).bomb_thrown = true;
    options->show_options();
    EXPECT_TRUE(shown(options, "explode"));
    EXPECT_TRUE(shown(options, "release"));
    EXPECT_FALSE(shown(options, "release_dir")) << "the plot waits for the release toggle";
    EXPECT_FALSE(shown(options, "pull"));
    EXPECT_FALSE(shown(options, "detach"));
    // No move, or a movement: no release with it.
    options->update_selected_move(nullptr);
    // The release is disabled rather than hidden: the store is still there, but no move is picked
    // to go with it.
    EXPECT_FALSE(options->widget("release")->isEnabled());
    options->update_selected_move(
        dynamic_cast<const sim::CharacterState*>(ninja(side).get_state("DashForward")));
    EXPECT_FALSE(options->widget("release")->isEnabled());
    options->update_selected_move(dynamic_cast<const sim::CharacterState*>(ninja(side).get_state("Jab")));
    EXPECT_TRUE(options->widget("release")->isEnabled());
  }
}

// A ticked box alone must not send a pull. The same answer is asked of the options and of the
// action panel that passes them on.
TEST_F(NinjaPanelsTest, PullIsSentAsFalseWhileTheHookIsNotLocked) {
  PlayerExtra* options = extra(1);
  ASSERT_NE(options, nullptr);
  options->show_options();
  auto* pull = options->widget("pull")->findChild<QCheckBox*>();
  ASSERT_NE(pull, nullptr);
  // Pressed earlier, then the hook is gone or not locked: the toggle is not offered and sends false.
  pull->setChecked(true);
  EXPECT_FALSE(options->widget("pull")->isVisible());
  EXPECT_EQ(options->get_extra().get("pull"), engine::Variant(false));
  EXPECT_EQ(panel(1)->get_extra().get("pull"), engine::Variant(false));
}

// Follows a release from the tick of the box to the fighter. One store makes the release
// available, and the single super is there to be spent, so its fall from 1 to 0 shows that the
// release was carried out.
TEST_F(NinjaPanelsTest, AChosenReleaseReachesTheFighterThroughTheCheck) {
  Ninja& fighter = ninja(1);
  fighter.momentum_stores = 1;
  fighter.supers_available = 1;
  PlayerExtra* options = extra(1);
  options->show_options();
  MoveButton* jab = panel(1)->button("Jab");
  ASSERT_NE(jab, nullptr);
  QTest::mouseClick(jab, Qt::LeftButton);
  ASSERT_EQ(panel(1)->current_button(), jab);
  ASSERT_TRUE(options->widget("release")->isEnabled());
  auto* release = options->widget("release")->findChild<QCheckBox*>();
  ASSERT_NE(release, nullptr);
  release->setChecked(true);
  frames(1);
  EXPECT_EQ(panel(1)->get_extra().get("release"), engine::Variant(true));
  QTest::mouseClick(panel(2)->select_button(), Qt::LeftButton);
  QTest::mouseClick(panel(1)->select_button(), Qt::LeftButton);
  // Either flag counts, since the release may still be pending or already done when the condition
  // is looked at.
  ASSERT_TRUE(run_until([&] { return fighter.will_release_momentum || fighter.released_this_turn; }, 120));
  EXPECT_EQ(fighter.supers_available, 0);
}

// The hook is spawned by hand and tied to the ninja through its object name, then locked. Two
// turns follow: the first must offer the pull unticked, the second must open with it ticked.
TEST_F(NinjaPanelsTest, ThePullToggleOpensEachTurnAsTheNinjaHoldsIt) {
  Ninja& fighter = ninja(1);
  auto* hook = dynamic_cast<characters::stickman::GrapplingHook*>(fighter.spawn_object(
      "res://characters/stickman/projectiles/grappling_hook", 0, -250, false, {}, false));
  ASSERT_NE(hook, nullptr);
  fighter.grappling_hook_projectile = hook->obj_name;
  frames(1);
  hook->lock(nullptr);
  const auto next_turn = [&] {
    QTest::mouseClick(panel(2)->select_button(), Qt::LeftButton);
    QTest::mouseClick(panel(1)->select_button(), Qt::LeftButton);
    // The wait has two stages because both panels are still active when the buttons are pressed.
    // Without first seeing player 1's panel go inactive, the second wait could be met at once by
    // the turn just finished.
    return run_until([&] { return !panel(1)->active(); }, 60) &&
           run_until([&] { return panel(1)->active() && panel(2)->active(); }, 200);
  };
  // The turn after the hook locked offers the pull, off.
  ASSERT_TRUE(next_turn());
  ASSERT_TRUE(shown(extra(1), "pull"));
  auto* pull = extra(1)->widget("pull")->findChild<QCheckBox*>();
  ASSERT_NE(pull, nullptr);
  EXPECT_FALSE(pull->isChecked());
  pull->setChecked(true);
  ASSERT_TRUE(next_turn());
  ASSERT_TRUE(fighter.pulling) << "the fighter took the pull";
  ASSERT_TRUE(fighter.hook_locked());
  // The box is looked up again so that the check reads the one the panel holds in the new turn,
  // not a pointer from the turn before.
  pull = extra(1)->widget("pull")->findChild<QCheckBox*>();
  EXPECT_TRUE(pull->isChecked()) << "the next turn opens with the pull still on";
  EXPECT_EQ(panel(1)->get_extra().get("pull"), engine::Variant(true));
}

// Each side goes through the same steps twice, first out of a combo and then in one. Everything
// horizontal is mirrored for player 2, so the expected signs depend on the side.
TEST_F(NinjaPanelsTest, TheReleaseDirectionFollowsTheToggleFacesTheOpponentAndIsFreeInACombo) {
  for (const int side : {1, 2}) {
    SCOPED_TRACE(side);
    Ninja& fighter = ninja(side);
    fighter.momentum_stores = 1;
    PlayerExtra* options = extra(side);
    options->show_options();
    MoveButton* jab = panel(side)->button("Jab");
    ASSERT_NE(jab, nullptr);
    QTest::mouseClick(jab, Qt::LeftButton);
    auto* release = options->widget("release")->findChild<QCheckBox*>();
    ASSERT_NE(release, nullptr);
    EXPECT_FALSE(shown(options, "release_dir"));
    release->setChecked(true);
    EXPECT_TRUE(shown(options, "release_dir"));
    auto* plot = qobject_cast<XYPlot*>(options->widget("release_dir"));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->facing(), side == 1 ? 1 : -1) << "faces the opponent";
    // Untouched, the plot points fully toward the opponent: 100 for player 1, who faces right, and
    // -100 for player 2.
    EXPECT_EQ(plot->get_data().as_dictionary().get("x").to_int(), side == 1 ? 100 : -100);
    EXPECT_TRUE(plot->settings().limit_angle) << "out of a combo the angle is limited";
    // Straight back is outside the limit: it is held to the edge of the sector.
    plot->update_value(QPointF(side == 1 ? -plot->radius() : plot->radius(), 0.0));
    // A full radius straight back would give -100 for player 1 and 100 for player 2, as the combo
    // case below shows, so a different value means the limit has acted.
    EXPECT_NE(plot->get_data().as_dictionary().get("x").to_int(), side == 1 ? -100 : 100);
    // A movement takes the release, and the plot goes with it.
    MoveButton* dash = panel(side)->button("DashForward");
    ASSERT_NE(dash, nullptr);
    QTest::mouseClick(dash, Qt::LeftButton);
    EXPECT_FALSE(shown(options, "release_dir"));
    // The test never unticks the box; picking the movement is enough for the release to be sent as
    // false.
    EXPECT_EQ(options->get_extra().get("release"), engine::Variant(false));

    // The combo count is set before show_options and the new click on the jab, so the plot is set
    // up with the combo in place.
    fighter.combo_count = 2;
    options->show_options();
    QTest::mouseClick(jab, Qt::LeftButton);
    EXPECT_FALSE(options->widget("release")->findChild<QCheckBox*>()->isChecked())
        << "each turn opens unpressed";
    plot = qobject_cast<XYPlot*>(options->widget("release_dir"));
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(plot->settings().limit_angle) << "in a combo any direction";
    plot->update_value(QPointF(side == 1 ? -plot->radius() : plot->radius(), 0.0));
    EXPECT_EQ(plot->get_data().as_dictionary().get("x").to_int(), side == 1 ? -100 : 100);
    // Both sides share one match, so the count is cleared before player 2's pass starts out of a
    // combo.
    fighter.combo_count = 0;
  }
}

TEST_F(NinjaPanelsTest, TheHudShowsEachNinjasInfoPart) {
  for (const int side : {1, 2}) {
    SCOPED_TRACE(side);
    PlayerInfo* info = scene_->hud()->info_panel(side);
    ASSERT_NE(info, nullptr);
    auto* part = dynamic_cast<NinjaPlayerInfo*>(info->content());
    ASSERT_NE(part, nullptr);
    ninja(side).momentum_stores = 1;
    // The HUD part picks up the new store when a frame runs, not when the field is set.
    frames(1);
    // With one store the first icon shows and the second stays hidden.
    EXPECT_FALSE(part->icon(0)->isHidden());
    EXPECT_TRUE(part->icon(1)->isHidden());
    EXPECT_EQ(part->label(1)->text(), "11.0");
    // Player 2's icons fill from the other end.
    const QList<QLabel*> row = part->icons_in_row();
    // The size is asserted first because front on an empty list is not allowed.
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row.front()->objectName(), side == 1 ? "TextureRect1" : "TextureRect3");
  }
}

}  // namespace
}  // namespace app
