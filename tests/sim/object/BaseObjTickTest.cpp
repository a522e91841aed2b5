// The object's tick and state driving, its hitboxes, hits, invulnerability and hooks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "sim/SimTestSupport.h"
#include "sim/object/HitboxData.h"
#include "sim/object/StateMachine.h"

namespace sim {
namespace {

using test::SimWorld;
using test::StateRecipe;
using test::TestFighter;
using test::TestHitbox;

// Records every hook call in order.
class RecordingHooks : public ObjHooks {
  STILLFRAME_NODE(RecordingHooks)
  RecordingHooks() : ObjHooks("Hooks") {}
  std::vector<std::string> calls;
  void ready() override { calls.push_back("ready"); }
  void init() override { calls.push_back("init"); }
  void pre_tick() override { calls.push_back("pre_tick"); }
  void post_tick() override { calls.push_back("post_tick"); }
  void hit_something(BaseObj& object, CollisionBox&) override {
    calls.push_back("hit_something " + object.obj_name);
  }
  void change_state(const std::string& name, const engine::Variant&) override {
    calls.push_back("change_state " + name);
  }
  void global_hitlag(std::int64_t amount) override {
    calls.push_back("global_hitlag " + std::to_string(amount));
  }
};

// Four hitboxes come out of this: indices 0 to 2 for Jab, with priorities 2, 1 and 2, and index 3
// for Kick, with priority 0. The tests index by these numbers, so a box added to an earlier state
// would shift the ones after it.
std::vector<StateRecipe> states_with_hitboxes() {
  std::vector<StateRecipe> states = test::basic_states();
  states[1].hitbox_priorities = {2, 1, 2};
  StateRecipe kick;
  kick.name = "Kick";
  kick.anim_length = 4;
  kick.hitbox_priorities = {0};
  states.push_back(kick);
  return states;
}

// The cast is unchecked and the pointer is dereferenced at once, so the object must have a current
// state and that state must be an ObjectState.
ObjectState& state_of(BaseObj& obj) { return *static_cast<ObjectState*>(obj.current_state()); }

TEST(BaseObjTickTest, HitlagFreezesTheStateAndTheCountersButNotTheHooks) {
  SimWorld world;
  world.match->mods_active = true;
  auto fighter = test::make_object<TestFighter>(test::basic_states(), "P1");
  // The hooks node has to be a child before the fighter joins the match, because attaching happens
  // at ready. The reference stays good after the move below, since moving the unique_ptr does not
  // move the node.
  auto& hooks = fighter->create_child<RecordingHooks>();
  BaseObj& obj = *world.match->add_fighter(std::move(fighter), 1);
  world.tick(2);
  const std::int64_t state_tick = state_of(obj).current_tick;
  // Drops the calls made while joining and during the first two ticks, so that the list below
  // holds one frozen tick's calls alone.
  hooks.calls.clear();

  // With 2 ticks of hitlag the next two ticks are frozen and the third runs: the count goes 2, 1,
  // 0, and the tick that brings it to 0 is still a frozen one.
  obj.hitlag_ticks = 2;
  world.tick();
  EXPECT_EQ(obj.hitlag_ticks, 1);
  EXPECT_EQ(obj.current_tick, 2);
  EXPECT_EQ(obj.game_tick, 2);
  EXPECT_EQ(state_of(obj).current_tick, state_tick);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"pre_tick", "post_tick"}));

  // The first of these two ticks uses up the hitlag and the second moves the object, so
  // current_tick goes from 2 to 3 and not to 4.
  world.tick(2);
  EXPECT_EQ(obj.hitlag_ticks, 0);
  EXPECT_EQ(obj.current_tick, 3);
  EXPECT_EQ(state_of(obj).current_tick, state_tick + 1);
}

TEST(BaseObjTickTest, AStateThatRanItsLengthGivesWayWithoutLosingATick) {
  SimWorld world;
  std::vector<StateRecipe> states = test::basic_states();
  // With a length of 1, Jab shows t = 0 on the first tick and has run its length at t = 1 on the
  // second, the shortest way to reach the handover.
  states[1].anim_length = 1;
  BaseObj& obj = world.add_fighter(1, states);
  obj.change_state("Jab");
  world.tick();
  EXPECT_EQ(obj.current_state()->get_name(), "Jab");
  EXPECT_EQ(state_of(obj).current_tick, 0);
  world.tick();
  // Jab's t = 1 and Wait's t = 0 in the same object tick.
  EXPECT_EQ(obj.current_state()->get_name(), "Wait");
  EXPECT_EQ(state_of(obj).current_tick, 0);
  // The stack must agree with the current state: Wait is on top once Jab has given way.
  EXPECT_EQ(obj.state_machine->states_stack_names().back(), "Wait");
}

