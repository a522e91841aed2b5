// A fighter's auras in a scripted match: each trigger switches its aura on and off at the right match
// tick, with its linger or duration window, inverted, and in one-shot mode as bursts; every window runs
// on the fighter's own count, which stands still through its hitlag; a frame of several ticks ages the
// auras by each; limbs follow the skeleton and mirror with the facing; and
// nothing of an aura reaches the match's state hash.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/view/MatchFixture.h"
#include "app/view/MatchView.h"
#include "characters/CharacterClasses.h"
#include "sim/match/FrameDriver.h"
#include "sim/style/ParticleSettings.h"
#include "sim/style/StyleRecord.h"

namespace app::test {
namespace {

using engine::Dictionary;
using engine::Variant;

engine::Variant style_with_auras(const std::vector<Dictionary>& auras) {
  sim::StyleRecord record;
  std::vector<sim::AuraSlot> slots;
  for (const Dictionary& settings : auras) {
    std::optional<sim::ParticleSettings> checked = sim::sanitize_particle_settings(Variant(settings));
    EXPECT_TRUE(checked.has_value());
    slots.push_back(sim::AuraSlot{true, checked});
  }
  record.auras = slots;
  return Variant(sim::style_to_variant(record));
}

Dictionary with(Dictionary base, const Dictionary& more) {
  for (const auto& [k, v] : more) base.set(k, v);
  return base;
}

class AuraTriggerTest : public ::testing::Test {
 protected:
  sim::Fighter& p1() { return *world_.game().p1(); }
  sim::Fighter& p2() { return *world_.game().p2(); }
  void wear(const std::vector<Dictionary>& auras) {
    p1().apply_style(style_with_auras(auras));
    view_.set_game(&world_.game());
  }
  // One match tick as the match counts it: each fighter's own count of moved ticks rises unless it
  // stands in hitlag.
  void advance_clocks() {
    sim::Game& game = world_.game();
    ++game.current_tick;
    for (sim::Fighter* f : {&p1(), &p2()}) {
      f->current_tick = game.current_tick;
      if (f->hitlag_ticks > 0)
        --f->hitlag_ticks;
      else
        ++f->game_tick;
    }
  }
  void step() {
    advance_clocks();
    view_.tick_effects(1);
  }
  const aura::AuraEmitter& aura(std::size_t i = 0) { return view_.auras(1).auras().at(i); }
  bool emitting(std::size_t i = 0) { return aura(i).emitter->particles().emitting; }
  std::int64_t tick() { return world_.game().current_tick; }

