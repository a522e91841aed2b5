// Spawning and the match's registry of objects: names, the shared map, seeds and placement.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/ValueHash.h"
#include "sim/SimTestSupport.h"

namespace sim {
namespace {

using test::SimWorld;
using test::TestFighter;

// Gives each test its own match with both fighters already registered, P1 before P2. The expected
// indices, seeds and object counts in the tests below build on that order.
class SpawnTest : public ::testing::Test {
 protected:
  SpawnTest() : p1(world.add_fighter(1)), p2(world.add_fighter(2)) {}
  // Must stay declared before the two references: members are initialised in declaration order,
  // and both initialisers call add_fighter on this world. 1234 is the match seed the generator
  // test calculates from.
  SimWorld world{1234};
  TestFighter& p1;
  TestFighter& p2;
};

TEST_F(SpawnTest, SpawnedObjectsAreNamedFromTheCounterAndRegistered) {
  // The object is made with an empty name, and the match fills it in from its spawn counter.
  BaseObj* first = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  BaseObj* second = p2.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->obj_name, "1");
  EXPECT_EQ(second->obj_name, "2");
  EXPECT_EQ(first->get_name(), "1");
  EXPECT_EQ(world.match->spawn_counter, 2);
  EXPECT_EQ(world.match->find_object("1"), first);
  EXPECT_EQ(p1.obj_from_name("2"), second);
  EXPECT_EQ(first->creator(), &p1);
  EXPECT_EQ(second->fighter_owner(), &p2);
  // A spawned object takes the side of the fighter that spawned it, here 2 for P2.
  EXPECT_EQ(second->id, 2);
  std::vector<std::string> names;
  for (const auto& entry : world.match->objs_map()) names.push_back(entry.first);
  // The map runs in name order and not in registration order: the fighters were added first, yet
  // "1" and "2" come before "P1" and "P2".
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "P1", "P2"}));
}

TEST_F(SpawnTest, GeneratorsAreSeededFromTheMatchSeed) {
  const auto hash = [](std::int64_t n) { return static_cast<std::int64_t>(engine::value_hash_int(n)); };
  // A fighter's seed is the hash of the match seed plus its side less one: 1234 for P1 and 1235
  // for P2.
  EXPECT_EQ(p1.logic_rng_seed, hash(1234));
  EXPECT_EQ(p1.logic_rng_static_seed, hash(1234));
  EXPECT_EQ(p2.logic_rng_seed, hash(1235));
  BaseObj* obj = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  BaseObj* obj2 = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  // A spawned object adds its spawn number instead, so the first hashes 1235 and the second 1236,
  // whichever fighter made them.
  EXPECT_EQ(obj->logic_rng_seed, hash(1234 + 1));
  EXPECT_EQ(obj2->logic_rng_seed, hash(1234 + 2));
  // The static seed of a spawned object is the plain match seed; the fighters above hold the
  // hashed one.
  EXPECT_EQ(obj->logic_rng_static_seed, 1234);
  // The generator is started from the hashed seed, not from the raw sum 1235.
  EXPECT_EQ(obj->logic_rng.state(), engine::BetterRng(hash(1235)).state());
}

TEST_F(SpawnTest, PlacementFollowsTheCreatorsSnapshotAndFacing) {
  struct Case {
    std::int64_t facing;
    bool relative;
    bool local;
    engine::Vector2i expected;
  };
  // With the creator's snapshot at x = -100 and an offset of 30, facing 1 gives -100 + 30 = -70
  // and facing -1 gives -100 - 30 = -130. Without relative the offset is not mirrored, and without
  // local the creator's position is left out.
  const Case cases[] = {
      {1, true, true, {-70, -5}},    // -100 + 30
      {-1, true, true, {-130, -5}},  // mirrored offset
      {-1, false, true, {-70, -5}},
      {-1, true, false, {30, -5}},  // the offset is the position
  };
  for (const Case& c : cases) {
    p1.set_facing(c.facing);
    p1.set_pos(-100, 0);
    // Takes the snapshot at x = -100. The move to 500 must come after it, or the test could not
    // tell the snapshot from the live position.
    p1.update_data();
    p1.set_pos(500, 0);  // only the snapshot counts
    BaseObj* obj =
        p1.spawn_object(test::make_object(test::basic_states(), ""), 30, -5, c.relative, {}, c.local);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->get_pos(), c.expected) << c.facing << c.relative << c.local;
    // The facing is handed on in every row, also where relative is off and the offset ignores it.
    EXPECT_EQ(obj->get_facing_int(), c.facing);
  }
}

