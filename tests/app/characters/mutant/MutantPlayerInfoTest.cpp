// The mutant's HUD part drawn from the real fighter's pips, for both sides.

#include <gtest/gtest.h>

#include <QLabel>

#include <string>

#include "app/characters/mutant/MutantPlayerInfo.h"
#include "characters/mutant/Mutant.h"

namespace app {
namespace {

struct PipCase {
  std::int64_t pips;
  int shown, bright;
  bool first_separator, second_separator;  // on screen from the left, for player 1
};

class MutantPlayerInfoPips : public ::testing::TestWithParam<PipCase> {};

TEST_P(MutantPlayerInfoPips, PairsLightFullyAndAnOddPipShowsDim) {
  const PipCase& c = GetParam();
  for (const std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    characters::mutant::Mutant mutant("P" + std::to_string(side));
    MutantPlayerInfo part;
    part.set_fighter(mutant, side);
    mutant.juke_pips = c.pips;
    part.frame(mutant);
    int shown = 0, bright = 0;
    for (int k = 0; k < MutantPlayerInfo::PIPS; ++k) {
      if (part.icon(k)->isHidden()) continue;
      ++shown;
      if (part.bright(k)) ++bright;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(bright, c.bright);
    // The row fills from its left end on both sides, a separator after each full pair.
    const QList<QLabel*> row = part.row();
    ASSERT_EQ(row.size(), 8);
    for (int i = 0; i < c.shown + (c.shown > 2) + (c.shown > 4); ++i)
      EXPECT_FALSE(row[i]->isHidden()) << "position " << i;
    EXPECT_EQ(!row[2]->isHidden(), c.first_separator);
    EXPECT_EQ(!row[5]->isHidden(), c.second_separator);
    EXPECT_EQ(row.front()->objectName(), side == 1 ? "TextureRect1" : "TextureRect6");
  }
}

INSTANTIATE_TEST_SUITE_P(Pips, MutantPlayerInfoPips,
                         ::testing::Values(PipCase{0, 0, 0, false, false}, PipCase{1, 1, 0, false, false},
                                           PipCase{2, 2, 2, false, false}, PipCase{3, 3, 2, true, false},
                                           PipCase{5, 5, 4, true, true}, PipCase{6, 6, 6, true, true}));

}  // namespace
}  // namespace app
