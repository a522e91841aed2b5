// The camera while a turn plays out in the game's own window: it comes in close, so that both fighters
// stand at least 150 window pixels tall at 1280x720 while they are near each other, keeps both in sight
// when they stand far apart, and gives the planning view back when the next turn opens. A replay frames
// its fighters the same way.
#include <gtest/gtest.h>

#include <QPushButton>
#include "app/hud/MatchScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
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

TEST_F(PlaybackCameraTest, InAReplayBothFightersStandAtLeast150WindowPixelsTallWhereTheStageAllows) {
  // Walked in, left where they start, backed off: the replay frames each as it plays.
  for (const char* move : {"DashForward", "Continue", "DashBackward"}) {
    SCOPED_TRACE(move);
    MatchScreen screen;
    screen.open(QSize(1280, 720), "Robot", "Cowboy");
    MainScene* scene = screen.scene();
    sim::Game* game = scene->game();
    for (int turn = 0; turn < 4; ++turn) {
      ASSERT_TRUE(screen.run_until([&] { return game->p1_turn && game->p2_turn; }));
      game->p1()->on_action_selected(move, {}, {});
      game->p2()->on_action_selected(move, {}, {});
      screen.frames(2);
    }
    ASSERT_TRUE(screen.run_until([&] { return game->p1_turn && game->p2_turn; }));
    scene->request_playback();
    screen.frames(2);
    ASSERT_TRUE(scene->replays().playback);
    MatchView* view = scene->view();
    double shortest = 1e9, widest_apart = 0;
    int frames = 0, all = 0;
    // Past the first frames, where the camera eases in from the planning view.
    for (; all < 3000 && scene->replays().playback; ++all, screen.frames(1)) {
      if (all < 10) continue;
      const sim::Game* played = scene->game();
      const double height = MatchView::FIGHTER_HEIGHT / view->z() * screen.scale();
      shortest = std::min(shortest, height);
      widest_apart = std::max(widest_apart, std::abs(double(played->p1()->get_pos().x - played->p2()->get_pos().x)));
      ++frames;
    }
    ASSERT_GT(frames, 5) << all;
    // As tall as both fit in sight with the close-up's margins, and 150 window pixels where that allows.
    const double allowed = MatchView::FIGHTER_HEIGHT /
                           MatchView::close_up_zoom({-widest_apart / 2, 0}, {widest_apart / 2, 0}) * screen.scale();
    EXPECT_GE(shortest, std::min(150.0, allowed * 0.95)) << widest_apart << " apart; " << allowed << " would fit";
  }
}

}  // namespace
}  // namespace app::test
