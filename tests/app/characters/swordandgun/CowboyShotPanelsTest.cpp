// The cowboy's shot panels on a real match: the quick shot's aim and checks give one flat record the
// action check takes, holstering is pressed again whenever the panel is refreshed, the dodging shot
// shows its temporal order only while a round is out, and the revolver super offers as many shots as
// bullets are left.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "app/PanelMatchFixture.h"
#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "characters/swordandgun/Cowboy.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

using characters::swordandgun::Cowboy;

class CowboyShotPanelsTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_match("Cowboy", R"(, "starting_meter": 2)")); }
  Cowboy& cowboy() { return fighter<Cowboy>(1); }

  MoveDataPanel* select(const char* move) {
    MoveButton* button = panel(1)->button(move);
    EXPECT_NE(button, nullptr) << move;
    if (!button) return nullptr;
    panel(1)->select(button);
    return button->data_node();
  }
  static QCheckBox* check(MoveDataPanel* data, const char* name) {
    DataWidget* w = data ? data->widget(name) : nullptr;
    return w ? w->findChild<QCheckBox*>() : nullptr;
  }
  // The panel's record, which the move's own check must take.
  engine::Dictionary record(const char* move, MoveDataPanel* data) {
    const engine::Variant value = data->get_data();
    const auto* state = dynamic_cast<const sim::CharacterState*>(cowboy().get_state(move));
    EXPECT_EQ(state ? state->move_data_fault(value) : "no state", "") << value.to_display_string();
    return value.is_dictionary() ? value.as_dictionary() : engine::Dictionary();
  }
};

TEST_F(CowboyShotPanelsTest, TheQuickShotHolstersUnlessToldAndIsHolsteredAgainOnRefresh) {
  MoveDataPanel* data = select("Shoot2");
  ASSERT_NE(data, nullptr);
  QCheckBox* holster = check(data, "holster");
  ASSERT_NE(holster, nullptr);
  EXPECT_TRUE(data->widget("holster")->isVisible());
  engine::Dictionary shot = record("Shoot2", data);
  EXPECT_TRUE(shot.get("x").is_int() && shot.get("y").is_int()) << "the aim sits flat in the record";
  EXPECT_EQ(shot.find("Direction"), nullptr);
  EXPECT_EQ(shot.get("holster"), engine::Variant(true));

  holster->setChecked(false);
  EXPECT_EQ(record("Shoot2", data).get("holster"), engine::Variant(false));
  select("HSlash");
  ASSERT_EQ(select("Shoot2"), data);
  EXPECT_TRUE(holster->isChecked()) << "holstering is the default every time the panel opens";
}

TEST_F(CowboyShotPanelsTest, TheDodgingShotOffersItsTemporalOrderOnlyWithARoundOut) {
  MoveDataPanel* data = select("ShootDodge");
  ASSERT_NE(data, nullptr);
  ASSERT_NE(check(data, "ActivateTemporal"), nullptr);
  EXPECT_FALSE(data->widget("holster")->isVisible()) << "the dodging shot always holsters";
  EXPECT_FALSE(data->widget("ActivateTemporal")->isVisible()) << "no round to order";
  const engine::Dictionary shot = record("ShootDodge", data);
  EXPECT_EQ(shot.get("holster"), engine::Variant(true));
  EXPECT_EQ(shot.get("ActivateTemporal"), engine::Variant(false));

  // A round out: the order shows and goes into the record.
  sim::BaseObj* round = cowboy().spawn_object("res://characters/swordandgun/projectiles/TemporalRound",
                                              cowboy().get_pos().x, cowboy().get_pos().y - 20, false);
  ASSERT_NE(round, nullptr);
  cowboy().temporal_round = round->obj_name;
  select("Shoot2");
  ASSERT_EQ(select("ShootDodge"), data);
  EXPECT_TRUE(data->widget("ActivateTemporal")->isVisible());
  check(data, "ActivateTemporal")->setChecked(true);
  EXPECT_EQ(record("ShootDodge", data).get("ActivateTemporal"), engine::Variant(true));
}

TEST_F(CowboyShotPanelsTest, TheRevolverSuperOffersAsManyShotsAsBulletsAreLeft) {
  for (const std::int64_t bullets : {6, 3, 1}) {
    cowboy().bullets_left = bullets;
    select("Shoot2");
    MoveDataPanel* data = select("Shoot");
    ASSERT_NE(data, nullptr);
    auto* shots = qobject_cast<CountOption*>(data->widget("Shots"));
    ASSERT_NE(shots, nullptr);
    EXPECT_EQ(shots->max_value, bullets);
  }
}

}  // namespace
}  // namespace app
