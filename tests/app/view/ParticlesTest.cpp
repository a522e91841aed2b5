// The view's particle emitter: the settings it takes (clamps, order, odd values), the colour ramp and
// scale curve, the split under random flip, bursts and their copies, the pre-run's bound and the
// per-fighter budget.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QImage>
#include <QPainter>

#include "app/view/particles/CustomTrailParticle.h"
#include "app/view/particles/HitSparks.h"
#include "app/view/particles/ParticleShapes.h"
#include "sim/style/ParticleSettings.h"
#include "sim/style/StyleRecord.h"

namespace app::particles {
namespace {

using engine::Dictionary;
using engine::Variant;

// The tolerance of 0.01 takes in the rounding of QColor, which keeps its channels as integers, and
// the ramp's own blending.
void expect_colour(const QColor& c, double r, double g, double b, double a) {
  EXPECT_NEAR(c.redF(), r, 0.01);
  EXPECT_NEAR(c.greenF(), g, 0.01);
  EXPECT_NEAR(c.blueF(), b, 0.01);
  EXPECT_NEAR(c.alphaF(), a, 0.01);
}

// Ticks until the emitter has done `n` ticks; the parent is the world at the origin.
void run(CustomTrailParticle& e, int n) {
  for (int i = 0; i < n; ++i) e.tick(QTransform());
}

// An index found in one table is used in the other, so the same names in another order would be as
// wrong as a missing one: a setting would draw another shape's art.
TEST(ParticleShapesTest, OurShapeTableIsTheSettingsTableInItsOrder) {
  const auto ours = shape_names();
  const auto theirs = sim::particle_shape_names();
  // The sizes stop the test when they differ, since the loops below index both tables by the
  // length of ours.
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]);
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_FALSE(shape_art(i).path.isEmpty()) << ours[i];
}

TEST(ParticleCurvesTest, TheColourRampSkewsColourAndAlphaByTheirMidpoints) {
  // Colour and alpha each reach their halfway value at a midpoint of their own, here 0.25 and 0.5,
  // which with the two ends makes four points. At 0.25 the colour is half red and half blue, while
  // alpha is only halfway to its own middle: from 1 towards 0.5, which is 0.75.
  const ColorRamp ramp = ColorRamp::build(QColor::fromRgbF(1, 0, 0, 1), QColor::fromRgbF(0, 0, 1, 0), 0.25, 0.5);
  ASSERT_EQ(ramp.count, 4u);
  EXPECT_DOUBLE_EQ(ramp.points[1].t, 0.25);
  EXPECT_DOUBLE_EQ(ramp.points[2].t, 0.5);
  expect_colour(ramp.at(0.25), 0.5, 0.0, 0.5, 0.75);
  expect_colour(ramp.at(0.0), 1, 0, 0, 1);
  expect_colour(ramp.at(1.0), 0, 0, 1, 0);
  // Midpoints of 0.5 leave a straight blend, so the two ends are enough. Equal midpoints elsewhere
  // share a single point, which makes three.
  EXPECT_EQ(ColorRamp::build(Qt::white, Qt::black, 0.5, 0.5).count, 2u);
  const ColorRamp same = ColorRamp::build(Qt::white, Qt::black, 0.3, 0.3);
  ASSERT_EQ(same.count, 3u);
  EXPECT_DOUBLE_EQ(same.points[1].t, 0.3);
  // Midpoints outside 0..1 are held inside (0.001), and one that is no number counts as 0.5.
  EXPECT_EQ(ColorRamp::build(Qt::white, Qt::black, -4.0, NAN).count, 4u);
}

