// The wizard's own resources through the real fighter, its scene and real action records: the hover
// gauge, the orb's meter rules, geyser charges and the turn options' rules.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WizardMatch.h"
#include "characters/wizard/AttackMoves.h"
#include "sim/fixed/Fixed.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/object/StateInterface.h"
#include "sim/states/Dash.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using engine::Variant;
using sim::Fixed;
using namespace characters::wizard;

// A record of turn options with a single key, for options sent with a move or handed straight to
// process_extra.
Dictionary extra(const char* key, const Variant& value) { return Dictionary{{key, value}}; }

// The move data as the Geyser reads it: the count nested under "Charge", the aim under
// "Direction". The default aim is straight up, as negative y is upward.
Dictionary geyser_data(std::int64_t count, std::int64_t x = 0, std::int64_t y = -100) {
  return Dictionary{{"Charge", Dictionary{{"count", count}}}, {"Direction", Dictionary{{"x", x}, {"y", y}}}};
}

TEST(WizardScene, HasEveryNamedStateWithItsClass) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  // Pairs of state name and class. Several names share one class, such as Launch and Redirect or
  // LockOrb and UnlockOrb, so a change to that class reaches both states. TomeSlap is checked
  // against the common WizardState.
  const std::pair<const char*, const char*> states[] = {{"DrawMoisture", "DrawMoisture"},
                                                        {"EnergyBomb", "EnergyBomb"},
                                                        {"FlameWave", "FlameWaveState"},
                                                        {"Landing", "WizardLanding"},
                                                        {"Launch", "Launch"},
                                                        {"Redirect", "Launch"},
                                                        {"Blink", "OrbTeleportNeutral"},
                                                        {"ZephyrThrow", "ZephyrThrow"},
                                                        {"ConjurePebble", "ConjurePebble"},
                                                        {"SummonOrb", "OrbState"},
                                                        {"LockOrb", "LockOrb"},
                                                        {"UnlockOrb", "LockOrb"},
                                                        {"OrbPush", "OrbPush"},
                                                        {"OrbTeleport", "OrbTeleport"},
                                                        {"Tether", "OrbTether"},
                                                        {"Untether", "OrbUntether"},
                                                        {"Liftoff", "Liftoff"},
                                                        {"LiftoffSpark", "Liftoff"},
                                                        {"Taunt", "WizardTaunt"},
                                                        {"Geyser", "Geyser"},
                                                        {"CatchWind", "CatchWind"},
                                                        {"Sandstorm", "Sandstorm"},
                                                        {"ManaStrike", "ManaStrike"},
                                                        {"ConfusingTouch", "ConfusingTouch"},
                                                        {"ConjureWeapon", "ConjureWeapon"},
                                                        {"Combust", "Combust"},
                                                        {"MagicMissile", "MagicMissile"},
                                                        {"VileClutch", "VileClutchState"},
                                                        {"ConjureStorm", "ConjureStorm"},
                                                        {"IceSpike", "IceSpikeGround"},
                                                        {"TomeSlap", "WizardState"}};
  for (const auto& [name, cls] : states) {
    const sim::StateInterface* state = match.wizard().get_state(name);
    // A missing state ends the test, since the next line dereferences it. A wrong class is only
    // recorded, so one run reports all of those.
    ASSERT_NE(state, nullptr) << name;
    EXPECT_TRUE(state->is_class(cls)) << name << " is no " << cls;
  }
}

TEST(WizardHover, GaugeStartsAtThreeQuartersOrFullWithInfiniteResources) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  EXPECT_EQ(w.hover_left, 900);
  EXPECT_EQ(w.geyser_charge, 0);
  // Must be set before init, which reads it to choose the starting amounts: 1200 instead of 900
  // for the gauge, 3 charges instead of none.
  w.infinite_resources = true;
  w.init();
  EXPECT_EQ(w.hover_left, 1200);
  EXPECT_EQ(w.geyser_charge, 3);
}

