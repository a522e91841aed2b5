// The ninja's turn options and HUD panel, driven by the state the panels read.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/characters/stickman/NinjaExtra.h"
#include "app/characters/stickman/NinjaPlayerInfo.h"
#include "app/panel/XYPlot.h"

namespace app {
namespace {

TEST(NinjaExtra, PullIsSentOnlyWhileTheHookIsLocked) {
  NinjaExtra extra;
  NinjaPanelState s;
  s.hook_active = true;
  s.hook_locked = true;
  extra.show_options(s);
  extra.pull_button()->setChecked(true);
  EXPECT_TRUE(extra.get_extra().get("pull").as_bool());
  // The hook flies again: the toggle hides and the option goes out false, pressed or not.
  s.hook_locked = false;
  s.pulling = true;
  extra.show_options(s);
  EXPECT_TRUE(extra.pull_button()->isChecked());
  EXPECT_FALSE(extra.get_extra().get("pull").as_bool());
  EXPECT_FALSE(extra.detach_button()->isHidden());
}

TEST(NinjaExtra, ReleaseOnlyWithAStoreAndBesideAnAttack) {
  NinjaExtra extra;
  NinjaPanelState s;
  extra.show_options(s);
  EXPECT_TRUE(extra.release_button()->isHidden());
  s.momentum_stores = 1;
  extra.show_options(s);
  EXPECT_FALSE(extra.release_button()->isHidden());
  extra.update_selected_move("Attack", false, s);
  extra.release_button()->setChecked(true);
  EXPECT_TRUE(extra.get_extra().get("release").as_bool());
  for (const char* type : {"Movement", "Defense", ""}) {
    extra.update_selected_move("Attack", false, s);
    extra.release_button()->setChecked(true);
    extra.update_selected_move(type, false, s);
    EXPECT_FALSE(extra.release_button()->isEnabled()) << type;
    EXPECT_FALSE(extra.get_extra().get("release").as_bool()) << type;
  }
  s.disable_aerial_movement = true;
  extra.update_selected_move("Attack", false, s);
  EXPECT_FALSE(extra.release_button()->isEnabled());
}

TEST(NinjaExtra, ValuesHaveTheDeclaredKeys) {
  NinjaExtra extra;
  const engine::Dictionary value = extra.get_extra();
  for (const char* key : {"explode", "pull", "detach", "release", "release_dir"})
    EXPECT_TRUE(value.has(key)) << key;
  EXPECT_NE(extra.findChild<QPushButton*>("BombButton"), nullptr);
  EXPECT_NE(extra.findChild<XYPlot*>("BoostDir"), nullptr);
}

TEST(NinjaPlayerInfo, IconsFollowTheStoresAndPlayerTwoMirrors) {
  for (const int side : {1, 2}) {
    NinjaPlayerInfo info;
    info.set_side(side);
    NinjaPanelState s;
    s.momentum_stores = 1;
    s.stored_speed[0] = 10.945;
    info.update_from(s);
    EXPECT_FALSE(info.icon(0)->isHidden());
    EXPECT_TRUE(info.icon(1)->isHidden());
    EXPECT_TRUE(info.icon(2)->isHidden());
    EXPECT_EQ(info.label(0)->text(), "10.9");
    EXPECT_EQ(info.label(1)->text(), "11.0");
    EXPECT_EQ(info.label(2)->text(), "11.0");
    const QList<QLabel*> row = info.icons_in_row();
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row.front()->objectName(), side == 1 ? "TextureRect1" : "TextureRect3");
    EXPECT_EQ(row.back()->objectName(), side == 1 ? "TextureRect3" : "TextureRect1");
  }
}

}  // namespace
}  // namespace app