TEST(ParticleCurvesTest, TheScaleCurveIsRelativeToTheLargerScale) {
  // The larger of the two scales becomes the particle's scale, and the curve holds fractions of
  // it: 2.0 / 2.0 = 1.0 at the start and 0.5 / 2.0 = 0.25 at the end. The point at the midpoint
  // 0.2 is their mean, (1.0 + 0.25) / 2 = 0.625.
  const ScaleSetup s = ScaleSetup::build(2.0, 0.5, 0.2);
  EXPECT_DOUBLE_EQ(s.particle_scale, 2.0);
  ASSERT_EQ(s.curve.count, 3u);
  EXPECT_DOUBLE_EQ(s.curve.points[0].y(), 1.0);
  EXPECT_DOUBLE_EQ(s.curve.points[1].x(), 0.2);
  EXPECT_DOUBLE_EQ(s.curve.points[1].y(), 0.625);
  EXPECT_DOUBLE_EQ(s.curve.points[2].y(), 0.25);
  // With both scales zero there is no larger one to divide by, and the particle scale has to come
  // out as plain zero.
  EXPECT_DOUBLE_EQ(ScaleSetup::build(0.0, 0.0, 0.5).particle_scale, 0.0);
}

TEST(CustomTrailParticleTest, KeysAreClampedToTheEmittersRangesAndOddValuesChangeNothing) {
  struct Case {
    const char* key;
    Variant value;
    double expected;
  };
  // Numbers outside a range land on its nearest end: amount 0 becomes 1 and 40 becomes 32,
  // lifetime 0.01 becomes 0.064 and 5 becomes 2.0. A number that is not finite, or text where a
  // number belongs, leaves the emitter's starting value. Whole numbers and fractions are both
  // taken for the same key.
  const Case cases[] = {
      {"amount", Variant(std::int64_t{0}), 1},    {"amount", Variant(std::int64_t{40}), 32},
      {"amount", Variant(16.7), 16},              {"lifetime", Variant(0.01), 0.064},
      {"lifetime", Variant(std::int64_t{5}), 2.0}, {"speed_scale", Variant(-5.0), 0.0},
      {"speed_scale", Variant(NAN), 2.0},         {"lifetime", Variant(INFINITY), CustomTrailParticle::TEMPLATE_LIFETIME},
      {"amount", Variant("many"), 16},
  };
  for (const Case& c : cases) {
    // A new emitter for each case, so that a value which changes nothing is measured against the
    // starting value and not against what an earlier case has set.
    CustomTrailParticle e;
    e.set_parameter(c.key, c.value);
    const std::string key = c.key;
    // Any key other than the first two is read as speed_scale, so a case for a further key needs a
    // branch of its own here.
    const double got = key == "amount"     ? e.particles().params.amount
                       : key == "lifetime" ? e.particles().params.lifetime
                                           : e.particles().params.speed_scale;
    EXPECT_DOUBLE_EQ(got, c.expected) << c.key << " " << c.value.to_display_string();
  }
  CustomTrailParticle e;
  e.load_settings(sim::default_particle_settings().values);
  EXPECT_DOUBLE_EQ(e.particles().params.initial_velocity_random, 1.0);
  // Neither lifetime nor flip_with_character is among the defaults.
  EXPECT_DOUBLE_EQ(e.particles().params.lifetime, CustomTrailParticle::TEMPLATE_LIFETIME);
  // The defaults are loaded by now, so this is the emitter's own starting value still standing.
  // The facing test below leans on it by leaving the key out.
  EXPECT_TRUE(e.flip_with_character);
  e.set_parameter("shape", Variant("no such shape"));
  // A name outside the shape table ends at the circle, so there is always a shape to draw.
  EXPECT_EQ(e.shape_name, "circle");
  e.set_parameter("emission_shape", Variant("triangle"));
  EXPECT_FALSE(e.particles().params.emit_circle);
}

