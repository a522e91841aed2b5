// The lasso's rope in the match view: drawn in its colour along the line the cowboy gives while the
// lasso is out, and gone with it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <optional>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/swordandgun/CowboyArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "characters/CharacterClasses.h"
#include "characters/swordandgun/Cowboy.h"

namespace app {
namespace {

using characters::swordandgun::Cowboy;

engine::Dictionary cowboy_record() { return test::fighter_match_record("Cowboy"); }

TEST(CowboyRopeViewTest, TheRopeIsPaintedAlongItsLineWhileTheLassoIsOut) {
  CowboyArt::register_in(CharacterArtRegistry::instance());
  test::MatchWorld world(cowboy_record());
  world.run_to_turn();
  auto* cowboy = dynamic_cast<Cowboy*>(world.game().get_player(1));
  ASSERT_NE(cowboy, nullptr);
  world.submit(1, "Lasso", engine::Dictionary{{"x", 100}, {"y", -20}});
  world.submit(2, "Continue");
  std::optional<Cowboy::RopeLine> rope;
  for (int i = 0; i < 60 && !rope; ++i) {
    world.frame();
    rope = cowboy->rope();
  }
  ASSERT_TRUE(rope.has_value()) << "the lasso never went out";

  MatchView view;
  view.set_game(&world.game());
  view.show_state();
  view.snap_to_target();
  const QImage image = test::render_view(view);
  const QColor rope_color(0x70, 0x41, 0x37);
  // Some pixel near the rope's middle is the rope's colour (a 2-unit line lands on whole pixels).
  const engine::Vector2 mid =
      view.world_to_screen({(rope->from.x + rope->to.x) / 2.0, (rope->from.y + rope->to.y) / 2.0});
  bool found = false;
  for (int dx = -2; dx <= 2 && !found; ++dx)
    for (int dy = -2; dy <= 2 && !found; ++dy)
      found = test::near_color(image.pixelColor(static_cast<int>(mid.x) + dx, static_cast<int>(mid.y) + dy),
                               rope_color, 20);
  EXPECT_TRUE(found) << "at " << mid.x << ", " << mid.y;
}

}  // namespace
}  // namespace app
