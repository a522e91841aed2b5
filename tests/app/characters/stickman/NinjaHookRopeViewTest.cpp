// The hook's rope in the match view: a white line from the ninja to its hook while the hook is out,
// and gone with it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/characters/FighterMatchRecord.h"
#include "app/characters/stickman/NinjaArt.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "characters/CharacterClasses.h"
#include "characters/stickman/GrapplingHook.h"
#include "characters/stickman/Ninja.h"

namespace app {
namespace {

using characters::stickman::GrapplingHook;
using characters::stickman::Ninja;

engine::Dictionary ninja_record() { return test::fighter_match_record("Ninja"); }

// Whether a pixel within 2 of the middle of the ninja-to-hook line is white.
bool white_at_middle(MatchView& view, const engine::Vector2i& from, const engine::Vector2i& to) {
  view.show_state();
  view.snap_to_target();
  const QImage image = test::render_view(view);
  const engine::Vector2 mid = view.world_to_screen({(from.x + to.x) / 2.0, (from.y + to.y) / 2.0});
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      if (test::near_color(image.pixelColor(static_cast<int>(mid.x) + dx, static_cast<int>(mid.y) + dy),
                           QColor(Qt::white), 20))
        return true;
  return false;
}

TEST(NinjaHookRopeViewTest, TheRopeRunsFromTheNinjaToItsHookWhileTheHookIsOut) {
  NinjaArt::register_in(CharacterArtRegistry::instance());
  test::MatchWorld world(ninja_record());
  world.run_to_turn();
  auto* ninja = dynamic_cast<Ninja*>(world.game().get_player(1));
  ASSERT_NE(ninja, nullptr);
  auto* hook = dynamic_cast<GrapplingHook*>(
      ninja->spawn_object("res://characters/stickman/projectiles/grappling_hook", 60, -160, true, {}, false));
  ASSERT_NE(hook, nullptr);
  ninja->grappling_hook_projectile = hook->obj_name;
  hook->lock(nullptr);

  MatchView view;
  view.set_game(&world.game());
  const engine::Vector2i from = ninja->get_hurtbox_center();
  const engine::Vector2i to = hook->get_hurtbox_center();
  EXPECT_TRUE(white_at_middle(view, from, to)) << "the rope is drawn";
  ninja->detach();
  ASSERT_TRUE(ninja->grappling_hook_projectile.empty());
  EXPECT_FALSE(white_at_middle(view, from, to)) << "and gone with the hook";
}

}  // namespace
}  // namespace app
