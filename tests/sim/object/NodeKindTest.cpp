// Kind tags: for every registered simulation class, the tagged cast answers as dynamic_cast does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ClassRegistry.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CharacterState.h"

namespace sim {
namespace {

template <typename T>
void expect_cast_agrees(const engine::Node& node, const std::string& class_name, const char* kind) {
  // The tag is read without the debug check, so that a wrong tag fails here rather than in an assert.
  const bool tagged = (node.kind_bits() & static_cast<std::uint32_t>(T::NODE_KIND)) != 0;
  EXPECT_EQ(tagged, dynamic_cast<const T*>(&node) != nullptr) << class_name << " as " << kind;
}

TEST(NodeKindTest, EveryRegisteredClassIsTaggedAsWhatItIs) {
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  register_all_sim_classes(registry);
  int made = 0;
  for (const std::string& name : registry.class_names()) {
    const std::unique_ptr<engine::Node> node = registry.create(name);
    if (!node) continue;
    ++made;
    expect_cast_agrees<BaseObj>(*node, name, "object");
    expect_cast_agrees<Fighter>(*node, name, "fighter");
    expect_cast_agrees<BaseProjectile>(*node, name, "projectile");
    expect_cast_agrees<CollisionBox>(*node, name, "collision box");
    expect_cast_agrees<Hitbox>(*node, name, "hitbox");
    expect_cast_agrees<ThrowBox>(*node, name, "throw box");
    expect_cast_agrees<SweptHitbox>(*node, name, "swept hitbox");
    expect_cast_agrees<HurtboxState>(*node, name, "hurtbox state");
    expect_cast_agrees<LimbHurtbox>(*node, name, "limb hurtbox");
    expect_cast_agrees<StateInterface>(*node, name, "state");
    expect_cast_agrees<ObjectState>(*node, name, "object state");
    expect_cast_agrees<CharacterState>(*node, name, "character state");
    expect_cast_agrees<StateMachine>(*node, name, "state machine");
    // A clone keeps its kind.
    const std::unique_ptr<engine::Node> copy = node->clone();
    ASSERT_TRUE(copy) << name;
    EXPECT_EQ(copy->kind_bits(), node->kind_bits()) << name;
  }
  // The registry really was walked: fighters, projectiles, boxes and states are all in it.
  EXPECT_GT(made, 20);
}

TEST(NodeKindTest, CastsKeepConstnessAndRefuseNull) {
  ThrowBox grab;
  const engine::Node& node = grab;
  const Hitbox* as_hitbox = node_cast<Hitbox>(&node);
  EXPECT_EQ(as_hitbox, &grab);
  EXPECT_EQ(node_cast<SweptHitbox>(&node), nullptr);
  EXPECT_EQ(node_cast<Hitbox>(static_cast<engine::Node*>(nullptr)), nullptr);
  engine::Node plain;
  EXPECT_EQ(node_cast<CollisionBox>(&plain), nullptr);
}

}  // namespace
}  // namespace sim
