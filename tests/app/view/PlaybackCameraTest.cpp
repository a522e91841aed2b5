// The camera while a turn plays out in the game's own window: it comes in close, so that both fighters
// stand at least 150 window pixels tall at 1280x720 while they are near each other, keeps both in sight
// when they stand far apart, and gives the planning view back when the next turn opens.
#include <gtest/gtest.h>

#include "../ui/hud/MatchScreen.h"
#include <QPushButton>

#include <array>
#include <cstdlib>

#include "app/view/MatchView.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

class PlaybackCameraTest : public ::testing::Test {
 protected:
  // From the feet to the top of the head, as drawn, on the canvas.
  QRectF drawn(std::int64_t side) const {
    const MatchView* view = screen_.scene()->view();
    const Skeleton& s = view->skeleton(side);
    const engine::Vector2 pos = view->fighter_draw_position(side);
    const engine::Vector2 feet = view->world_to_screen(pos);
    const engine::Vector2 head =
        view->world_to_screen({pos.x, pos.y + s.local(Skeleton::HEAD).y - s.shape().head_radius});
    return QRectF(QPointF(feet.x - 1, head.y), QPointF(feet.x + 1, feet.y));
  }
  // Both lock in Hold through the window and the turn plays out; the fighters as drawn at its last
  // frame before the next turn opens.
  std::array<QRectF, 2> play_turn() {
    screen_.click(screen_.scene()->action_panel(2)->select_button());
    screen_.click(screen_.scene()->action_panel(1)->select_button());
    sim::Game* game = screen_.scene()->game();
    EXPECT_TRUE(screen_.run_until([&] { return !game->game_paused; }, 60)) << "the turn plays";
    std::array<QRectF, 2> last{drawn(1), drawn(2)};
    QImage picture;
    for (int i = 0; i < 600 && !game->game_paused; ++i) {
      last = {drawn(1), drawn(2)};
      if (shots_) picture = screen_.grab();
      screen_.frames(1);
    }
    // For a look at the screen: STILLFRAME_SHOTS=DIR keeps the turn's last picture there.
    if (shots_) {
      EXPECT_TRUE(picture.save(QString("%1/playback-%2.png").arg(shots_).arg(shot_name_)));
    }
    EXPECT_TRUE(game->game_paused) << "the next turn opens";
    return last;
  }
  MatchScreen screen_;
  const char* shots_ = std::getenv("STILLFRAME_SHOTS");
  QString shot_name_;
};

TEST_F(PlaybackCameraTest, NearEachOtherBothFightersStandAtLeast150WindowPixelsTall) {
  screen_.open(QSize(1280, 720), "Robot", "Cowboy");
  sim::Game* game = screen_.scene()->game();
  shot_name_ = "near";
  game->p1()->set_pos(-70, 0);
  game->p2()->set_pos(70, 0);
  const double planning = drawn(1).height() * screen_.scale();
  const std::array<QRectF, 2> played = play_turn();
  for (std::int64_t side : {1, 2}) {
    const QRectF body = played[static_cast<std::size_t>(side - 1)];
    EXPECT_GE(body.height() * screen_.scale(), 150.0) << "side " << side << " (planned at " << planning << ")";
    EXPECT_TRUE(QRectF(0, 0, MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT).contains(body)) << "side " << side;
  }
}

TEST_F(PlaybackCameraTest, FarApartBothStayInSightAndTheNextTurnIsPlannedWide) {
  screen_.open(QSize(1280, 720), "Robot", "Cowboy");
  sim::Game* game = screen_.scene()->game();
  shot_name_ = "far";
  game->p1()->set_pos(-280, 0);
  game->p2()->set_pos(280, 0);
  const std::array<QRectF, 2> played = play_turn();
  for (const QRectF& body : played)
    EXPECT_TRUE(QRectF(0, 0, MatchView::VIEW_WIDTH, MatchView::VIEW_HEIGHT).contains(body));
  screen_.frames(30);
  EXPECT_DOUBLE_EQ(screen_.scene()->view()->z(), 1.0);
}

}  // namespace
}  // namespace app::test
