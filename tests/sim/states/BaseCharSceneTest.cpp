// The base fighter scene that every character inherits: it loads, plays in a match, every state has
// the class its rules belong to, and its frame data holds together.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/Utils.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CharacterState.h"

namespace sim::test {
namespace {

constexpr const char* BASE_CHAR = "res://characters/BaseChar";

// Every state the shared code or the shared rules enter by name, with the class that runs it.
struct NamedState {
  // The node name under the scene's StateMachine, by which the state is entered.
  const char* name;
  const char* cls;
};
// State names and class names are separate and can cross: the state "Knockdown" runs the class
// Getup, while the state "Getup" runs GetupState. Several states may share one class, as Jump,
// DoubleJump and SuperJump do.
constexpr NamedState NAMED_STATES[] = {
    {"Wait", "Idle"},
    {"Fall", "Fall"},
    {"Landing", "Landing"},
    {"DashForward", "Dash"},
    {"DashBackward", "Dash"},
    {"AirDash", "AirDash"},
    {"Jump", "Jump"},
    {"DoubleJump", "Jump"},
    {"SuperJump", "Jump"},
    {"Roll", "RollDodge"},
    {"ParryHigh", "GroundedParryState"},
    {"ParryAfterWhiff", "GroundedParryState"},
    {"BlockHigh", "GroundedParryState"},
    {"ParryAuto", "GroundedParryState"},
    {"ParryAir", "ParryState"},
    {"BraceHigh", "CounterAttack"},
    {"BraceLow", "CounterAttack"},
    {"BraceGrab", "CounterAttack"},
    {"Burst", "Burst"},
    {"OffensiveBurst", "OffensiveBurst"},
    {"InstantCancel", "InstantCancel"},
    {"WhiffInstantCancel", "WhiffInstantCancel"},
    {"Taunt", "Taunt"},
    {"Forfeit", "Forfeit"},
    {"ForfeitExplosion", "ForfeitExplosion"},
    {"Grab", "Grab"},
    {"AirGrab", "Grab"},
    {"JumpGrab", "Grab"},
    {"ForwardThrow", "ThrowState"},
    {"BackThrow", "ThrowState"},
    {"AirDownThrow", "ThrowState"},
    {"ThrowTech", "ThrowTech"},
    {"Grabbed", "Grabbed"},
    {"HurtGrounded", "HurtGrounded"},
    {"HurtAerial", "HurtAerial"},
    {"HurtDizzy", "HurtGrounded"},
    {"Knockdown", "Getup"},
    {"HardKnockdown", "Getup"},
    {"Getup", "GetupState"},
    {"WallSlam", "WallSlam"},
    {"Frozen", "FrozenState"},
};

class BaseCharSceneTest : public ::testing::Test {
 protected:
  BaseCharSceneTest() : resources(STILLFRAME_DATA_DIR), loader(resources, registry()) {}