TEST_F(SpawnTest, SpawnDataReachesTheFirstStateAsAnOwnCopy) {
  engine::Dictionary data{{"speed", 3}};
  BaseObj* obj = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0, true, data);
  // The object is initialised in its first tick, and its state's data is read after that.
  world.tick();
  ASSERT_TRUE(obj->initialized);
  EXPECT_EQ(obj->current_state()->data, engine::Variant(data));
  // Changes the caller's dictionary after the spawn; the state must still read 3, so it can't
  // share storage with the caller.
  data.set("speed", 9);
  EXPECT_EQ(obj->current_state()->data.as_dictionary().get("speed"), engine::Variant(3));
}

TEST_F(SpawnTest, DisabledAndFreedObjectsAreNotFoundByName) {
  BaseObj* obj = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  obj->disable();
  EXPECT_EQ(p1.obj_from_name("1"), nullptr);
  // The two lookups differ on purpose here: obj_from_name hides a disabled object, while
  // find_object returns it until it is freed.
  EXPECT_EQ(world.match->find_object("1"), obj);
  obj->queue_free();
  // queue_free only marks the object and the end of the frame destroys it. From here obj dangles,
  // so the checks go by name.
  world.tree.end_frame();
  EXPECT_EQ(world.match->find_object("1"), nullptr);
  EXPECT_EQ(p1.obj_from_name("nobody"), nullptr);
  EXPECT_EQ(world.match->objects().size(), 2u);
}

TEST_F(SpawnTest, ObjectsAreFoundByTheirPlaceInRegistrationOrder) {
  BaseObj* first = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  BaseObj* second = p2.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  ASSERT_TRUE(first && second);
  MatchContext& match = *world.match;
  struct Case {
    std::int64_t index;
    const BaseObj* expected;
  };
  // Indices count from zero in registration order: the fighters hold 0 and 1, the spawned objects
  // 2 and 3. An index past the end or below zero gives null.
  for (const Case& c :
       {Case{0, &p1}, Case{1, &p2}, Case{2, first}, Case{3, second}, Case{4, nullptr}, Case{-1, nullptr}}) {
    EXPECT_EQ(match.object_at(c.index), c.expected) << c.index;
    if (c.expected) {
      EXPECT_EQ(c.expected->obj_index, c.index);
    }
  }
  EXPECT_EQ(match.fighter_object(1), &p1);
  EXPECT_EQ(match.fighter_object(2), &p2);
  // Fighters are asked for by side, 1 or 2, unlike the zero-based indices above; other numbers
  // give null.
  EXPECT_EQ(match.fighter_object(0), nullptr);
  EXPECT_EQ(match.fighter_object(3), nullptr);

  // Forgotten or freed, an index finds nothing, and indices are never given out again.
  match.unregister_object("1");
  EXPECT_EQ(match.object_at(2), nullptr);
  second->queue_free();
  world.tree.end_frame();
  EXPECT_EQ(match.object_at(3), nullptr);
  BaseObj* third = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  ASSERT_TRUE(third);
  // Indices 2 and 3 are vacant by now, but the next object still gets 4, so an index kept from
  // earlier can't come to mean another object.
  EXPECT_EQ(third->obj_index, 4);
  EXPECT_EQ(match.object_at(4), third);
}

