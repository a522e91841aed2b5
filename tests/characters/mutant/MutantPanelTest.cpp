// The mutant's turn options as a panel asks for them: which jukes are offered, through the real
// fighter at an open turn, and what a panel's written record orders.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "characters/mutant/MutantMatch.h"

namespace characters::test {
namespace {

using engine::Dictionary;

// Bits of extra_option_directions, in screen terms (P1 starts on the left, facing east).
constexpr std::uint16_t bit(std::int64_t x, std::int64_t y) {
  // Numbers the nine directions row by row from the upper left, with y growing downward. (-1, -1)
  // is bit 0, (0, 0) is 1 * 3 + 0 + 1 = bit 4, (1, 0) is bit 5 and (1, 1) is bit 8.
  return static_cast<std::uint16_t>(1u << ((y + 1) * 3 + x + 1));
}
constexpr std::uint16_t NEUTRAL = bit(0, 0);
constexpr std::uint16_t EAST = bit(1, 0);
constexpr std::uint16_t WEST = bit(-1, 0);

struct OfferCase {
  const char* what;
  std::int64_t pips;
  const char* move;  // empty: continuing
  bool opponent_combos;
  // Whether the juke widgets appear at all. This is separate from `offered`: beside a back dash
  // they are shown, yet no direction is open.
  bool shown;
  std::uint16_t offered;
};

class MutantJukeOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(MutantJukeOffer, OnlyAffordableJukesOnTheGround) {
  const OfferCase& c = GetParam();
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  m.juke_pips = c.pips;
  if (c.opponent_combos) match.opponent().combo_count = 1;
  // An empty name leaves the pointer null, which is how continuing is passed to the hooks; the
  // assertion below tells that apart from a misspelt move.
  const sim::StateInterface* move = *c.move ? m.get_state(c.move) : nullptr;
  ASSERT_TRUE(move || !*c.move) << c.move;
  EXPECT_EQ(m.extra_option_shown("juke"), c.shown);
  EXPECT_EQ(m.extra_option_shown("juke_dir"), c.shown);
  EXPECT_EQ(m.extra_option_directions("juke_dir", move), c.offered);
  // The toggle is enabled exactly when at least one direction is offered.
  EXPECT_EQ(m.extra_option_enabled("juke", move, true), c.offered != 0);
}

// On the ground the directions open by price: one pip gives neutral, two add the side toward the
// opponent and three add the side away from it. No pips, or an opponent in the middle of a combo,
// hides the option.
INSTANTIATE_TEST_SUITE_P(
    Pips, MutantJukeOffer,
    ::testing::Values(OfferCase{"one pip", 1, "Swipe", false, true, NEUTRAL},
                      OfferCase{"two pips no back", 2, "Swipe", false, true, NEUTRAL | EAST},
                      OfferCase{"three pips back too", 3, "Swipe", false, true, NEUTRAL | EAST | WEST},
                      OfferCase{"none without pips", 0, "Swipe", false, false, 0},
                      OfferCase{"none while the opponent combos", 6, "Swipe", true, false, 0},
                      OfferCase{"none beside a back dash", 6, "DashBackward", false, true, 0},
                      OfferCase{"continuing the wait", 3, "", false, true, NEUTRAL | EAST | WEST}),
    [](const ::testing::TestParamInfo<OfferCase>& info) {
      std::string name = info.param.what;
      // Spaces are not allowed in test names, so the readable labels get underscores.
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(MutantJukeOffer, TheBackDiagonalsAndVerticalsOpenInTheAir) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  ASSERT_TRUE(match.submit("Jump", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{-100}}}));
  for (int i = 0; i < 30 && m.is_grounded(); ++i) match.ticks(1);
  ASSERT_FALSE(m.is_grounded());
  // The upward directions need an air movement left, so this must hold before the offers below
  // mean anything.
  ASSERT_GT(m.air_movements_left, 0);
  m.juke_pips = 2;
  // Two pips: no back side, no back diagonals.
  EXPECT_EQ(m.extra_option_directions("juke_dir", nullptr),
            NEUTRAL | EAST | bit(0, -1) | bit(0, 1) | bit(1, -1) | bit(1, 1));
  m.juke_pips = 3;
  // 0x1ff sets bits 0 to 8, that is, all nine directions.
  EXPECT_EQ(m.extra_option_directions("juke_dir", nullptr), 0x1ff);
  m.air_movements_left = 0;
  // Masks out everything but the upper row: with no air movement left its three directions must be
  // gone, and the rest is not checked here.
  EXPECT_EQ(m.extra_option_directions("juke_dir", nullptr) & (bit(-1, -1) | bit(0, -1) | bit(1, -1)), 0);
}

TEST(MutantPanelRecord, TheToggleDecidesWhetherTheWrittenDirectionJukes) {
  struct Case {
    const char* what;
    Dictionary extra;
    bool juked;
  };
  const Dictionary neutral{{"x", std::int64_t{0}}, {"y", std::int64_t{0}}};
  const Case cases[] = {
      {"toggle released: the default direction orders nothing",
       Dictionary{{"juke", false}, {"juke_dir", neutral}}, false},
      {"toggle pressed", Dictionary{{"juke", true}, {"juke_dir", neutral}}, true},
      {"no toggle: the direction alone", Dictionary{{"juke_dir", neutral}}, true},
      {"no direction", Dictionary{{"juke", true}, {"juke_dir", engine::Variant()}}, false},
  };
  for (const Case& c : cases) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    // Two pips cover a neutral juke, which costs one, so the count ends at 1 if it happened and
    // stays at 2 if not.
    m.juke_pips = 2;
    // Swipe is accepted in every case; the extra record decides only whether a juke goes with it.
    ASSERT_TRUE(match.submit("Swipe", {}, c.extra)) << c.what;
    // The order takes effect as the match advances, so one tick is played before the results are
    // read.
    match.ticks(1);
    EXPECT_EQ(m.juked_this_turn, c.juked) << c.what;
    EXPECT_EQ(m.juke_pips, c.juked ? 1 : 2) << c.what;
  }
}

TEST(MutantPanelRecord, TheDeclarationIsOnTheFighterAndTheDerivedFlagStaysHidden) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  std::string error;
  // Parses the fighter's own declaration; a malformed one yields no options, and the reason is
  // printed from `error`.
  const std::optional<sim::MoveOptions> options = sim::MoveOptions::from_variant(m.extra_options, &error);
  ASSERT_TRUE(options) << error;
  std::vector<std::string> names;
  for (const sim::MoveOption& option : options->widgets()) names.push_back(option.name);
  // Compares the order as well as the names, so moving a widget within the declaration fails here
  // too.
  EXPECT_EQ(names, (std::vector<std::string>{"spike_enabled", "bloom", "juke", "juke_dir", "back_juke"}));
  // back_juke is declared among the widgets, yet it is never shown to the player at this turn.
  EXPECT_FALSE(m.extra_option_shown("back_juke"));
  // Nothing to cancel or bloom yet.
  EXPECT_FALSE(m.extra_option_shown("spike_enabled"));
  EXPECT_FALSE(m.extra_option_shown("bloom"));
}

}  // namespace
}  // namespace characters::test
