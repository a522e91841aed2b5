// A custom fighter's frame choice: the timing lines' frame table, the tick over its ticks per frame
// (wrapping when its state loops, else holding its last frame), and the match view drawing that frame.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>
#include <vector>

#include "app/view/AnimationTimings.h"
#include "app/view/FrameOverwrites.h"
#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/PoseLibrary.h"
#include "sim/state/ObjectState.h"

namespace app::test {
namespace {

// Follows a sprite's timing from its fields to the picture on screen. Timing text is parsed into
// lines and spread into a table with one frame per tick; timed_sprite_frame picks from that table,
// or divides the tick by the ticks per frame when there is no text. The view test sets the same
// fields on a live state and tells the drawn frame by its colour. It puts its pictures into the
// shared FrameOverwrites instance, so it has to empty that again.
TEST(AnimationTimingsTest, FrameTableFollowsTheLines) {
  struct Case {
    const char* name;
    // A line reads first-last frame, an optional play count, then the tick it ends on, where f
    // means the state's last tick. "0-1 3" spreads frames 0 and 1 over ticks 0 to 3, two ticks
    // each.
    std::string text;
    std::int64_t anim_length;
    std::vector<std::int64_t> frames;
  };
  const std::vector<Case> cases = {
      {"one line over the whole state", "0-3 f", 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {"two lines, the second starting after the first's end", "0-1 3\n4-5 f", 8, {0, 0, 1, 1, 4, 4, 5, 5}},
      {"a count plays the range again", "0-1-2 7", 8, {0, 0, 1, 1, 0, 0, 1, 1}},
      {"a count below one plays once", "0-1-0 3", 4, {0, 0, 1, 1}},
      {"ticks past the last line hold its last frame", "2-3 3", 7, {2, 2, 3, 3, 3, 3, 3}},
      {"blank and unreadable lines are left out", "\n  \nx-y 3\n0-1 3\n", 4, {0, 0, 1, 1}},
      {"a one-tick line holds for the tick after it", "5-5 0\n0-1 f", 4, {5, 5, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(update_timing_frames(parse_animation_timings(c.text, c.anim_length), c.anim_length), c.frames);
  }
  // Tick 3 lies two ticks into the four from 1 to 5, hence 0.5.
  EXPECT_DOUBLE_EQ(get_animPercent(3, 1, 5), 0.5);
  EXPECT_DOUBLE_EQ(get_animPercent(4, 4, 4), 0.0) << "an empty span divides by one";
  EXPECT_TRUE(update_timing_frames({}, 5).empty());
}

// A state's length comes from a mod: the table stops at its cap and is built once per text and length.
TEST(AnimationTimingsTest, AHugeStateLengthBuildsOneCappedTable) {
  const std::vector<std::int64_t>& table = timing_frames("0-3 f", std::int64_t{1} << 40);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(MAX_TIMING_TICKS));
  // Equal addresses show that the second call returned the stored table and did not fill another
  // one.
  EXPECT_EQ(&timing_frames("0-3 f", std::int64_t{1} << 40), &table) << "built again";
  SpriteTiming timing;
  timing.animation_timings = "0-3 f";
  timing.anim_length = std::int64_t{1} << 40;
  EXPECT_EQ(timed_sprite_frame(timing, 0), 0);
  // This tick lies beyond even the claimed length of 1 << 40, so the lookup has to stop at the
  // table's last entry.
  EXPECT_EQ(timed_sprite_frame(timing, std::int64_t{1} << 50), 3);
}

TEST(AnimationTimingsTest, FrameWithoutTimingTextLoopsOrHolds) {
  SpriteTiming timing;
  timing.ticks_per_frame = 2;
  timing.sprite_anim_length = 3;
  // Without text the frame is the tick divided by ticks_per_frame, rounded down: 5 / 2 is 2. Tick
  // 40 gives 20, which is held at sprite_anim_length itself, 3, while looping takes the frame
  // modulo 3.
  EXPECT_EQ(timed_sprite_frame(timing, 5), 2);
  EXPECT_EQ(timed_sprite_frame(timing, 40), 3) << "the last frame holds";
  timing.loop_animation = true;
  EXPECT_EQ(timed_sprite_frame(timing, 7), 0) << "tick 7 is frame 3, wrapped to 0";
  timing.ticks_per_frame = 0;
  EXPECT_EQ(timed_sprite_frame(timing, 4), 1) << "a tick rate below one counts as one";
  // Timing text takes over from the tick rate: "1-2 f" over four ticks is 1, 1, 2, 2, so tick 0
  // shows frame 1 where the division would give 0.
  timing.animation_timings = "1-2 f";
  timing.anim_length = 4;
  EXPECT_EQ(timed_sprite_frame(timing, 0), 1);
  EXPECT_EQ(timed_sprite_frame(timing, 99), 2) << "ticks past the state's length use its last entry";
}

// The buffer writes straight into bytes. PNG is lossless, so the decoded picture keeps the exact
// colour that the pixel count looks for.
std::string png(const QColor& color) {
  QImage image(20, 30, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST(AnimationTimingsViewTest, ALoopingStateWrapsToItsFirstFrame) {
  const std::string id = "F-0123456789abcdef0123456789abcdef__Dr Ray";
  MatchWorld world;
  PoseLibrary poses;
  ASSERT_EQ(poses.load_for_scene(world.resources(), "res://characters/BaseChar"), "");
  MatchView view;
  view.set_poses(1, &poses);
  view.set_poses(2, &poses);
  // The match hands out its state as const, but the test has to set the tick and the timing fields
  // on the very state the view reads.
  auto* state = dynamic_cast<sim::ObjectState*>(const_cast<sim::StateInterface*>(world.game().p1()->current_state()));
  ASSERT_NE(state, nullptr);
  const std::string animation = state->animation.empty() ? state->get_name() : state->animation;
  const std::vector<QColor> colors = {QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 0)};
  for (std::size_t i = 0; i < colors.size(); ++i)
    FrameOverwrites::instance().add_frame(id, animation, static_cast<std::int64_t>(i),
                                          QImage::fromData(QByteArray::fromStdString(png(colors[i]))));
  engine::Dictionary picks;
  // The name picked for player 1 is what ties the fighter to the pictures stored under id. Player
  // 2 gets no entry.
  picks.set(engine::Variant(1), engine::Dictionary{{"name", id}});
  world.game().match_data.set("selected_characters", picks);
  state->ticks_per_frame = 1;
  state->sprite_anim_length = 3;
  // Draws the match at a tick and returns the index of the colour found around the fighter's feet,
  // or -1 for none. A picture has 600 pixels, so the threshold of 200 leaves room for covered
  // parts but not for stray pixels.
  const auto shown = [&](std::int64_t tick) {
    state->current_tick = tick;
    const engine::Vector2 feet = world.game().p1()->get_pos_visual();
    const QImage picture = render_match(view, world.game());
    for (std::size_t i = 0; i < colors.size(); ++i)
      if (count_pixels(picture, view, {feet.x - 40, feet.y - 60}, {feet.x + 40, feet.y},
                       [&](QColor c) { return near_color(c, colors[i], 4); }) > 200)
        return static_cast<int>(i);
    return -1;
  };
  state->loop_animation = true;
  EXPECT_EQ(shown(1), 1);
  EXPECT_EQ(shown(3), 0) << "the fourth tick wraps to the first frame";
  EXPECT_EQ(shown(5), 2);
  state->loop_animation = false;
  EXPECT_EQ(shown(5), 2) << "without looping the last frame holds";
  world.game().resimulating = true;
  // This depends on the draw just before it, which left frame 2; tick 0 by itself would choose
  // frame 0.
  EXPECT_EQ(shown(0), 2) << "a resimulated tick keeps the frame last drawn";
  world.game().resimulating = false;
  // The instance outlives this test. The assertions that can end the test early all stand before
  // the frames are added, so this line is reached whenever there is something to remove.
  FrameOverwrites::instance().clear();
}

}  // namespace
}  // namespace app::test