TEST(BaseObjTickTest, AChangeMadeDuringTheTickRunsTheNewStatesFirstFrameAtOnce) {
  SimWorld world;
  std::vector<StateRecipe> states = test::basic_states();
  StateRecipe dash;
  dash.name = "Dash";
  dash.anim_length = 5;
  states.push_back(dash);
  auto fighter = test::make_object<TestFighter>(states, "P1");
  auto* dash_state = fighter->get_node_as<ObjectState>("StateMachine/Dash");
  // The command is keyed to the state's tick 0 and is a method name followed by its argument, so
  // Dash asks its host for Jab on the first tick it runs.
  dash_state->host_commands.set(0, engine::Array{"change_state", "Jab"});
  BaseObj& obj = *world.match->add_fighter(std::move(fighter), 1);
  obj.change_state("Dash");
  // One object tick covers both states: Dash runs its t = 0, the command switches to Jab, and Jab
  // runs its own t = 0.
  world.tick();
  EXPECT_EQ(obj.current_state()->get_name(), "Jab");
  EXPECT_EQ(state_of(obj).current_tick, 0);
}

TEST(BaseObjTickTest, InitRunsOnceAndTheInitHookFiresOnce) {
  SimWorld world;
  world.match->mods_active = true;
  auto fighter = test::make_object<TestFighter>(test::basic_states(), "P1");
  auto& hooks = fighter->create_child<RecordingHooks>();
  int initialized = 0;
  // Connected before the fighter joins the match, so that an initialisation during joining would
  // be counted too.
  fighter->initialized_signal.connect([&initialized] { ++initialized; });
  BaseObj& obj = *world.match->add_fighter(std::move(fighter), 1);
  // These direct calls come on top of whatever joining the match did. Both must be harmless to
  // repeat: the signal count stays at one and the hook list holds a single init.
  obj.init();
  obj.fire_init_hook();
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ready", "init"}));
  // Read as half extents, a height of 16 around y = -16 spans -32 to 0, so the default box rests
  // on the object's origin.
  EXPECT_EQ(obj.default_hurtbox.get("height"), engine::Variant(16));
  EXPECT_EQ(obj.default_hurtbox.get("y"), engine::Variant(-16));
}

TEST(BaseObjTickTest, WithModsOffNoHookIsAttachedOrCalled) {
  SimWorld world;
  auto fighter = test::make_object<TestFighter>(test::basic_states(), "P1");
  auto& hooks = fighter->create_child<RecordingHooks>();
  BaseObj& obj = *world.match->add_fighter(std::move(fighter), 1);
  // A state change, three ticks and a forced hitlag would each leave an entry in the recorder if
  // it were attached. The child node exists all the same, so its empty list shows that mods_active
  // decides and not the presence of hooks.
  obj.change_state("Jab");
  world.tick(3);
  obj.global_hitlag(Fixed::from_int(3), true);
  EXPECT_EQ(obj.hooks, nullptr);
  EXPECT_TRUE(hooks.calls.empty());
}

TEST(BaseObjTickTest, ClonesAndGhostsAttachHooksExactlyWhenTheirMatchHasModsActive) {
  struct Case {
    bool mods_active;
    bool ghost;
  };
  // All four pairings are tried, because the copy's hooks must depend on mods_active alone and not
  // on which kind of copy is made.
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.mods_active ? "mods on, " : "mods off, ") + (c.ghost ? "ghost" : "clone"));
    SimWorld world;
    world.match->mods_active = c.mods_active;
    auto fighter = test::make_object<TestFighter>(test::basic_states(), "P1");
    fighter->create_child<RecordingHooks>();
    world.match->add_fighter(std::move(fighter), 1);
    world.tick();
    std::unique_ptr<MatchContext> copy = c.ghost ? world.match->make_ghost() : world.match->clone_match();
    EXPECT_EQ(copy->mods_active, c.mods_active);
    BaseObj* twin = copy->find_object("P1");
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->hooks != nullptr, c.mods_active);
    if (twin->hooks) {
      // The copied hooks must point at the copy's own object. A host pointer carried over
      // unchanged would let hooks in the copy act on the live match.
      EXPECT_EQ(twin->hooks->host, twin);
    }
  }
}