  MatchWorld world_;
  MatchView view_;
};

struct TriggerCase {
  const char* name;
  Dictionary settings;
  std::function<void(sim::Fighter&, sim::Fighter&)> on;
  std::function<void(sim::Fighter&, sim::Fighter&)> off;
  bool event;           // on() marks a single event
  std::int64_t window;  // the aura's window in ticks
};

std::vector<TriggerCase> trigger_cases() {
  const auto nothing = [](sim::Fighter&, sim::Fighter&) {};
  const auto mark = [](std::int64_t sim::Fighter::*field) {
    return [field](sim::Fighter& f, sim::Fighter&) { f.*field = f.current_tick; };
  };
  return {
      {"combo", Dictionary{{"trigger_during_combo", true}, {"trigger_during_combo_linger", std::int64_t{4}}},
       [](sim::Fighter& f, sim::Fighter&) { f.combo_count = 2; }, [](sim::Fighter& f, sim::Fighter&) { f.combo_count = 0; },
       false, 4},
      {"being comboed", Dictionary{{"trigger_while_being_comboed", true}},
       [](sim::Fighter&, sim::Fighter& o) { o.combo_count = 1; },
       [](sim::Fighter&, sim::Fighter& o) { o.combo_count = 0; }, false, 0},
      {"melee attack", Dictionary{{"trigger_during_melee_attacks", true}, {"trigger_during_melee_attacks_linger", std::int64_t{2}}},
       [](sim::Fighter& f, sim::Fighter&) { f.change_state("OffensiveBurst"); },
       [](sim::Fighter& f, sim::Fighter&) { f.change_state("Wait"); }, false, 2},
      {"low health",
       Dictionary{{"trigger_low_health", true}, {"trigger_low_health_threshold", std::int64_t{30}},
                  {"trigger_low_health_linger", std::int64_t{3}}},
       [](sim::Fighter& f, sim::Fighter&) { f.hp = 464; }, [](sim::Fighter& f, sim::Fighter&) { f.hp = 465; }, false, 3},
      {"high health", Dictionary{{"trigger_high_health", true}, {"trigger_high_health_threshold", std::int64_t{70}}},
       [](sim::Fighter& f, sim::Fighter&) { f.hp = 1050; }, [](sim::Fighter& f, sim::Fighter&) { f.hp = 1049; }, false, 0},
      {"super level", Dictionary{{"trigger_super_level", true}, {"trigger_super_level_min", std::int64_t{2}}},
       [](sim::Fighter& f, sim::Fighter&) { f.supers_available = 2; },
       [](sim::Fighter& f, sim::Fighter&) { f.supers_available = 1; }, false, 0},
      {"took damage", Dictionary{{"trigger_after_take_damage", true}}, mark(&sim::Fighter::style_aura_got_hit_tick),
       nothing, true, 30},
      {"opponent took damage",
       Dictionary{{"trigger_after_opponent_take_damage", true},
                  {"trigger_after_opponent_take_damage_duration", std::int64_t{12}}},
       [](sim::Fighter&, sim::Fighter& o) { o.style_aura_got_hit_tick = o.current_tick; }, nothing, true, 12},
      {"spawned projectile",
       Dictionary{{"trigger_after_spawn_projectile", true}, {"trigger_after_spawn_projectile_duration", std::int64_t{5}}},
       mark(&sim::Fighter::style_aura_projectile_spawn_tick), nothing, true, 5},
      {"perfect parry", Dictionary{{"trigger_after_perfect_parry", true}, {"trigger_after_perfect_parry_duration", std::int64_t{1}}},
       mark(&sim::Fighter::style_aura_perfect_parry_tick), nothing, true, 1},
      {"burst", Dictionary{{"trigger_after_burst", true}, {"trigger_after_burst_duration", std::int64_t{7}}},
       mark(&sim::Fighter::style_aura_burst_tick), nothing, true, 7},
      {"action type",
       Dictionary{{"trigger_action_type", true}, {"trigger_action_type_value", "Defense"}, {"trigger_action_type_linger", std::int64_t{1}}},
       [](sim::Fighter& f, sim::Fighter&) { f.change_state("ParryHigh"); },
       [](sim::Fighter& f, sim::Fighter&) { f.change_state("Wait"); }, false, 1},
      {"taunt", Dictionary{{"trigger_during_taunt", true}, {"trigger_during_taunt_linger", std::int64_t{2}}},
       [](sim::Fighter& f, sim::Fighter&) { f.change_state("Taunt"); },
       [](sim::Fighter& f, sim::Fighter&) { f.change_state("Wait"); }, false, 2},
      {"parry combo", Dictionary{{"trigger_during_parry_combo", true}},
       [](sim::Fighter& f, sim::Fighter&) { f.parried_burst_combo = true; },
       [](sim::Fighter& f, sim::Fighter&) { f.parried_burst_combo = false; }, false, 0},
  };
}

constexpr std::int64_t ON_AT = 3;   // the condition starts on this tick
constexpr std::int64_t OFF_AT = 6;  // and no longer holds from this one

}  // namespace

class AuraTriggerScript : public AuraTriggerTest {
 public:
  std::vector<std::int64_t> run(const TriggerCase& c, const std::function<bool()>& probe, std::int64_t last,
                                std::int64_t again = -1) {
    std::vector<std::int64_t> ticks;
    const std::int64_t start = tick();
    while (tick() - start < last) {
      const std::int64_t t = tick() - start + 1;
      // The condition is set during the tick (as a state step would), then the view sees the tick.
      advance_clocks();
      if (t == ON_AT || t == again) c.on(p1(), p2());
      if (t == ON_AT && hitlag_at_on > 0) p1().hitlag_ticks = hitlag_at_on;
      if (!c.event && (t == OFF_AT || (again > 0 && t == again + OFF_AT - ON_AT))) c.off(p1(), p2());
      view_.tick_effects(1);
      if (probe()) ticks.push_back(t);
    }
    return ticks;
  }
  void prepare(const TriggerCase& c) {
    // Conditions start off: health in the middle, no supers.
    p1().hp = 800;
    p1().supers_available = 0;
    c.off(p1(), p2());
  }
  // The fighter's hitlag from the tick its condition starts.
  std::int64_t hitlag_at_on = 0;
};

std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> out;
  for (std::int64_t t = from; t <= to; ++t) out.push_back(t);
  return out;
}