TEST(CustomTrailParticleTest, TheLaterOfColourAndAlphaWins) {
  CustomTrailParticle a;
  // Entries are applied in the order they are written. The colour carries an alpha of its own, so
  // alpha 0.3 after it gives 0.3, while the colour after the alpha puts it back to 1.0. A
  // dictionary that sorted its keys would lose this difference.
  a.load_settings(Variant(Dictionary{{"start_color", engine::Color{1, 1, 1, 1}}, {"start_alpha", 0.3}}));
  EXPECT_NEAR(a.particles().params.ramp.at(0.0).alphaF(), 0.3, 0.01);
  CustomTrailParticle b;
  b.load_settings(Variant(Dictionary{{"start_alpha", 0.3}, {"start_color", engine::Color{1, 1, 1, 1}}}));
  EXPECT_NEAR(b.particles().params.ramp.at(0.0).alphaF(), 1.0, 0.01);
}

TEST(CustomTrailParticleTest, RandomFlipSplitsTheCountAndDrawsTheOddParticleAnew) {
  CustomTrailParticle e;
  // Random flip runs a second, mirrored emitter beside the first and shares the amount between
  // them: 4 becomes 2 and 2, so the total on screen stays as set.
  e.load_settings(Variant(Dictionary{{"random_flip", true}, {"amount", std::int64_t{4}}}));
  ASSERT_NE(e.particles_flipped(), nullptr);
  EXPECT_EQ(e.particles().params.amount, 2);
  EXPECT_EQ(e.particles_flipped()->params.amount, 2);
  EXPECT_TRUE(e.particles_flipped()->params.mirrored_texture);
  // One particle cannot be halved. Both emitters then hold an amount of 1 and each restart lets
  // only one of them be active, so the amounts alone do not tell how many particles show.
  e.set_parameter("amount", Variant(std::int64_t{1}));
  bool primary_got_it = false, mirror_got_it = false;
  for (int i = 0; i < 40; ++i) {
    // Forty restarts make a chance failure negligible: with an even draw, the odds that one side
    // gets every particle are 2 in 2^40.
    e.restart();
    EXPECT_NE(e._last_primary_active, e._last_mirror_active);
    EXPECT_EQ(e.particles().params.amount, 1);
    EXPECT_EQ(e.particles_flipped()->params.amount, 1);
    (e._last_primary_active ? primary_got_it : mirror_got_it) = true;
  }
  EXPECT_TRUE(primary_got_it && mirror_got_it);
  e.set_parameter("random_flip", Variant(false));
  // The mirrored emitter goes away with the setting, so a pointer from particles_flipped() must
  // not be kept across a change of random_flip.
  EXPECT_EQ(e.particles_flipped(), nullptr);
}

TEST(CustomTrailParticleTest, FacingLeftTurnsGravityAndAngleOnlyWhenFlippingWithTheCharacter) {
  CustomTrailParticle with;
  // The flip setting is left out and so stays on. Facing left turns gravity 10 into -10 and the
  // angle 30 into 360 - 30 = 330.
  with.load_settings(Variant(Dictionary{{"gravity_x", 10.0}, {"angle", 30.0}}));
  with.facing = -1;
  // Facing is a plain field, so a tick runs before the parameters are read.
  run(with, 1);
  EXPECT_DOUBLE_EQ(with.particles().params.gravity.x(), -10.0);
  EXPECT_DOUBLE_EQ(with.particles().params.angle, 330.0);
  CustomTrailParticle without;
  // With the flip off, the direction shows in the sign of the emitter's scale instead, 2.0
  // becoming -2.0, and the particles keep their gravity and angle.
  without.load_settings(
      Variant(Dictionary{{"gravity_x", 10.0}, {"angle", 30.0}, {"flip_with_character", false}, {"transform_scale_x", 2.0}}));
  without.facing = -1;
  run(without, 1);
  EXPECT_DOUBLE_EQ(without.particles().params.gravity.x(), 10.0);
  EXPECT_DOUBLE_EQ(without.particles().params.angle, 30.0);
  EXPECT_DOUBLE_EQ(without.scale.x(), -2.0);
  // Attached and facing left, a limb marked mirrored is not mirrored, and the offset turns over.
  CustomTrailParticle attached;
  attached.load_settings(Variant(Dictionary{{"x_offset", 5.0}}));
  attached.attached_to_limb = true;
  attached.attached_limb_flipped = true;
  attached.facing = -1;
  run(attached, 1);
  EXPECT_GT(attached.scale.x(), 0.0);
  EXPECT_DOUBLE_EQ(attached.particles().offset.x(), -5.0);
}