TEST(WizardHover, GroundedRegenerationAndTheHoverDrain) {
  struct Case {
    std::int64_t gauge;
    bool hover;
    std::int64_t after;
  };
  // 12 at 250 or more, 4 below, capped at 1200; hovering spends 25 before the tick's regeneration.
  const Case cases[] = {{250, false, 262},
                        {249, false, 253},
                        {1195, false, 1200},
                        {1000, true, 1000 - 25 + 12},
                        {251, true, 251 - 25 + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    // Set once the turn is open and followed by exactly one tick, so a single drain and a single
    // regeneration separate it from the expected value.
    w.hover_left = c.gauge;
    ASSERT_TRUE(match.submit("Continue", {}, extra("hover", c.hover)));
    match.ticks(1);
    EXPECT_EQ(w.hovering, c.hover);
    EXPECT_EQ(w.hover_left, c.after);
  }
}

TEST(WizardHover, AtExactly250HoverCannotBeChosen) {
  for (const std::int64_t gauge : {250, 251}) {
    SCOPED_TRACE(gauge);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    w.hover_left = gauge;
    // Hovering needs more than 250, so 250 itself hides the option.
    EXPECT_EQ(w.extra_option_shown("hover"), gauge > 250);
    // The submission is accepted even at 250. The option is then ignored in the turn step, so a
    // record asking for too much does not invalidate the move it came with.
    ASSERT_TRUE(match.submit("Continue", {}, extra("hover", true)));
    match.ticks(1);
    EXPECT_EQ(w.hovering, gauge > 250);
  }
}

TEST(WizardHover, GhostAndLiveMatchFollowTheSameRecord) {
  // The preview once kept hovering whatever the record said; both copies now take the record.
  for (const bool ghost : {false, true}) {
    SCOPED_TRACE(ghost);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    w.is_ghost = ghost;
    w.hovering = true;
    // Both flags start out set, so the record's "false" has to win over an earlier hover and over
    // the ghost's own flag.
    w.ghost_started_hovering = true;
    w.process_extra(extra("hover", false));
    EXPECT_FALSE(w.hovering);
    w.ghost_started_hovering = false;
    w.process_extra(extra("hover", true));
    EXPECT_TRUE(w.hovering);
    // Taking up hover from the record leaves the ghost's flag alone, in the live match and the
    // preview alike.
    EXPECT_FALSE(w.ghost_started_hovering);
  }
}

TEST(WizardSparkSpeed, RunsOutsideHitlagOnlyAndRestoresTheDashWhenItEnds) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  auto* dash = dynamic_cast<sim::Dash*>(w.get_state("DashForward"));
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(w.default_dash_speed, 10);
  // Into the turn first: a turn's opening clears hitlag.
  ASSERT_TRUE(match.submit("Continue"));
  match.ticks(1);
  // Two frames of spark speed against ten of hitlag: if hitlag did not hold the countdown, the
  // next tick would already use one up.
  w.spark_speed_frames = 2;
  w.hitlag_ticks = 10;
  match.ticks(1);
  EXPECT_EQ(w.spark_speed_frames, 2);
  // Only the countdown waits in hitlag. The faster dash, 12 instead of 10, and the install status
  // apply on that tick already.
  EXPECT_EQ(dash->dash_speed, 12);
  EXPECT_TRUE(w.is_in_install_super());
  w.hitlag_ticks = 0;
  // With hitlag cleared, each tick uses one frame; when the second is gone the dash returns to the
  // default speed.
  match.ticks(2);
  EXPECT_EQ(w.spark_speed_frames, 0);
  EXPECT_EQ(dash->dash_speed, 10);
  EXPECT_FALSE(w.is_in_install_super());
}

TEST(WizardOrb, EveryMeterGainIsHalvedAndRoundedWhileTheOrbExists) {
  struct Case {
    std::int64_t amount;
    std::int64_t with_orb;
  };
  // Halves round up: 7 / 2 = 3.5 gives 4, and 1 / 2 gives 1, so even the smallest gain is not
  // lost. Zero stays zero.
  const Case cases[] = {{10, 5}, {7, 4}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    w.gain_super_meter(c.amount, Fixed::zero());
    EXPECT_EQ(w.super_meter, c.amount);
    // Clears the gain made without an orb, so the second reading shows only the halved one.
    w.super_meter = 0;
    match.summon_orb();
    w.gain_super_meter(c.amount, Fixed::zero());
    EXPECT_EQ(w.super_meter, c.with_orb);
    // A gain without an amount adds nothing, so the meter keeps the value from the line before.
    w.gain_super_meter(std::nullopt, Fixed::zero());
    EXPECT_EQ(w.super_meter, c.with_orb);
  }
}

