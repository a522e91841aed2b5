#pragma once
// Two initialised fighters ("P1" at x = -100 facing right, "P2" at x = +100 facing left) whose
// machines also hold the move states a test adds. Registers the movement and super state classes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Variant.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/object/MatchContext.h"
#include "sim/object/PresentationEvent.h"
#include "sim/object/StateMachine.h"
#include "sim/states/MovementStateClasses.h"
#include "sim/states/SuperStateClasses.h"

namespace sim::test {

class MovementPair {
 public:
  using StateAdder = std::function<void(StateMachine& machine)>;

  explicit MovementPair(const StateAdder& add_states) {
    engine::ClassRegistry& registry = engine::ClassRegistry::global();
    register_fighter_classes(registry);
    register_movement_state_classes(registry);
    register_super_state_classes(registry);
    p1 = &add(1, add_states);
    p2 = &add(2, add_states);
    p1->set_opponent(p2);
    p1->init();
    p2->init();
    p1->current_tick = 1;
    p2->current_tick = 1;
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

  template <typename T>
  static T& enter(Fighter& f, const std::string& state, const engine::Variant& data = {}) {
    f.change_state(state, data);
    auto* entered = dynamic_cast<T*>(f.current_state());
    EXPECT_NE(entered, nullptr) << state;
    return *entered;
  }
  template <typename T>
  static T& state(const Fighter& f, const std::string& name) {
    auto* found = dynamic_cast<T*>(f.get_state(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  // One state tick of one fighter, then its snapshot.
  static void step(Fighter& f, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      f.state_tick();
      f.update_data();
    }
  }
  // The sounds the match recorded for the fighter since the last call.
  std::vector<std::string> take_sounds(const Fighter& f) {
    std::vector<std::string> out;
    for (const PresentationEvent& e : world.match->take_events()) {
      if (e.kind == PresentationEvent::Kind::PlaySound && e.object == f.obj_name) out.push_back(e.name);
    }
    return out;
  }
  static void lift(Fighter& f, std::int64_t y = -60) {
    f.set_pos(f.get_pos().x, y);
    f.set_grounded(false);
    f.update_data();
  }

 private:
  Fighter& add(std::int64_t side, const StateAdder& add_states) {
    auto fighter = make_object<Fighter>(basic_states(), side == 1 ? "P1" : "P2");
    add_states(*fighter->get_node_as<StateMachine>("StateMachine"));
    // The sounds the super, prediction and forfeit effects play, so that the match records them.
    if (engine::Node* sounds = fighter->find_child("Sounds")) {
      for (const char* sound : {"Ex1", "Super", "Predict", "HitBass"})
        sounds->create_child<engine::Node>(sound);
    }
    return world.join(std::move(fighter), side);
  }
};

}  // namespace sim::test