TEST_F(AuraTriggerScript, EachTriggerSwitchesItsAuraOnAndOffAtTheRightTick) {
  for (const TriggerCase& c : trigger_cases()) {
    SCOPED_TRACE(c.name);
    prepare(c);
    wear({with(Dictionary{{"dynamic_triggers", true}}, c.settings)});
    const std::int64_t last_on = (c.event ? ON_AT : OFF_AT - 1) + c.window;
    EXPECT_EQ(run(c, [&] { return emitting(); }, last_on + 4), range(ON_AT, last_on));
  }
}

TEST_F(AuraTriggerScript, AnInvertedAuraEmitsWhileItsTriggerIsOff) {
  const TriggerCase c = trigger_cases()[0];  // combo, linger 4
  prepare(c);
  wear({with(Dictionary{{"dynamic_triggers", true}, {"triggers_inverted", true}}, c.settings)});
  std::vector<std::int64_t> expected = range(1, ON_AT - 1);
  for (std::int64_t t : range(OFF_AT + c.window, 14)) expected.push_back(t);
  EXPECT_EQ(run(c, [&] { return emitting(); }, 14), expected);
}

TEST_F(AuraTriggerScript, InOneShotModeEachRisingEdgeThrowsOneBurst) {
  for (const TriggerCase& c : trigger_cases()) {
    SCOPED_TRACE(c.name);
    prepare(c);
    wear({with(Dictionary{{"dynamic_triggers", true}, {"dynamic_one_shot", true}, {"lifetime", 2.0}}, c.settings)});
    std::size_t clones = 0;
    const auto burst = [&] {
      const std::size_t now = aura().emitter->burst_clone_count();
      const bool thrown = now > clones;
      clones = now;
      return thrown;
    };
    // Once when it starts, never while it holds, once more when it starts again.
    EXPECT_EQ(run(c, burst, 20, 12), (std::vector<std::int64_t>{ON_AT, 12}));
  }
}

TEST_F(AuraTriggerScript, AHighHealthAuraBurstsNotOnTheFirstTickButEmitsFromItContinuously) {
  wear({Dictionary{{"dynamic_triggers", true}, {"trigger_high_health", true}},
        Dictionary{{"dynamic_triggers", true}, {"dynamic_one_shot", true}, {"trigger_high_health", true}}});
  for (int i = 0; i < 5; ++i) step();
  EXPECT_TRUE(emitting(0));
  EXPECT_EQ(aura(1).emitter->burst_clone_count(), 0u);
}

TEST_F(AuraTriggerScript, AWindowStandsStillThroughTheFightersHitlag) {
  // Seven ticks of hitlag from the tick each trigger starts (the condition itself ends inside them): its
  // window counts from the tick the fighter moves again.
  hitlag_at_on = 7;
  ASSERT_LT(OFF_AT - 1, ON_AT + hitlag_at_on);
  for (const TriggerCase& c : trigger_cases()) {
    SCOPED_TRACE(c.name);
    prepare(c);
    wear({with(Dictionary{{"dynamic_triggers", true}}, c.settings)});
    const std::int64_t last_on = ON_AT + hitlag_at_on + c.window;
    EXPECT_EQ(run(c, [&] { return emitting(); }, last_on + 4), range(ON_AT, last_on));
  }
}

TEST_F(AuraTriggerScript, TheOpponentsDamageIsTakenOnTheFightersOwnCount) {
  // The opponent is hit while this fighter stands in its own hitlag: its twelve ticks start when it
  // moves again, and the hit is still one burst.
  hitlag_at_on = 7;
  const TriggerCase c = trigger_cases()[7];
  ASSERT_STREQ(c.name, "opponent took damage");
  wear({with(Dictionary{{"dynamic_triggers", true}}, c.settings)});
  EXPECT_EQ(run(c, [&] { return emitting(); }, 25), range(ON_AT, ON_AT + 7 + 12));
  wear({with(Dictionary{{"dynamic_triggers", true}, {"dynamic_one_shot", true}}, c.settings)});
  std::size_t clones = 0;
  EXPECT_EQ(run(
                c,
                [&] {
                  const std::size_t now = aura().emitter->burst_clone_count();
                  const bool thrown = now > clones;
                  clones = now;
                  return thrown;
                },
                10),
            (std::vector<std::int64_t>{ON_AT}));
}

