#pragma once
// Two fighters with the shared throw and knockdown states: "P1" at x = -100 facing right and "P2" at
// x = +100 facing left, on a stage 300 pixels wide each way. Each machine holds:
//   "Wait" (endless), "Fall" (endless, aerial), "HurtGrounded" and "HurtAerial" (endless plain move
//   states that receive a release hit), "Grab" (20 ticks, with a "ThrowBox" live on counters 0..19),
//   "JumpGrab" (an aerial jump grab with its own box), "ForwardThrow", "BackThrow" and "AirDownThrow"
//   (30-tick throws released at release_frame 12), "ThrowTech" (10 ticks), "Grabbed" (endless),
//   "Knockdown" and "HardKnockdown" (10 ticks into "Getup"), "Getup" (5 ticks) and "WallSlam" (endless).

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CharacterState.h"
#include "sim/states/Getup.h"
#include "sim/states/GetupState.h"
#include "sim/states/Grab.h"
#include "sim/states/Grabbed.h"
#include "sim/states/KnockdownStateClasses.h"
#include "sim/states/ThrowState.h"
#include "sim/states/ThrowStateClasses.h"
#include "sim/states/ThrowTech.h"
#include "sim/states/WallSlam.h"

namespace sim::test {

class GrabFighters {
 public:
  static constexpr std::int64_t STAGE_WIDTH = 300;

  GrabFighters() {
    engine::ClassRegistry& registry = engine::ClassRegistry::global();
    sim_registry();
    register_fighter_classes(registry);
    register_hitbox_classes(registry);
    register_throw_state_classes(registry);
    register_knockdown_state_classes(registry);
    world.match->stage_width = STAGE_WIDTH;
    p1 = &add(1);
    p2 = &add(2);
    p1->set_opponent(p2);
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

  template <typename T = CharacterState>
  static T& state(const Fighter& fighter, const std::string& name) {
    auto* found = dynamic_cast<T*>(fighter.get_state(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  static ThrowBox& throw_box(const Fighter& fighter, const std::string& grab = "Grab") {
    return *state<Grab>(fighter, grab).throw_box();
  }
  static std::string current(const Fighter& fighter) {
    return fighter.current_state() ? fighter.current_state()->get_name() : std::string();
  }
  // One state step of the fighter alone, with its snapshot refreshed.
  static void step(Fighter& fighter) {
    fighter.state_tick();
    fighter.update_data();
  }
  static void place(Fighter& fighter, std::int64_t x, std::int64_t y) {
    fighter.set_pos(x, y);
    fighter.update_grounded();
    fighter.update_data();
  }

 private:
  Fighter& add(std::int64_t side) {
    auto fighter = make_object<Fighter>({}, side == 1 ? "P1" : "P2");
    auto* machine = fighter->get_node_as<StateMachine>("StateMachine");
    auto plain = [&](const std::string& name, CharacterState::AirType air) -> CharacterState& {
      auto& s = machine->create_child<CharacterState>(name);
      s.endless = true;
      s.air_type = air;
      return s;
    };
    plain("Wait", CharacterState::AirType::Both);
    plain("Fall", CharacterState::AirType::Aerial);
    plain("HurtGrounded", CharacterState::AirType::Grounded);
    plain("HurtAerial", CharacterState::AirType::Aerial);
    add_grab(*machine, "Grab", false);
    add_grab(*machine, "JumpGrab", true);
    for (const char* name : {"ForwardThrow", "BackThrow", "AirDownThrow"}) {
      auto& t = machine->create_child<ThrowState>(name);
      t.anim_length = 30;
      t.release = true;
      t.release_frame = 12;
    }
    machine->create_child<ThrowTech>("ThrowTech").anim_length = 10;
    machine->create_child<Grabbed>("Grabbed").endless = true;
    for (const char* name : {"Knockdown", "HardKnockdown"}) {
      auto& k = machine->create_child<Getup>(name);
      k.anim_length = 10;
      k.fallback_state = "Getup";
      k.hard = std::string(name) == "HardKnockdown";
    }
    machine->create_child<GetupState>("Getup").anim_length = 5;
    machine->create_child<WallSlam>("WallSlam").endless = true;
    machine->starting_state = "Wait";
    return world.join(std::move(fighter), side);
  }

  static void add_grab(StateMachine& machine, const std::string& name, bool jump) {
    auto& grab = machine.create_child<Grab>(name);
    grab.anim_length = 20;
    grab.jump_grab = jump;
    grab.air_type = jump ? CharacterState::AirType::Aerial : CharacterState::AirType::Grounded;
    auto& box = grab.create_child<ThrowBox>(Grab::THROW_BOX_NAME);
    box.start_tick = 1;
    box.active_ticks = 20;
    box.width = 20;
    box.height = 20;
  }
};

}  // namespace sim::test