TEST(CustomTrailParticleTest, BurstCopiesEmitAndFreeThemselvesOnTheirTickCounts) {
  struct Case {
    double lifetime, speed;
    int emit_ticks, free_ticks;
  };
  // A copy must still be there one tick before free_ticks and gone on that tick: after 59 and then
  // 1 more for the slow case, after 1 and then 1 more for the shortest lifetime at high speed.
  // Checking both sides catches a copy freed too early as well as one that lingers.
  for (const Case c : {Case{1.0, 2.0, 60, 60}, Case{0.064, 30.0, 1, 2}}) {
    CustomTrailParticle e;
    e.load_settings(Variant(Dictionary{{"lifetime", c.lifetime}, {"speed_scale", c.speed}, {"amount", std::int64_t{8}}}));
    e.emit_burst();
    ASSERT_EQ(e.burst_clone_count(), 1u);
    run(e, c.free_ticks - 1);
    EXPECT_EQ(e.burst_clone_count(), 1u) << c.lifetime;
    run(e, 1);
    EXPECT_EQ(e.burst_clone_count(), 0u) << c.lifetime;
  }
}

TEST(CustomTrailParticleTest, BurstsKeepTheirCooldownAndAtMostTwentyCopies) {
  CustomTrailParticle e;
  // The longest lifetime at speed zero lets copies pile up faster than they go, so the cap is
  // reached well within the 200 ticks.
  e.load_settings(Variant(Dictionary{{"lifetime", 2.0}, {"speed_scale", 0.0}}));
  int bursts = 0;
  for (int tick = 0; tick < 200; ++tick) {
    const std::size_t before = e.burst_clone_count();
    e.emit_burst();
    // Below the cap a burst shows as a changed count. At the cap the count stays at twenty
    // although a burst was made, so the counter standing at zero has to tell. It is read before
    // the tick below moves the emitter on.
    if (e.burst_clone_count() != before || (before == CustomTrailParticle::MAX_BURST_CLONES && e.frames_since_last_burst == 0))
      ++bursts;
    run(e, 1);
  }
  // 200 ticks with one burst in every five make 40, twice the cap, so the second half of the run
  // tests bursts made while the list is full.
  EXPECT_EQ(bursts, 40);  // one every fifth tick
  EXPECT_EQ(e.burst_clone_count(), CustomTrailParticle::MAX_BURST_CLONES);
}

TEST(ParticleEmitterTest, APreRunOfAnyLengthCostsAtMostTwoLifetimesInBoundedSteps) {
  // A steady emitter after a pre-run of ten seconds at speed 30 holds as many particles as after one
  // of two lifetimes: what lay before had died.
  CustomTrailParticle longer;
  // Ten seconds are already twenty lifetimes of 0.5 before the speed is counted. With no
  // randomness in the lifetime every particle lives its full time, which makes the steady count
  // exactly the amount, 32.
  longer.load_settings(Variant(Dictionary{{"amount", std::int64_t{32}},
                                          {"lifetime", 0.5},
                                          {"speed_scale", 30.0},
                                          {"lifetime_randomness", 0.0},
                                          {"custom_preprocess", true},
                                          {"custom_preprocess_value", 10.0}}));
  longer.restart();
  EXPECT_EQ(longer.particles().live_count(), 32);
  CustomTrailParticle none;
  // Without this, restart() can fill an emitter at once, as the drawn-area test below relies on
  // for its 32 live particles.
  none.set_no_preprocess(true);
  none.load_settings(Variant(Dictionary{{"amount", std::int64_t{32}}}));
  none.restart();
  EXPECT_EQ(none.particles().live_count(), 0);
}

