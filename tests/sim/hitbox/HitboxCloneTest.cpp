// A cloned hitbox's links: its owner is the clone's own object, and only when the original had one.

#include <gtest/gtest.h>

#include <memory>

#include "sim/SimTestSupport.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/object/StateMachine.h"

namespace sim::test {
namespace {

class HitboxCloneTest : public ::testing::Test {
 protected:
  HitboxCloneTest() { register_hitbox_classes(sim_registry()); }

  // A spawned object (not yet initialised) whose "Jab" holds a real hitbox.
  BaseObj& add_object_with_hitbox() {
    auto object = make_object(basic_states(), "");
    object->get_node("StateMachine/Jab")->create_child<Hitbox>("Real");
    return world.add_object(std::move(object));
  }
  // Found by place: initialisation renames the object's hitboxes.
  static Hitbox& real_hitbox(MatchContext& match, const std::string& object) {
    engine::Node& jab = *match.find_object(object)->get_node("StateMachine/Jab");
    EXPECT_EQ(jab.get_child_count(), 1u);
    return *static_cast<Hitbox*>(jab.get_child(0));
  }

  SimWorld world;
};

TEST_F(HitboxCloneTest, AHitboxNoStateHasSetUpStaysWithoutAnOwnerInTheClone) {
  const BaseObj& object = add_object_with_hitbox();
  ASSERT_FALSE(object.initialized);
  ASSERT_EQ(real_hitbox(*world.match, object.obj_name).host, nullptr);

  MatchContext& clone = world.add_clone();
  EXPECT_EQ(real_hitbox(clone, object.obj_name).host, nullptr);
}

TEST_F(HitboxCloneTest, AnOwnedHitboxIsOwnedByTheClonesObject) {
  const BaseObj& object = add_object_with_hitbox();
  world.tick();
  ASSERT_TRUE(object.initialized);
  ASSERT_EQ(real_hitbox(*world.match, object.obj_name).host, &object);

  MatchContext& clone = world.add_clone();
  EXPECT_EQ(real_hitbox(clone, object.obj_name).host, clone.find_object(object.obj_name));
}

}  // namespace
}  // namespace sim::test