TEST_F(SpawnTest, AClonesIndicesFindItsOwnObjects) {
  BaseObj* first = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  BaseObj* second = p2.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  ASSERT_TRUE(first && second);
  // Leaves a hole at index 2 before cloning, which the copy has to reproduce without moving "2"
  // down from index 3.
  world.match->unregister_object(first->obj_name);
  const std::unique_ptr<MatchContext> copy = world.match->clone_match();
  ASSERT_TRUE(copy);
  for (std::int64_t index = 0; index < 4; ++index) {
    const BaseObj* original = world.match->object_at(index);
    const BaseObj* mine = copy->object_at(index);
    // Either both matches have an object at this index or neither has.
    ASSERT_EQ(mine == nullptr, original == nullptr) << index;
    if (!mine) continue;
    EXPECT_NE(mine, original) << index;
    EXPECT_EQ(mine->obj_name, original->obj_name) << index;
    // The copied object must point to the copy; a pointer left on the original would let the two
    // matches affect each other.
    EXPECT_EQ(mine->match(), copy.get()) << index;
  }
  EXPECT_EQ(copy->fighter_object(2)->get_parent(), copy.get());
  EXPECT_EQ(copy->object_at(2), nullptr);  // forgotten before the copy
  // Both go on numbering alike.
  BaseObj* spawned = copy->on_object_spawned(test::make_object(test::basic_states(), ""));
  ASSERT_TRUE(spawned);
  // The copy has issued indices 0 to 3, and the hole at 2 still counts as used, so the next is 4.
  EXPECT_EQ(spawned->obj_index, 4);
}

TEST_F(SpawnTest, OwnersFollowTheChainOfCreators) {
  BaseObj* child = p2.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  BaseObj* grandchild = child->spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
  // The owner is found by walking creators upwards: grandchild, child, then P2. A fighter ends the
  // chain and owns itself.
  EXPECT_EQ(grandchild->get_owner(), &p2);
  EXPECT_EQ(p1.get_owner(), &p1);
}

TEST_F(SpawnTest, ScenesAreInstancedThroughTheMatchsLoader) {
  auto mount = std::make_shared<engine::MemoryMount>();
  mount->add("objects/Ball.json",
             R"({"type": "TestProjectile", "name": "Ball", "props": {"gravity": "1.25", "max_fall_speed": 20},
                 "children": [{"type": "CollisionBox", "name": "CollisionBox", "props": {"width": 4, "height": 4}},
                              {"type": "CollisionBox", "name": "Hurtbox", "props": {"width": 3, "height": 3}},
                              {"type": "StateMachine", "name": "StateMachine",
                               "children": [{"type": "ObjectState", "name": "Fly",
                                             "props": {"endless": true, "apply_grav": true}}]}]})");
  engine::ResourceTree resources;
  resources.mount(mount);
  engine::SceneLoader loader(resources);
  // The match keeps a plain pointer, so the loader and the resources it reads must outlive every
  // spawn below.
  world.match->scene_loader = &loader;

  BaseObj* ball = p1.spawn_object("res://objects/Ball", 10, -40);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->gravity.to_string(), "1.25");
  world.tick(2);
  EXPECT_EQ(ball->current_state()->get_name(), "Fly");
  // Two ticks of gravity add up to 1.25 + 1.25 = 2.5, well under the fall limit of 20.
  EXPECT_EQ(ball->get_vel().y.to_string(), "2.5");

  engine::LogCapture log;
  EXPECT_EQ(p1.spawn_object("res://objects/Missing", 0, 0), nullptr);
  EXPECT_FALSE(log.lines().empty());
  // Only the ball was counted; a scene that fails to load uses up no number, so later names stay
  // the same.
  EXPECT_EQ(world.match->spawn_counter, 1);
}

TEST_F(SpawnTest, TheMatchKeepsObjectsBetweenTheWalls) {
  // The width is measured from the centre to a wall, so the right wall is at x = 200.
  world.match->stage_width = 200;
  BaseObj* obj = p1.spawn_object(test::make_object(test::basic_states(), ""), 0, 0, true, {}, false);
  obj->set_pos(195, 0);
  obj->set_vel(Fixed::from_int(10), Fixed::zero());
  world.tick();
  // The step would end at 195 + 10 = 205 and is held at the wall.
  EXPECT_EQ(obj->chara.get_x(), 200);
}

TEST(SpawnOutsideAMatchTest, IsRefusedWithAnError) {
  test::sim_registry();
  auto lone = test::make_object(test::basic_states(), "Lone");
  engine::LogCapture log;
  // Without a match there is no counter or map to register with, so the spawn returns null and
  // logs the reason.
  EXPECT_EQ(lone->spawn_object(test::make_object(test::basic_states(), ""), 0, 0), nullptr);
  EXPECT_TRUE(log.contains("outside a match"));
}

}  // namespace
}  // namespace sim