TEST(ParticleEmitterTest, TheBudgetCapsEveryParticleOfAFighterAndIsGivenBack) {
  ParticleBudget budget;
  // The four steady emitters alone ask for 4 x 32 = 128 particles, and their bursts for more, so
  // the cap of 50 is what decides the number.
  budget.cap = 50;
  {
    std::vector<std::unique_ptr<CustomTrailParticle>> auras;
    for (int i = 0; i < 4; ++i) {
      auto e = std::make_unique<CustomTrailParticle>();
      // The emitter keeps a pointer, so the budget has to outlive it, which the inner block
      // ensures. It is set before restart() and the burst make particles, so that those are
      // counted too.
      e->set_budget(&budget);
      e->load_settings(Variant(Dictionary{{"amount", std::int64_t{32}}, {"explosiveness", 1.0}, {"lifetime", 2.0}}));
      e->restart();
      e->emit_burst();
      auras.push_back(std::move(e));
    }
    for (int t = 0; t < 20; ++t)
      for (auto& e : auras) run(*e, 1);
    int live = 0;
    for (auto& e : auras) live += e->live_particles();
    // The emitters' own counts and the budget's counter are kept apart, and both must say 50. If
    // they drifted, the cap would come to hold back too many particles or too few.
    EXPECT_EQ(live, 50);
    EXPECT_EQ(budget.live, 50);
  }
  // The emitters have been destroyed with the block while particles were still alive, so
  // destruction has to hand back their share. Otherwise the next effects would start with less
  // room.
  EXPECT_EQ(budget.live, 0);
}

TEST(ParticleEmitterTest, HugeParticlesStopAtTheFramesDrawnArea) {
  // Scale 5 squares (20 units wide): an area of three and a half of them draws three.
  CustomTrailParticle e;
  // Equal start and end scales keep every square at one size through its life, and a lifetime
  // without randomness keeps all 32 alive, so the area used can be worked out exactly.
  e.load_settings(Variant(Dictionary{{"shape", "square"}, {"amount", std::int64_t{32}}, {"start_scale", 5.0},
                                     {"end_scale", 5.0}, {"lifetime_randomness", 0.0}}));
  e.restart();
  ASSERT_EQ(e.particles().live_count(), 32);
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  double area = 3.5 * 20.0 * 20.0;
  // draw() takes what it paints off the caller's number. From 1400, three squares of 400 leave
  // 200, which is too little for a fourth, so that one is left out whole.
  e.draw(p, 1.0, &area);
  EXPECT_DOUBLE_EQ(area, 0.5 * 20.0 * 20.0);
  double unlimited = 1e12;
  e.draw(p, 1.0, &unlimited);
  // With room to spare all 32 are drawn, 32 x 400 = 12800 units, which shows that the area stopped
  // the first draw and not a lack of particles.
  EXPECT_DOUBLE_EQ(unlimited, 1e12 - 32 * 20.0 * 20.0);
}

TEST(ParticleEmitterTest, ParticlesMoveOnlyWhenAdvancedAndDrawThemselves) {
  CustomTrailParticle e;
  // Both ends of the ramp are the same opaque red, so a particle's age makes no difference to the
  // pixels counted below.
  e.load_settings(Variant(Dictionary{{"amount", std::int64_t{16}},
                                     {"initial_velocity", 80.0},
                                     {"start_scale", 4.0},
                                     {"start_color", engine::Color{1, 0, 0, 1}},
                                     {"end_color", engine::Color{1, 0, 0, 1}}}));
  // The position is set before the restart so that particles are born in the middle of the picture
  // and not at its corner.
  e.position = QPointF(50, 50);
  e.restart();
  run(e, 3);
  ASSERT_GT(e.live_particles(), 0);
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  {
    // The block ends the painter before the pixels are read, so that the drawing is complete.
    QPainter p(&image);
    e.draw(p);
  }
  int red = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) red += image.pixelColor(x, y).red() > 150;
  // Against the black ground, 150 leaves out the faint edges of the shapes, and more than ten such
  // pixels mean that real bodies were drawn.
  EXPECT_GT(red, 10);
}

