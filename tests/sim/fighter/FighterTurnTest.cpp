/*
 * Checks how a fighter takes its turn and then ticks. A choice is queued with
 * on_action_selected(), tick_before() consumes it, records it in the match's replay_frames and
 * enters or holds a state, and tick() then advances that state. In playback the record of the
 * current tick takes the place of the queued choice. A fake service object stands in for the match
 * loop, so a test can switch playback on and see forfeits. The later tests cover the tick's
 * countdowns, the interrupt handlers, and the comparison of lowest_tick values that decides
 * advantage and initiative.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/fighter/FighterFixture.h"
#include "sim/object/MatchContext.h"
#include "sim/state/ObjectState.h"

namespace sim::test {
namespace {

using engine::Dictionary;
using engine::Variant;

// The match loop, replay store and online layer as far as the turn step asks them.
class RecordingServices : public FighterServices {
 public:
  bool playback() const override { return playing; }
  void forfeit(std::int64_t side) override { forfeits.push_back(side); }
  // Answers for one exact side and tick and gives a nil Variant for any other, so a lookup at the
  // wrong tick shows up as a missing emote.
  Variant recorded_emote(std::int64_t side, std::int64_t tick) const override {
    return side == emote_side && tick == emote_tick ? Variant(emote_text) : Variant();
  }

  bool playing = false;
  std::vector<std::int64_t> forfeits;
  std::int64_t emote_side = 0;
  std::int64_t emote_tick = -1;
  std::string emote_text;
};

// A move whose continue handler counts its calls.
class CountingMove : public CharacterState {
  STILLFRAME_NODE(CountingMove)
  CountingMove() = default;
  explicit CountingMove(std::string name) : CharacterState(std::move(name)) {}
  // Both handlers do nothing but count, which lets a test tell a held move from one interrupted on
  // the opponent's turn.
  void on_continue() override { ++continues; }
  void opponent_turn_interrupt() override { ++opponent_turn_interrupts; }
  int continues = 0;
  int opponent_turn_interrupts = 0;
};

// The moves of the hold rules: a backdash and a parry held on the opponent's turn, a move with a
// restart of its own, and a long attack that is held through its own turn.
void add_hold_moves(StateMachine& machine, std::int64_t side) {
  // The basic moves supply Idle, Punch and the others that the hold moves fall back on or are
  // compared with.
  add_basic_moves(machine, side);
  add_move(machine, "DashBackward", 10).interruptible_on_opponent_turn = true;
  add_move(machine, "ParryHigh", 10).interruptible_on_opponent_turn = true;
  CharacterState& guard = add_move(machine, "Guard", 10);
  guard.interruptible_on_opponent_turn = true;
  // When held, Guard restarts as ParryHigh and not as itself.
  guard.hold_restart = "ParryHigh";
  // Created directly because it has to be a CountingMove, so its length, fallback and interrupt
  // groups are set by hand. Its twenty ticks outlast the few that the tests run.
  auto& slam = machine.create_child<CountingMove>("Slam");
  slam.anim_length = 20;
  slam.fallback_state = "Idle";
  slam.interrupt_from_string = "Grounded";
  slam.interrupt_into_string = "Grounded";
}

class FighterTurnStep : public ::testing::Test {
 protected:
  // Both fighters share one service object, and the turn is already open when a test body starts,
  // so a test may queue an action without calling open_turn().
  FighterTurnStep() {
    for (Fighter* f : {pair.p1, pair.p2}) f->services = &services;
    open_turn();
  }

  // What the match does before a turn step: the turn is open, lowest_tick is reset.
  void open_turn() {
    // Opens the turn of P1 alone, while lowest_tick is reset on both sides because advantage
    // compares the two.
    p1.state_interruptable = true;
    p1.lowest_tick = -1;
    p2.lowest_tick = -1;
  }
  // One turn step of P1 with this action.
  void take(const std::string& action, const Variant& data = {}, const Variant& extra = {}) {
    open_turn();
    // A refused action fails the test and leaves take() before the turn step, but GoogleTest then
    // continues in the calling test body.
    ASSERT_TRUE(p1.on_action_selected(action, data, extra));
    p1.tick_before();
  }
  // Records are kept by side and then by tick. A side or tick without a record reads as nil, which
  // the tests use to show that nothing was written.
  Variant recorded(std::int64_t side, std::int64_t tick) const {
    const Variant frames = pair.world.match->replay_frames.get(side);
    return frames.is_dictionary() ? frames.as_dictionary().get(tick) : Variant();
  }
  std::string state_name() const { return p1.current_state()->get_name(); }

  // Declared before pair so that it is destroyed after it: both fighters hold a pointer to this
  // object.
  RecordingServices services;
  FighterPair pair{{}, add_hold_moves};
  Fighter& p1 = *pair.p1;
  Fighter& p2 = *pair.p2;
};

TEST_F(FighterTurnStep, ConsumesRecordsAndEntersTheQueuedAction) {
  p1.current_tick = 12;
  take("Punch");
  EXPECT_EQ(state_name(), "Punch");
  EXPECT_EQ(p1.actions, 1);
  // Data and extra that were not given are still recorded, as empty values under their keys.
  EXPECT_EQ(recorded(1, 12), Variant(Dictionary{{"action", "Punch"}, {"data", {}}, {"extra", {}}}));
  EXPECT_TRUE(p1.queued_action.empty());
  EXPECT_FALSE(p1.was_my_turn);
  EXPECT_EQ(p1.last_input.get("action"), Variant("Punch"));
  // The new state has not ticked yet.
  EXPECT_EQ(p1.lowest_tick, -1);
}

TEST_F(FighterTurnStep, ARecordAtTheSameTickIsReplaced) {
  // A turn step does not advance current_tick, so both actions are recorded at tick 0 and the
  // second overwrites the first.
  take("Punch");
  take("Idle");
  EXPECT_EQ(recorded(1, 0).as_dictionary().get("action"), Variant("Idle"));
  EXPECT_EQ(pair.world.match->replay_frames.get(1).as_dictionary().size(), 1u);
}

TEST_F(FighterTurnStep, UndoIsCountedButNeitherRecordedNorEntered) {
  p1.was_my_turn = true;
  // Queued without take() so that was_my_turn and the queued extra can be followed. The step
  // counts the action and then stops: the options stay queued, the steering in them is not
  // applied, and lowest_tick keeps its reset value.
  ASSERT_TRUE(p1.on_action_selected("Undo", {}, Dictionary{{"DI", Dictionary{{"x", 5}, {"y", 5}}}}));
  p1.lowest_tick = -1;
  p1.tick_before();
  EXPECT_EQ(p1.actions, 1);
  EXPECT_TRUE(recorded(1, 0).is_nil());
  EXPECT_EQ(state_name(), "Idle");
  EXPECT_TRUE(p1.was_my_turn);
  EXPECT_TRUE(p1.queued_extra.is_dictionary());
  EXPECT_EQ(p1.lowest_tick, -1);
  EXPECT_EQ(p1.current_di, FixedVec2());
}

TEST_F(FighterTurnStep, ASecondForfeitIsConsumedAsContinue) {
  take("Forfeit");
  EXPECT_TRUE(p1.forfeit_flag);
  // A later tick gives the second Forfeit a record of its own. Written as Continue, it makes a
  // playback give up once, just as the live match did.
  p1.current_tick = 5;
  take("Forfeit");
  EXPECT_EQ(recorded(1, 5).as_dictionary().get("action"), Variant("Continue"));
  EXPECT_EQ(p1.actions, 2);
  EXPECT_EQ(state_name(), "Idle");
  // The match gave up for this side at the first, as its playback will.
  EXPECT_EQ(services.forfeits, std::vector<std::int64_t>{1});
}

TEST_F(FighterTurnStep, AGhostRecordsNothing) {
  // A ghost still enters the chosen state; what it leaves out is the replay record.
  p1.is_ghost = true;
  take("Punch");
  EXPECT_EQ(state_name(), "Punch");
  EXPECT_TRUE(recorded(1, 0).is_nil());
}

TEST_F(FighterTurnStep, OptionsWithoutAnActionResetBothTurnCountersAndEnterNothing) {
  p1.turn_frames = 7;
  p2.turn_frames = 4;
  // An empty action name carries options alone. They are applied and kept in last_input, but no
  // action is counted and the current state runs on.
  take("", {}, Dictionary{{"DI", Dictionary{{"x", 40}, {"y", -70}}}});
  EXPECT_EQ(p1.turn_frames, 0);
  EXPECT_EQ(p2.turn_frames, 0);
  EXPECT_EQ(state_name(), "Idle");
  EXPECT_EQ(p1.actions, 0);
  EXPECT_EQ(p1.current_di, (FixedVec2{Fixed::from_int(40), Fixed::from_int(-70)}));
  EXPECT_EQ(p1.last_input.get("extra").as_dictionary().get("DI").as_dictionary().get("x"), Variant(40));
}

TEST_F(FighterTurnStep, TurnOptionsSetSteeringNudgeReversalAndFeint) {
  p1.on_action_selected(
      "Punch", {}, Dictionary{{"DI", Dictionary{{"x", 40}, {"y", -70}}}, {"reverse", true}, {"feint", true}});
  p1.tick_before();
  EXPECT_EQ(p1.current_di, (FixedVec2{Fixed::from_int(40), Fixed::from_int(-70)}));
  // The nudge is a fifth of the steering: 40 / 5 = 8 and -70 / 5 = -14.
  EXPECT_EQ(p1.current_nudge, (FixedVec2{Fixed::from_int(8), Fixed::from_int(-14)}));
  EXPECT_TRUE(p1.reverse_state);
  EXPECT_TRUE(p1.ghost_reverse);
  EXPECT_TRUE(p1.feinting);
  // The feint costs one, and the flag is set on the entered state as well as on the fighter.
  EXPECT_EQ(p1.feints, 1);
  EXPECT_TRUE(dynamic_cast<CharacterState*>(p1.current_state())->feinting);

  // Options without a feint end it; steering off zeroes the steering and keeps the nudge.
  p1.di_enabled = false;
  // Steering of 10, 10 would give a nudge of 2, 2. The old 8, -14 survives because steering that
  // is switched off does not touch it.
  take("Idle", {}, Dictionary{{"DI", Dictionary{{"x", 10}, {"y", 10}}}});
  EXPECT_FALSE(p1.feinting);
  EXPECT_EQ(p1.current_di, FixedVec2());
  EXPECT_EQ(p1.current_nudge, (FixedVec2{Fixed::from_int(8), Fixed::from_int(-14)}));
}

TEST_F(FighterTurnStep, ContinueFollowsTheHoldRules) {
  struct Case {
    const char* start;
    bool my_turn;
    const char* expected;
    bool same_data;
  };
  const Case cases[] = {
      {"DashBackward", false, "Wait", false},   // forced
      {"ParryHigh", false, "ParryHigh", true},  // restarts with its data
      {"Guard", false, "ParryHigh", true},      // its own restart
      {"Slam", false, "Slam", false},           // held: keeps running
      {"Slam", true, "Idle", false},            // held through its own turn: moves on
  };
  for (const Case& c : cases) {
    // A new pair for each row, so the state, turn flags and call counts of one row cannot affect
    // the next.
    FighterPair fresh{{}, add_hold_moves};
    Fighter& f = *fresh.p1;
    const Dictionary data{{"x", 3}, {"y", 0}};
    f.change_state(c.start, data);
    f.tick();
    StateInterface* before = f.current_state();
    // This flag separates the two Slam rows: held on the opponent's turn it keeps running, held
    // through its own turn it goes to its fallback, Idle.
    f.was_my_turn = c.my_turn;
    f.state_interruptable = true;
    ASSERT_TRUE(f.on_action_selected("Continue")) << c.start;
    f.tick_before();
    EXPECT_EQ(f.current_state()->get_name(), c.expected) << c.start;
    if (c.same_data) {
      EXPECT_EQ(f.current_state()->data, Variant(data)) << c.start;
    }
    // Picks out the row where the move is truly held. ParryHigh also keeps its name, but it
    // restarts, which its same_data flag marks; a held move instead gets one on_continue() call.
    if (std::string(c.expected) == c.start && !c.same_data) {
      EXPECT_EQ(f.current_state(), before) << c.start;
      EXPECT_EQ(dynamic_cast<CountingMove*>(before)->continues, 1) << c.start;
    }
    // The input stays Continue even where the rules entered another state, such as Wait for the
    // backdash.
    EXPECT_EQ(f.last_input.get("action"), Variant("Continue")) << c.start;
  }
}

TEST_F(FighterTurnStep, AFeintFollowedByAHoldSpawnsTheFeintEffectAndCanBeParried) {
  take("Slam", {}, Dictionary{{"feint", true}});
  ASSERT_TRUE(p1.feinting);
  p1.tick();
  // Empties the event list, so the search below sees only what the following turn steps add.
  pair.world.match->take_events();
  take("Continue");
  EXPECT_TRUE(p1.feint_parriable);
  EXPECT_TRUE(p1.feinted_last);
  bool spawned = false;
  for (const PresentationEvent& event : pair.world.match->events()) {
    spawned = spawned || event.name == "res://fx/FeintEffect";
  }
  EXPECT_FALSE(spawned);  // the hold kept the state: nothing was entered

  // The feint was marked during the hold, and its effect appears now that a new state is entered.
  take("Punch");
  for (const PresentationEvent& event : pair.world.match->events()) {
    spawned = spawned || event.name == "res://fx/FeintEffect";
  }
  EXPECT_TRUE(spawned);
}

TEST_F(FighterTurnStep, BlockAdvantageIsPaidAsHitlag) {
  p1.hitlag_ticks = 5;
  p1.blocked_hitbox_plus_frames = 3;
  // The block advantage replaces the remaining hitlag and is not added to it: 5 becomes 3, not 8,
  // and the advantage is used up.
  take("Punch");
  EXPECT_EQ(p1.hitlag_ticks, 3);
  EXPECT_EQ(p1.blocked_hitbox_plus_frames, 0);

  // With no advantage left to pay and the last turn a block, the 5 ticks stay as they are and the
  // step just clears the flag.
  p1.hitlag_ticks = 5;
  p1.last_turn_block = true;
  take("Idle");
  EXPECT_EQ(p1.hitlag_ticks, 5);
  EXPECT_FALSE(p1.last_turn_block);
}

TEST_F(FighterTurnStep, TheBufferReplaysTheLastInput) {
  take("Punch", {}, Dictionary{{"DI", Dictionary{{"x", 1}, {"y", 2}}}});
  p1.load_last_input_into_buffer();
  p1.use_buffer();
  // Leaves Punch first, so finding it again after the step proves that the buffer entered it.
  p1.change_state("Idle");
  p1.lowest_tick = -1;
  p1.tick_before();  // nothing queued: the buffer supplies the turn
  EXPECT_EQ(state_name(), "Punch");
  EXPECT_TRUE(p1.used_buffer);
  EXPECT_FALSE(p1.use_buffer_flag);
  EXPECT_TRUE(p1.buffered_input.empty());
  EXPECT_EQ(p1.previous_input.get("action"), Variant("Punch"));
  // used_buffer describes the turn just taken and is cleared by the next tick, while the
  // use_buffer_flag request was already cleared in the turn step.
  p1.tick();
  EXPECT_FALSE(p1.used_buffer);
}

TEST_F(FighterTurnStep, ThePreviousInputFollowsTheLastInputAsACopyOfItsOwn) {
  take("Punch", {}, Dictionary{{"DI", Dictionary{{"x", 1}, {"y", 2}}}});
  // Goes down through nested dictionaries, which share storage when they are merely assigned. A
  // shallow copy of the input would let the change made below show through.
  const auto di_x = [](const Dictionary& input) {
    return input.get("extra").as_dictionary().get("DI").as_dictionary().get("x");
  };
  p1.tick_before();  // nothing new queued: the input of the turn becomes the previous one
  EXPECT_EQ(p1.previous_input.get("action"), Variant("Punch"));
  EXPECT_EQ(di_x(p1.previous_input), Variant(1));
  // Changed in place, the last input does not reach the previous one through shared storage ...
  p1.last_input.get("extra").as_dictionary().get("DI").as_dictionary().set("x", 9);
  EXPECT_EQ(di_x(p1.previous_input), Variant(1));
  // ... and the next step takes the change over.
  p1.tick_before();
  EXPECT_EQ(di_x(p1.previous_input), Variant(9));
  // Repeats the change after the second step, to show that this copy is separate as well.
  p1.last_input.get("extra").as_dictionary().get("DI").as_dictionary().set("x", 4);
  EXPECT_EQ(di_x(p1.previous_input), Variant(9));
}

TEST_F(FighterTurnStep, PlaybackTakesTheRecordOfTheTickAndRecordsNothing) {
  services.playing = true;
  p1.current_tick = 9;
  Dictionary side{{9, Dictionary{{"action", "Punch"}, {"data", {}}, {"extra", {}}}},
                  {10, Dictionary{{"action", "Forfeit"}, {"data", {}}, {"extra", {}}}},
                  {11, Dictionary{{"action", "Fireball"}, {"data", {}}, {"extra", {}}}},
                  {12, Dictionary{{"action", "Continue"}, {"data", {}}, {"extra", {}}}}};
  // Uses the layout that live turns write, side first and then tick, so playback reads the four
  // entries as if they had been recorded.
  pair.world.match->replay_frames.set(1, side);
  p1.queued_action = "Idle";  // a record at the tick replaces what was queued
  p1.tick_before();
  EXPECT_EQ(state_name(), "Punch");
  // A turn taken from a record is not counted as an action of the player.
  EXPECT_EQ(p1.actions, 0);
  EXPECT_TRUE(p1.style_aura_in_manual_state);

  p1.current_tick = 10;
  // A recorded Forfeit raises the flag and reports to the services, as a live one does.
  p1.tick_before();
  EXPECT_TRUE(p1.forfeit_flag);
  EXPECT_EQ(services.forfeits, std::vector<std::int64_t>{1});

  // A record naming no state of ours is skipped.
  p1.current_tick = 11;
  p1.tick_before();
  EXPECT_EQ(state_name(), "Punch");
  // Still the four original entries: playback adds no record, not even for the tick whose action
  // was skipped.
  EXPECT_EQ(pair.world.match->replay_frames.get(1).as_dictionary().size(), 4u);

  // A held move keeps its state, and the record clears the turn flags as the live choice did.
  p1.current_tick = 12;
  p1.state_interruptable = true;
  p1.state_hit_cancellable = true;
  p1.tick_before();
  EXPECT_EQ(state_name(), "Punch");
  EXPECT_FALSE(p1.state_interruptable);
  EXPECT_FALSE(p1.state_hit_cancellable);
}

TEST_F(FighterTurnStep, AnActionOnTheOpponentsTurnRunsTheStatesInterrupt) {
  p1.change_state("Slam");
  auto* slam = dynamic_cast<CountingMove*>(p1.current_state());
  // add_hold_moves() leaves this off for Slam. With it on, Continue runs opponent_turn_interrupt()
  // in place of on_continue().
  slam->interruptible_on_opponent_turn = true;
  take("Continue");
  EXPECT_EQ(slam->opponent_turn_interrupts, 1);
  EXPECT_EQ(slam->continues, 0);
}

TEST_F(FighterTurnStep, AClonedMatchTakesTheQueuedTurnTheSameWay) {
  // Queued before the match is cloned, so the twin can only take this turn if the clone carried
  // over the queued action and its options.
  ASSERT_TRUE(p1.on_action_selected("Punch", {}, Dictionary{{"DI", Dictionary{{"x", 60}, {"y", -20}}}}));
  MatchContext& clone = pair.world.add_clone();
  auto* twin = dynamic_cast<Fighter*>(clone.find_object("P1"));
  ASSERT_NE(twin, nullptr);
  for (Fighter* f : {&p1, twin}) {
    f->tick_before();
    f->tick();
  }
  EXPECT_EQ(twin->current_state()->get_name(), "Punch");
  EXPECT_EQ(twin->get_state_hash(), p1.get_state_hash());
  EXPECT_EQ(twin->state_hash(), p1.state_hash());
  // The clone writes its own record of the turn, and it has to equal the one in the source match.
  EXPECT_EQ(clone.replay_frames, pair.world.match->replay_frames);
}

// ---- The tick ----

TEST_F(FighterTurnStep, TheStateEnteredAtTheTurnStepTicksInTheSameTick) {
  take("Punch");
  auto* punch = dynamic_cast<ObjectState*>(p1.current_state());
  // Entering a state leaves it at -1, so the first tick brings it to frame 0 and that frame is not
  // skipped.
  EXPECT_EQ(punch->current_tick, -1);
  p1.tick();
  EXPECT_EQ(punch->current_tick, 0);  // its frame 0 ran
}

TEST_F(FighterTurnStep, HitlagCountsTurnFramesButFreezesTheState) {
  take("Punch");
  p1.tick();
  auto* punch = dynamic_cast<ObjectState*>(p1.current_state());
  const std::int64_t frame = punch->current_tick;
  const std::int64_t tick = p1.current_tick;

  p1.hitlag_ticks = 2;
  p1.turn_frames = 0;
  // Hitlag holds both the state's frame and the fighter's own tick in place, yet the turn counter
  // goes on.
  p1.tick();
  EXPECT_EQ(p1.turn_frames, 1);
  EXPECT_EQ(p1.hitlag_ticks, 1);
  EXPECT_EQ(punch->current_tick, frame);
  EXPECT_EQ(p1.current_tick, tick);

  p1.hitlag_ticks = 0;
  // Blockstun freezes the state in the same way, but here turn_frames stands still at 1. Once both
  // counters are 0, everything advances by one again.
  p1.blockstun_ticks = 2;
  p1.tick();
  EXPECT_EQ(p1.turn_frames, 1);
  EXPECT_EQ(p1.blockstun_ticks, 1);
  EXPECT_EQ(punch->current_tick, frame);

  p1.blockstun_ticks = 0;
  p1.tick();
  EXPECT_EQ(p1.turn_frames, 2);
  EXPECT_EQ(punch->current_tick, frame + 1);
  EXPECT_EQ(p1.current_tick, tick + 1);
}

TEST_F(FighterTurnStep, HitlagEndingOnAHitCancelOpensTheTurn) {
  p1.state_interruptable = false;
  p1.state_hit_cancellable = true;
  p1.can_nudge = true;
  // One tick left, so this tick ends the hitlag. The pending hit cancel then opens the turn, and
  // the unused nudge is withdrawn.
  p1.hitlag_ticks = 1;
  p1.tick();
  EXPECT_TRUE(p1.state_interruptable);
  EXPECT_FALSE(p1.can_nudge);
}

TEST_F(FighterTurnStep, TheTickKeepsItsBookkeeping) {
  p1.wakeup_throw_immunity_ticks = 2;
  p1.sadness_immunity_ticks = 1;
  // Unlike the immunity counters, which lose one per tick, this value is cleared in a single tick.
  p1.buffered_global_hitlag = 4;
  p1.parried_last_state = true;
  p1.hit_during_armor = true;
  p1.has_hyper_armor = true;
  // A held burst blocks burst gain, so it is removed to let the passive gain show.
  p1.bursts_available = 0;
  p1.set_vel(3, 0);
  p1.tick();
  EXPECT_EQ(p1.wakeup_throw_immunity_ticks, 1);
  EXPECT_EQ(p1.sadness_immunity_ticks, 0);
  EXPECT_EQ(p1.buffered_global_hitlag, 0);
  EXPECT_FALSE(p1.parried_last_state);  // neither state is a parry
  EXPECT_FALSE(p1.has_hyper_armor);
  EXPECT_GT(p1.burst_meter, 0);  // the passive gain
  EXPECT_EQ(p1.last_vel, p1.get_vel());
  EXPECT_TRUE(p1.any_available_actions);
}

TEST_F(FighterTurnStep, TouchingTheWallNeedsMotionIntoIt) {
  p1.stage_width = 100;
  p1.set_pos(-95, 0);
  p1.set_vel(-2, 0);
  p1.update_data();
  p1.tick();
  EXPECT_TRUE(p1.touching_wall);
  // The position is not reset in between, so reversing the velocity is what clears the flag.
  p1.set_vel(2, 0);
  p1.update_data();
  p1.tick();
  EXPECT_FALSE(p1.touching_wall);
}

TEST_F(FighterTurnStep, InPlaybackTheRecordedEmoteIsShown) {
  services.playing = true;
  services.emote_side = 1;
  // The emote is looked up after current_tick has advanced. Asking at tick 0 would find nothing.
  services.emote_tick = 1;
  services.emote_text = "gg";
  p1.tick();  // the normal tick advances current_tick to 1 first
  EXPECT_EQ(p1.view.emote_text, "gg");
}

TEST_F(FighterTurnStep, InterruptHandlersOpenATurnOrMarkADummy) {
  StateInterface& state = *p1.current_state();
  p1.state_interruptable = false;
  p1.on_state_interruptable(state);
  EXPECT_TRUE(p1.state_interruptable);
  EXPECT_TRUE(p1.was_my_turn);

  // A dummy does not get its turn opened; the handler leaves a separate mark for it instead.
  p2.dummy = true;
  p2.state_interruptable = false;
  p2.on_state_interruptable(*p2.current_state());
  EXPECT_FALSE(p2.state_interruptable);
  EXPECT_TRUE(p2.dummy_interruptable);

  // The first argument says that the hit came from a projectile, which is remembered next to the
  // ordinary cancel.
  p1.on_state_hit_cancellable(true, state);
  EXPECT_TRUE(p1.state_hit_cancellable);
  EXPECT_TRUE(p1.projectile_hit_cancelling);
}

TEST_F(FighterTurnStep, MovementMarksMoveOnAtTheNextStateChange) {
  // The mark waits in the buffer while the move runs. The state change moves it to moved_backward
  // and empties the buffer for the next move.
  p1.buffer_moved_backward = true;
  p1.change_state("Punch");
  EXPECT_TRUE(p1.moved_backward);
  EXPECT_FALSE(p1.buffer_moved_backward);
  EXPECT_TRUE(p1.was_moving_backward());
}

// ---- Advantage and initiative ----

TEST_F(FighterTurnStep, AdvantageGoesToTheFighterWhoseStateBeganNoLater) {
  struct Case {
    const char* what;
    std::int64_t mine;
    std::int64_t theirs;
    bool both_interruptable;
    std::int64_t combo;
    bool expected;
  };
  // A higher lowest_tick means the state has run longer, so 5 against 4 began earlier and a tie
  // counts for us. Two open turns or a combo of our own give the advantage even at 4 against 5.
  const Case cases[] = {
      {"same tick", 4, 4, false, 0, true},        {"opponent began earlier", 4, 5, false, 0, false},
      {"we began earlier", 5, 4, false, 0, true}, {"both interruptable", 4, 5, true, 0, true},
      {"our combo", 4, 5, false, 2, true},
  };
  for (const Case& c : cases) {
    p1.lowest_tick = c.mine;
    p2.lowest_tick = c.theirs;
    p1.state_interruptable = c.both_interruptable;
    p2.state_interruptable = c.both_interruptable;
    p1.combo_count = c.combo;
    EXPECT_EQ(p1.get_advantage(), c.expected) << c.what;
  }
}

TEST_F(FighterTurnStep, GainingTheInitiativeArmsItsEffect) {
  p1.lowest_tick = 3;
  p2.lowest_tick = 3;
  p1.initiative = false;
  // Equal ticks are enough for the advantage. The effect is armed on the change from false to
  // true, so the second call leaves it off.
  p1.update_advantage();
  EXPECT_TRUE(p1.initiative);
  EXPECT_TRUE(p1.initiative_effect_flag);
  p1.initiative_effect_flag = false;
  p1.update_advantage();  // kept, not gained
  EXPECT_FALSE(p1.initiative_effect_flag);
}

TEST_F(FighterTurnStep, InitiativeIsLostWhileEitherSideIsBusy) {
  EXPECT_TRUE(p1.check_initiative());
  p2.busy_interrupt = true;
  EXPECT_FALSE(p1.check_initiative());
  // A running combo keeps the initiative although the opponent is still busy.
  p1.combo_count = 1;
  EXPECT_TRUE(p1.check_initiative());
}

TEST_F(FighterTurnStep, LowestTickOnlyGoesDown) {
  p1.lowest_tick = -1;
  // -1 means no value yet, so the first tick is accepted although it is higher; after that 9 is
  // ignored and 2 is taken.
  p1.set_lowest_tick(6);
  EXPECT_EQ(p1.lowest_tick, 6);
  p1.set_lowest_tick(9);
  EXPECT_EQ(p1.lowest_tick, 6);
  p1.set_lowest_tick(2);
  EXPECT_EQ(p1.lowest_tick, 2);
}

TEST_F(FighterTurnStep, TheTurnStepEndsWithTheStatesRealTick) {
  p1.change_state("Slam");
  // Entry leaves the state at -1, so four ticks bring it to 3. The turn step resets nothing in a
  // held move, and lowest_tick goes from its reset value to that count.
  for (int i = 0; i < 4; ++i) p1.tick();
  take("Continue");  // held: Slam keeps running
  EXPECT_EQ(p1.lowest_tick, dynamic_cast<ObjectState*>(p1.current_state())->current_real_tick);
  EXPECT_GE(p1.lowest_tick, 3);
}

}  // namespace
}  // namespace sim::test
