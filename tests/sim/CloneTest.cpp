// Whole-match clones: a clone of a running match, fed the same inputs, stays identical tick by tick
// (also with real hitboxes, hurtbox states, fighters and projectiles hitting each other, see
// CloneBuilders.h), and changing the clone never reaches the original. Random matches from fixed seeds.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/CloneBuilders.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/states/CharacterHurtState.h"

namespace sim {
namespace {

using test::coin;
using test::random_fixed;
using test::random_int;
using test::random_states;
using test::randomise_body;
using test::SimWorld;

// One tick's inputs, drawn once and applied to the same-named objects of both matches.
struct Input {
  std::string target;
  int kind = 0;
  std::string state;
  Fixed x;
  Fixed y;
  std::int64_t n = 0;
  // What a spawned projectile is made from.
  std::uint64_t build_seed = 0;
};

// The kinds of input: the plain ones, then those that spawn projectiles and bring objects together.
constexpr int PLAIN_INPUT_KINDS = 7;
constexpr int ALL_INPUT_KINDS = 10;
constexpr std::int64_t MAX_SPAWNS = 6;

std::vector<Input> random_inputs(std::mt19937_64& gen, const MatchContext& match,
                                 int kinds = PLAIN_INPUT_KINDS) {
  std::vector<std::string> names;
  for (const auto& entry : match.objs_map()) names.push_back(entry.first);
  std::vector<Input> inputs;
  for (std::int64_t i = random_int(gen, 0, 3); i > 0; --i) {
    Input in;
    in.target =
        names[static_cast<std::size_t>(random_int(gen, 0, static_cast<std::int64_t>(names.size()) - 1))];
    in.kind = static_cast<int>(random_int(gen, 0, kinds - 1));
    in.state = "Move" + std::to_string(random_int(gen, 1, 4));
    in.x = random_fixed(gen, -6, 6);
    in.y = random_fixed(gen, -6, 2);
    in.n = random_int(gen, 0, 4);
    if (kinds > PLAIN_INPUT_KINDS) in.build_seed = gen();
    inputs.push_back(in);
  }
  return inputs;
}

void spawn_projectile(const Input& in, BaseObj& spawner, MatchContext& match) {
  if (match.spawn_counter >= MAX_SPAWNS || spawner.disabled) return;
  BaseObj* shot = spawner.spawn_object(test::make_random_projectile(in.build_seed), 16, -10, true,
                                       test::random_projectile_data(in.build_seed), false);
  if (!shot) return;
  shot->set_facing(spawner.get_facing_int());
  shot->update_data();
}

void apply(const Input& in, MatchContext& match) {
  BaseObj* obj = match.find_object(in.target);
  ASSERT_NE(obj, nullptr) << in.target;
  switch (in.kind) {
    case 0:
      obj->change_state(in.state);  // unknown names change nothing
      break;
    case 1:
      obj->set_vel(in.x, in.y);
      break;
    case 2:
      obj->apply_force(in.x, in.y);
      break;
    case 3:
      obj->hitlag_ticks = in.n;
      break;
    case 4:
      obj->randi_range(0, 1000);
      obj->randi_static();
      break;
    case 5:
      if (match.spawn_counter < 4) obj->spawn_object(test::make_object(test::basic_states(), ""), 20, -10);
      break;
    case 6:
      if (StateInterface* state = obj->current_state()) state->queue_state_change(in.state);
      break;
    case 7:
    case 8:
      spawn_projectile(in, *obj, match);
      break;
    default:
      // Back towards the middle, where the others are.
      obj->set_pos(in.x.to_int_trunc() * 8, in.y.to_int_trunc() * 4);
      obj->update_data();
      break;
  }
}

// Every object's hash, by name, with the match's own counters.
std::vector<std::pair<std::string, std::uint32_t>> hashes(const MatchContext& match) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  out.emplace_back("#counter", static_cast<std::uint32_t>(match.spawn_counter));
  out.emplace_back("#tick", static_cast<std::uint32_t>(match.current_tick));
  out.emplace_back("#hitlag", static_cast<std::uint32_t>(match.global_hitlag_ticks));
  for (const auto& entry : match.objs_map()) {
    const BaseObj* obj = match.find_object(entry.first);
    out.emplace_back(entry.first, obj ? obj->state_hash() : 0u);
  }
  return out;
}

TEST(CloneTest, ACloneFedTheSameInputsStaysIdentical) {
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 gen(seed);
    SimWorld world(static_cast<std::int64_t>(seed));
    for (std::int64_t side = 1; side <= 2; ++side)
      randomise_body(world.add_fighter(side, random_states(gen)), gen);
    for (std::int64_t i = random_int(gen, 0, 2); i > 0; --i) {
      randomise_body(world.add_object(test::make_object(random_states(gen), "")), gen);
    }
    // Into the middle of things before the copy.
    for (std::int64_t t = random_int(gen, 0, 12); t > 0; --t) {
      for (const Input& in : random_inputs(gen, *world.match)) apply(in, *world.match);
      world.tick();
    }
    MatchContext& clone = world.add_clone();
    ASSERT_EQ(hashes(clone), hashes(*world.match));

    const std::int64_t ticks = random_int(gen, 5, 40);
    for (std::int64_t t = 0; t < ticks; ++t) {
      for (const Input& in : random_inputs(gen, *world.match)) {
        apply(in, *world.match);
        apply(in, clone);
      }
      world.tick();
      clone.tick_objects();
      ASSERT_EQ(hashes(clone), hashes(*world.match)) << "tick " << t;
    }
  }
}