TEST_F(AuraTriggerScript, AFrameOfSeveralTicksAgesEveryAuraByEachOfThem) {
  wear({Dictionary{}, Dictionary{{"dynamic_triggers", true}, {"trigger_high_health", true}}});
  step();
  std::vector<std::int64_t> before;
  for (const aura::AuraEmitter& a : view_.auras(1).auras()) before.push_back(a.emitter->tick_count);
  for (int i = 0; i < 3; ++i) advance_clocks();
  view_.tick_effects(3);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(aura(i).emitter->tick_count, before[i] + 3) << i;
  // A frame in which the match did not tick (a hit freeze) leaves them where they are.
  view_.tick_effects(1);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(aura(i).emitter->tick_count, before[i] + 3) << i;
}

TEST_F(AuraTriggerScript, WithoutTriggersAnAuraAlwaysEmitsAndAKnockOutStopsItWhenTheStyleSaysSo) {
  wear({Dictionary{}, Dictionary{{"disable_on_ko", false}}});
  step();
  EXPECT_TRUE(emitting(0));
  EXPECT_TRUE(emitting(1));
  EXPECT_GT(aura(0).emitter->live_particles(), 0);  // it starts with a lifetime's worth
  p1().game_over = true;
  step();
  EXPECT_FALSE(emitting(0));
  EXPECT_TRUE(emitting(1));
}

TEST_F(AuraTriggerScript, AnAurasPreRunIsBornWhereTheFighterStands) {
  // Far from the stage's middle, so that particles born at the world's origin would show.
  p1().set_pos(-300, 0);
  wear({Dictionary{{"amount", std::int64_t{32}}, {"initial_velocity", 10.0}}});
  const QRectF box = aura().emitter->particles().live_bounds();
  ASSERT_FALSE(box.isNull());
  EXPECT_LT(std::abs(box.center().x() - (-300.0)), 40.0);
  EXPECT_GT(box.center().y(), -80.0);
}

TEST_F(AuraTriggerScript, AHiddenAuraStopsUntilItsTriggerReturnsAndHideWhenInactiveHidesIt) {
  const TriggerCase c = trigger_cases()[0];
  prepare(c);
  wear({with(Dictionary{{"dynamic_triggers", true}, {"hide_when_inactive", true}}, c.settings)});
  EXPECT_EQ(run(c, [&] { return aura().emitter->visible; }, 12), range(ON_AT, OFF_AT - 1 + 4));
  EXPECT_TRUE(aura().emitter->_has_been_hidden);
}

TEST_F(AuraTriggerScript, LimbAurasStandOnTheSkeletonAndSwapSidesWithTheFacing) {
  wear({Dictionary{{"attach_limb", "RightHand"}}, Dictionary{{"attach_limb", "Feet"}},
        Dictionary{{"attach_limb", "NoSuchLimb"}}});
  step();
  ASSERT_EQ(view_.auras(1).auras().size(), 4u);
  const Skeleton& body = view_.skeleton(1);
  const int facing = p1().get_facing_int() < 0 ? -1 : 1;
  const auto expect_at = [&](std::size_t i, Skeleton::Joint joint) {
    const engine::Vector2 at = body.local(joint);
    EXPECT_NEAR(aura(i).emitter->position.x(), at.x, 1e-9) << i;
    EXPECT_NEAR(aura(i).emitter->position.y(), at.y, 1e-9) << i;
    EXPECT_TRUE(aura(i).emitter->attached_to_limb);
  };
  // Facing left, the hand that keeps its side is the other one of the body.
  expect_at(0, facing > 0 ? Skeleton::RIGHT_HAND : Skeleton::LEFT_HAND);
  expect_at(1, facing > 0 ? Skeleton::LEFT_FOOT : Skeleton::RIGHT_FOOT);
  expect_at(2, facing > 0 ? Skeleton::RIGHT_FOOT : Skeleton::LEFT_FOOT);
  // A limb the body does not have never emits.
  EXPECT_FALSE(emitting(3));
  EXPECT_TRUE(emitting(0));

  // Turned around, the same aura goes to the other hand, and its particles are drawn mirrored.
  p1().set_facing(-facing);
  step();
  expect_at(0, facing > 0 ? Skeleton::LEFT_HAND : Skeleton::RIGHT_HAND);
  const QTransform world = aura(0).emitter->particles().node_to_world;
  EXPECT_LT(world.m11() * world.m22(), 0.0);
}