TEST(WizardOrb, UpkeepIsTwoATickForItsFirst120TicksThenThree) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  // Upkeep is taken from the meter and then from the bars. With the meter at 0, the bars have to
  // cover the 243 spent here.
  w.supers_available = 3;
  w.super_meter = 0;
  match.summon_orb();
  // The total counts bars and meter together, so the cost can be read as one difference even when
  // a bar is broken to pay it.
  const std::int64_t start = w.get_total_super_meter();
  match.ticks(120);
  EXPECT_EQ(w.get_total_super_meter(), start - 240);
  // The 121st tick is the first at the higher rate: 120 x 2 = 240, then 3 more make 243.
  match.ticks(1);
  EXPECT_EQ(w.get_total_super_meter(), start - 243);
  // After 121 ticks the accumulator reads 1, so it is no count of the orb's age.
  EXPECT_EQ(w.orb_accumulator, 1);
}

TEST(WizardOrb, GoesAwayOnTheTickMeterAndBarsAreBothEmpty) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  w.supers_available = 0;
  // Three ticks' worth at 2 each, with no bar to fall back on: the meter goes 6, 4, 2, 0.
  w.super_meter = 6;
  Orb& orb = match.summon_orb();
  match.ticks(2);
  EXPECT_EQ(w.super_meter, 2);
  EXPECT_FALSE(w.orb_projectile.empty());
  match.ticks(1);
  EXPECT_EQ(w.super_meter, 0);
  // The orb leaves on the same tick the meter reaches 0, not on the next one it cannot pay. The
  // wizard's reference and the orb's duration are cleared along with it.
  EXPECT_TRUE(w.orb_projectile.empty());
  EXPECT_TRUE(orb.disabled);
  EXPECT_EQ(w.orb_duration, 0);
}

