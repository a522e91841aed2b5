// Style hit sparks at a hit: the fighter's style names the spark (a preset or its custom one), the hit
// records it through the simulation's own spawn, and the view draws it there, ages it on effect ticks
// and drops it; a peer's custom settings are checked before they are drawn.
//
// With STILLFRAME_SHOW_SPARK set to a preset name or "custom", ShowsOneSparkOnScreen shows that spark
// at a hit in a real window, over and over for a few seconds, for a look under a virtual display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "app/view/particles/HitSparks.h"
#include "sim/style/ParticleSettings.h"
#include "sim/style/StyleRecord.h"

namespace app::test {
namespace {

using engine::Dictionary;
using engine::Variant;

// Each test dresses a fighter in a style, turns a hit into presentation events and hands those to
// the view, then judges the result by live counts or by comparing pixels of rendered images. The
// style has to be applied before the hit, because the hit reads the spark's name from the fighter.
// Effects age through tick_effects, so a test decides exactly how old a spark is when the picture
// is taken. World and view are fixture members and so start fresh for each test. The last test
// checks nothing and runs only when an environment variable asks for it.
Variant style_with_spark(const std::string& spark) {
  sim::StyleRecord record;
  record.hitspark = spark;
  if (spark == "custom") {
    sim::CustomHitspark custom;
    custom.sprite = "elec";
    custom.show_particles = true;
    // The settings pass through the sanitizer here, so what the fighter gets is already checked.
    // The start colour matters to a later test that counts green pixels: (0.2, 1.0, 0.3) is about
    // red 51, green 255, blue 77.
    custom.particles = sim::sanitize_particle_settings(Variant(Dictionary{
        {"shape", "star"},
        {"amount", std::int64_t{24}},
        {"explosiveness", 1.0},
        {"lifetime", 0.8},
        {"speed_scale", 1.5},
        {"spread", 180.0},
        {"initial_velocity", 70.0},
        {"start_scale", 1.6},
        {"end_scale", 0.4},
        {"start_color", engine::Color{0.2, 1.0, 0.3, 1.0}},
        {"end_color", engine::Color{0.1, 0.6, 1.0, 0.0}},
        {"in_front", true}}));
    record.custom_hitspark = custom;
  }
  return Variant(sim::style_to_variant(record));
}

class StyleSparkTest : public ::testing::Test {
 protected:
  void SetUp() override { view_.set_game(&world_.game()); }
  sim::Fighter& p1() { return *world_.game().p1(); }
  // P1 hits P2: the spark its style gave its hitboxes, at P2's hurtbox, going right.
  engine::Vector2 hit() {
    // The centre is a float, but the spark is spawned at whole units, cut toward zero: 12.7
    // becomes 12. The uncut point is returned, so callers look up to one unit beside the spark,
    // which their search squares easily cover.
    const engine::Vector2 at = world_.game().p2()->get_hurtbox_center_float();
    p1()._spawn_particle_effect(p1().custom_hitspark,
                                {sim::Fixed::from_int(static_cast<std::int64_t>(at.x)),
                                 sim::Fixed::from_int(static_cast<std::int64_t>(at.y))},
                                {sim::Fixed::one(), sim::Fixed()}, sim::PresentationEvent::Kind::HitSpark);
    // The spawn only reaches the view through these events. Without this call style_sparks() would
    // not change, whatever the simulation recorded.
    view_.consume(world_.game().take_events());
    return at;
  }
  // Counts the pixels that differ by more than the tolerance in a square around a world point.
  // With radius 30 the square is 61 by 61, or 3721 pixels. Only the first image is tested for
  // bounds, so both must be the same size.
  int changed_pixels_near(engine::Vector2 at, const QImage& before, const QImage& after, int radius = 30) {
    const engine::Vector2 s = view_.world_to_screen(at);
    int n = 0;
    for (int y = int(s.y) - radius; y <= int(s.y) + radius; ++y)
      for (int x = int(s.x) - radius; x <= int(s.x) + radius; ++x)
        if (before.valid(x, y) && !near_color(before.pixelColor(x, y), after.pixelColor(x, y), 20)) ++n;
    return n;
  }
  // Members are destroyed in reverse order, so the view goes before the world whose game it was
  // given in SetUp. Keep world_ declared first.
  MatchWorld world_;
  MatchView view_;
};

TEST_F(StyleSparkTest, EveryPresetAndTheCustomSparkShowAtAHitAndAgeAway) {
  // The names come from the preset list itself, so a preset added there is tested without a change
  // here. "custom" is appended by hand and takes the branch in style_with_spark that fills in a
  // whole spark.
  std::vector<std::string> sparks(particles::hitspark_preset_names().begin(), particles::hitspark_preset_names().end());
  sparks.push_back("custom");
  for (const std::string& spark : sparks) {
    SCOPED_TRACE(spark);
    p1().apply_style(style_with_spark(spark));
    view_.render_frame(true);
    // The reference picture is taken after the style is applied and before the hit, so a change of
    // the fighter's look is not counted as part of the spark.
    const QImage before = render_view(view_);
    const engine::Vector2 at = hit();
    // Exactly one also shows that the spark of the previous round is gone, since the same view
    // serves the whole loop.
    ASSERT_EQ(view_.style_sparks().size(), 1u);
    view_.tick_effects(2);
    EXPECT_GT(changed_pixels_near(at, before, render_view(view_)), 20);
    // Together with the two ticks above, a spark has 82 ticks to end. After that the list must be
    // empty and the picture back to the reference, with no pixel outside the tolerance.
    view_.tick_effects(80);
    EXPECT_TRUE(view_.style_sparks().empty());
    EXPECT_EQ(changed_pixels_near(at, before, render_view(view_)), 0);
  }
}

TEST_F(StyleSparkTest, ASparkStandsStillWithoutTicksAndTheCustomOneWearsItsOwnColours) {
  p1().apply_style(style_with_spark("custom"));
  const engine::Vector2 at = hit();
  view_.tick_effects(3);
  const QImage a = render_view(view_);
  const QImage b = render_view(view_);  // a waiting match: no ticks, nothing moves
  EXPECT_EQ(a, b);
  const engine::Vector2 s = view_.world_to_screen(at);
  // The limits, green above 150 and red below 120, fit the custom start colour of about (51, 255,
  // 77), while white or yellow pixels fail on red.
  int green = 0;
  for (int y = int(s.y) - 40; y <= int(s.y) + 40; ++y)
    for (int x = int(s.x) - 40; x <= int(s.x) + 40; ++x)
      if (a.valid(x, y) && a.pixelColor(x, y).green() > 150 && a.pixelColor(x, y).red() < 120) ++green;
  EXPECT_GT(green, 5);
  view_.tick_effects(1);
  // One tick must change the picture. Otherwise the equality above would also hold for a spark
  // that never moves at all.
  EXPECT_NE(render_view(view_), a);
}

TEST_F(StyleSparkTest, ASparksOwnSettingsAreCheckedAndTheOptionShowsTheStandardSparkInstead) {
  // Settings carried by the event (a peer's) that no check has seen: NaN, huge counts, a sprite path.
  sim::PresentationEvent e;
  e.kind = sim::PresentationEvent::Kind::HitSpark;
  e.object = "P1";
  e.name = "res://fx/CustomHitEffect";
  e.position = {sim::Fixed::from_int(0), sim::Fixed::from_int(-20)};
  e.direction = {sim::Fixed::one(), sim::Fixed()};
  // The count is 1,099,511,627,776, more than 32 bits hold, so it has to be limited before it is
  // narrowed. The explicit 64-bit one is needed because shifting a plain int by 40 is undefined.
  e.config = Dictionary{{"sprite", "../../../etc/passwd"},
                        {"show_particles", true},
                        {"particles", Dictionary{{"amount", std::int64_t{1} << 40}, {"speed_scale", NAN}, {"lifetime", INFINITY}}}};
  view_.consume({e});
  ASSERT_EQ(view_.style_sparks().size(), 1u);
  const particles::HitSparkEffect& spark = *view_.style_sparks()[0];
  EXPECT_TRUE(spark.sprite().empty());
  ASSERT_EQ(spark.slot_count(), 1u);
  const particles::EmitterParams& params = spark.slot(0)->particles().params;
  EXPECT_LE(params.amount, particles::ParticleEmitter::MAX_AMOUNT);
  EXPECT_TRUE(std::isfinite(params.speed_scale));
  EXPECT_TRUE(std::isfinite(params.lifetime));

  view_.options.custom_hit_sparks = false;
  // The first spark has had no ticks and is still live, so the second event must leave the style
  // sparks at one and add exactly one to the ordinary effects.
  const std::size_t effects = view_.effects().live_count();
  view_.consume({e});
  EXPECT_EQ(view_.style_sparks().size(), 1u);
  EXPECT_EQ(view_.effects().live_count(), effects + 1);
}

TEST_F(StyleSparkTest, TheLiveSparksAreCappedAndShareTheirFightersBudget) {
  p1().apply_style(style_with_spark("coins"));
  // No ticks run between the hits, so no spark can age away. Only the cap can hold the count at
  // the maximum after ten hits too many.
  for (std::size_t i = 0; i < MatchView::MAX_STYLE_SPARKS + 10; ++i) hit();
  EXPECT_EQ(view_.style_sparks().size(), MatchView::MAX_STYLE_SPARKS);
  view_.tick_effects(3);
  int live = 0;
  for (const auto& spark : view_.style_sparks()) live += spark->live_particles();
  // The budget of fighter 1 must equal the sum over the live sparks, which shows that they draw on
  // one shared count and not on one each.
  EXPECT_EQ(view_.auras(1).budget().live, live);
  EXPECT_LE(live, aura::FighterAuras::MAX_LIVE_PARTICLES);
}

TEST_F(StyleSparkTest, AFighterWearsItsStylesColourAndOutline) {
  sim::StyleRecord record;
  record.character_color = engine::Color{0.1, 0.9, 0.2, 1.0};
  record.use_outline = true;
  record.outline_color = engine::Color{0.9, 0.1, 0.8, 1.0};
  p1().apply_style(Variant(sim::style_to_variant(record)));
  view_.show_state();
  view_.render_frame(true);
  const QImage image = render_view(view_, 2);
  const engine::Vector2 feet = view_.world_to_screen(view_.fighter_draw_position(1));
  int fill = 0, outline = 0;
  // The image is rendered at scale 2, so the feet's coordinates are doubled as well. The box
  // reaches 120 image pixels up from the feet and 40 to each side, which is 60 and 20 in view
  // units.
  for (int y = int(feet.y * 2) - 120; y <= int(feet.y * 2); ++y)
    for (int x = int(feet.x * 2) - 40; x <= int(feet.x * 2) + 40; ++x) {
      if (!image.valid(x, y)) continue;
      // The comparison yields true or false, which adds 1 or 0.
      fill += near_color(image.pixelColor(x, y), QColor::fromRgbF(0.1f, 0.9f, 0.2f), 30);
      outline += near_color(image.pixelColor(x, y), QColor::fromRgbF(0.9f, 0.1f, 0.8f), 30);
    }
  EXPECT_GT(fill, 50);
  EXPECT_GT(outline, 20);
}

TEST_F(StyleSparkTest, ShowsOneSparkOnScreen) {
  const char* which = std::getenv("STILLFRAME_SHOW_SPARK");
  if (!which) GTEST_SKIP() << "set STILLFRAME_SHOW_SPARK to look at a spark";
  // Text that is no number makes atof return 0, and the loop below then ends at once.
  const double seconds = std::getenv("STILLFRAME_SHOW_SECONDS") ? std::atof(std::getenv("STILLFRAME_SHOW_SECONDS")) : 4.0;
  // "aura" is a further accepted value: both fighters wear auras and no hits are made. Any other
  // value is passed on as a spark name.
  const bool auras = std::string(which) == "aura";
  if (auras) {
    // Both fighters in three auras: flames on the hands, a halo floating at the centre, sparks at the feet.
    sim::StyleRecord record;
    const auto slot = [](Dictionary settings) {
      return sim::AuraSlot{true, sim::sanitize_particle_settings(Variant(settings))};
    };
    record.auras = std::vector<sim::AuraSlot>{
        slot(Dictionary{{"attach_limb", "Hands"}, {"amount", std::int64_t{24}}, {"lifetime", 0.6}, {"speed_scale", 1.0},
                        {"initial_velocity", 20.0}, {"start_color", engine::Color{1.0, 0.8, 0.2, 1.0}},
                        {"end_color", engine::Color{1.0, 0.2, 0.0, 0.0}}, {"start_scale", 1.5}, {"end_scale", 0.3},
                        {"in_front", true}}),
        slot(Dictionary{{"shape", "hollow circle"}, {"amount", std::int64_t{16}}, {"speed_scale", 1.0},
                        {"emission_shape", "circle"}, {"emission_circle_radius", 14.0}, {"initial_velocity", 4.0},
                        {"start_color", engine::Color{0.5, 0.8, 1.0, 0.9}}, {"end_color", engine::Color{0.5, 0.8, 1.0, 0.0}},
                        {"start_scale", 2.0}}),
        slot(Dictionary{{"attach_limb", "Feet"}, {"shape", "shine"}, {"amount", std::int64_t{10}}, {"speed_scale", 1.0},
                        {"gravity_y", 30.0}, {"start_color", engine::Color{1.0, 1.0, 1.0, 1.0}},
                        {"end_color", engine::Color{0.6, 0.4, 1.0, 0.0}}, {"in_front", true}})};
    world_.game().p1()->apply_style(Variant(sim::style_to_variant(record)));
    world_.game().p2()->apply_style(Variant(sim::style_to_variant(record)));
  } else {
    p1().apply_style(style_with_spark(which));
  }
  view_.setWindowTitle(QString("spark: %1").arg(which));
  view_.resize(1280, 720);
  view_.move(0, 0);
  view_.show();
  view_.camera_zoom = 0.4;
  view_.update_camera_limits();
  view_.snap_to_target();
  QElapsedTimer clock;
  clock.start();
  std::int64_t ticks = 0;
  while (clock.elapsed() < seconds * 1000.0) {
    // The first pass hits at once, then every sixth one. With 16 ms of sleep per pass, hits come
    // at least 96 ms apart.
    if (!auras && ticks % 6 == 0) hit();
    // The loop does not step the simulation, so the tick counter is moved on by hand.
    ++world_.game().current_tick;
    view_.camera().position = {world_.game().p2()->get_hurtbox_center_float().x - 20.0,
                               world_.game().p2()->get_hurtbox_center_float().y - 20.0};
    view_.render_frame(true);
    view_.tick_effects(1);
    ++ticks;
    view_.update();
    // No Qt event loop runs during the test, so the window repaints only because pending events
    // are handled here.
    QApplication::processEvents();
    QThread::msleep(16);
  }
}

}  // namespace
}  // namespace app::test