TEST(BaseObjTickTest, AMachineWithoutStatesLeavesTheObjectStateless) {
  SimWorld world;
  BaseObj& obj = world.add_object(test::make_object({}, ""));
  engine::LogCapture log;
  world.tick(3);  // the empty machine frees itself at the end of the first frame
  EXPECT_EQ(obj.current_state(), nullptr);
  EXPECT_EQ(obj.current_tick, 3);
  // The snapshot keeps its state_data entry even without a state, with an empty name and frame 0,
  // so code that reads it needs no special case.
  EXPECT_EQ(obj.data().as_dictionary().get("state_data"),
            engine::Variant(engine::Dictionary{{"state", ""}, {"frame", 0}}));
}

class ObjectHitboxTest : public ::testing::Test {
 protected:
  ObjectHitboxTest() : p1(world.add_fighter(1, states_with_hitboxes())), p2(world.add_fighter(2)) {}
  // An unchecked cast, valid as long as the fighter's boxes are built as TestHitbox. The index
  // must be below 4.
  TestHitbox& hitbox(std::size_t i) { return *static_cast<TestHitbox*>(p1.hitboxes[i]); }
  // Members are initialised in the order they are declared, whatever the initialiser list says.
  // The world must stay above the two references, which are taken from it.
  SimWorld world;
  TestFighter& p1;
  TestFighter& p2;
};

TEST_F(ObjectHitboxTest, HitboxesAreNamedByOwnerAndIndex) {
  ASSERT_EQ(p1.hitboxes.size(), 4u);
  // The number runs on across states: Kick's only box is P1_HB_3, not P1_HB_0.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hitbox(i).get_name(), "P1_HB_" + std::to_string(i));
}

// Jab's priorities 2, 1, 2 sort to box 1 first, then boxes 0 and 2, whose tie keeps index order.
// Box 3 is active and has priority 0, yet it is left out because it belongs to Kick. An unstable
// sort could swap the tied pair.
TEST_F(ObjectHitboxTest, ActiveHitboxesAreTheCurrentStatesByPriorityKeepingTheirOrder) {
  p1.change_state("Jab");
  for (std::size_t i = 0; i < 4; ++i) hitbox(i).active = true;
  std::vector<std::string> names;
  for (ObjectHitbox* hb : p1.get_active_hitboxes()) names.push_back(hb->hitbox_node().get_name());
  EXPECT_EQ(names, (std::vector<std::string>{"P1_HB_1", "P1_HB_0", "P1_HB_2"}));

  hitbox(0).enabled = false;
  hitbox(2).looping = true;
  // Switches off a box only when it belongs to the current state, is enabled and does not loop.
  // Box 1 is the one here that meets all three.
  p1.deactivate_current_hitbox();
  EXPECT_TRUE(hitbox(0).active);  // not enabled, so not current
  EXPECT_FALSE(hitbox(1).active);
  EXPECT_TRUE(hitbox(2).active);  // looping
  EXPECT_TRUE(hitbox(3).active);  // another state's
}

// Unlike deactivate_current_hitbox, a state change spares nothing: box 3 goes off as well,
// although it is not one of Jab's.
TEST_F(ObjectHitboxTest, LeavingAStateSwitchesEveryHitboxOff) {
  p1.change_state("Jab");
  for (std::size_t i = 0; i < 4; ++i) hitbox(i).active = true;
  p1.change_state("Wait");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(hitbox(i).active) << i;
}

// The refresh covers the boxes of both states whether active or not, and sends one signal per box
// in index order, even for boxes that had no hits to forget.
TEST_F(ObjectHitboxTest, RefreshForgetsTheHitsAndAnnouncesEachName) {
  hitbox(0).hit_objects = {"P2"};
  std::vector<std::string> refreshed;
  p1.hitbox_refreshed.connect([&refreshed](const std::string& name) { refreshed.push_back(name); });
  p1.refresh_hitboxes();
  EXPECT_TRUE(hitbox(0).hit_objects.empty());
  EXPECT_EQ(refreshed, (std::vector<std::string>{"P1_HB_0", "P1_HB_1", "P1_HB_2", "P1_HB_3"}));
}

TEST_F(ObjectHitboxTest, BlockedAndParriedAttacksRecordTheDefender) {
  p1.change_state("Jab");
  // Box 1 is the one active box, so it is where the defender's name has to land.
  hitbox(1).active = true;
  state_of(p1).extra_parry_hitlag = 6;
  // The two calls describe the same block from two sides. Together they count one blocked hit, not
  // two, and leave the defender's name once in the box.
  p1.on_got_blocked();
  p1.on_got_blocked_by(p2);
  EXPECT_TRUE(state_of(p1).was_blocked);
  EXPECT_EQ(state_of(p1).number_of_hits_blocked, 1);
  EXPECT_EQ(hitbox(1).hit_objects, (std::vector<std::string>{"P2"}));
  // The attacker had no hitlag before, so the 6 ticks are the state's extra_parry_hitlag.
  p1.on_got_parried();
  EXPECT_EQ(p1.hitlag_ticks, 6);
}