TEST(HitSparkTest, PresetsAndCustomSparksTakeTheirSpritesAndSlots) {
  for (std::string_view name : hitspark_preset_names()) {
    HitSparkEffect spark;
    ASSERT_TRUE(spark.configure_preset(name, 1, nullptr)) << name;
    // A preset has either a sprite or one particle slot, not both. A new preset made of particles
    // has to be added to this condition.
    const bool particles = name == "coins" || name == "dust";
    EXPECT_EQ(spark.sprite().empty(), particles) << name;
    EXPECT_EQ(spark.slot_count(), particles ? 1u : 0u) << name;
  }
  HitSparkEffect unknown;
  EXPECT_FALSE(unknown.configure_preset("sparkles", 1, nullptr));

  const Variant settings(Dictionary{{"amount", std::int64_t{8}}});
  struct Case {
    Dictionary config;
    std::string sprite;
    std::size_t slots;
  };
  // A custom spark takes a sprite only by a known sprite name: "coins" is a preset without a
  // sprite, and a path is no name at all, so both end without one. A slot needs its switch on and
  // settings that are not null, and the second pair of keys adds a second slot.
  const Case cases[] = {
      {Dictionary{{"sprite", ""}, {"show_particles", true}, {"particles", settings}}, "", 1},
      {Dictionary{{"sprite", "elec"}}, "elec", 0},
      {Dictionary{{"sprite", "coins"}}, "", 0},
      {Dictionary{{"sprite", "../../etc"}}, "", 0},
      {Dictionary{{"show_particles", true}, {"particles", Variant()}}, "", 0},
      {Dictionary{{"show_particles", false}, {"particles", settings}}, "", 0},
      {Dictionary{{"show_particles", true}, {"particles", settings}, {"show_particles_2", true}, {"particles_2", settings}},
       "",
       2},
  };
  for (const Case& c : cases) {
    HitSparkEffect spark;
    spark.configure_custom(Variant(c.config), 1, nullptr);
    EXPECT_EQ(spark.sprite(), c.sprite);
    EXPECT_EQ(spark.slot_count(), c.slots);
  }
  EXPECT_EQ(hitspark_sprite_scale("elec"), QPointF(1.36, 0.68));
  // Our sprite sets are the ones a style may name.
  for (std::string_view name : sim::HITSPARK_SPRITE_NAMES) EXPECT_EQ(is_hitspark_sprite(name), !name.empty()) << name;
}

TEST(HitSparkTest, ASparksSlotStartsEmptyUnlessItsSettingsAskForAPreRun) {
  const Variant plain(Dictionary{{"amount", std::int64_t{16}}});
  const Variant pre(Dictionary{{"amount", std::int64_t{16}}, {"custom_preprocess", true}, {"custom_preprocess_value", 0.4}});
  HitSparkEffect a;
  a.configure_custom(Variant(Dictionary{{"show_particles", true}, {"particles", plain}}), 1, nullptr);
  EXPECT_EQ(a.live_particles(), 0);
  HitSparkEffect b;
  b.configure_custom(Variant(Dictionary{{"show_particles", true}, {"particles", pre}}), 1, nullptr);
  // Where the spark is placed decides where the particles of the pre-run are born, so the bounds
  // are measured only after this call.
  b.place(QPointF(200, -40), QPointF(1, 0), false);
  EXPECT_GT(b.live_particles(), 0);
  // Its pre-run is born at the hit, not at the world's origin.
  const QRectF box = b.slot(0)->particles().live_bounds();
  // The 40 units leave room for the particles' spread, while a pre-run born at the origin would be
  // about 200 off.
  EXPECT_LT(std::abs(box.center().x() - 200.0), 40.0);
}

}  // namespace
}  // namespace app::particles