// A clone of source placed next to it in the world's tree.
MatchContext& add_copy(SimWorld& world, const MatchContext& source, const std::string& name) {
  std::unique_ptr<MatchContext> copy = source.clone_match();
  copy->set_name(name);
  return static_cast<MatchContext&>(*world.tree.get_root().add_child(std::move(copy)));
}

// One tick of a match followed by the test's hit pass.
void tick_with_hits(MatchContext& match) {
  match.tick_objects();
  test::resolve_hits(match);
}

// What the runs reached, so the property cannot pass by never meeting the classes it is about.
struct Reached {
  bool fighter_damaged = false;
  bool projectile_hit = false;
  bool throw_or_swept_active = false;
  bool hurtbox_state_started = false;
  bool presentation_recorded = false;
  bool hurt_state_entered = false;

  void note(const MatchContext& match) {
    for (BaseObj* object : match.objects()) {
      if (const auto* fighter = dynamic_cast<const Fighter*>(object)) {
        fighter_damaged = fighter_damaged || fighter->hp < fighter->MAX_HEALTH;
        hurt_state_entered =
            hurt_state_entered || dynamic_cast<CharacterHurtState*>(fighter->current_state());
      }
      std::vector<const engine::Node*> nodes{object};
      while (!nodes.empty()) {
        const engine::Node* node = nodes.back();
        nodes.pop_back();
        for (std::size_t i = 0; i < node->get_child_count(); ++i) nodes.push_back(node->get_child(i));
        if (const auto* box = dynamic_cast<const Hitbox*>(node)) {
          if (dynamic_cast<const BaseProjectile*>(object) && !box->hit_objects.empty()) projectile_hit = true;
          if (box->active && (dynamic_cast<const ThrowBox*>(box) || dynamic_cast<const SweptHitbox*>(box)))
            throw_or_swept_active = true;
        }
        if (const auto* stand_in = dynamic_cast<const HurtboxState*>(node))
          hurtbox_state_started = hurtbox_state_started || stand_in->started;
      }
    }
  }
};

