// The cowboy's draw toggle in its extra-options panel on a real match: its text says "Draw on Block"
// when the selected move can only draw on block, "Draw" when it schedules a draw.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "app/PanelMatchFixture.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/widgets/DataWidget.h"
#include "characters/swordandgun/Cowboy.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

class CowboyPanelTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_match("Cowboy")); }
  characters::swordandgun::Cowboy& cowboy() { return fighter<characters::swordandgun::Cowboy>(1); }
  QString toggle_text(const char* move) {
    PlayerExtra* options = extra(1);
    options->show_options();
    options->selected_move_will_restart = true;
    options->update_selected_move(dynamic_cast<const sim::CharacterState*>(cowboy().get_state(move)));
    DataWidget* toggle = options->widget("gun_cancel");
    EXPECT_NE(toggle, nullptr);
    auto* box = toggle ? toggle->findChild<QCheckBox*>() : nullptr;
    EXPECT_NE(box, nullptr);
    return box ? box->text() : QString();
  }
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