TEST_F(ObjectHitboxTest, ASecondHitInTheTickAfterAFighterIsNotRecorded) {
  // Hooks attach at ready: this fighter is built with them.
  SimWorld hooked;
  hooked.match->mods_active = true;
  auto fighter = test::make_object<TestFighter>(states_with_hitboxes(), "P1");
  fighter->opponent_name = "P2";
  auto& hooks = fighter->create_child<RecordingHooks>();
  BaseObj& attacker = *hooked.match->add_fighter(std::move(fighter), 1);
  BaseObj& victim = hooked.add_fighter(2);
  BaseObj& ball = hooked.add_object(test::make_object(test::basic_states(), ""));
  hooks.calls.clear();

  // Set by hand, with no world tick in between, so both hits below fall in the same tick. The ball
  // comes second and leaves no trace: no new last_object_hit and no hook call.
  attacker.current_tick = 7;
  attacker._on_hit_something(victim, *attacker.hitboxes[0]);
  attacker._on_hit_something(ball, *attacker.hitboxes[0]);
  EXPECT_EQ(attacker.last_object_hit, "P2");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"hit_something P2"}));

  // A projectile first does not hold the record: the fighter hit after it takes it.
  attacker.current_tick = 8;
  attacker._on_hit_something(ball, *attacker.hitboxes[0]);
  attacker._on_hit_something(victim, *attacker.hitboxes[0]);
  EXPECT_EQ(attacker.last_object_hit, "P2");
  EXPECT_EQ(attacker.last_hit_frame, 8);
}

TEST_F(ObjectHitboxTest, InvulnerabilityFollowsTheFirstRuleThatHolds) {
  struct Case {
    const char* what;
    // Each setup changes the default pair just enough to bring one rule into play. The defaults
    // let a plain hit through, as the first case shows, so a true answer comes from the setup.
    void (*setup)(TestHitbox&, BaseObj& victim, BaseObj& attacker);
    bool invulnerable;
  };
  const Case cases[] = {
      {"plain hit", [](TestHitbox&, BaseObj&, BaseObj&) {}, false},
      {"throw on throw-invulnerable",
       [](TestHitbox& h, BaseObj& v, BaseObj&) {
         h.throw_box = true;
         v.start_throw_invulnerability();
       },
       true},
      {"throw on throwable", [](TestHitbox& h, BaseObj&, BaseObj&) { h.throw_box = true; }, false},
      {"grounded victim, box misses grounded",
       [](TestHitbox& h, BaseObj&, BaseObj&) { h.hits_grounded = false; }, true},
      {"airborne victim, box misses aerial",
       [](TestHitbox& h, BaseObj& v, BaseObj&) {
         h.hits_aerial = false;
         v.set_grounded(false);
       },
       true},
      {"standing victim, box only hits downed",
       [](TestHitbox& h, BaseObj&, BaseObj&) { h.hits_standing = false; }, true},
      {"downed victim, box misses downed",
       [](TestHitbox&, BaseObj& v, BaseObj&) { v.change_state("Knockdown"); }, true},
      {"already hit", [](TestHitbox& h, BaseObj&, BaseObj&) { h.hit_objects = {"P2"}; }, true},
      {"grounded attacker on grounded-immune",
       [](TestHitbox&, BaseObj& v, BaseObj&) { v.start_grounded_attack_invulnerability(); }, true},
      {"grounded attacker on aerial-immune",
       [](TestHitbox&, BaseObj& v, BaseObj&) { v.start_aerial_attack_invulnerability(); }, false},
      {"airborne attacker on aerial-immune",
       [](TestHitbox&, BaseObj& v, BaseObj& a) {
         v.start_aerial_attack_invulnerability();
         a.set_grounded(false);
       },
       true},
      {"own team, not allowed",
       [](TestHitbox& h, BaseObj& v, BaseObj& a) {
         h.hits_own_team = false;
         v.id = a.id;
       },
       true},
      {"other team, not allowed", [](TestHitbox& h, BaseObj&, BaseObj&) { h.hits_own_team = false; }, false},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps flags and states set by one setup from reaching the next.
    SimWorld w;
    std::vector<StateRecipe> victim_states = test::basic_states();
    // The recipe sets nothing but the name and endless, so the name is all that marks this state
    // as downed. Being endless, it does not run out.
    StateRecipe knockdown;
    knockdown.name = "Knockdown";
    knockdown.endless = true;
    victim_states.push_back(knockdown);
    TestFighter& attacker = w.add_fighter(1, states_with_hitboxes());
    TestFighter& victim = w.add_fighter(2, victim_states);
    TestHitbox& box = *static_cast<TestHitbox*>(attacker.hitboxes[0]);
    c.setup(box, victim, attacker);
    EXPECT_EQ(victim.is_invulnerable_to(box, &attacker), c.invulnerable) << c.what;
  }
}

