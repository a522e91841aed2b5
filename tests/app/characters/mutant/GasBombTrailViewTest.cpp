// The mutant's gas-bomb trail on a live match: the view paints the trail's colour where the trail
// lies, and nothing of it once the trail is gone.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/mutant/GasBombTrailPainter.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "characters/CharacterClasses.h"
#include "characters/mutant/GasBombTrail.h"
#include "characters/mutant/Mutant.h"

namespace app {
namespace {

using characters::mutant::GasBombTrail;

engine::Dictionary mutant_record() { return test::fighter_match_record("Mutant", "Mutant"); }

// Whether a pixel within one of p is the trail's green over the dark background (a one-pixel line
// between two pixel rows lights both at part strength).
bool green_near(const QImage& image, engine::Vector2 p) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const QColor c =
          image.pixelColor(static_cast<int>(std::floor(p.x)) + dx, static_cast<int>(std::floor(p.y)) + dy);
      if (c.green() > c.red() + 25 && c.green() > c.blue() + 25) return true;
    }
  return false;
}

TEST(GasBombTrailViewTest, TheTrailIsPaintedInItsColourWhereItLies) {
  GasBombTrailPainter::register_in(CharacterArtRegistry::instance());
  test::MatchWorld world(mutant_record());
  world.run_to_turn();
  auto* mutant = dynamic_cast<characters::mutant::Mutant*>(world.game().get_player(1));
  ASSERT_NE(mutant, nullptr);
  // A full trail high over the stage's middle, left to right.
  GasBombTrail trail("GasBomb", {-60.0, -140.0});
  for (int i = 1; i < GasBombTrail::TRAIL_LENGTH; ++i)
    trail.tick(GasBombTrail::Point{-60.0 + 4.0 * i, -140.0});
  mutant->gas_bomb_trails.push_back(trail);

  MatchView view;
  view.set_game(&world.game());
  view.show_state();
  view.snap_to_target();
  const QImage with_trail = test::render_view(view);
  const std::vector<GasBombTrail::Segment> segments = mutant->gas_bomb_trails.front().segments();
  ASSERT_FALSE(segments.empty());
  // The newer half of the trail, away from its faint tail.
  for (std::size_t i = segments.size() / 2; i < segments.size(); i += 3) {
    const GasBombTrail::Segment& s = segments[i];
    const engine::Vector2 at = view.world_to_screen({(s.from.x + s.to.x) / 2.0, (s.from.y + s.to.y) / 2.0});
    ASSERT_TRUE(at.x >= 1 && at.y >= 1 && at.x < MatchView::VIEW_WIDTH - 1 &&
                at.y < MatchView::VIEW_HEIGHT - 1);
    EXPECT_TRUE(green_near(with_trail, at)) << "segment " << i << " at " << at.x << ", " << at.y;
  }

  mutant->gas_bomb_trails.clear();
  const QImage without = test::render_view(view);
  const GasBombTrail::Segment& last = segments.back();
  EXPECT_FALSE(green_near(without, view.world_to_screen({last.from.x, last.from.y})));
}

}  // namespace
}  // namespace app