TEST_F(AuraTriggerScript, EyesStandApartOnTheHeadByTheirSpacingAndHeights) {
  wear({Dictionary{{"attach_limb", "Eyes"},
                   {"attach_eye_spacing", 6.0},
                   {"x_offset", 1.0},
                   {"y_offset", -2.0},
                   {"attach_eye_left_y_offset", 0.5},
                   {"attach_eye_right_y_offset", -0.5}}});
  step();
  step();  // set every tick, never added up
  ASSERT_EQ(view_.auras(1).auras().size(), 2u);
  const engine::Vector2 head = view_.skeleton(1).local(Skeleton::HEAD);
  for (std::size_t i = 0; i < 2; ++i) {
    const particles::CustomTrailParticle& eye = *aura(i).emitter;
    EXPECT_NEAR(eye.position.x(), head.x, 1e-9);
    EXPECT_DOUBLE_EQ(eye.default_x_offset, i == 0 ? 1.0 - 3.0 : 1.0 + 3.0);
    EXPECT_DOUBLE_EQ(eye.default_y_offset, i == 0 ? -1.5 : -2.5);
  }
}

TEST_F(AuraTriggerScript, AFloatingAuraStandsAtTheHurtboxCentre) {
  wear({Dictionary{}});
  step();
  const QTransform world = aura().emitter->particles().node_to_world;
  const engine::Vector2 centre = p1().get_hurtbox_center_float();
  const QPointF drawn = world.map(QPointF(0, 0));
  const engine::Vector2 feet = view_.fighter_draw_position(1);
  EXPECT_NEAR(drawn.x() - feet.x, centre.x - p1().get_pos().x, 1e-6);
  EXPECT_NEAR(drawn.y() - feet.y, centre.y - p1().get_pos().y, 1e-6);
}

TEST(AuraStateHashTest, AMatchWithAurasKeepsEveryTicksHash) {
  // The same match twice, once with both fighters wearing triggered auras drawn by a view: every
  // tick's hashes are the same.
  const auto hashes = [](bool styled) {
    MatchWorld world;
    MatchView view;
    if (styled) {
      const Variant style = style_with_auras({Dictionary{{"dynamic_triggers", true}, {"trigger_during_combo", true}},
                                              Dictionary{{"attach_limb", "Hands"}, {"random_flip", true}}});
      world.game().p1()->apply_style(style);
      world.game().p2()->apply_style(style);
      view.set_game(&world.game());
    }
    std::vector<std::uint32_t> out;
    world.run_to_turn();
    world.submit(1, "DashForward");
    world.submit(2, "Grab");
    for (int i = 0; i < 120; ++i) {
      world.frame();
      if (styled) {
        view.consume(world.game().take_events());
        view.tick_effects(1);
        view.show_state();
      }
      out.push_back(sim::match_state_hash(world.game()));
    }
    return out;
  };
  EXPECT_EQ(hashes(true), hashes(false));
}

}  // namespace app::test

namespace app::test {

// The fighter's "stop particles" reaches its auras and their burst copies; the match's clear-particles
// control starts every aura over and frees its bursts.
TEST_F(AuraTriggerTest, StopParticlesStopsTheFightersAurasAndClearingParticlesStartsThemOver) {
  wear({Dictionary{}, Dictionary{{"dynamic_triggers", true}, {"dynamic_one_shot", true},
                                 {"trigger_after_take_damage", true}, {"lifetime", 2.0}}});
  for (int i = 0; i < 5; ++i) step();
  p1().style_aura_got_hit_tick = p1().current_tick;
  step();
  ASSERT_TRUE(emitting(0));
  ASSERT_EQ(aura(1).emitter->burst_clone_count(), 1u);
  ASSERT_GT(aura(0).emitter->live_particles(), 0);

  // The other side's stop leaves side 1 alone.
  sim::PresentationEvent stop;
  stop.kind = sim::PresentationEvent::Kind::StopParticles;
  stop.object = "P2";
  view_.consume({stop});
  EXPECT_TRUE(emitting(0));
  stop.object = "P1";
  view_.consume({stop});
  EXPECT_FALSE(emitting(0));
  EXPECT_GT(aura(0).emitter->live_particles(), 0);  // what is alive runs out its lifetime

  view_.clear_particles();
  EXPECT_EQ(aura(1).emitter->burst_clone_count(), 0u);
  EXPECT_EQ(aura(1).emitter->live_particles(), 0);
  EXPECT_TRUE(view_.style_sparks().empty());
  // An always-on aura takes up emitting again on the next tick.
  step();
  EXPECT_TRUE(emitting(0));
}

}  // namespace app::test