TEST(BeingHitTest, KnockbackDirectionFollowsTheHitsFacingAndSide) {
  SimWorld world;
  BaseObj& victim = world.add_fighter(2);  // x = 100
  struct Case {
    const char* facing;
    bool reversible;
    std::int64_t pos_x;
    const char* x_dir;
  };
  // Without reversible the direction follows the facing, wherever the hit is. With it the victim
  // goes away from the hit: at x = 100, a hit at 150 gives -0.6 and one at 50 gives 0.6, for both
  // facings.
  for (const Case& c :
       {Case{"Right", false, 150, "0.6"}, Case{"Left", false, 50, "-0.6"}, Case{"Right", true, 150, "-0.6"},
        Case{"Right", true, 50, "0.6"}, Case{"Left", true, 50, "0.6"}, Case{"Left", true, 150, "-0.6"}}) {
    HitboxData record;
    record.facing = c.facing;
    // The record carries its facing twice, as text and as a sign. Nothing here derives one from
    // the other, so a hand-made record has to set both alike.
    record.facing_int = std::string(c.facing) == "Left" ? -1 : 1;
    record.reversible = c.reversible;
    record.pos_x = c.pos_x;
    record.dir_x = Fixed::from_text("0.6");
    record.dir_y = Fixed::from_text("-0.8");
    record.knockback = Fixed::from_int(10);
    EXPECT_EQ(victim.get_hitbox_x_dir(record).to_string(), c.x_dir) << c.facing << c.reversible << c.pos_x;
    // The force mirrors by facing and takes no account of reversible: 10 times 0.6 is 6, negated
    // for Left, and 10 times -0.8 is -8. The reversible Right hit at 150 therefore has a direction
    // of -0.6 but a force of 6.
    const FixedVec2 force = victim.get_knockback_force(record);
    EXPECT_EQ(force.x.to_string(), record.facing_int < 0 ? "-6" : "6");
    EXPECT_EQ(force.y.to_string(), "-8");
  }
}

TEST(GlobalHitlagTest, AmountsAreRoundedAndSmallOnesRaisedToOne) {
  SimWorld world;
  BaseObj& obj = world.add_fighter(1);
  std::vector<std::int64_t> emitted;
  obj.global_hitlag_signal.connect([&emitted](std::int64_t ticks) { emitted.push_back(ticks); });
  // A half rounds up, so 2.5 gives 3 while 2.49 gives 2. A positive amount below one, such as 0.4,
  // is raised to 1, but an exact 0 stays 0 and is still emitted.
  for (const char* amount : {"0.4", "2.5", "2.49", "0", "6"}) obj.global_hitlag(Fixed::from_text(amount));
  EXPECT_EQ(emitted, (std::vector<std::int64_t>{1, 3, 2, 0, 6}));
  EXPECT_EQ(world.match->global_hitlag_ticks, 6);

  // With extra freeze frames off, a plain call is dropped before the signal, so the list stays at
  // five. Passing true as the second argument gets the 9 ticks through regardless.
  world.match->extra_freeze_frames = false;
  obj.global_hitlag(Fixed::from_int(9));
  EXPECT_EQ(emitted.size(), 5u);
  obj.global_hitlag(Fixed::from_int(9), true);
  EXPECT_EQ(emitted.back(), 9);
  EXPECT_EQ(world.match->global_hitlag_ticks, 9);
}

TEST(GlobalHitlagTest, AGhostMatchDoesNotFreeze) {
  SimWorld world;
  world.add_fighter(1);
  MatchContext& ghost = world.add_clone(true);
  // The call goes to the ghost's own P1. Neither the ghost nor the live match it was copied from
  // may pick up the freeze.
  ghost.find_object("P1")->global_hitlag(Fixed::from_int(5));
  EXPECT_EQ(ghost.global_hitlag_ticks, 0);
  EXPECT_EQ(world.match->global_hitlag_ticks, 0);
}

}  // namespace
}  // namespace sim
