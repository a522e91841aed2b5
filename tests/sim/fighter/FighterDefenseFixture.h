#pragma once
// Two initialised fighters whose state machines also hold the defence states ("ParryHigh" a grounded
// parry, "ParryPush" a push block, "ParryAuto" an autoguard, "ParryAfterWhiff" a reblock, "ParryAir"
// a plain aerial parry, "BraceHigh"/"BraceLow"/"BraceGrab" braces) and plain endless hurt and
// knockdown states and "WhiffInstantCancel", plus hit records as P2's hitboxes or projectile make them.

#include <cstdint>
#include <string>

#include "sim/fighter/FighterFixture.h"
#include "sim/object/HitboxData.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CounterAttack.h"
#include "sim/states/DefenseStateClasses.h"
#include "sim/states/GroundedParryState.h"
#include "sim/states/HurtGrounded.h"
#include "sim/states/HurtStateClasses.h"
#include "sim/states/ParryState.h"

namespace sim::test {

class DefensePair {
 public:
  explicit DefensePair(const engine::Dictionary& settings = {}) {
    register_fighter_classes(engine::ClassRegistry::global());
    register_defense_state_classes(engine::ClassRegistry::global());
    register_hurt_state_classes(engine::ClassRegistry::global());
    p1 = &add(1, settings);
    p2 = &add(2, settings);
    p1->set_opponent(p2);
    p1->init();
    p2->init();
    // Plain rules: both sides act with initiative unless a test says otherwise.
    p1->initiative = true;
    p1->current_tick = 1;
    p2->current_tick = 1;
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

  // A melee hit of P2 on P1.
  static HitboxData melee(std::int64_t damage = 90) {
    HitboxData record;
    record.host = "P2";
    record.name = "P2_HB_0";
    record.damage = damage;
    record.damage_in_combo = damage;
    record.increment_combo = true;
    record.victim_hitlag = 8;
    record.hitlag_ticks = 8;
    record.knockback = Fixed::from_int(6);
    record.grounded_hit_state = "HurtGrounded";
    record.aerial_hit_state = "HurtAerial";
    record.facing = "Left";
    record.facing_int = -1;
    record.pos_x = 100;
    return record;
  }

  // A projectile of P2 (registered as object "1", with one hitbox that is not active).
  HitboxData projectile(std::int64_t damage = 80) {
    if (!projectile_obj) {
      StateRecipe flying;
      flying.name = "Wait";
      flying.endless = true;
      flying.hitbox_priorities = {0};
      auto object = make_object<BaseObj>({flying}, "1");
      object->id = 2;
      object->creator_name = "P2";
      projectile_obj = &world.add_object(std::move(object));
      projectile_obj->set_pos(50, -20);
      projectile_obj->update_data();
    }
    HitboxData record = melee(damage);
    record.host = projectile_obj->obj_name;
    record.name = projectile_obj->obj_name + "_HB_0";
    record.is_projectile = true;
    return record;
  }

  BaseObj* projectile_obj = nullptr;

  template <typename T = CharacterState>
  T& enter(Fighter& f, const std::string& state, const engine::Variant& data = {}) {
    f.change_state(state, data);
    return *dynamic_cast<T*>(f.current_state());
  }
  // Enters the state and runs its first tick (frame 0).
  template <typename T = CharacterState>
  T& start(Fighter& f, const std::string& state, const engine::Variant& data = {}) {
    T& s = enter<T>(f, state, data);
    f.state_tick();
    return s;
  }

 private:
  Fighter& add(std::int64_t side, const engine::Dictionary& settings) {
    std::vector<StateRecipe> states = basic_states();
    for (const char* name : {"HurtGrounded", "HurtAerial", "Knockdown", "HurtDizzy", "WhiffInstantCancel"}) {
      states.push_back(endless_state(name));
    }
    auto fighter = make_object<Fighter>(states, side == 1 ? "P1" : "P2");
    auto* machine = dynamic_cast<StateMachine*>(fighter->find_child("StateMachine"));
    // A real hurt state beside the plain ones, for the rules that mark what a hit leads to.
    machine->create_child<HurtGrounded>("RealHurtGrounded");
    auto& high = machine->create_child<GroundedParryState>("ParryHigh");
    high.interrupt_from_string = "GroundedDefense";
    machine->create_child<GroundedParryState>("ParryPush").push = true;
    machine->create_child<GroundedParryState>("ParryAuto").autoguard = true;
    machine->create_child<GroundedParryState>("ParryAfterWhiff").reblock = true;
    auto& air = machine->create_child<ParryState>("ParryAir");
    air.air_type = CharacterState::AirType::Aerial;
    machine->create_child<CounterAttack>("BraceHigh");
    machine->create_child<CounterAttack>("BraceLow").counter_type = CounterAttack::CounterType::Low;
    machine->create_child<CounterAttack>("BraceGrab").counter_type = CounterAttack::CounterType::Grab;
    EXPECT_TRUE(apply_match_settings(*fighter, settings, engine::ClassRegistry::global()).ok());
    return world.join(std::move(fighter), side);
  }
};

}  // namespace sim::test