namespace app::test {

// A real fighter on side 1 against the base fighter (the characters' own classes registered).
static engine::Dictionary real_fighter_record(const char* character) {
  characters::register_character_classes(engine::ClassRegistry::global());
  engine::Dictionary record = base_match_record();
  engine::Dictionary chars;
  chars.set(1, engine::Dictionary{{"name", character}});
  chars.set(2, engine::Dictionary{{"name", "res://characters/BaseChar"}});
  record.set("selected_characters", chars);
  return record;
}

// The ninja's whip wave is a projectile: a "projectiles active" aura emits on exactly the ticks on which
// one of its projectiles exists.
TEST(AuraRealFighter, AProjectilesActiveAuraEmitsWhileTheNinjasProjectileIsOut) {
  MatchWorld world(real_fighter_record("res://characters/stickman/Stickman"));
  MatchView view;
  world.game().p1()->apply_style(
      style_with_auras({Dictionary{{"dynamic_triggers", true}, {"trigger_projectiles_active", true}}}));
  view.set_game(&world.game());
  world.run_to_turn();
  world.submit(1, "WhipWave");
  world.submit(2, "Wait");
  int on = 0, off_after = 0;
  std::int64_t submitted = -1;
  for (int i = 0; i < 600 && !off_after; ++i) {
    if (i > 0 && world.game().p1_turn && world.game().p2_turn && world.game().current_tick != submitted) {
      submitted = world.game().current_tick;
      world.submit(1, "Continue");
      world.submit(2, "Continue");
    }
    world.frame();
    view.consume(world.game().take_events());
    view.tick_effects(1);
    const bool out = !world.game().p1()->get_active_projectiles().empty();
    EXPECT_EQ(view.auras(1).auras().at(0).emitter->particles().emitting, out) << "frame " << i;
    if (out) ++on;
    else if (on) ++off_after;
  }
  EXPECT_GT(on, 0);
  EXPECT_GT(off_after, 0);
}

}  // namespace app::test

namespace app::test {

// The cowboy's 1000 cuts is an install super: an "install" aura emits from the tick it starts to the
// tick its end move takes it away, and on no other.
TEST(AuraRealFighter, AnInstallAuraEmitsWhileTheCowboysCutsLast) {
  engine::Dictionary record = real_fighter_record("res://characters/swordandgun/SwordGuy");
  record.set("infinite_resources", true);  // the cuts last until their end move, not until the meter runs dry
  MatchWorld world(record);
  MatchView view;
  sim::Fighter& cowboy = *world.game().p1();
  cowboy.apply_style(style_with_auras({Dictionary{{"dynamic_triggers", true}, {"trigger_during_install", true}}}));
  view.set_game(&world.game());
  world.run_to_turn();
  cowboy.supers_available = 1;
  world.submit(1, "1000Cuts");
  world.submit(2, "Wait");
  int on = 0, off_after = 0;
  std::int64_t submitted = world.game().current_tick;
  for (int i = 0; i < 900 && !off_after; ++i) {
    if (world.game().p1_turn && world.game().p2_turn && world.game().current_tick != submitted) {
      submitted = world.game().current_tick;
      // The end move is offered once the cuts' own move is over.
      if (!on || !cowboy.on_action_selected("1000CutsEnd", {}, {})) world.submit(1, "Continue");
      world.submit(2, "Continue");
    }
    world.frame();
    view.consume(world.game().take_events());
    view.tick_effects(1);
    const bool install = cowboy.is_in_install_super();
    EXPECT_EQ(view.auras(1).auras().at(0).emitter->particles().emitting, install) << "frame " << i;
    if (install) ++on;
    else if (on) ++off_after;
  }
  EXPECT_GT(on, 0);
  EXPECT_GT(off_after, 0);
}

}  // namespace app::test
