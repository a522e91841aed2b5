/*
 * Checks what super moves, cancels, taunts and forfeits cost or give, and at which moment.
 * add_super_states puts the states under test on a fighter's state machine, and the fixture
 * records the freeze lengths announced by super_started. The moment matters: bars and super
 * effects come with a state's first tick, while the prediction flash and the burst cost come with
 * entering it. That is why some tests use start(), which enters and ticks once, and others call
 * change_state and step separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/states/Forfeit.h"
#include "sim/states/ForfeitExplosion.h"
#include "sim/states/InstantCancel.h"
#include "sim/states/MovementStateFixture.h"
#include "sim/states/SuperMove.h"
#include "sim/states/Taunt.h"
#include "sim/states/WhiffInstantCancel.h"

namespace sim::test {
namespace {

// The names given here are the ones the tests pass to change_state. "Taunt" gets 60 frames because
// it has to live past frame 44; the other timed states need just a few ticks.
void add_super_states(StateMachine& m) {
  m.create_child<CharacterState>("Move").anim_length = 10;
  m.create_child<SuperMove>("Super").anim_length = 10;
  m.create_child<InstantCancel>("InstantCancel").anim_length = 10;
  auto& whiff = m.create_child<WhiffInstantCancel>("WhiffInstantCancel");
  whiff.anim_length = 10;
  whiff.super_level = 0;  // scene data: this cancel spends burst meter only
  // This state and "FastInstantCancel" are set up exactly like "Move". When an instant cancel is
  // refused out of them but allowed out of "Move", the name makes the difference.
  m.create_child<CharacterState>("Burst").anim_length = 10;
  m.create_child<CharacterState>("FastInstantCancel").anim_length = 10;
  m.create_child<Taunt>("Taunt").anim_length = 60;
  m.create_child<Forfeit>("Forfeit").anim_length = 10;
  m.create_child<ForfeitExplosion>("ForfeitExplosion").endless = true;
}

class SuperStates : public ::testing::Test {
 protected:
  // The lambda writes to freezes, which is declared below; that works because the constructor body
  // runs after all the members exist.
  SuperStates() {
    f.super_started.connect([this](std::int64_t ticks) { freezes.push_back(ticks); });
  }

  MovementPair pair{add_super_states};
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;
  std::vector<std::int64_t> freezes;

  // Clearing the partial meter leaves whole bars and nothing else, so the counts expected
  // afterwards are exact.
  void give_bars(std::int64_t bars) {
    f.supers_available = bars;
    f.super_meter = 0;
  }
  // Enters the state and runs its first tick.
  void start(const std::string& name) {
    f.change_state(name);
    // Throws away the sounds made on entry, so the next take_sounds returns those of the first
    // tick alone.
    pair.take_sounds(f);
    MovementPair::step(f);
  }
};

TEST_F(SuperStates, EveryMoveSpendsItsBarsAndPlaysItsEffectAtItsFirstTick) {
  // level is the number of bars a move requires and used the number it spends, with -1 meaning as
  // many as it requires. A level of 1 with used at 0 needs a bar in stock but leaves it there.
  struct Case {
    const char* what;
    std::int64_t level;
    std::int64_t used;
    bool effect;
    bool force;
    bool scale;
    std::int64_t bars_spent;
    const char* sound;  // empty: no effect
    std::int64_t combo_supers;
  };
  // The sound follows the level: "Super" at two bars, "Ex1" at one, unless the super effect is
  // forced, which gives "Super" at one bar too. combo_supers rises when the move both spends bars
  // and scales: the third row spends without scaling, the fourth scales without spending, and both
  // stay at 0.
  const Case cases[] = {
      {"two bars, super effect", 2, -1, true, false, true, 2, "Super", 1},
      {"one bar, EX effect", 1, -1, true, false, true, 1, "Ex1", 1},
      {"forced super effect", 1, -1, false, true, false, 1, "Super", 0},
      {"needs a bar, spends none", 1, 0, false, false, true, 0, "", 0},
      {"an ordinary move", 0, -1, false, false, false, 0, "", 0},
  };
  auto& move = MovementPair::state<CharacterState>(f, "Move");
  for (const Case& c : cases) {
    move.super_level_ = c.level;
    move.supers_used_ = c.used;
    move.super_effect_ = c.effect;
    move.force_super_effect = c.force;
    move.scale_combo_meter_ = c.scale;
    move.super_freeze_ticks_ = 12;
    // The cases share one fighter, so bars, combo count and recorded freezes are put back before
    // each.
    give_bars(3);
    f.combo_supers = 0;
    freezes.clear();
    EXPECT_TRUE(move.is_usable()) << c.what;
    start("Move");
    EXPECT_EQ(f.supers_available, 3 - c.bars_spent) << c.what;
    EXPECT_EQ(f.combo_supers, c.combo_supers) << c.what;
    const std::vector<std::string> sounds = pair.take_sounds(f);
    // An empty sound marks a move without effect, which must not freeze either.
    if (std::string(c.sound).empty()) {
      EXPECT_TRUE(freezes.empty()) << c.what;
      EXPECT_TRUE(sounds.empty()) << c.what;
    } else {
      EXPECT_EQ(freezes, std::vector<std::int64_t>{12}) << c.what;
      EXPECT_EQ(sounds, std::vector<std::string>{c.sound}) << c.what;
    }
  }
  // The case of is_usable that the table leaves out: a bar is required and none is in stock.
  move.super_level_ = 1;
  give_bars(0);
  EXPECT_FALSE(move.is_usable());
}

TEST_F(SuperStates, AMoveThatReentersItselfPaysOnEveryEntry) {
  auto& move = MovementPair::state<CharacterState>(f, "Move");
  move.super_level_ = 1;
  give_bars(3);
  start("Move");
  MovementPair::step(f, 2);
  // Enters "Move" while it is still running. Each entry pays on its own first tick, so 3 bars
  // become 1; a paid mark left over from the first entry would leave 2.
  start("Move");
  EXPECT_EQ(f.supers_available, 1);
}

TEST_F(SuperStates, SuperMoveUsesItsOwnSettings) {
  auto& super_move = MovementPair::state<SuperMove>(f, "Super");
  // SuperMove is configured through super_level, not through the super_level_ that the plain move
  // uses above. Two bars are needed, so one is refused and three leave one.
  super_move.super_level = 2;
  give_bars(1);
  EXPECT_FALSE(super_move.is_usable());
  give_bars(3);
  EXPECT_TRUE(super_move.is_usable());
  start("Super");
  EXPECT_EQ(f.supers_available, 1);
  EXPECT_EQ(f.combo_supers, 1);
  // The test sets no freeze length, so 15 is the state's own default.
  EXPECT_EQ(freezes, std::vector<std::int64_t>{15});
  EXPECT_EQ(pair.take_sounds(f), std::vector<std::string>{"Super"});
}

TEST_F(SuperStates, InstantCancelNeedsALandedHitOrACombo) {
  struct Case {
    const char* what;
    const char* from;
    std::string last_hit;
    std::int64_t combo;
    std::int64_t bars;
    bool usable;
  };
  // Either a hit on the opponent or a running combo is enough, and a bar is needed on top. The
  // last two rows meet every one of these conditions and are refused because of the state the
  // fighter is in.
  const Case cases[] = {
      {"after hitting the opponent", "Move", "P2", 0, 1, true},
      {"in a combo", "Move", "", 2, 1, true},
      {"neutral whiff", "Move", "", 0, 1, false},
      {"without a bar", "Move", "P2", 2, 0, false},
      {"out of a burst", "Burst", "P2", 2, 1, false},
      {"out of another instant cancel", "FastInstantCancel", "P2", 2, 1, false},
  };
  auto& cancel = MovementPair::state<InstantCancel>(f, "InstantCancel");
  for (const Case& c : cases) {
    f.change_state(c.from);
    // Written after the state change, so these values hold when is_usable is asked, whatever
    // entering the state did to them.
    f.last_object_hit = c.last_hit;
    f.combo_count = c.combo;
    give_bars(c.bars);
    EXPECT_EQ(cancel.is_usable(), c.usable) << c.what;
  }
}

TEST_F(SuperStates, InstantCancelFlashesThePredictionAndSpendsABar) {
  std::vector<std::int64_t> predictions;
  f.predicted.connect([&](std::int64_t ticks) { predictions.push_back(ticks); });
  give_bars(2);
  // Not start(), because that would discard the "Predict" sound. The flash and the sound are
  // checked before any tick, the bar after the first one.
  f.change_state("InstantCancel");
  EXPECT_EQ(predictions, std::vector<std::int64_t>{7});
  EXPECT_EQ(pair.take_sounds(f), std::vector<std::string>{"Predict"});
  MovementPair::step(f);
  EXPECT_EQ(f.supers_available, 1);
}

TEST_F(SuperStates, WhiffInstantCancelCostsThreeQuartersOfABurstMeter) {
  EXPECT_EQ(WhiffInstantCancel::BURST_COST, 1125);
  struct Case {
    const char* what;
    bool blocked;
    bool parried;
    std::int64_t stored;
    std::int64_t meter;
    bool usable;
    std::int64_t meter_after;
  };
  // A stored burst counts as 1500 meter: 1500 - 1125 leaves 375. From the meter alone 1125 is just
  // enough and 1124 is not. Having been blocked or parried rules the cancel out even with a burst
  // in stock.
  const Case cases[] = {
      {"a stored burst", false, false, 1, 0, true, 375},
      {"just enough meter", false, false, 0, 1125, true, 0},
      {"one short", false, false, 0, 1124, false, 0},
      {"after a block", true, false, 1, 0, false, 0},
      {"after a parry", false, true, 1, 0, false, 0},
  };
  auto& cancel = MovementPair::state<WhiffInstantCancel>(f, "WhiffInstantCancel");
  for (const Case& c : cases) {
    f.change_state("Move");
    give_bars(0);
    f.got_blocked = c.blocked;
    f.got_parried = c.parried;
    f.bursts_available = c.stored;
    f.burst_meter = c.meter;
    ASSERT_EQ(cancel.is_usable(), c.usable) << c.what;
    // A refused cancel is not entered, so meter_after has no meaning in those rows.
    if (!c.usable) continue;
    f.change_state("WhiffInstantCancel");
    EXPECT_EQ(f.bursts_available, 0) << c.what;
    EXPECT_EQ(f.burst_meter, c.meter_after) << c.what;
  }
}

TEST_F(SuperStates, TauntGivesABarOnlyAtFrame44) {
  f.super_meter = 0;
  f.supers_available = 0;
  f.change_state("Taunt");
  // The first step after entering runs frame 0, so 44 steps stop just short of the frame that
  // pays.
  MovementPair::step(f, 44);  // frames 0 to 43
  EXPECT_EQ(f.get_total_super_meter(), 0);
  // Leaving at the last possible moment must lose the reward: the step that follows would have
  // been frame 44.
  f.change_state("Move");  // cancelled before frame 44
  MovementPair::step(f);
  EXPECT_EQ(f.get_total_super_meter(), 0);

  f.change_state("Taunt");
  // The frames count from the new entry, so it takes all 45 steps again and not the one that was
  // missing.
  MovementPair::step(f, 45);
  EXPECT_EQ(f.get_total_super_meter(), Fighter::MAX_SUPER_METER);
}

TEST_F(SuperStates, ForfeitIsOfferedByTheOptionAndOnlineOnlyToTheLocalPlayer) {
  struct Case {
    const char* what;
    bool online;
    std::int64_t local_player;
    bool option;
    bool usable;
  };
  // Offline the local player's number does not matter: the first row has it at 2 and the first
  // fighter may still forfeit. Online it has to match the fighter, and in both modes the option
  // must be on.
  const Case cases[] = {
      {"offline, option on", false, 2, true, true},
      {"offline, option off", false, 1, false, false},
      {"online, own fighter", true, 1, true, true},
      {"online, the remote player's fighter", true, 2, true, false},
      {"online, own fighter, option off", true, 1, false, false},
  };
  auto& forfeit = MovementPair::state<Forfeit>(f, "Forfeit");
  for (const Case& c : cases) {
    f.presentation_session.online = c.online;
    f.presentation_session.local_player_id = c.local_player;
    f.presentation_session.forfeit_buttons_enabled = c.option;
    EXPECT_EQ(forfeit.is_usable(), c.usable) << c.what;
  }
}

TEST_F(SuperStates, ForfeitMarksTheFighterAndTheExplosionEndsItsHealth) {
  f.hp = 900;
  f.change_state("Forfeit");
  EXPECT_TRUE(f.will_forfeit);
  // Entering "Forfeit" just sets the mark; health goes to 0 and the sprite is hidden in the first
  // tick of this state. Entry sounds are dropped first, so "HitBass" is known to belong to that
  // tick.
  f.change_state("ForfeitExplosion");
  pair.take_sounds(f);
  MovementPair::step(f);
  EXPECT_EQ(f.hp, 0);
  EXPECT_FALSE(f.view.sprite_visible);
  EXPECT_EQ(pair.take_sounds(f), std::vector<std::string>{"HitBass"});
  EXPECT_EQ(other.hp, other.MAX_HEALTH);
}

}  // namespace
}  // namespace sim::test
