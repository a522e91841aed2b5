// The HUD over a real match: the health trail through a combo, super meters on a level gained, the
// stock, the clock, the win label, the damage, health and sadness readouts, and the meters that draw
// themselves (combo digits, air option and feint pips, burst).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/Global.h"
#include "app/hud/AirMovementDisplay.h"
#include "app/hud/BurstMeter.h"
#include "app/hud/ComboCounter.h"
#include "app/hud/FeintDisplay.h"
#include "app/hud/HudLayer.h"
#include "app/kit/PaintDiff.h"
#include "app/view/MatchFixture.h"
#include "sim/match/GhostPreview.h"
#include "sim/replay/ReplayManager.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/CharacterState.h"
#include "sim/states/CounterAttack.h"

namespace app {
namespace {

// Binds a HUD to a match without the main scene, so tests write fighter and game fields directly
// and tick the HUD by hand. Members are destroyed in reverse order: the HUD goes first, while the
// match and the Global it reads are still alive.
class HudLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    hud_ = std::make_unique<HudLayer>(*global_);
    hud_->resize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
    hud_->init(&world_.game());
  }
  sim::Fighter& fighter(std::int64_t side) { return *world_.game().get_player(side); }
  // Advances the HUD and not the match, so the fields a test has set stay as they are.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) hud_->physics_tick();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  test::MatchWorld world_;
  std::unique_ptr<HudLayer> hud_;
};

// Draws the widget and its children without the window background. Pixels nobody painted keep
// alpha 0, which the tests on pips and digits rely on.
QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST_F(HudLayerTest, TheTrailHoldsThroughTheComboAndFallsOntoTheBarAfterIt) {
  sim::Fighter& victim = fighter(2);
  sim::Fighter& attacker = fighter(1);
  ticks(1);
  EXPECT_DOUBLE_EQ(hud_->side(2).health_bar.value, 1500.0);
  EXPECT_DOUBLE_EQ(hud_->side(2).health_bar.max, 1500.0);
  // The combo: its first hit marks the trail, the rest take the health down to about 900.
  victim.take_damage(100);
  attacker.incr_combo();
  // Set directly to get a round figure to check, in place of a series of hits. The bar is not
  // linear in health: 1068 of 1500 reads about 901.2, which fits 1500 * (1068 / 1500)^1.5.
  victim.hp = 1068;
  ticks(30);
  // A reference into the HUD, so the checks below see the values of each later tick.
  const HudLayer::Side& s = hud_->side(2);
  EXPECT_NEAR(s.health_bar.value, 901.2, 0.1);
  EXPECT_DOUBLE_EQ(s.health_bar_trail.value, 1500.0);
  // The combo ends: the trail falls 25 a tick onto the bar.
  attacker.reset_combo();
  // The end of the combo sets the fighter's trail health to the bar's value as a whole number, 901
  // for 901.2. This is where the trail stops.
  ASSERT_EQ(victim.trail_hp, 901);
  ticks(1);
  EXPECT_DOUBLE_EQ(s.health_bar_trail.value, 1475.0);
  // 22 ticks of 25 take off 550, from 1475 to 925. One more full step would reach 900, below the
  // target, so the last step is cut short at 901.
  ticks(22);
  EXPECT_DOUBLE_EQ(s.health_bar_trail.value, 925.0);
  ticks(1);
  EXPECT_DOUBLE_EQ(s.health_bar_trail.value, 901.0);
  // Health regained: the trail follows up at once.
  victim.trail_hp = 1200;
  ticks(1);
  EXPECT_DOUBLE_EQ(s.health_bar_trail.value, 1200.0);
}

TEST_F(HudLayerTest, ExactHealthReadsTenTimesTheHealthWithTheOptionOn) {
  ticks(1);
  EXPECT_FALSE(hud_->side(1).hp_count.visible);
  // The HUD reads the option at each tick, so it can be switched during a match without a new
  // init().
  global_->show_health_count = true;
  ticks(1);
  EXPECT_TRUE(hud_->side(1).hp_count.visible);
  EXPECT_EQ(hud_->side(1).hp_count.text, "15000 / 15000");
  // The readout is the plain health times ten, 1234 giving 12340, and doesn't follow the curve of
  // the bar.
  fighter(2).hp = 1234;
  ticks(1);
  EXPECT_EQ(hud_->side(2).hp_count.text, "12340 / 15000");
}