TEST(WizardGeyser, ChargesComeFromTheOpeningMeleeHitOnly) {
  struct Case {
    const char* name;
    bool projectile;
    std::int64_t combo;
    std::int64_t before;
    std::int64_t after;
  };
  // A charge needs both: no projectile, and a combo count still at 0 when the hit comes in. At 3
  // charges the hit adds nothing.
  const Case cases[] = {{"opening melee hit", false, 0, 0, 1},
                        {"projectile", true, 0, 0, 0},
                        {"later hit", false, 1, 0, 0},
                        {"at the cap", false, 0, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    w.geyser_charge = c.before;
    // The count is set before incr_combo, which judges an opening hit by the value it finds.
    w.combo_count = c.combo;
    w.incr_combo(true, c.projectile);
    EXPECT_EQ(w.geyser_charge, c.after);
  }
}

TEST(WizardGeyser, LevelTablesByTheChosenCount) {
  struct Case {
    std::int64_t count;
    std::int64_t damage;
    std::int64_t minimum;
    std::int64_t reach;
    std::int64_t left;
  };
  // Each level has its own damage, minimum damage and reach. The last column is what remains of
  // the 3 charges: a count of 2 leaves 1.
  const Case cases[] = {{1, 130, 0, 300, 2}, {2, 150, 50, 400, 1}, {3, 170, 80, 500, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    w.geyser_charge = 3;
    ASSERT_TRUE(match.submit("Geyser", geyser_data(c.count)));
    // Two ticks bring the wizard into the Geyser state, which the cast below relies on.
    match.ticks(2);
    auto* geyser = dynamic_cast<Geyser*>(w.current_state());
    ASSERT_NE(geyser, nullptr);
    EXPECT_EQ(geyser->charges, c.count);
    // Each level has its own hitbox, level i at index i - 1, and only the chosen level's may be
    // active. Reordering the hitboxes in the scene would pair levels with the wrong values.
    for (std::int64_t i = 1; i <= 3; ++i) {
      auto* hitbox = dynamic_cast<sim::SweptHitbox*>(hitbox_at(*geyser, static_cast<std::size_t>(i - 1)));
      ASSERT_NE(hitbox, nullptr);
      EXPECT_EQ(hitbox->activated, i == c.count);
      if (i != c.count) continue;
      EXPECT_EQ(hitbox->damage, c.damage);
      EXPECT_EQ(hitbox->minimum_damage, c.minimum);
      // The aim is straight up, so the whole reach lands in to_y with a negative sign and to_x
      // stays 0. Level 2 ends at -400.
      EXPECT_EQ(hitbox->to_y, -c.reach);
      EXPECT_EQ(hitbox->to_x, 0);
    }
    // The spent charges are checked after the move has run on, not at its start.
    match.ticks(20);
    EXPECT_EQ(w.geyser_charge, c.left);
  }
}

TEST(WizardGeyser, TheCountIsHeldToTheChargesTheWizardHas) {
  struct Case {
    const char* name;
    Variant data;
    std::int64_t held;
    std::int64_t count;
  };
  // The result lies between 1 and the charges held: 0 rises to 1, 7 with 3 held becomes 3, 3 with
  // 1 held becomes 1. Missing data counts as 1, and so does the text "3", which is not converted
  // to a number.
  const Case cases[] = {{"zero", geyser_data(0), 3, 1},
                        {"above three", geyser_data(7), 3, 3},
                        {"above the charges", geyser_data(3), 1, 1},
                        {"no data", Variant(), 2, 1},
                        {"not a count", Dictionary{{"Charge", "3"}}, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Geyser::clamp_count(c.data, c.held), c.count);
  }
  // A record the panel could not make is refused at the turn boundary.
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  match.wizard().geyser_charge = 1;
  // Unlike clamp_count, which corrects a bad value, this check turns the whole action down. Counts
  // of 0 and 4 lie outside the 1 to 3 of the tables.
  EXPECT_FALSE(match.wizard().on_action_selected("Geyser", geyser_data(0)));
  EXPECT_FALSE(match.wizard().on_action_selected("Geyser", geyser_data(4)));
}

TEST(WizardGeyser, TheCountOptionFollowsTheChargesHeld) {
  // A count past the tables is never offered, whatever the field holds.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 3}};
  for (const auto& [held, most] : cases) {
    SCOPED_TRACE(held);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    match.wizard().geyser_charge = held;
    EXPECT_EQ(Geyser::charge_option_max(match.wizard()), most);
    // With fewer than two charges there is nothing to choose, so the count is hidden although the
    // move works with one.
    EXPECT_EQ(Geyser::charge_option_shown(match.wizard()), held >= 2);
    const auto* geyser = dynamic_cast<const Geyser*>(match.wizard().get_state("Geyser"));
    ASSERT_NE(geyser, nullptr);
    EXPECT_EQ(geyser->is_usable(), held > 0);
    // What the move's data panel asks: the count's bounds and whether it shows; the aim keeps its own.
    EXPECT_EQ(geyser->data_option_range("Charge"), std::make_pair(std::int64_t{1}, most));
    EXPECT_EQ(geyser->data_option_shown("Charge"), held >= 2);
    // No value here means the move sets no bounds of its own for the aim, and the option's
    // declared ones apply.
    EXPECT_FALSE(geyser->data_option_range("Direction").has_value());
    EXPECT_TRUE(geyser->data_option_shown("Direction"));
  }
}

TEST(WizardOptions, PanelRulesAreJudgedAgainInTheTurnStep) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  Orb& orb = match.summon_orb();
  w.supers_available = 3;
  // Locking is not offered while the orb recovers from a push block, and a record cannot force it.
  orb.lock_cooldown = 20;
  EXPECT_FALSE(w.extra_option_shown("lock_orb"));
  w.process_extra(extra("lock_orb", true));
  EXPECT_FALSE(orb.locked);
  orb.lock_cooldown = 0;
  // The same record is accepted once the cooldown is 0, so the cooldown was the only obstacle. It
  // also leaves the orb locked for the push check that follows.
  w.process_extra(extra("lock_orb", true));
  EXPECT_TRUE(orb.locked);
  // A locked orb takes no push.
  w.process_extra(extra("orb_push", Dictionary{{"x", std::int64_t{1}}, {"y", std::int64_t{0}}}));
  EXPECT_FALSE(w.has_orb_push);
  // Fast fall is never taken on the ground.
  w.process_extra(extra("fast_fall", true));
  EXPECT_FALSE(w.fast_falling);
}

TEST(WizardOptions, ThePanelOpensTheTogglesAsTheWizardHoldsThem) {
  enum class OrbIs { None, Free, Locked };
  struct Case {
    bool hovering, fast_falling, detonating;
    OrbIs orb;
    bool hover, fast_fall, detonate, lock_orb;  // the opening values
  };
  // Columns are what the wizard holds (hover, fast fall, detonation, orb), then the values the
  // panel should open with in the same order, and the lock last. Only a locked orb opens the lock
  // toggle as set; a free one and no orb at all open it unset.
  const Case cases[] = {
      {false, false, false, OrbIs::None, false, false, false, false},
      {true, false, false, OrbIs::None, true, false, false, false},
      {false, true, false, OrbIs::Free, false, true, false, false},
      // Both held (before the tick sorts them out): hover wins, fast fall opens released.
      {true, true, false, OrbIs::None, true, false, false, false},
      {false, false, true, OrbIs::Locked, false, false, true, true},
  };
  for (const Case& c : cases) {
    // The distance from the array's start gives the row number, which names the failing case in
    // the output.
    SCOPED_TRACE(static_cast<int>(&c - cases));
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    if (c.orb != OrbIs::None) {
      Orb& orb = match.summon_orb();
      if (c.orb == OrbIs::Locked) orb.lock();
    }
    // The fields are written directly and read back without a tick in between, because a tick
    // would settle hover and fast fall against each other first.
    w.hovering = c.hovering;
    w.fast_falling = c.fast_falling;
    w.detonating_bombs = c.detonating;
    EXPECT_EQ(w.extra_option_value("hover"), Variant(c.hover));
    EXPECT_EQ(w.extra_option_value("fast_fall"), Variant(c.fast_fall));
    EXPECT_EQ(w.extra_option_value("detonate"), Variant(c.detonate));
    EXPECT_EQ(w.extra_option_value("lock_orb"), Variant(c.lock_orb));
    // The push opens at neutral, its declared default.
    EXPECT_TRUE(w.extra_option_value("orb_push").is_nil());
  }
  // The two air modes exclude each other on the panel.
  WizardMatch match;
  EXPECT_EQ(match.wizard().extra_options_released_by("hover"), std::vector<std::string>{"fast_fall"});
  EXPECT_EQ(match.wizard().extra_options_released_by("fast_fall"), std::vector<std::string>{"hover"});
  // Detonating goes together with either air mode, so choosing it releases nothing.
  EXPECT_TRUE(match.wizard().extra_options_released_by("detonate").empty());
}

TEST(WizardOptions, OutOfRangeDirectionsAndWrongKindsAreRefused) {
  // Two kinds of bad record: directions outside -1..1, and values of the wrong type. The text "1"
  // and the number 1 for a toggle are refused, not converted.
  const std::pair<const char*, Variant> records[] = {
      {"orb_push", Dictionary{{"x", std::int64_t{5}}, {"y", std::int64_t{0}}}},
      {"orb_push", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{-2}}}},
      {"orb_push", Dictionary{{"x", "1"}, {"y", std::int64_t{0}}}},
      {"hover", std::int64_t{1}},
      {"detonate", "yes"},
  };
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  for (const auto& [key, value] : records) {
    SCOPED_TRACE(key);
    // "Continue" is a valid move, so it is the option that has the whole action turned down. A
    // well-formed option that merely does not apply, such as hover at a gauge of 250, is accepted
    // and then ignored.
    EXPECT_FALSE(match.wizard().on_action_selected("Continue", {}, extra(key, value)));
  }
  // Both ends of the range at once, -1 and 1, are still accepted. This also shows that the
  // refusals above came from the values and not from the key or the move.
  EXPECT_TRUE(match.wizard().on_action_selected(
      "Continue", {}, extra("orb_push", Dictionary{{"x", std::int64_t{-1}}, {"y", std::int64_t{1}}})));
}

}  // namespace
}  // namespace characters::test
