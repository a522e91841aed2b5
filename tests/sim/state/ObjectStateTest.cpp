/*
 * Runs object states tick by tick and compares the trace their probes write, the host's physics
 * and the match's events with what each setting should cause. Most tests configure states first,
 * then call start(), which sets them up and enters the first one; settings read at set-up must be
 * in place by then. Each object tick then moves the counter, runs the operations named after that
 * tick, the state's own tick and the physics. take() empties the trace, so a check sees only what
 * happened since the last call. The last test runs a match beside its copy and expects both to
 * stay equal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/fixed/FGObject.h"
#include "sim/object/FrameSprite.h"
#include "sim/state/HostCommand.h"
#include "sim/state/StateFixture.h"

namespace sim::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;
using Names = std::vector<std::string>;

// Fixed-point values are read from text, so no float rounding can get into an expected value.
Fixed F(const char* text) { return Fixed::from_text(text); }

// Only the lines of one kind ("tick@", "f2@", ...), to follow the timeline without the rest.
Names lines_with(const Names& lines, const std::string& fragment) {
  Names out;
  for (const std::string& line : lines) {
    if (line.find(fragment) != std::string::npos) out.push_back(line);
  }
  return out;
}

// Adds shortcuts to the fixture, whose one host "P1" is driven through the match and not by
// calling the state directly.
class ObjectStateTest : public StateFixture {
 protected:
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) match->tick_objects();
  }
  // The host in the air with a velocity, snapshot refreshed.
  void airborne(const char* vx, const char* vy) {
    host->set_pos(0, -200);
    host->set_vel(F(vx), F(vy));
    // The order matters: the grounded flag is worked out from the new position, and update_data
    // must come last to take position, velocity and flag into the snapshot that states read.
    host->update_grounded();
    host->update_data();
  }
  std::int64_t count_events(PresentationEvent::Kind kind) const {
    std::int64_t n = 0;
    // Counts without taking the events out, so repeated calls see the whole list.
    for (const PresentationEvent& e : match->events()) n += e.kind == kind ? 1 : 0;
    return n;
  }
};

// ---- The tick counter ----

TEST_F(ObjectStateTest, EnteredStateWaitsAtMinusOneAndItsFirstTickIsFrame0) {
  // Entering a state runs none of its ticks: the counter stands at -1 and the first object tick
  // raises it to 0. The operation for a tick comes before the state's own tick, so "f0" is traced
  // ahead of "tick".
  TimelineState& a = timeline("A");
  a.anim_length = 5;
  start();
  EXPECT_EQ(a.current_tick, -1);
  EXPECT_EQ(a.current_real_tick, -1);
  EXPECT_EQ(a.start_tick, 0);
  // Throws away the lines written on entry, so that the next take() holds the first tick alone.
  take();
  tick();
  EXPECT_EQ(take(), (Names{"A:f0@0", "A:tick@0"}));
  EXPECT_EQ(a.current_tick, 0);
  EXPECT_EQ(a.current_real_tick, 0);
  tick();
  EXPECT_EQ(take(), (Names{"A:f1@1", "A:tick@1"}));
}

// Each inner list is what one object tick writes; two entries in a list mean that two states
// ticked within the same object tick.
struct LengthCase {
  std::int64_t anim_length;
  std::vector<Names> ticks;  // the tick lines of each object tick
};

// With length 3, "A" ticks at 0, 1, 2 and, in the fourth object tick, at 3, and "B" has its tick 0
// in that same object tick, so the host is never without a state tick. With length 0 both happen
// in the very first one.
TEST(ObjectStateLength, NonEndlessStateGivesWayToItsFallbackWithoutLosingATick) {
  const std::vector<LengthCase> cases = {
      {0, {{"A:tick@0", "B:tick@0"}, {"B:tick@1"}}},
      {1, {{"A:tick@0"}, {"A:tick@1", "B:tick@0"}, {"B:tick@1"}}},
      {3, {{"A:tick@0"}, {"A:tick@1"}, {"A:tick@2"}, {"A:tick@3", "B:tick@0"}}},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.anim_length);
    StateWorld w;
    TimelineState& a = w.timeline("A");
    a.anim_length = c.anim_length;
    a.fallback_state = "B";
    w.timeline("B").endless = true;
    w.start();
    for (const Names& expected : c.ticks) {
      w.match->tick_objects();
      EXPECT_EQ(lines_with(w.take(), "tick@"), expected);
    }
    // The counter stopped at the length.
    EXPECT_EQ(a.current_tick, c.anim_length);
  }
}

// Seven ticks take the counter from 0 to 6, beyond the length of 2. "f5" shows that operations
// past the length still run, and at tick 2 the shared operation "f2s" comes before the state's own
// "f2".
TEST_F(ObjectStateTest, EndlessStateCountsOnAndRunsTheOperationsPastItsLength) {
  TimelineState& a = timeline("A");
  a.anim_length = 2;
  a.endless = true;
  start();
  tick(7);
  EXPECT_EQ(current(), "A");
  EXPECT_EQ(a.current_tick, 6);
  EXPECT_EQ(lines_with(take(), ":f"), (Names{"A:f0@0", "A:f1@1", "A:f2s@2", "A:f2@2", "A:f5@5"}));
}

TEST_F(ObjectStateTest, RealTickCountsOnAfterTheCounterStops) {
  TimelineState& a = timeline("A");
  a.anim_length = 2;
  start();
  // Ticked by the machine alone, nothing gives way to the fallback.
  for (int i = 0; i < 5; ++i) machine->tick();
  // Five ticks: the counter stops at the length, 2, and the state's tick repeats there, while the
  // real tick goes on from 0 to 4. Code that needs the time spent in the state has to read the
  // real one.
  EXPECT_EQ(a.current_tick, 2);
  EXPECT_EQ(a.current_real_tick, 4);
  EXPECT_EQ(lines_with(take(), "tick@"), (Names{"A:tick@0", "A:tick@1", "A:tick@2", "A:tick@2", "A:tick@2"}));
}

// ---- Tick-named operations ----

TEST_F(ObjectStateTest, SharedTickOperationAnswerEndsTheTickBeforeEverythingElse) {
  // A shared operation that answers with a state name cuts its tick short at once. The change is
  // only queued: "A" is still the current state after that tick, and "B" enters and has its tick 0
  // in the next.
  TimelineState& a = timeline("A");
  a.anim_length = 10;
  a.apply_grav = true;
  timeline("B").endless = true;
  start();
  airborne("0", "0");
  tick(2);
  // Set after ticks 0 and 1, so the very next tick is the one whose shared operation answers.
  a.probe.answers["f2s"] = "B";
  take();
  const Fixed vy_before = host->chara.get_vel_y();
  tick();
  // Neither the per-state operation, nor _tick, nor the physics ran in that tick.
  EXPECT_EQ(take(), Names{"A:f2s@2"});
  EXPECT_EQ(host->chara.get_vel_y(), vy_before);
  EXPECT_EQ(current(), "A");
  tick();
  EXPECT_EQ(current(), "B");
  EXPECT_EQ(lines_with(take(), "tick@"), Names{"B:tick@0"});
}

// The answer comes from the state's own operation at tick 1: "A:f1@1" is traced but "A:tick@1" is
// not. As above, the change to "B" takes effect in the next object tick.
TEST_F(ObjectStateTest, PerStateTickOperationAnswerSkipsTheStatesTick) {
  TimelineState& a = timeline("A");
  a.anim_length = 10;
  timeline("B").endless = true;
  start();
  a.probe.answers["f1"] = "B";
  tick(2);
  EXPECT_EQ(take(), (Names{"A:f0@0", "A:tick@0", "A:f1@1"}));
  tick();
  EXPECT_EQ(current(), "B");
}

// The subclass has its own operation for tick 2, so "late2" runs where "f2" would. The shared
// operation "f2s" is looked up separately and still runs before it.
TEST_F(ObjectStateTest, SubclassOperationReplacesItsParentsForTheSameTick) {
  auto& late = add_state<LateTimelineState>("A", "LateTimelineState");
  late.anim_length = 3;
  late.endless = true;
  start();
  tick(3);
  EXPECT_EQ(lines_with(take(), "@2"), (Names{"A:f2s@2", "A:late2@2", "A:tick@2"}));
}

// A lookup keyed on the highest tick reached would skip f2 on the second entry for good; the state
// runs it, so a move does the same whatever its earlier entries did.
TEST_F(ObjectStateTest, SkippedTickOperationStillRunsOnLaterEntries) {
  TimelineState& a = timeline("A");
  a.anim_length = 8;
  // At tick 1 the probe state moves the counter to 4, so the third object tick counts 5 and
  // nothing runs for 2, 3 or 4.
  a.jump_at_1 = 4;
  start();
  tick(3);
  // The counter jumped from 1 to 4: the operations of 2 and 3 did not run.
  EXPECT_EQ(lines_with(take(), ":f"), (Names{"A:f0@0", "A:f1@1", "A:f5@5"}));
  a.jump_at_1 = -1;
  host->change_state("A");
  tick(3);
  EXPECT_EQ(lines_with(take(), ":f"), (Names{"A:f0@0", "A:f1@1", "A:f2s@2", "A:f2@2"}));
  // The second entry got only as far as tick 2, so this 5 is from the first: max_tick is the
  // highest tick over all entries and is not reset on entry.
  EXPECT_EQ(a.max_tick, 5);
}

// ---- Per-tick settings ----

struct TickedCase {
  // "setup" changes the state before set-up, and "fired" looks for the effect on the host or among
  // the events after each tick.
  std::string what;
  std::function<void(ObjectState&)> setup;
  std::function<bool(StateWorld&)> fired;
  std::int64_t expected_tick;  // -1: never within the run
};

// Each setting must show its effect at its own tick and not before; -1 as a tick turns flip and
// shake off, and a force of speed zero leaves no trace. Settings that act on entry are expected at
// 0, as the first look comes after the first tick.
TEST(ObjectStateTicked, PerTickSettingsFireOnTheirExactTick) {
  // The host starts at rest, so any velocity other than zero must come from the force under test.
  auto vel_x = [](StateWorld& w) { return !w.host->chara.get_vel_x().is_zero(); };
  auto vel_y = [](StateWorld& w) { return !w.host->chara.get_vel_y().is_zero(); };
  auto faces_left = [](StateWorld& w) { return w.host->get_facing_int() == -1; };
  auto has_event = [](PresentationEvent::Kind kind) {
    return [kind](StateWorld& w) {
      for (const PresentationEvent& e : w.match->events()) {
        if (e.kind == kind) return true;
      }
      return false;
    };
  };
  // A direction of 1 along x turns the whole speed into x velocity. Forces are integrated without
  // a limit, so no cap takes part in the result.
  auto force = [](std::int64_t tick, const char* speed) {
    return [tick, speed](ObjectState& s) {
      s.force_tick = tick;
      s.force_speed = F(speed);
      s.force_dir_x = F("1");
      s.apply_forces = true;
      s.apply_forces_no_limit = true;
    };
  };
  const std::vector<TickedCase> cases = {
      {"force at 2", force(2, "3"), vel_x, 2},
      {"force at 0", force(0, "3"), vel_x, 0},
      {"zero force", force(2, "0"), vel_x, -1},
      {"enter force",
       [](ObjectState& s) {
         s.enter_force_speed = F("2");
         s.enter_force_dir_y = F("-1");
         s.apply_forces = true;
         s.apply_forces_no_limit = true;
       },
       vel_y, 0},
      {"flip at 3", [](ObjectState& s) { s.flip_frame = 3; }, faces_left, 3},
      {"no flip", [](ObjectState& s) { s.flip_frame = -1; }, faces_left, -1},
      {"shake at 1", [](ObjectState& s) { s.state_screenshake_tick = 1; },
       has_event(PresentationEvent::Kind::CameraBump), 1},
      {"no shake", [](ObjectState& s) { s.state_screenshake_tick = -1; },
       has_event(PresentationEvent::Kind::CameraBump), -1},
      {"sound at 2",
       [](ObjectState& s) {
         s.sfx = "Whoosh";
         s.sfx_tick = 2;
       },
       has_event(PresentationEvent::Kind::PlaySound), 2},
      {"particle at 4",
       [](ObjectState& s) {
         s.timed_particle_scene = "res://fx/Dust";
         s.timed_spawn_particle_tick = 4;
       },
       has_event(PresentationEvent::Kind::Effect), 4},
      {"enter particle",
       [](ObjectState& s) {
         s.particle_scene = "res://fx/Dust";
         s.spawn_particle_on_enter = true;
       },
       has_event(PresentationEvent::Kind::Effect), 0},
      {"command at 3",
       [](ObjectState& s) {
         s.host_commands = Dictionary{{3, "start_invulnerability"}};
       },
       [](StateWorld& w) { return w.host->invulnerable; }, 3},
  };
  for (const TickedCase& c : cases) {
    SCOPED_TRACE(c.what);
    StateWorld w;
    TimelineState& a = w.timeline("A");
    a.anim_length = 8;
    c.setup(a);
    w.start();
    w.tree.end_frame();  // the state's sounds are ready from the frame after set-up
    std::int64_t fired_at = -1;
    // Looks at ticks 0 to 5 and stops at the first effect, which catches a setting that fires too
    // early as well as one that fires late. The length of 8 keeps "A" from ending within the run.
    for (int i = 0; i < 6 && fired_at < 0; ++i) {
      w.match->tick_objects();
      if (c.fired(w)) fired_at = a.current_tick;
    }
    EXPECT_EQ(fired_at, c.expected_tick);
  }
}

// The x direction is relative to the facing and y is not. Facing left, 3 * 1 becomes -3, while 3 *
// -0.5 stays -1.5, which is upward since the ground is at 0 and the air at negative y.
TEST_F(ObjectStateTest, StaticForcesPushAlongTheFacing) {
  TimelineState& a = timeline("A");
  a.anim_length = 4;
  a.force_tick = 1;
  a.force_speed = F("3");
  a.force_dir_x = F("1");
  a.force_dir_y = F("-0.5");
  a.apply_forces = true;
  a.apply_forces_no_limit = true;
  start();
  // In the air and at rest, so the velocity after the second tick is that of the force alone.
  airborne("0", "0");
  host->set_facing(-1);
  tick(2);
  EXPECT_EQ(host->chara.get_vel_x(), F("-3"));
  EXPECT_EQ(host->chara.get_vel_y(), F("-1.5"));
}

// "A" is entered during set-up, before its sounds are ready, so nothing is heard then. After
// end_frame() an entry adds one sound event with the sound's name, its object, volume and state.
TEST_F(ObjectStateTest, StateSoundsAreEventsAndTheSetUpEntryIsSilent) {
  TimelineState& a = timeline("A");
  a.enter_sfx = "Swoosh";
  a.enter_sfx_volume = -6.0;
  a.endless = true;
  start();
  EXPECT_EQ(count_events(PresentationEvent::Kind::PlaySound), 0);
  tree.end_frame();
  host->change_state("A");
  ASSERT_EQ(count_events(PresentationEvent::Kind::PlaySound), 1);
  const PresentationEvent& e = match->events().back();
  EXPECT_EQ(e.name, "Swoosh");
  EXPECT_EQ(e.object, "P1");
  EXPECT_EQ(e.config.get("volume_db"), Variant(-6.0));
  EXPECT_EQ(e.config.get("state"), Variant("A"));
  // Resimulating drops them.
  match->resimulating = true;
  host->change_state("A");
  EXPECT_EQ(count_events(PresentationEvent::Kind::PlaySound), 1);
}

// ---- Physics ----

struct PhysicsCase {
  std::string what;
  std::function<void(ObjectState&)> flags;
};

// Compares one tick of the state with the same steps done by hand on a copy of the host's body.
// The order shows because friction, gravity and the speed cap work on each other's results, so
// changing the order in the state breaks this test.
TEST(ObjectStatePhysics, FlagsIntegrateInTheirFixedOrder) {
  auto all_flags = [](ObjectState& s) {
    s.apply_fric = s.apply_grav = s.apply_custom_x_fric = s.apply_custom_y_fric = s.apply_custom_grav = true;
    s.custom_x_fric = F("0.5");
    s.custom_y_fric = F("0.25");
    s.custom_grav = F("0.3");
    s.custom_grav_max_fall_speed = F("4");
    s.apply_forces = true;
  };
  const std::vector<PhysicsCase> cases = {
      {"capped", all_flags},
      {"no limit",
       [&](ObjectState& s) {
         all_flags(s);
         s.apply_forces_no_limit = true;
       }},
      {"custom limits",
       [&](ObjectState& s) {
         all_flags(s);
         s.apply_custom_limits = true;
         s.custom_max_air_speed = F("8");
       }},
      {"limits without integration",
       [](ObjectState& s) {
         // Limits alone do nothing: they are looked at only when apply_forces is set, so this case
         // expects the body to stay as it was.
         s.apply_forces_no_limit = true;
         s.apply_custom_limits = true;
       }},
  };
  for (const PhysicsCase& c : cases) {
    SCOPED_TRACE(c.what);
    StateWorld w;
    TimelineState& a = w.timeline("A");
    a.anim_length = 8;
    c.flags(a);
    w.start();
    // Entry and its first tick are done with before the body is placed, so the compared tick
    // contains nothing but the physics.
    w.match->tick_objects();
    // In the air, moving fast and about to turn from rising to falling, so that the order shows.
    w.host->set_pos(0, -200);
    w.host->set_vel(F("12"), F("-0.5"));
    w.host->update_grounded();
    w.host->update_data();

    // A copy by value, taken after the snapshot was refreshed, so both bodies start the compared
    // tick from the same position and velocity.
    FGObject expected = w.host->chara;
    // Read before friction and gravity change the velocity, since the custom limit works from the
    // snapshot and not from the running value.
    const Fixed snap_vx = expected.get_vel_x();
    const Fixed snap_vy = expected.get_vel_y();
    if (a.apply_fric) expected.apply_fric();
    if (a.apply_grav) expected.apply_grav();
    if (a.apply_custom_x_fric) expected.apply_x_fric(a.custom_x_fric);
    if (a.apply_custom_y_fric) expected.apply_y_fric(a.custom_y_fric);
    if (a.apply_custom_grav) expected.apply_grav_custom(a.custom_grav, a.custom_grav_max_fall_speed);
    if (a.apply_forces) {
      if (a.apply_forces_no_limit) {
        expected.apply_forces_no_limit();
      } else if (a.apply_custom_limits) {
        // The cap reads the snapshot and writes both components from it.
        const Fixed limit = expected.is_grounded() ? a.custom_max_ground_speed : a.custom_max_air_speed;
        // With the snapshot at 12 and an air limit of 8, the velocity becomes 8 and y goes back to
        // the snapshot's -0.5, so friction and gravity of this tick are lost on both axes. At or
        // below the limit they stay.
        if (FixedMath::abs(snap_vx) > limit)
          expected.set_vel(snap_vx < Fixed::zero() ? -limit : limit, snap_vy);
        expected.apply_forces_no_limit();
      } else {
        expected.apply_forces();
      }
    }
    expected.update_grounded();
    w.match->tick_objects();
    // Compares the whole data of the body and not just its velocity, so position and grounded flag
    // count too; on failure both are printed.
    EXPECT_EQ(w.host->chara.get_data(), expected.get_data())
        << Variant(w.host->chara.get_data()).to_display_string() << "\n"
        << Variant(expected.get_data()).to_display_string();
  }
}

// The snapshot holds (4, -6) while the live velocity is already (1, 1). Resetting x must give (0,
// -6): y is written back from the snapshot and not left at the live 1.
TEST_F(ObjectStateTest, EntryResetsReadTheSnapshotVelocity) {
  timeline("A").endless = true;
  TimelineState& b = timeline("B");
  b.reset_x_momentum = true;
  start();
  airborne("4", "-6");
  // Not yet in the snapshot: the reset takes y from it.
  host->set_vel(F("1"), F("1"));
  host->change_state("B");
  EXPECT_EQ(host->chara.get_vel_x(), Fixed::zero());
  EXPECT_EQ(host->chara.get_vel_y(), F("-6"));
  // "B" is entered again from itself, which runs the entry resets a second time, now for both
  // components.
  b.reset_x_momentum = false;
  b.reset_momentum = true;
  host->change_state("B");
  EXPECT_EQ(host->chara.get_vel_x(), Fixed::zero());
  EXPECT_EQ(host->chara.get_vel_y(), Fixed::zero());
}

// Leaving a state ends all six kinds of invulnerability, whoever started them; the test starts
// them from outside the state. The state also keeps the facing it was left with.
TEST_F(ObjectStateTest, ExitEndsInvulnerabilityAndMayDisableTheHost) {
  TimelineState& a = timeline("A");
  a.endless = true;
  a.disable_at_end = true;
  timeline("B").endless = true;
  start();
  host->start_invulnerability();
  host->start_projectile_invulnerability();
  host->start_roll_projectile_invulnerability();
  host->start_throw_invulnerability();
  host->start_aerial_attack_invulnerability();
  host->start_grounded_attack_invulnerability();
  host->set_facing(-1);
  host->change_state("B");
  EXPECT_FALSE(host->invulnerable || host->projectile_invulnerable || host->roll_projectile_invulnerable ||
               host->throw_invulnerable || host->aerial_attack_immune || host->grounded_attack_immune);
  EXPECT_TRUE(host->disabled);
  EXPECT_EQ(a.last_facing, -1);
}

// ---- Host commands ----

TEST_F(ObjectStateTest, HostCommandsRunByNameDictionaryEntryFirst) {
  // Entries take several shapes: a bare name, a list of name and arguments, an empty list and a
  // dictionary. Only the first two are calls.
  TimelineState& a = timeline("A");
  a.anim_length = 8;
  a.host_commands = Dictionary{{1, "start_invulnerability"},
                               {2, Array{"set_x", 10}},
                               {3, Array{"turn_around"}},
                               {4, Array{}},
                               {5, Dictionary{{"turn_around", 1}}}};
  // Nodes are added as children before start(), since set-up is what collects them by tick.
  auto command = [&](std::int64_t tick, const char* name, Array args) {
    auto node = make<HostCommand>("HostCommand");
    node->tick = tick;
    node->command = name;
    node->args = std::move(args);
    a.add_child(std::move(node));
  };
  command(2, "move_directly", Array{3, 0});
  command(2, "move_directly", Array{"0.5", "0"});
  start();
  tick(2);
  EXPECT_TRUE(host->invulnerable);
  EXPECT_EQ(host->chara.get_x(), 0);
  tick();
  // The dictionary entry ran first, then both nodes in child order.
  EXPECT_EQ(host->chara.get_x(), 13);
  EXPECT_EQ(host->get_facing_int(), 1);
  tick();
  EXPECT_EQ(host->get_facing_int(), -1);
  // An empty list and a dictionary value call nothing.
  tick(2);
  EXPECT_EQ(host->get_facing_int(), -1);

  // Without a tick the question covers the whole state, so the nodes at tick 2 count although the
  // counter is already at 5.
  EXPECT_TRUE(a.has_upcoming_host_command("move_directly"));
  EXPECT_TRUE(a.has_upcoming_host_command("turn_around", 3));
  // The tick asked for is included, so the list at tick 3 counts from 3 on. From 4 on only the
  // dictionary at tick 5 is left, and that shape is not counted here.
  EXPECT_FALSE(a.has_upcoming_host_command("turn_around", 4));
  EXPECT_FALSE(a.has_upcoming_host_command("set_x", 3));
  ObjectState::HostCommandMatch found = a.get_host_command("move_directly");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.node, a.host_command_nodes().front().second.front());
  found = a.get_host_command("turn_around");
  ASSERT_TRUE(found);
  // The dictionary at tick 5 is found, with no node to go with it. The list at tick 3 is passed
  // over, just as "set_x", which is given only as a list, is not found at all.
  EXPECT_EQ(found.node, nullptr);
  EXPECT_EQ(found.entry, (Dictionary{{"turn_around", 1}}));
  EXPECT_FALSE(a.get_host_command("set_x"));
}

// For a state built in code, a bad command is logged once at set-up with its place, and the match
// goes on. The x of 0 shows that set_x with one argument too many was left out and not run with
// the surplus cut off.
TEST_F(ObjectStateTest, HostCommandThatCannotRunIsLoggedAtSetUpAndSkipped) {
  TimelineState& a = timeline("A");
  a.anim_length = 4;
  a.host_commands = Dictionary{{1, "explode"}, {2, Array{"set_x", 1, 2}}};
  // Has to exist before start(), because the messages are written during set-up.
  engine::LogCapture log;
  start();
  EXPECT_TRUE(log.contains("P1/A: host_commands at tick 1: unknown host command \"explode\""));
  EXPECT_TRUE(log.contains("host command \"set_x\" takes 1 arguments, got 2"));
  tick(4);
  EXPECT_EQ(host->chara.get_x(), 0);
}

// Scenes as the game loads them: a bad host command is a load error naming the state and property.
class ObjectStateSceneTest : public StateFixture {
 protected:
  ObjectStateSceneTest() : overlay(std::make_shared<engine::MemoryMount>()), loader(resources, registry) {
    resources.mount(overlay);
  }
  // An object scene with one state "Slash" whose props and children are given as JSON text.
  engine::SceneResult load_state(const std::string& props, const std::string& children = "[]") {
    const std::string scene =
        R"({"type": "BaseObj", "name": "Thing", "children": [{"type": "StateMachine", "name": "StateMachine",
            "children": [{"type": "ObjectState", "name": "Slash", "props": )" +
        props + R"(, "children": )" + children + "}]}]}";
    overlay->add("objects/Thing.json", scene);
    // Each call puts other text under the same path, and a cached scene from an earlier call would
    // be returned in its place.
    loader.clear_cache();
    return loader.load("res://objects/Thing");
  }
  // Members are built in the order declared here. The loader is given the resource tree, so the
  // tree has to stay above it; that also makes the loader go first on destruction.
  engine::ResourceTree resources;
  std::shared_ptr<engine::MemoryMount> overlay;
  engine::SceneLoader loader;
};

// "fragments" are pieces that must all occur in the error, so the wording around them may change.
struct LoadErrorCase {
  std::string props;
  std::string children;
  std::vector<std::string> fragments;
};

// The error names the node at fault: the state for an entry of its dictionary, the child itself
// for a HostCommand node, whose own property "command" or "args" is then blamed. A key that is no
// number, such as "soon", is refused as well.
TEST_F(ObjectStateSceneTest, UnrunnableHostCommandIsALoadError) {
  const std::vector<LoadErrorCase> cases = {
      {R"({"host_commands": {"3": "explode"}})",
       "[]",
       {"Thing/StateMachine/Slash", "property \"host_commands\"", "\"explode\"", "tick 3"}},
      {R"({"host_commands": {"2": ["set_x", 1, 2]}})",
       "[]",
       {"Thing/StateMachine/Slash", "property \"host_commands\"", "\"set_x\"", "takes 1 arguments, got 2"}},
      {R"({"host_commands": {"soon": "turn_around"}})",
       "[]",
       {"Thing/StateMachine/Slash", "property \"host_commands\"", "soon"}},
      {"{}",
       R"([{"type": "HostCommand", "name": "Boom", "props": {"tick": 2, "command": "explode"}}])",
       {"Thing/StateMachine/Slash/Boom", "property \"command\"", "\"explode\""}},
      {"{}",
       R"([{"type": "HostCommand", "name": "Move", "props": {"tick": 2, "command": "set_x", "args": []}}])",
       {"Thing/StateMachine/Slash/Move", "property \"args\"", "takes 1 arguments, got 0"}},
  };
  for (const LoadErrorCase& c : cases) {
    SCOPED_TRACE(c.props + " " + c.children);
    engine::SceneResult result = load_state(c.props, c.children);
    ASSERT_FALSE(result);
    for (const std::string& fragment : c.fragments)
      EXPECT_NE(result.error().find(fragment), std::string::npos) << result.error();
  }
}

// JSON keys are texts, so loading has to turn "2" into the tick 2, which the lookup by whole
// number checks. Fixed-point properties accept a text like "1.5" as well as a plain number.
TEST_F(ObjectStateSceneTest, LoadedHostCommandsRunOnTheirTicks) {
  engine::SceneResult result = load_state(
      R"({"anim_length": 6, "host_commands": {"2": ["set_x", 7], "4": "start_invulnerability"},
          "state_screenshake_dir": {"x": "1.5", "y": 0}, "state_screenshake_length": "0.5"})",
      R"([{"type": "HostCommand", "name": "Nudge", "props": {"tick": 3, "command": "move_directly", "args": [2, 0]}}])");
  ASSERT_TRUE(result) << result.error();
  std::unique_ptr<BaseObj> thing = result.value()->instance_as<BaseObj>();
  ASSERT_NE(thing, nullptr);
  auto* slash = thing->get_node_as<ObjectState>("StateMachine/Slash");
  ASSERT_NE(slash, nullptr);
  EXPECT_EQ(slash->host_commands.get(2), Variant(Array{"set_x", 7}));
  EXPECT_EQ(slash->state_screenshake_dir.x, F("1.5"));
  EXPECT_EQ(slash->state_screenshake_length, F("0.5"));
  BaseObj* obj = match->add_fighter(std::move(thing), 1);
  ASSERT_NE(obj, nullptr);
  // Three object ticks cover state ticks 0 to 2, where set_x gives 7. The next one is tick 3,
  // whose node adds 2 to make 9, and the one after is tick 4, which starts the invulnerability.
  for (int i = 0; i < 3; ++i) match->tick_objects();
  EXPECT_EQ(obj->chara.get_x(), 7);
  match->tick_objects();
  EXPECT_EQ(obj->chara.get_x(), 9);
  EXPECT_FALSE(obj->invulnerable);
  match->tick_objects();
  EXPECT_TRUE(obj->invulnerable);
}

// The x offset follows the host's facing: at 100 and facing left, an offset of 30 puts the
// projectile at 70. The y offset of -12 is taken as it is, and the projectile faces the way its
// creator does.
TEST_F(ObjectStateSceneTest, ProjectileSpawnsOnItsTickAtTheFacingOffset) {
  overlay->add("objects/Bolt.json", R"({"type": "BaseObj", "name": "Bolt", "children": [
      {"type": "StateMachine", "name": "StateMachine", "children": [
        {"type": "ObjectState", "name": "Fly", "props": {"endless": true}}]}]})");
  // Needed before the spawn tick, as the match loads the projectile's scene through this loader.
  match->scene_loader = &loader;
  TimelineState& a = timeline("A");
  a.anim_length = 6;
  a.projectile_scene = "res://objects/Bolt";
  a.projectile_tick = 2;
  a.projectile_pos_x = 30;
  a.projectile_pos_y = -12;
  start();
  host->set_pos(100, 0);
  host->set_facing(-1);
  host->update_data();
  match->tick_objects();
  match->tick_objects();
  // Ticks 0 and 1 have run, and projectile_tick is 2, so there must be no projectile yet. The
  // spawned object is found under the name "1".
  EXPECT_EQ(match->find_object("1"), nullptr);
  match->tick_objects();
  BaseObj* bolt = match->find_object("1");
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(bolt->creator_name, "P1");
  EXPECT_EQ(bolt->chara.get_x(), 70);
  EXPECT_EQ(bolt->chara.get_y(), -12);
  EXPECT_EQ(bolt->get_facing_int(), -1);
}

// ---- Sprite frames ----

struct SpriteCase {
  // "frames" is the length of the animation; the number of entries in "shown" sets how many ticks
  // the case runs.
  std::string what;
  bool loop;
  std::int64_t loop_start;
  std::int64_t frames;
  std::int64_t ticks_per_frame;
  std::vector<std::int64_t> shown;  // frame on each tick, from t = 0
};

// Without a loop the last frame stays. The loop from 2 in six frames repeats four: t up to 2 shows
// itself, and after that the frame is 2 + t mod 4, so t = 3 shows 5 and t = 4 shows 2. A change to
// that formula shifts the frames of each such animation. In the empty loop the divisor would be 4
// - 4 = 0, which is why it is treated as no loop.
TEST(ObjectStateSprite, FrameFollowsTheTickCounter) {
  const std::vector<SpriteCase> cases = {
      {"once", false, 0, 4, 1, {0, 1, 2, 3, 3, 3, 3}},
      {"loop", true, 0, 4, 1, {0, 1, 2, 3, 0, 1, 2, 3}},
      {"loop from 2", true, 2, 6, 1, {0, 1, 2, 5, 2, 3, 4, 5, 2, 3}},
      {"two ticks a frame", false, 0, 4, 2, {0, 0, 1, 1, 2, 2, 3, 3}},
      // A loop with no frames to loop over shows frames as if it did not loop.
      {"empty loop", true, 4, 4, 1, {0, 1, 2, 3, 3, 3}},
  };
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    StateWorld w;
    auto sprite = w.make<FrameSprite>("FrameSprite");
    sprite->set_name("Sprite");
    sprite->frame_counts = Dictionary{{"Run", c.frames}};
    // The sprite joins the host before start(), because set-up reads the frame count of the
    // state's animation from it.
    w.object->add_child(std::move(sprite));
    TimelineState& a = w.timeline("A");
    a.sprite_animation = "Run";
    a.endless = true;
    a.loop_animation = c.loop;
    a.animation_loop_start = c.loop_start;
    a.ticks_per_frame = c.ticks_per_frame;
    w.start();
    EXPECT_EQ(a.sprite_anim_length, c.frames);
    std::vector<std::int64_t> shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      w.match->tick_objects();
      shown.push_back(w.host->sprite->frame);
    }
    EXPECT_EQ(w.host->sprite->animation, "Run");
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(ObjectStateSprite, LoopContinuesAcrossReentryUnlessRefreshed) {
  for (bool refresh : {false, true}) {
    SCOPED_TRACE(refresh);
    StateWorld w;
    auto sprite = w.make<FrameSprite>("FrameSprite");
    sprite->set_name("Sprite");
    // The state is given no sprite_animation here, so the frames are listed under its own name,
    // "A".
    sprite->frame_counts = Dictionary{{"A", 4}};
    w.object->add_child(std::move(sprite));
    TimelineState& a = w.timeline("A");
    a.endless = true;
    a.loop_animation = true;
    a.refresh_loop = refresh;
    w.start();
    for (int i = 0; i < 7; ++i) w.match->tick_objects();  // t = 0 .. 6
    w.host->change_state("A");
    std::vector<std::int64_t> shown;
    for (int i = 0; i < 3; ++i) {
      w.match->tick_objects();
      shown.push_back(w.host->sprite->frame);
    }
    EXPECT_TRUE(a.same_as_last_state);
    // Left at t = 6 (frame 2): the run goes on from t = 5 less the one tick, or starts again.
    EXPECT_EQ(shown, refresh ? (std::vector<std::int64_t>{0, 1, 2}) : (std::vector<std::int64_t>{1, 2, 3}));
  }
}

// ---- Copies ----

TEST_F(ObjectStateTest, CloneMidwayBehavesIdentically) {
  // The settings are spread over ticks 3 to 6 and the copy is made after tick 1, so force, flip,
  // command and shake all still lie ahead of both matches and have to come from copied data.
  TimelineState& a = timeline("A");
  a.anim_length = 7;
  a.fallback_state = "B";
  a.apply_grav = true;
  a.apply_forces = true;
  a.force_tick = 3;
  a.force_speed = F("2.5");
  a.force_dir_x = F("1");
  a.flip_frame = 4;
  a.host_commands = Dictionary{{5, "start_invulnerability"}, {6, Array{"move_directly", 1, 0}}};
  a.state_screenshake_tick = 5;
  TimelineState& b = timeline("B");
  b.anim_length = 3;
  b.fallback_state = "A";
  b.apply_fric = true;
  // Sends "B" back to "A" from its tick 1, so the run passes through both states and enters "A" a
  // second time.
  b.probe.answers["f1"] = "A";
  start();
  airborne("1.5", "-4");
  tick(2);
  // Set before the copy is made, so the twin's probe has to carry the answer as well.
  a.probe.answers["f5"] = "";  // an answer that stops the tick without a change
  take();

  std::unique_ptr<MatchContext> copy = match->clone_match();
  ASSERT_NE(copy, nullptr);
  // add_child takes over the ownership; the pointer is to the node as it now stands in the tree
  // and stays valid while the tree holds it.
  MatchContext* twin_match = &static_cast<MatchContext&>(*tree.get_root().add_child(std::move(copy)));
  BaseObj* twin = twin_match->find_object("P1");
  ASSERT_NE(twin, nullptr);
  Trace twin_trace;
  // Gives the twin's probes a trace of their own. Otherwise the lines of both matches could land
  // in one list and could not be compared.
  for (StateInterface* s : twin->get_states()) dynamic_cast<TimelineState*>(s)->probe.trace = &twin_trace;
  // Drops what the first two ticks reported, so both matches start the comparison with no events
  // waiting.
  match->take_events();

  Names seen;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    match->tick_objects();
    twin_match->tick_objects();
    Names lines = take();
    // The exchange empties the twin's trace for the next round, as take() does for the live one.
    EXPECT_EQ(std::exchange(twin_trace, {}), lines);
    seen.insert(seen.end(), lines.begin(), lines.end());
    // Hash, body, state, counter and state stack are compared after every tick, so a failure names
    // the first tick at which the two part, not just the end result.
    EXPECT_EQ(twin->state_hash(), host->state_hash());
    EXPECT_EQ(twin->chara.get_data(), host->chara.get_data());
    EXPECT_EQ(twin->invulnerable, host->invulnerable);
    auto* mine = dynamic_cast<ObjectState*>(host->current_state());
    auto* theirs = dynamic_cast<ObjectState*>(twin->current_state());
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->get_name(), mine->get_name());
    EXPECT_EQ(theirs->current_tick, mine->current_tick);
    EXPECT_EQ(twin->state_machine->states_stack_names(), machine->states_stack_names());
    std::vector<PresentationEvent> ours = match->take_events();
    std::vector<PresentationEvent> others = twin_match->take_events();
    ASSERT_EQ(ours.size(), others.size());
    // Safe to index both lists, as a difference in size has ended the test on the line before.
    for (std::size_t e = 0; e < ours.size(); ++e) EXPECT_EQ(ours[e].kind, others[e].kind);
  }
  // Both went through B and back to A.
  EXPECT_FALSE(lines_with(seen, "B:f1@1").empty());
  EXPECT_FALSE(lines_with(seen, "A:f0@0").empty());
}

}  // namespace
}  // namespace sim::test