TEST_F(HudLayerTest, ALevelGainedShowsBothMetersFullForOneTick) {
  sim::Fighter& f = fighter(1);
  f.gain_super_meter_raw(40);
  ticks(1);
  EXPECT_DOUBLE_EQ(hud_->side(1).super_meter.value, 40.0);
  EXPECT_EQ(hud_->side(1).super_fill, HudLayer::SuperFill::Charging);
  // The meter holds 40 already, so a full meter more buys one level and leaves 40 over. For one
  // tick the bars show a full meter in place of those 40, so that the gain can be seen.
  f.gain_super_meter_raw(sim::Fighter::MAX_SUPER_METER);
  ASSERT_EQ(f.supers_available, 1);
  ticks(1);
  for (const HudLayer::Bar* bar : {&hud_->side(1).super_meter, &hud_->side(1).active_super_meter})
    EXPECT_DOUBLE_EQ(bar->value, double(sim::Fighter::MAX_SUPER_METER));
  EXPECT_EQ(hud_->side(1).num_supers, 1);
  EXPECT_EQ(hud_->side(1).super_fill, HudLayer::SuperFill::Ready);
  ticks(1);
  for (const HudLayer::Bar* bar : {&hud_->side(1).super_meter, &hud_->side(1).active_super_meter})
    EXPECT_DOUBLE_EQ(bar->value, 40.0);
  // The other side's meter is its own.
  EXPECT_DOUBLE_EQ(hud_->side(2).super_meter.value, 0.0);
  // A stock beyond the counter's frames shows its last.
  f.supers_available = 12;
  ticks(1);
  EXPECT_EQ(hud_->side(1).num_supers, 9);
}

TEST_F(HudLayerTest, TheClockCountsTheTicksLeftDownToZero) {
  sim::Game& game = world_.game();
  game.current_tick = 100;
  ticks(1);
  EXPECT_EQ(hud_->timer_text(), QString::number(game.time - 100));
  // Five ticks past the end would read -5, so the clock is held at zero.
  game.current_tick = game.time + 5;
  ticks(1);
  EXPECT_EQ(hud_->timer_text(), "0");
}