  // Called for each fixture and again for each name looked up, so registering the same classes
  // repeatedly has to be harmless. The classes must be registered before a scene is loaded, as its
  // nodes are made from them.
  static engine::ClassRegistry& registry() {
    sim_registry();
    register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  // The prototype's state machine; fails the test when the scene does not load.
  const StateMachine* machine() {
    const engine::SceneResult result = loader.load(BASE_CHAR);
    EXPECT_TRUE(result) << result.error();
    if (!result) return nullptr;
    // The returned pointer leads into the scene's own tree. Keeping a share of the scene in the
    // fixture holds that tree alive after the local result is gone.
    scene = result.value();
    // Null when the node is absent or of another class, so callers assert on the result before
    // using it.
    return dynamic_cast<const StateMachine*>(scene->root().get_node("StateMachine"));
  }

  // Makes a new fighter owned by the caller, or null after a recorded failure when the scene does
  // not load. Unlike machine(), it does not expose the shared prototype.
  std::unique_ptr<Fighter> instance() {
    const engine::SceneResult result = loader.load(BASE_CHAR);
    EXPECT_TRUE(result) << result.error();
    return result ? result.value()->instance_as<Fighter>() : nullptr;
  }

  // Must stay declared before loader: members are built in the order of their declaration, and
  // loader is constructed from resources.
  engine::ResourceTree resources;
  engine::SceneLoader loader;
  std::shared_ptr<const engine::Scene> scene;
};

TEST_F(BaseCharSceneTest, LoadsAsAFighterWithThePartsItLooksUpByName) {
  std::unique_ptr<Fighter> fighter = instance();
  ASSERT_NE(fighter, nullptr);
  EXPECT_NE(fighter->get_node_as<CollisionBox>("CollisionBox"), nullptr);
  EXPECT_NE(fighter->get_node_as<CollisionBox>("Hurtbox"), nullptr);
  EXPECT_NE(fighter->get_node_as<FrameSprite>("Sprite"), nullptr);
  EXPECT_NE(fighter->get_node("Sounds"), nullptr);
  const auto* machine = fighter->get_node_as<StateMachine>("StateMachine");
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->starting_state, "Wait");
  // Every sound the shared code plays by name is there to play.
  for (const char* sound :
       {"HitBass", "Block", "Parry", "Landing", "GroundBounce", "Predict", "Ex1", "Super"})
    EXPECT_NE(fighter->get_node(std::string("Sounds/") + sound), nullptr) << sound;
}

// A state whose class has not been registered yet is a plain CharacterState standing in for it; once
// the class exists, the scene must use it.
TEST_F(BaseCharSceneTest, EveryNamedStateExistsWithItsProperClass) {
  const StateMachine* states = machine();
  ASSERT_NE(states, nullptr);
  for (const NamedState& named : NAMED_STATES) {
    const engine::Node* state = states->get_node(named.name);
    ASSERT_NE(state, nullptr) << named.name;
    // "HurtDizzy", for example, must report HurtGrounded as soon as that class is registered and
    // CharacterState until then. The expectation thus tightens by itself when a class is added.
    const std::string expected = registry().find(named.cls) ? named.cls : "CharacterState";
    EXPECT_EQ(state->class_name(), expected) << named.name;
  }
  // Covers every child, including states that the table above does not name.
  for (const engine::Node* child : states->get_children())
    EXPECT_NE(dynamic_cast<const CharacterState*>(child), nullptr)
        << child->get_name() << " is no move state";
}

// Checks each state's references to other states by name and each tick number against the state's
// length. Most values are plain scene data, so a wrong one would otherwise show only when the move
// is played.
TEST_F(BaseCharSceneTest, FrameDataHoldsTogether) {
  const StateMachine* states = machine();
  ASSERT_NE(states, nullptr);
  auto exists = [&](const std::string& name) { return states->get_node(name) != nullptr; };
  for (const engine::Node* child : states->get_children()) {
    const auto* state = dynamic_cast<const CharacterState*>(child);
    // A child of another class already fails the class test above, so it is passed over here.
    if (!state) continue;
    const std::string name = state->get_name();
    const std::int64_t length = state->anim_length;
    SCOPED_TRACE(name);
    EXPECT_TRUE(exists(state->fallback_state)) << "fallback " << state->fallback_state;
    // The landing state matters only when landing cancels the move, so its name is not checked
    // otherwise.
    if (state->land_cancel) {
      EXPECT_TRUE(exists(state->land_cancel_state)) << state->land_cancel_state;
    }
    if (state->show_in_menu && state->selectable) {
      EXPECT_FALSE(engine::Utils::split_lines(state->interrupt_from_string).empty())
          << "a button filed nowhere";
    }
    // Stops the whole test at the first state without a tick, since no tick number could then be
    // in range.
    ASSERT_GE(length, 1);
    // An endless state has no last tick to hold these numbers against.
    if (!state->endless) {
      // A negative value counts back from the end: with a length of 30, -1 means tick 29 and -30
      // means tick 0, while -31 gives -1 and fails.
      const std::int64_t iasa = state->iasa_at < 0 ? length + state->iasa_at : state->iasa_at;
      EXPECT_GE(iasa, 0);
      EXPECT_LT(iasa, length);
      // These ticks count from 0, so the last valid one is length - 1. The release frame and the
      // hitbox ticks below count from 1 and may equal the length.
      for (std::int64_t tick : state->interrupt_frames) {
        EXPECT_GE(tick, 0);
        EXPECT_LT(tick, length);
      }
      // Read by property name because not every state class has it; a value that is no integer
      // skips the check.
      const engine::Variant release = state->get("release_frame");
      if (release.is_int() && state->get("release").truthy()) {
        EXPECT_GE(release.as_int(), 1);
        EXPECT_LE(release.as_int(), length);
      }
    }
    // Also read by name: a state without such a property yields no string and is passed over.
    for (const char* next : {"forward_throw_state", "back_throw_state", "down_throw_state"}) {
      const engine::Variant target = state->get(next);
      if (target.is_string()) {
        EXPECT_TRUE(exists(target.as_string())) << next << " " << target.as_string();
      }
    }
    for (const engine::Node* node : state->get_children()) {
      const auto* hitbox = dynamic_cast<const Hitbox*>(node);
      // A hitbox that is always on is not held to a window of ticks, so its start and duration are
      // not checked.
      if (!hitbox || hitbox->always_on) continue;
      SCOPED_TRACE(hitbox->get_name());
      EXPECT_GE(hitbox->start_tick, 1);
      EXPECT_GE(hitbox->active_ticks, 1);
      if (!state->endless) {
        // The first active tick counts as well, hence the - 1: a start at 5 with 3 active ticks
        // covers 5, 6 and 7, so the state needs a length of at least 7.
        EXPECT_LE(hitbox->start_tick + hitbox->active_ticks - 1, length);
      }
      const engine::Variant throw_state = hitbox->get("throw_state");
      if (throw_state.is_string()) {
        EXPECT_TRUE(exists(throw_state.as_string())) << throw_state.as_string();
      }
    }
  }
}

// A misspelt category offers nothing and says nothing: every offered category must have a state filed
// under it, except the attack categories that only characters fill.
TEST_F(BaseCharSceneTest, EveryOfferedCategoryHasMovesFiledUnderIt) {
  const StateMachine* states = machine();
  ASSERT_NE(states, nullptr);
  std::set<std::string> filed{"Grounded", "Aerial"};
  for (const engine::Node* child : states->get_children()) {
    // Only selectable states count. A category whose states can none of them be chosen would still
    // offer the player nothing.
    if (const auto* state = dynamic_cast<const CharacterState*>(child); state && state->selectable) {
      for (std::string& category : engine::Utils::split_lines(state->interrupt_from_string))
        filed.insert(std::move(category));
    }
  }
  // Needs a second pass, because a state may offer a category that only a later child is filed
  // under.
  for (const engine::Node* child : states->get_children()) {
    const auto* state = dynamic_cast<const CharacterState*>(child);
    if (!state) continue;
    for (const std::string* text : {&state->interrupt_into_string, &state->hit_cancel_into_string}) {
      for (const std::string& category : engine::Utils::split_lines(*text))
        EXPECT_TRUE(filed.count(category)) << state->get_name() << " offers " << category;
    }
  }
}

// The moves whose states read the data of the action panel declare the panel they take, and the
// panel's starting value is data they accept.
TEST_F(BaseCharSceneTest, EveryMoveThatReadsDataDeclaresItsPanel) {
  const StateMachine* states = machine();
  ASSERT_NE(states, nullptr);
  // Compared in both directions: a listed state without a panel fails, and so does an unlisted
  // state that has one. A state that gains or loses its panel must be changed here too.
  const std::set<std::string> with_panel{
      "Landing",   "DashForward", "AirDash",         "Jump",      "DoubleJump", "SuperJump", "Roll",
      "ParryHigh", "ParryAir",    "ParryAfterWhiff", "BlockHigh", "Grab",       "AirGrab",   "JumpGrab"};
  for (const engine::Node* child : states->get_children()) {
    const auto* state = dynamic_cast<const CharacterState*>(child);
    if (!state) continue;
    const std::string name = state->get_name();
    SCOPED_TRACE(name);
    EXPECT_EQ(!state->data_options.empty(), with_panel.count(name) == 1);
    if (state->data_options.empty()) continue;
    // The starting value has to pass the same check that the options apply to other data, so a
    // panel left untouched is still valid.
    const engine::Variant start = state->data_options.default_data();
    EXPECT_FALSE(start.is_nil());
    EXPECT_EQ(state->data_options.data_fault(start), "");
  }
}

TEST_F(BaseCharSceneTest, PlaysInAMatchAsBothFighters) {
  SimWorld world;
  // The match is lent the fixture's loader. The world is local to this test and is destroyed
  // before the fixture, so the pointer stays good for as long as the match has it.
  world.match->scene_loader = &loader;
  Fighter* fighters[2] = {};
  for (std::int64_t side : {1, 2}) {
    std::unique_ptr<Fighter> fighter = instance();
    ASSERT_NE(fighter, nullptr);
    // The world takes over the fighter, and the array keeps plain references to it. Sides count
    // from 1, so side 2 is stored at index 1.
    fighters[side - 1] = &world.join(std::move(fighter), side);
  }
  fighters[0]->set_opponent(fighters[1]);
  // No input is given, so after these ticks both fighters should still be standing in their start
  // state with full health.
  world.tick(30);

  for (Fighter* fighter : fighters) {
    SCOPED_TRACE(fighter->obj_name);
    EXPECT_TRUE(fighter->is_in_group("Fighter"));
    EXPECT_EQ(fighter->hp, 1500);
    ASSERT_NE(fighter->current_state(), nullptr);
    EXPECT_EQ(fighter->current_state()->get_name(), "Wait");
    EXPECT_TRUE(fighter->is_grounded());
    // The cancel index files the shared moves under the fixed categories.
    for (const auto& [category, move] : {std::pair{"GroundedDefense", "ParryHigh"},
                                         {"GroundedGrab", "Grab"},
                                         {"BusyHurt", "Burst"},
                                         {"InstantCancel", "InstantCancel"},
                                         {"Wait", "Wait"},
                                         {"Fall", "Fall"}}) {
      const engine::Variant listed = fighter->action_cancels.get(category);
      // Ends the test on a missing category before as_array is called on something that is no
      // array.
      ASSERT_TRUE(listed.is_array()) << category;
      EXPECT_TRUE(listed.as_array().has(move)) << category << " lacks " << move;
    }
  }
}

}  // namespace
}  // namespace sim::test
