// Whole-match clones: a clone of a running match, fed the same inputs, stays identical tick by tick,
// and changing the clone never reaches the original. Random matches from fixed seeds.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"
#include "sim/state/StateMachine.h"

namespace sim {
namespace {

using test::SimWorld;
using test::StateSpec;

Fixed random_fixed(std::mt19937_64& gen, std::int64_t lo, std::int64_t hi) {
  // Values in [lo, hi] with a random fraction, so sub-unit motion is covered.
  std::uniform_int_distribution<std::int64_t> units(lo * Fixed::UNITS_PER_ONE, hi * Fixed::UNITS_PER_ONE);
  return Fixed::from_raw(units(gen));
}

std::int64_t random_int(std::mt19937_64& gen, std::int64_t lo, std::int64_t hi) {
  return std::uniform_int_distribution<std::int64_t>(lo, hi)(gen);
}

bool coin(std::mt19937_64& gen, int percent) { return random_int(gen, 0, 99) < percent; }

std::vector<StateSpec> random_states(std::mt19937_64& gen) {
  std::vector<StateSpec> states;
  const std::int64_t count = random_int(gen, 2, 5);
  for (std::int64_t i = 0; i < count; ++i) {
    StateSpec s;
    s.name = i == 0 ? "Wait" : "Move" + std::to_string(i);
    s.anim_length = random_int(gen, 1, 8);
    s.endless = i == 0 || coin(gen, 15);
    s.apply_forces = coin(gen, 70);
    s.apply_fric = coin(gen, 50);
    s.apply_grav = coin(gen, 50);
    if (coin(gen, 50)) {
      s.enter_force_dir_x = random_fixed(gen, -1, 1);
      s.enter_force_dir_y = random_fixed(gen, -1, 1);
      s.enter_force_speed = random_fixed(gen, 0, 6);
    }
    if (coin(gen, 50)) {
      s.force_dir_x = random_fixed(gen, -1, 1);
      s.force_dir_y = random_fixed(gen, -1, 0);
      s.force_speed = random_fixed(gen, 0, 8);
      s.force_tick = random_int(gen, 0, s.anim_length);
    }
    s.fallback_state = "Move" + std::to_string(random_int(gen, 0, count - 1));
    if (s.fallback_state == "Move0") s.fallback_state = "Wait";
    for (std::int64_t h = random_int(gen, 0, 2); h > 0; --h)
      s.hitbox_priorities.push_back(random_int(gen, 0, 3));
    states.push_back(s);
  }
  return states;
}

void randomise_body(BaseObj& obj, std::mt19937_64& gen) {
  obj.set_pos(random_int(gen, -300, 300), random_int(gen, -120, 0));
  obj.set_vel(random_fixed(gen, -12, 12), random_fixed(gen, -12, 4));
  obj.set_facing(coin(gen, 50) ? 1 : -1);
  obj.update_data();
}

// One tick's inputs, drawn once and applied to the same-named objects of both matches.
struct Input {
  std::string target;
  int kind = 0;
  std::string state;
  Fixed x;
  Fixed y;
  std::int64_t n = 0;
};

std::vector<Input> random_inputs(std::mt19937_64& gen, const MatchContext& match) {
  std::vector<std::string> names;
  for (const auto& entry : match.objs_map()) names.push_back(entry.first);
  std::vector<Input> inputs;
  for (std::int64_t i = random_int(gen, 0, 3); i > 0; --i) {
    Input in;
    in.target =
        names[static_cast<std::size_t>(random_int(gen, 0, static_cast<std::int64_t>(names.size()) - 1))];
    in.kind = static_cast<int>(random_int(gen, 0, 6));
    in.state = "Move" + std::to_string(random_int(gen, 1, 4));
    in.x = random_fixed(gen, -6, 6);
    in.y = random_fixed(gen, -6, 2);
    in.n = random_int(gen, 0, 4);
    inputs.push_back(in);
  }
  return inputs;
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
    default:
      if (StateInterface* state = obj->current_state()) state->queue_state_change(in.state);
      break;
  }
}

// Every object's hash, by name, with the match's own counters.
std::vector<std::pair<std::string, std::uint32_t>> hashes(const MatchContext& match) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  out.emplace_back("#counter", static_cast<std::uint32_t>(match.spawn_counter));
  out.emplace_back("#tick", static_cast<std::uint32_t>(match.current_tick));
  for (const auto& entry : match.objs_map()) {
    const BaseObj* obj = match.find_object(entry.first);
    out.emplace_back(entry.first, obj ? obj->state_hash() : 0u);
  }
  return out;
}

TEST(CloneTest, ACloneFedTheSameInputsStaysIdentical) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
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
