// Saving a style in the game's own window at both sizes with the stand-in store running: the style is
// credited to the store account (its id and persona name, not the player data's name), and the save
// unlocks "ACH_STYLISH", with "ACH_SNEAKY" only for the dark body without another outline colour.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/custom/CustomizationScreenDriver.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/upload/StoreWorkshopFixture.h"
#include "app/widgets/VarnColorPicker.h"
#include "sim/style/StyleFiles.h"

namespace app::test {
namespace {

class StyleStoreSaveTest : public CustomizationScreenDriver<StoreWorkshopFixture> {
 protected:
  bool achieved(const char* name) { return steam_->getAchievement(name).get("achieved").truthy(); }
  sim::StyleRecord save(const QString& name) {
    type_name(name);
    click(find<QPushButton>("SaveButton"));
    EXPECT_TRUE(find<QLabel>("SavedLabel")->text().startsWith(CustomizationScreen::SAVED_TEXT));
    const sim::StyleResult saved =
        sim::load_style_file(global_->data_dir() / "custom" / (name.toStdString() + ".style"));
    EXPECT_TRUE(saved) << saved.error();
    return saved ? saved.value() : sim::StyleRecord{};
  }
};

TEST_P(StyleStoreSaveTest, TheStyleCarriesTheStoreAccountAndTheSaveUnlocksTheAchievements) {
  ASSERT_TRUE(global_->save_username("Local Name"));
  ASSERT_TRUE(pump([&] { return kestro_->STEAM_ID > 0; }));
  const std::string id = std::to_string(kestro_->STEAM_ID);
  const std::string persona = steam_->getFriendPersonaName(kestro_->STEAM_ID);
  ASSERT_FALSE(persona.empty());
  click(main_->menus()->main_menu()->customize_button());
  ASSERT_TRUE(screen()->isVisible());

  click(screen()->simple_color_button(0));
  const sim::StyleRecord first = save("Bright");
  EXPECT_EQ(first.creator_id, id);
  EXPECT_EQ(first.creator, persona);
  ASSERT_TRUE(pump([&] { return achieved(CustomizationScreen::ACH_STYLISH); }));
  EXPECT_FALSE(achieved(CustomizationScreen::ACH_SNEAKY));

  // Edited and saved again: the account stays the creator and is not added as a modifier of its own.
  // The preset pair turned the outline on; the dark body counts only without another outline colour.
  screen()->picker("Character")->set_color(QColor("#0b0c0f"));
  ASSERT_TRUE(find<QCheckBox>("ShowOutline")->isChecked());
  const sim::StyleRecord outlined = save("Outlined");
  EXPECT_EQ(outlined.creator_id, id);
  // The store's stats are loaded by now, so an unlock reaches it within the save.
  EXPECT_FALSE(achieved(CustomizationScreen::ACH_SNEAKY));
  QCheckBox* outline = find<QCheckBox>("ShowOutline");
  mouse_->click_at(outline, QPointF(7, outline->height() / 2.0));
  ASSERT_FALSE(outline->isChecked());
  const sim::StyleRecord dark = save("Dark");
  EXPECT_EQ(dark.creator_id, id);
  EXPECT_TRUE(dark.modifier_ids.empty());
  EXPECT_TRUE(achieved(CustomizationScreen::ACH_SNEAKY));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StyleStoreSaveTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