// Fighters (test ones, real ones, real ones with the real hurt states, in turn) and objects whose states
// carry real hitboxes, throw boxes, swept boxes, hurtbox states and limb hurtboxes, close together on a
// narrow stage; inputs spawn projectiles. Hashes and recorded presentation are compared every tick,
// every field at the copies and at the end.
TEST(CloneTest, ACloneWithRealBoxesFightersAndProjectilesStaysIdentical) {
  test::register_clone_test_classes();
  constexpr std::uint64_t FIRST_SEED = 1000;
  constexpr std::uint64_t SEEDS = 24;
  Reached reached;
  for (std::uint64_t seed = FIRST_SEED; seed < FIRST_SEED + SEEDS; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 gen(seed);
    SimWorld world(static_cast<std::int64_t>(seed));
    world.match->stage_width = random_int(gen, 90, 200);
    const test::FighterKind kinds[] = {test::FighterKind::Test, test::FighterKind::Real,
                                       test::FighterKind::RealWithHurtStates};
    const test::FighterKind kind = kinds[seed % 3];
    for (std::int64_t side = 1; side <= 2; ++side) test::add_random_fighter(world, side, gen, kind);
    for (std::int64_t i = random_int(gen, 0, 2); i > 0; --i) test::add_random_object(world, gen);
    // Now and then the copy is taken before the frame's deferred calls have run.
    const bool copy_mid_frame = coin(gen, 50);
    for (std::int64_t t = random_int(gen, 0, 12); t > 0; --t) {
      for (const Input& in : random_inputs(gen, *world.match, ALL_INPUT_KINDS)) apply(in, *world.match);
      tick_with_hits(*world.match);
      if (t > 1 || !copy_mid_frame) world.tree.end_frame();
    }
    MatchContext* twin = &world.add_clone();
    world.tree.end_frame();
    ASSERT_EQ(hashes(*twin), hashes(*world.match));
    ASSERT_EQ(test::first_difference(*world.match, *twin), "");
    world.match->take_events();  // a clone starts without the original's earlier presentation

    const std::int64_t ticks = random_int(gen, 8, 30);
    // In half the runs the clone is cloned in turn on the way, and its clone goes on in its place: what
    // a clone re-points must be as good as the original's.
    const std::int64_t recopy_tick = coin(gen, 50) ? random_int(gen, 1, ticks - 1) : -1;
    for (std::int64_t t = 0; t < ticks; ++t) {
      if (t == recopy_tick) {
        twin = &add_copy(world, *twin, "CloneOfClone");
        ASSERT_EQ(test::first_difference(*world.match, *twin), "") << "tick " << t;
      }
      for (const Input& in : random_inputs(gen, *world.match, ALL_INPUT_KINDS)) {
        apply(in, *world.match);
        apply(in, *twin);
      }
      tick_with_hits(*world.match);
      tick_with_hits(*twin);
      world.tree.end_frame();
      ASSERT_EQ(hashes(*twin), hashes(*world.match)) << "tick " << t;
      // Sparks, sounds and shakes of the hits too.
      const std::vector<std::string> events = test::describe_events(world.match->take_events());
      ASSERT_EQ(test::describe_events(twin->take_events()), events) << "tick " << t;
      reached.presentation_recorded = reached.presentation_recorded || !events.empty();
      reached.note(*world.match);
    }
    // Field by field is slow: at the copies and at the end only.
    ASSERT_EQ(test::first_difference(*world.match, *twin), "");
  }
  EXPECT_TRUE(reached.fighter_damaged);
  EXPECT_TRUE(reached.projectile_hit);
  EXPECT_TRUE(reached.throw_or_swept_active);
  EXPECT_TRUE(reached.hurtbox_state_started);
  EXPECT_TRUE(reached.presentation_recorded);
  EXPECT_TRUE(reached.hurt_state_entered);
}

TEST(CloneTest, ChangingTheCloneLeavesTheOriginalAlone) {
  for (std::uint64_t seed = 100; seed < 110; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 gen(seed);
    SimWorld world(static_cast<std::int64_t>(seed));
    for (std::int64_t side = 1; side <= 2; ++side)
      randomise_body(world.add_fighter(side, random_states(gen)), gen);
    BaseObj& p1 = *world.match->find_object("P1");
    p1.spawn_data = engine::Dictionary{{"power", 1}};
    world.tick(3);
    const auto before = hashes(*world.match);
    const engine::Variant snapshot = p1.data();

    MatchContext& clone = world.add_clone();
    BaseObj& twin = *clone.find_object("P1");
    ASSERT_NE(&twin, &p1);
    EXPECT_EQ(twin.match(), &clone);
    twin.set_vel(Fixed::from_int(40), Fixed::from_int(-40));
    twin.change_state("Move1");
    twin.spawn_data.as_dictionary().set("power", 9);
    twin.logic_rng.randi();
    twin.spawn_object(test::make_object(test::basic_states(), ""), 0, 0);
    clone.tick_objects();
    clone.tick_objects();

    EXPECT_EQ(hashes(*world.match), before);
    EXPECT_EQ(p1.data(), snapshot);
    EXPECT_EQ(p1.spawn_data.as_dictionary().get("power"), engine::Variant(1));
    EXPECT_EQ(world.match->find_object("1"), nullptr);
    EXPECT_EQ(clone.find_object("1")->match(), &clone);
    EXPECT_EQ(clone.find_object("1")->creator(), &twin);
  }
}

}  // namespace
}  // namespace sim