// The HUD's own paint at twice its size, as the default window draws it.
QImage paint_at_2x(const HudLayer& hud) {
  // Twice the size in pixels with the painter scaled by 2, so the texts are laid out in HUD units
  // and drawn at double resolution.
  QImage image(hud.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.scale(2.0, 2.0);
  hud.paint(p);
  return image;
}

// Each paint draws its texts from the layouts the last one kept: a HUD painted every frame while
// its clock counts down and the win label comes in draws what one painted only at the end does.
TEST_F(HudLayerTest, TextsKeptFromPaintToPaintDrawWhatAFreshPaintDraws) {
  // The reference HUD is bound to the same match and ticked in step with the other, but painted
  // just once. Any difference at the end then comes from what the other kept between its paints.
  HudLayer once(*global_);
  once.resize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  once.init(&world_.game());
  sim::Game& game = world_.game();
  const auto step = [&](std::int64_t tick) {
    game.current_tick = tick;
    ticks(1);
    once.physics_tick();
    (void)paint_at_2x(*hud_);
  };
  // Steps of 37 change the clock's digits each time, ending at 592. The win label then has four
  // ticks, 600 to 603, to start coming in.
  for (std::int64_t tick = 0; tick < 600; tick += 37) step(tick);
  // Both HUDs are bound to this game, so one signal starts the win label in both.
  game.game_won.emit(1);
  for (int i = 0; i < 4; ++i) step(600 + i);
  EXPECT_TRUE(hud_->win_label().visible);
  EXPECT_EQ(paint_at_2x(*hud_), paint_at_2x(once));
}

// A frame whose HUD reads as at the last one skips the HUD's record: over a turn played out, a
// combo's damage, the clock and the win label, every frame the check calls unchanged records a
// picture the same as the last; and each kind of field written from outside counts as a change.
TEST_F(HudLayerTest, TheRecordIsSkippedOnlyWhileThePictureHoldsStill) {
  PaintDiff diff;
  const auto record = [&] { return diff.record_own(*hud_, [this](QPainter& p) { hud_->paint(p); }); };
  // With nothing recorded yet, the first question must answer yes, or the HUD would never be
  // drawn.
  EXPECT_TRUE(hud_->painted_inputs_changed());
  record();
  sim::Game& game = world_.game();
  world_.run_to_turn();
  world_.submit(1, "DashForward");
  world_.submit(2, "DashForward");
  int skipped = 0;
  for (int frame = 0; frame < 240; ++frame) {
    SCOPED_TRACE(frame);
    if (frame < 200) {
      world_.frame();
    } else if (frame == 200) {
      game.game_won.emit(1);
    }
    // The HUD ticks on one frame in three, so frames between ticks can leave its picture as it
    // was. Those are the ones to be skipped.
    if (frame % 3 == 0) ticks(1);
    if (hud_->painted_inputs_changed()) {
      record();
      continue;
    }
    ++skipped;
    // A skipped frame is recorded here all the same, to show that the difference from the last
    // record is empty and skipping it loses nothing.
    ASSERT_TRUE(record().isEmpty());
  }
  // Guards against a check that calls every frame changed, which would pass the loop above without
  // skipping anything.
  EXPECT_GT(skipped, 40);

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // Each entry writes a field directly, with no tick between, so the check has to compare the
  // values themselves and can't rely on being told.
  const std::vector<Change> changes{
      {"bar", [&] { hud_->side(1).health_bar.value -= 1.0; }},
      {"label text", [&] { hud_->side(2).hp_count.text += "0"; }},
      {"label colour", [&] { hud_->side(1).dmg_label.color = QColor(1, 2, 3); }},
      {"label opacity", [&] { hud_->side(2).advantage_label.opacity *= 0.5; }},
      {"air caption", [&] { hud_->side(1).air_movement_label += "x"; }},
      {"size", [&] { hud_->resize(hud_->width() - 1, hud_->height()); }},
  };
  for (const Change& c : changes) {
    // Asking also takes the present values as the new reference. That is why the check answers no
    // again here after the previous entry's change, though nothing was recorded in between.
    ASSERT_FALSE(hud_->painted_inputs_changed()) << c.name;
    c.apply();
    EXPECT_TRUE(hud_->painted_inputs_changed()) << c.name;
  }
  // Forces the next answer to yes with no field changed, for when the last record can no longer be
  // used.
  hud_->forget_painted_inputs();
  EXPECT_TRUE(hud_->painted_inputs_changed());
}

TEST_F(HudLayerTest, TheWinLabelNamesTheWinnerAndComesIntoView) {
  struct Case {
    std::int64_t winner;
    const char* text;
  };
  for (const Case& c : {Case{0, "DRAW"}, Case{1, "P1 WIN"}, Case{2, "P2 WIN"}}) {
    SCOPED_TRACE(c.text);
    // Binding again, even to the same match, hides the win label of the case before.
    hud_->init(&world_.game());
    EXPECT_FALSE(hud_->win_label().visible);
    world_.game().game_won.emit(c.winner);
    EXPECT_EQ(hud_->win_label().text, c.text);
    EXPECT_TRUE(hud_->win_label().visible);
    // The label is visible from the signal on, but its opacity reaches 1 only at the end of the
    // entrance.
    ticks(HudLayer::WIN_ENTRANCE_TICKS);
    EXPECT_DOUBLE_EQ(hud_->win_label().opacity, 1.0);
  }
  // Unbound, the freed match's signal reaches the HUD no more.
  hud_->unbind();
  // A direct call still works when unbound. It sets a text that differs from the \"P1 WIN\" the
  // next signal would give, so a signal that still arrived would show.
  hud_->on_game_won(0);
  world_.game().game_won.emit(1);
  EXPECT_EQ(hud_->win_label().text, "DRAW");
}

TEST_F(HudLayerTest, ComboDamageReadsTenTimesTheDamageAndWaitsForTheSecondHitInPlayback) {
  sim::Fighter& attacker = fighter(1);
  attacker.combo_damage = 123;
  attacker.visible_combo_count = 1;
  ticks(1);
  EXPECT_TRUE(hud_->side(1).dmg_label.visible);
  EXPECT_EQ(hud_->side(1).dmg_label.text, "1230 DMG");
  EXPECT_FALSE(hud_->side(1).hit_label.visible);
  // In playback the first hit leaves the damage label visible but empty, and the text comes with
  // the second hit. In live play it shows from the first hit on.
  world_.game().replay_manager->playback = true;
  ticks(1);
  EXPECT_TRUE(hud_->side(1).dmg_label.visible);
  EXPECT_EQ(hud_->side(1).dmg_label.text, "");
  attacker.visible_combo_count = 2;
  ticks(1);
  EXPECT_EQ(hud_->side(1).dmg_label.text, "1230 DMG");
  EXPECT_TRUE(hud_->side(1).hit_label.visible);
  world_.game().replay_manager->playback = false;
  // Damage of zero hides the label, even though the hit count is still 2.
  attacker.combo_damage = 0;
  ticks(1);
  EXPECT_FALSE(hud_->side(1).dmg_label.visible);
}

TEST_F(HudLayerTest, APenaltyAboveTheLimitBlinksSadAndSadnessInForceStaysOn) {
  struct Case {
    std::int64_t penalty;
    std::int64_t penalty_ticks;
    double seconds;
    bool visible;
    const char* text;
  };
  // The blink has a period of 0.25 s and is on in its second half, from 0.125 s. So 0.2 is on,
  // 0.05 is off, and 0.45 - 0.25 = 0.2 is on again.
  const Case cases[] = {
      {50, 0, 0.2, false, nullptr},    // at the limit: nothing
      {51, 0, 0.2, true, "SAD!"},      // second half of the quarter second: on
      {51, 0, 0.05, false, "SAD!"},    // first half: off
      {51, 0, 0.45, true, "SAD!"},     // the next quarter second alike
      {0, 30, 0.05, true, "SADNESS"},  // in force: steady, whatever the penalty
      {75, 30, 0.05, true, "SADNESS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.penalty << " " << c.penalty_ticks << " " << c.seconds);
    fighter(2).penalty = c.penalty;
    fighter(2).penalty_ticks = c.penalty_ticks;
    // Replaces the HUD's time source with a fixed one, so the phase of the blink is set by the
    // case and not by how fast the test runs.
    hud_->clock = [&c] { return c.seconds; };
    ticks(1);
    const HudLayer::Label& label = hud_->side(2).sadness_label;
    EXPECT_EQ(label.visible, c.visible);
    if (c.text) {
      EXPECT_EQ(label.text, c.text);
      EXPECT_EQ(label.color, QColor(c.penalty_ticks > 0 ? 0xd440b6 : 0xff333d));
    }
    EXPECT_FALSE(hud_->side(1).sadness_label.visible);
  }
}

TEST_F(HudLayerTest, ACounterHitBlinksTwoTicksOnAndTwoOffAndABraceInTheOtherPhase) {
  sim::Game& game = world_.game();
  fighter(2).change_state("HurtGrounded");
  auto* hurt = dynamic_cast<sim::CharacterHurtState*>(fighter(2).current_state());
  // change_state() takes a name, so the cast confirms that the state entered has the type whose
  // flag is set next.
  ASSERT_NE(hurt, nullptr);
  hurt->counter = true;
  fighter(1).change_state("BraceHigh");
  auto* brace = dynamic_cast<sim::CounterAttack*>(fighter(1).current_state());
  ASSERT_NE(brace, nullptr);
  brace->bracing = true;
  // The labels blink only while no turn is open, so the pause has to be off for the loop.
  game.game_paused = false;
  // The counter label is on in ticks 0 and 1 of every four and off in 2 and 3. The brace label
  // takes the other two, so the pair is never on together while blinking.
  const bool counter_on[] = {true, true, false, false, true, true, false, false};
  for (std::int64_t tick = 0; tick < 8; ++tick) {
    SCOPED_TRACE(tick);
    game.real_tick = tick;
    ticks(1);
    // Side 1 landed it; side 2 shows nothing of the kind.
    EXPECT_EQ(hud_->side(1).counter_label.visible, counter_on[tick]);
    EXPECT_FALSE(hud_->side(2).counter_label.visible);
    EXPECT_EQ(hud_->side(1).brace_label.visible, !counter_on[tick]);
  }
  // While a turn is open both stay on.
  game.game_paused = true;
  // Tick 2 is in the counter label's off phase, so its being visible here comes from the open turn
  // alone.
  game.real_tick = 2;
  ticks(1);
  EXPECT_TRUE(hud_->side(1).counter_label.visible);
  EXPECT_TRUE(hud_->side(1).brace_label.visible);
}

TEST_F(HudLayerTest, TheAdvantageLabelFadesOverTheFirstTenTicksOfItsState) {
  sim::Fighter& f = fighter(1);
  auto* state = dynamic_cast<sim::CharacterState*>(f.current_state());
  ASSERT_NE(state, nullptr);
  struct Case {
    bool initiative;
    bool effect;
    std::int64_t tick;
    bool visible;
    double opacity;
  };
  // Opacity is 1 - tick / 10, so tick 3 gives 0.7 and tick 10 gives 0. The label still counts as
  // visible at 0; what hides it is a lack of initiative or of the effect flag.
  const Case cases[] = {
      {true, true, 0, true, 1.0},   {true, true, 3, true, 0.7},   {true, true, 10, true, 0.0},
      {false, true, 0, false, 1.0}, {true, false, 0, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.initiative << c.effect << " tick " << c.tick);
    f.initiative = c.initiative;
    state->initiative_effect_flag = c.effect;
    state->current_tick = c.tick;
    ticks(1);
    EXPECT_EQ(hud_->side(1).advantage_label.visible, c.visible);
    if (c.visible) {
      EXPECT_NEAR(hud_->side(1).advantage_label.opacity, c.opacity, 1e-9);
    }
    EXPECT_FALSE(hud_->side(2).advantage_label.visible);
  }
}

TEST_F(HudLayerTest, ABrokenGuardShowsOnTheSideThatBrokeIt) {
  world_.game().game_paused = true;
  // The flag sits on the fighter whose guard broke, and the label shows on the opponent's side.
  fighter(2).guard_broken_this_turn = true;
  ticks(1);
  EXPECT_TRUE(hud_->side(1).guard_break_label.visible);
  EXPECT_FALSE(hud_->side(2).guard_break_label.visible);
  fighter(2).guard_broken_this_turn = false;
  ticks(1);
  EXPECT_FALSE(hud_->side(1).guard_break_label.visible);
}

TEST_F(HudLayerTest, ASuperFreezeDimsTheScreenAndRedrawsOnlyTheSuperingFighterAboveIt) {
  std::vector<std::int64_t> drawn;
  // The HUD calls this while painting, once for each side it redraws, so the list records both
  // which sides and in what order.
  hud_->super_overlay = [&](QPainter& p, std::int64_t side) {
    drawn.push_back(side);
    p.fillRect(QRect(300, 200, 10, 10), Qt::white);
  };
  struct Case {
    const char* name;
    bool super_active;
    bool parry_freeze;
    bool p1_super;
    bool p2_super;
    bool dim;
    std::vector<std::int64_t> overlays;
  };
  // The dim needs an active super that isn't a parry freeze. The per-side flags alone do nothing,
  // as the first and last rows show with side 1's flag set.
  const Case cases[] = {
      {"no freeze", false, false, true, false, false, {}},
      {"side 1's super", true, false, true, false, true, {1}},
      {"both supers", true, false, true, true, true, {1, 2}},
      {"a parry freeze", true, true, true, false, false, {}},
  };
  sim::Game& game = world_.game();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.super_active = c.super_active;
    game.parry_freeze = c.parry_freeze;
    game.p1_super = c.p1_super;
    game.p2_super = c.p2_super;
    ticks(1);
    EXPECT_EQ(hud_->super_dim_visible(), c.dim);
    EXPECT_EQ(hud_->side(1).super_overlay_visible, c.dim && c.p1_super);
    EXPECT_EQ(hud_->side(2).super_overlay_visible, c.dim && c.p2_super);
    // Drops anything drawn during earlier cases, so the list holds the calls of the one render
    // below.
    drawn.clear();
    const QImage image = render(*hud_);
    EXPECT_EQ(drawn, c.overlays);
    // The overlay stands above the dim, undimmed.
    if (!c.overlays.empty()) {
      // (305, 205) is inside the 10 by 10 square filled at (300, 200). Pure white there means the
      // square went on after the dim, as a dim on top would darken it.
      EXPECT_EQ(QColor(image.pixel(305, 205)), QColor(Qt::white));
    }
  }
}

TEST(HudLayerNumbersTest, SuperEffectsPlayAt225OverTheFreezeLength) {
  struct Case {
    std::int64_t ticks;
    double scale;
  };
  // The scale is 225 / ticks, so 30 ticks give 7.5. A length of zero can't be divided by and falls
  // back to normal speed.
  for (const Case& c : {Case{15, 15.0}, Case{30, 7.5}, Case{45, 5.0}, Case{225, 1.0}, Case{0, 1.0}}) {
    SCOPED_TRACE(c.ticks);
    EXPECT_DOUBLE_EQ(HudLayer::super_speed_scale(c.ticks), c.scale);
  }
  EXPECT_DOUBLE_EQ(HudLayer::TRAIL_DRAIN_RATE, 25.0);
}

TEST_F(HudLayerTest, TheAirOptionCaptionIsTheFightersOwn) {
  EXPECT_EQ(hud_->side(1).air_movement_label, "Air Options");
  fighter(2).air_option_bar_name = "Jetpack Fuel";
  // The changed caption is checked after binding again, with the other side keeping the default.
  hud_->init(&world_.game());
  EXPECT_EQ(hud_->side(2).air_movement_label, "Jetpack Fuel");
  EXPECT_EQ(hud_->side(1).air_movement_label, "Air Options");
}

TEST_F(HudLayerTest, NamesComeFromTheMatchAndAStandInNameShowsTheCharacter) {
  sim::Game& game = world_.game();
  game.match_data.set("user_data",
                      engine::Dictionary{{"p1", "Alice"}, {"p2", "  Player "}, {"p1_color", "ff8800"}});
  engine::Dictionary chars;
  chars.set(1, engine::Dictionary{{"name", "res://characters/BaseChar"}});
  // Of a name with a prefix, the part after the double underscore is shown, here \"Sprinter\".
  chars.set(2, engine::Dictionary{{"name", "F-1a2b__Sprinter"}});
  game.match_data.set("selected_characters", chars);
  hud_->init(&game);
  EXPECT_EQ(hud_->side(1).username.text, "Alice");
  EXPECT_EQ(hud_->side(1).username.color, QColor(0xff8800));
  EXPECT_EQ(hud_->side(2).username.text, "Sprinter");
  EXPECT_EQ(hud_->side(2).username.color, QColor(0xebe7dc));
}

TEST_F(HudLayerTest, TheGhostBarsFollowTheGhostAndHideWithoutIt) {
  ticks(1);
  EXPECT_FALSE(hud_->side(1).ghost_health_bar.visible);
  // The test owns the ghost and the HUD keeps a plain pointer to it, so the HUD is told to let go
  // before the ghost is freed.
  std::unique_ptr<sim::Game> ghost = world_.game().make_ghost_game();
  ghost->get_player(1)->hp = 960;
  hud_->set_ghost(ghost.get());
  ticks(1);
  EXPECT_TRUE(hud_->side(1).ghost_health_bar.visible);
  // The ghost bar uses the same curve as the real one: 1500 * (960 / 1500)^1.5 = 1500 * 0.512 =
  // 768.
  EXPECT_NEAR(hud_->side(1).ghost_health_bar.value, 768.0, 0.01);
  hud_->set_ghost(nullptr);
  ticks(1);
  EXPECT_FALSE(hud_->side(1).ghost_health_bar.visible);
  EXPECT_DOUBLE_EQ(hud_->side(1).ghost_health_bar_trail.value, 0.0);
}

TEST_F(HudLayerTest, TheNextTurnLabelsMirrorTheGhostOnOneLineWhileTheOptionIsOn) {
  std::unique_ptr<sim::Game> ghost = world_.game().make_ghost_game();
  sim::GhostMarks p1;
  p1.actionable_label = "Ready\nin 12f";
  p1.hit_frame_label = "Hit @ 5f";
  sim::GhostMarks p2;
  p2.actionable_label = "Interrupt\nin 3f";
  // The marks are passed by pointer and read again at each tick, which is why clearing p1's text
  // further down reaches the HUD without another call. They must outlive the binding.
  hud_->set_ghost(ghost.get(), &p1, &p2);
  ticks(1);
  EXPECT_FALSE(hud_->side(1).next_turn_ready_label.visible);
  global_->show_next_turn_info_hud = true;
  ticks(1);
  // The line break in the ghost's label becomes a space, as the HUD has one line for it.
  EXPECT_EQ(hud_->side(1).next_turn_ready_label.text, "Ready in 12f");
  EXPECT_EQ(hud_->side(1).next_turn_hit_label.text, "Hit @ 5f");
  EXPECT_EQ(hud_->side(2).next_turn_ready_label.text, "Interrupt in 3f");
  // A hidden ghost label empties its mirror.
  EXPECT_FALSE(hud_->side(2).next_turn_hit_label.visible);
  p1.actionable_label.clear();
  ticks(1);
  EXPECT_EQ(hud_->side(1).next_turn_ready_label.text, "");
  EXPECT_FALSE(hud_->side(1).next_turn_ready_label.visible);
  hud_->set_ghost(nullptr);
  ticks(1);
  EXPECT_EQ(hud_->side(1).next_turn_hit_label.text, "");
}

TEST_F(HudLayerTest, TheHealthFillFollowsTheFightersArmour) {
  struct Case {
    bool armor;
    bool projectile_armor;
    HudLayer::HealthFill fill;
  };
  // With both kinds of armour, the full armour look wins over the projectile one.
  for (const Case& c :
       {Case{false, false, HudLayer::HealthFill::Plain}, Case{true, false, HudLayer::HealthFill::Armor},
        Case{false, true, HudLayer::HealthFill::ProjectileArmor},
        Case{true, true, HudLayer::HealthFill::Armor}}) {
    SCOPED_TRACE(::testing::Message() << c.armor << c.projectile_armor);
    fighter(2).has_hyper_armor = c.armor;
    fighter(2).has_projectile_armor_flag = c.projectile_armor;
    ticks(1);
    EXPECT_EQ(hud_->side(2).health_fill, c.fill);
    EXPECT_EQ(hud_->side(1).health_fill, HudLayer::HealthFill::Plain);
  }
}

TEST_F(HudLayerTest, TheHudChangesNothingInTheMatch) {
  world_.run_to_turn();
  // The match is mid-play at an open turn, so the hash covers a state with real content. Ticks and
  // a paint follow, as neither may write to the match.
  const std::uint32_t before = sim::match_state_hash(world_.game());
  global_->show_health_count = true;
  ticks(10);
  (void)render(*hud_);
  EXPECT_EQ(sim::match_state_hash(world_.game()), before);
}

// ---- The meters that draw themselves ----

TEST(ComboCounterTest, OneHitDrawsNothingAndTwelveDrawsItsDigitsASpacingApart) {
  ComboCounter counter;
  // Room for three digits, so the check can also show that the third place stays empty after
  // \"12\".
  counter.resize(ComboCounter::SPACING * 3, ComboCounter::DIGIT_HEIGHT);
  counter.set_combo("1");
  const QImage one = render(counter);
  QImage blank(one.size(), one.format());
  blank.fill(Qt::transparent);
  EXPECT_EQ(one, blank);
  counter.set_combo("12");
  const QImage twelve = render(counter);
  const QRect cell(0, 0, ComboCounter::DIGIT_WIDTH, ComboCounter::DIGIT_HEIGHT);
  // Comparing the whole cell also shows that the second digit doesn't spill into the first one's
  // place.
  EXPECT_EQ(twelve.copy(cell), counter.digit(1));
  EXPECT_EQ(twelve.copy(cell.translated(ComboCounter::SPACING, 0)), counter.digit(2));
  EXPECT_NE(counter.digit(1), counter.digit(2));
  EXPECT_EQ(twelve.copy(cell.translated(2 * ComboCounter::SPACING, 0)), blank.copy(cell));
}

// One row of pips to test: which meter, which side, and the edge it counts from. Air options run
// from the right for side 1 and from the left for side 2; feints run the other way round.
struct PipCase {
  const char* name;
  bool feints;
  std::int64_t side;
  bool from_left;  // where the row must start
};

class PipRowTest : public HudLayerTest, public ::testing::WithParamInterface<PipCase> {};

TEST_P(PipRowTest, TwoPipsStandSixAndTwentyPixelsFromTheirEdge) {
  const PipCase& c = GetParam();
  sim::Fighter& f = fighter(c.side);
  // Both counts are set, so the same body serves either kind of meter.
  f.air_movements_left = 2;
  f.feints = 2;
  PipDisplay* display = c.feints ? static_cast<PipDisplay*>(hud_->feint_display(c.side))
                                 : static_cast<PipDisplay*>(hud_->air_movement_display(c.side));
  const QImage image = render(*display);
  const int w = image.width();
  const int y = image.height() / 2;
  // Reads opacity at a distance from the edge the row starts at, so one set of distances fits both
  // directions.
  const auto at = [&](int from_edge) {
    return qAlpha(image.pixel(c.from_left ? from_edge : w - from_edge, y));
  };
  EXPECT_GT(at(6), 200);
  EXPECT_GT(at(20), 200);
  // 13 is midway between the pips at 6 and 20, and 34 is one more step of 14, where a third pip
  // would stand.
  EXPECT_EQ(at(13), 0);
  EXPECT_EQ(at(34), 0);
  // Mirrored from the other edge there is nothing.
  EXPECT_EQ(qAlpha(image.pixel(c.from_left ? w - 6 : 6, y)), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PipRowTest,
                         ::testing::Values(PipCase{"Side1Air", false, 1, false},
                                           PipCase{"Side2Air", false, 2, true},
                                           PipCase{"Side1Feints", true, 1, true},
                                           PipCase{"Side2Feints", true, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudLayerTest, AnAirOptionBarReplacesThePips) {
  sim::Fighter& f = fighter(1);
  f.use_air_option_bar = true;
  f.air_option_bar = 30;
  f.air_option_bar_max = 60;
  // Three movements are left, yet the bar must show instead of pips because the fighter asks for
  // it.
  f.air_movements_left = 3;
  AirMovementDisplay* display = hud_->air_movement_display(1);
  display->refresh();
  EXPECT_TRUE(display->bar_visible());
  EXPECT_EQ(display->bar_value(), 30);
  EXPECT_EQ(display->bar_max(), 60);
  const QImage image = render(*display);
  // Half full from the right: the left end of the bar is empty.
  EXPECT_NE(image.pixel(image.width() - 6, image.height() / 2), image.pixel(6, image.height() / 2));
  EXPECT_EQ(QColor(image.pixel(image.width() - 6, image.height() / 2)), display->circle_color());
}

TEST_F(HudLayerTest, ABurstAvailableFillsTheMeterWithTheReadyLook) {
  sim::Fighter& f = fighter(2);
  BurstMeter* meter = hud_->burst_meter(2);
  f.bursts_available = 0;
  // The exact 0.25 checked below relies on the maximum being a multiple of 4, as this is an
  // integer division.
  f.burst_meter = sim::Fighter::MAX_BURST_METER / 4;
  meter->refresh();
  EXPECT_DOUBLE_EQ(meter->value(), 0.25);
  EXPECT_EQ(meter->fill(), BurstMeter::Fill::Charging);
  EXPECT_TRUE(meter->ready_label()->isHidden());
  f.bursts_available = 1;
  meter->refresh();
  // An available burst fills the meter whatever its charge, which is still a quarter here.
  EXPECT_DOUBLE_EQ(meter->value(), 1.0);
  EXPECT_EQ(meter->fill(), BurstMeter::Fill::Ready);
  EXPECT_FALSE(meter->ready_label()->isHidden());
}

// Counts a widget's paints.
class PaintCount : public QObject {
 public:
  int paints = 0;

 protected:
  // Counts the paint and hands the event on through the base class, which doesn't stop it, so the
  // meter still draws itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

TEST_F(HudLayerTest, TheMetersRepaintOnlyWhenWhatTheyShowChanges) {
  hud_->show();
  ticks(1);
  // Delivers the first paints after showing, so they aren't counted against the first meter.
  QCoreApplication::processEvents();
  sim::Fighter& f = fighter(1);
  const struct {
    const char* name;
    QWidget* meter;
    std::function<void()> change;
  } cases[] = {
      {"burst", hud_->burst_meter(1), [&f] { f.burst_meter = sim::Fighter::MAX_BURST_METER / 3; f.bursts_available = 0; }},
      {"feints", hud_->feint_display(1), [&f] { f.feints = f.feints > 0 ? f.feints - 1 : 1; }},
      {"air options", hud_->air_movement_display(1), [&f] { f.air_movements_left = f.air_movements_left > 0 ? f.air_movements_left - 1 : 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaintCount count;
    c.meter->installEventFilter(&count);
    ticks(5);
    // Qt posts a repaint request as an event, so the queue has to be emptied before the count says
    // anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0);
    c.change();
    ticks(1);
    QCoreApplication::processEvents();
    EXPECT_GT(count.paints, 0);
    c.meter->removeEventFilter(&count);
  }
}

}  // namespace
}  // namespace app
