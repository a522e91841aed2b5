// The wizard's attack states with rules of their own, through the real fighter and real records.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WizardMatch.h"
#include "characters/wizard/AttackMoves.h"
#include "characters/wizard/FlameWave.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;

// The slider places the strike from 30 px ahead (-100) through 75 (0) to 120 (100), along the facing.
TEST(WizardManaStrike, TheSliderPlacesTheStrikeAlongTheFacing) {
  struct Case {
    std::int64_t input;
    std::int64_t facing;
    std::int64_t ahead;
  };
  const Case cases[] = {{-100, 1, 30}, {0, 1, 75}, {100, 1, 120}, {100, -1, 120}, {50, 1, 98}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + " facing " + std::to_string(c.facing));
    WizardMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    wizard::Wizard& w = match.wizard();
    if (c.facing < 0) {
      w.set_pos(300, 0);
      match.opponent().set_pos(-300, 0);
      w.update_data();
      match.opponent().update_data();
      w.set_facing(-1);
    }
    ASSERT_TRUE(match.submit("ManaStrike", Dictionary{{"x", c.input}}));
    wizard::ManaStrike* strike = nullptr;
    for (int i = 0; i < 20; ++i) {
      match.ticks(1);
      strike = dynamic_cast<wizard::ManaStrike*>(w.current_state());
      if (strike && strike->current_tick > wizard::ManaStrike::STRIKE_TICK) break;
    }
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->hitbox_x, c.ahead * c.facing);
    sim::Hitbox* box = nullptr;
    for (engine::Node* child : strike->get_children())
      if ((box = dynamic_cast<sim::Hitbox*>(child))) break;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, c.ahead) << "the box is placed along the facing";
  }
}

}  // namespace
}  // namespace characters::test

namespace characters::test {
namespace {

// The clutch rises on the floor at the slider's share of 500 px ahead of the wizard.
TEST(WizardVileClutch, TheSliderPlacesTheClutchOnTheFloorAhead) {
  for (const std::int64_t input : {0, 50, 100}) {
    SCOPED_TRACE(input);
    WizardMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    wizard::Wizard& w = match.wizard();
    w.set_pos(-500, 0);
    w.update_data();
    ASSERT_TRUE(match.submit("VileClutch", engine::Dictionary{{"x", input}}));
    std::vector<wizard::VileClutch*> clutch;
    for (int i = 0; i < 40 && clutch.empty(); ++i) {
      match.ticks(1);
      clutch = match.all_of<wizard::VileClutch>();
    }
    ASSERT_EQ(clutch.size(), 1u);
    EXPECT_EQ(clutch[0]->get_pos().x, -500 + input * 5);
    EXPECT_EQ(clutch[0]->get_pos().y, 0);
    EXPECT_FALSE(w.can_vile_clutch);
    EXPECT_FALSE(dynamic_cast<const sim::CharacterState*>(w.get_state("VileClutch"))->is_usable())
        << "one clutch at a time";
  }
}

}  // namespace
}  // namespace characters::test

namespace characters::test {
namespace {

// Drawing moisture is offered again only on the last tick of its own animation, and never with the
// three charges held; it gives its charge on frame 12.
TEST(WizardDrawMoisture, AgainOnlyOnItsLastTickAndNeverWithThreeCharges) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  wizard::Wizard& w = match.wizard();
  match.submit("Continue");
  w.geyser_charge = 0;
  w.change_state("DrawMoisture");
  auto* draw = dynamic_cast<sim::CharacterState*>(w.current_state());
  ASSERT_NE(draw, nullptr);
  for (std::int64_t tick = 0; tick < draw->anim_length; ++tick) {
    draw->current_tick = tick;
    EXPECT_EQ(draw->is_usable(), tick == draw->anim_length - 1) << "tick " << tick;
  }
  w.geyser_charge = wizard::Wizard::MAX_GEYSER_CHARGES;
  EXPECT_FALSE(draw->is_usable());
  w.geyser_charge = 0;
  w.change_state("Wait");
  EXPECT_TRUE(draw->is_usable());
  w.change_state("DrawMoisture");
  match.ticks(14);
  EXPECT_EQ(w.geyser_charge, 1);
}

}  // namespace
}  // namespace characters::test
