// Choosing a juke direction in the mutant's extra-options panel presses its juke toggle, so the
// direction chosen is the juke ordered; the panel here is the real one on a real match.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "app/characters/FighterMatchRecord.h"
#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/view/MatchFixture.h"
#include "characters/CharacterClasses.h"
#include "characters/mutant/Mutant.h"

namespace app {
namespace {

engine::Dictionary mutant_mirror() { return test::fighter_match_record("Mutant", "Mutant"); }

TEST(MutantJukeToggle, ChoosingADirectionPressesTheToggleAndOrdersThatJuke) {
  test::MatchWorld world(mutant_mirror());
  world.run_to_turn();
  auto* mutant = dynamic_cast<characters::mutant::Mutant*>(world.game().get_player(1));
  ASSERT_NE(mutant, nullptr);
  mutant->juke_pips = 3;
  PlayerExtra extra;
  extra.show();
  extra.set_fighter(mutant);
  extra.show_options();
  extra.reset();
  auto* toggle = extra.widget("juke") ? extra.widget("juke")->findChild<QCheckBox*>() : nullptr;
  auto* selector = qobject_cast<EightWay*>(extra.widget("juke_dir"));
  ASSERT_NE(toggle, nullptr);
  ASSERT_NE(selector, nullptr);
  struct Case {
    const char* dir;
    std::int64_t x, y;
  };
  for (const Case& c : {Case{"E", 1, 0}, Case{"W", -1, 0}, Case{"Neutral", 0, 0}}) {
    SCOPED_TRACE(c.dir);
    toggle->setChecked(false);
    ASSERT_TRUE(selector->flag(c.dir));
    selector->get_button(c.dir)->click();
    EXPECT_TRUE(toggle->isChecked());
    const engine::Dictionary sent = extra.get_extra();
    EXPECT_TRUE(sent.get("juke").to_bool());
    ASSERT_TRUE(sent.get("juke_dir").is_dictionary());
    EXPECT_EQ(sent.get("juke_dir").as_dictionary().get("x").to_int(), c.x);
    EXPECT_EQ(sent.get("juke_dir").as_dictionary().get("y").to_int(), c.y);
  }
}

}  // namespace
}  // namespace app
