// The mutant's juke selector in its extra-options panel on a real match: only the jukes the pips pay
// for can be chosen, and a choice that can no longer be paid moves to one that can. The action panel
// applies the roll's rule and lifts the slop dash's aim limit in a combo as a move is picked.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/PanelMatchFixture.h"
#include "app/characters/mutant/MutantRollPanel.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/screens/panel/XYPlot.h"
#include "characters/mutant/Mutant.h"
#include "sim/states/CharacterState.h"

namespace app {
namespace {

class MutantPanelTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_match("Mutant")); }
  characters::mutant::Mutant& mutant() { return fighter<characters::mutant::Mutant>(1); }
  EightWay& selector() {
    auto* w = qobject_cast<EightWay*>(extra(1)->widget("juke_dir"));
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // The panel as it opens a turn with this many pips.
  void open_with_pips(std::int64_t pips) {
    mutant().juke_pips = pips;
    extra(1)->show_options();
    extra(1)->update_selected_move(nullptr);
  }
};

TEST_F(MutantPanelTest, OnlyTheJukesThePipsPayForCanBeChosen) {
  // P1 faces right: east is toward the opponent (2 pips), west is back (3 pips in neutral).
  struct Case {
    std::int64_t pips;
    bool neutral, forward, back;
  };
  for (const Case& c : {Case{1, true, false, false}, Case{2, true, true, false}, Case{3, true, true, true}}) {
    open_with_pips(c.pips);
    EightWay& juke = selector();
    EXPECT_EQ(juke.flag("Neutral"), c.neutral) << c.pips << " pips";
    EXPECT_EQ(juke.flag("E"), c.forward) << c.pips << " pips";
    EXPECT_EQ(juke.flag("W"), c.back) << c.pips << " pips";
  }
}

TEST_F(MutantPanelTest, AChoiceThePipsNoLongerPayForMovesToOneTheyDo) {
  open_with_pips(3);
  selector().set_dir("W", true);
  ASSERT_EQ(selector().get_dir_name(), "W");
  mutant().juke_pips = 1;
  extra(1)->update_selected_move(nullptr);
  EXPECT_TRUE(selector().flag(selector().get_dir_name())) << selector().get_dir_name();
  const engine::Variant dir = extra(1)->get_extra().get("juke_dir");
  ASSERT_TRUE(dir.is_dictionary());
  EXPECT_TRUE(
      mutant()
          .juke_fault(dir.as_dictionary().get("x").to_int(), dir.as_dictionary().get("y").to_int(), nullptr)
          .empty());
}

TEST_F(MutantPanelTest, TheRollOffersItsDropOnlyInTheAirAndTurnsAGroundedOneForward) {
  auto* roll = dynamic_cast<const sim::CharacterState*>(mutant().get_state("Roll"));
  ASSERT_NE(roll, nullptr);
  ASSERT_FALSE(roll->data_options.empty());
  std::unique_ptr<DataWidget> widget(
      MoveDataPanel::make_widget(roll->data_options.widgets().front(), nullptr));
  auto* selector = qobject_cast<EightWay*>(widget.get());
  ASSERT_NE(selector, nullptr);
  struct Case {
    const char* what;
    bool grounded;
    std::int64_t facing;
    const char* picked;  // after S was pressed
  };
  for (const Case& c : {Case{"air", false, 1, "S"}, Case{"ground facing right", true, 1, "E"},
                        Case{"ground facing left", true, -1, "W"}}) {
    SCOPED_TRACE(c.what);
    mutant().set_grounded(c.grounded);
    mutant().set_facing(c.facing);
    mutant().update_data();
    selector->set_flag("S", true);
    selector->set_dir("S", true);
    MutantRollPanel::update(*selector, mutant());
    EXPECT_EQ(selector->flag("S"), !c.grounded);
    EXPECT_EQ(selector->get_dir_name(), c.picked);
  }
}

TEST_F(MutantPanelTest, TheActionPanelAppliesTheRollRuleWhenTheRollIsPicked) {
  MoveButton* roll = panel(1)->button("Roll");
  ASSERT_NE(roll, nullptr);
  struct Case {
    const char* what;
    bool grounded;
  };
  for (const Case& c : {Case{"ground", true}, Case{"air", false}, Case{"ground again", true}}) {
    SCOPED_TRACE(c.what);
    mutant().set_grounded(c.grounded);
    panel(1)->select(roll);
    ASSERT_NE(roll->data_node(), nullptr);
    auto* selector = qobject_cast<EightWay*>(roll->data_node()->widget("Direction"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->flag("S"), !c.grounded);
    EXPECT_NE(selector->get_dir_name(), c.grounded ? "S" : "");
  }
}

TEST_F(MutantPanelTest, TheSlopDashAimIsFreeInAComboAndNarrowedAgainTheNextTurn) {
  MoveButton* dash = panel(1)->button("AirDash");
  ASSERT_NE(dash, nullptr);
  struct Case {
    const char* what;
    std::int64_t combo;
    bool limited;
  };
  for (const Case& c : {Case{"neutral", 0, true}, Case{"combo", 2, false}, Case{"next turn", 0, true}}) {
    SCOPED_TRACE(c.what);
    mutant().combo_count = c.combo;
    panel(1)->select(dash);
    ASSERT_NE(dash->data_node(), nullptr);
    auto* plot = qobject_cast<XYPlot*>(dash->data_node()->widget("Direction"));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->settings().limit_angle, c.limited);
  }
}

}  // namespace
}  // namespace app
