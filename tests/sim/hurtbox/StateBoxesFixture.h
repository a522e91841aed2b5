#pragma once
// A match of two fighters whose states get their boxes the way a scene places them: as children of the
// state before the match sets the fighter up, so that the state's own set-up schedules them. P1 is at
// x = -100 facing right, P2 at x = 100 facing left, both standing and in the group "Fighter"; P1's
// "Jab" lasts 20 ticks and falls back to "Wait".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"
#include "sim/hitbox/HitboxFixture.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/hurtbox/LimbHurtbox.h"
#include "sim/state/ObjectState.h"

namespace sim::test {

class StateBoxesMatch {
 public:
  // Called on P1's "Jab" before P1 joins the match.
  using Prepare = std::function<void(ObjectState& jab)>;
  explicit StateBoxesMatch(const Prepare& prepare_jab = {}, bool ghost = false);
  StateBoxesMatch(const StateBoxesMatch&) = delete;
  StateBoxesMatch& operator=(const StateBoxesMatch&) = delete;

  template <typename T>
  static T& add_box(ObjectState& state, const std::string& name) {
    return state.create_child<T>(name);
  }
  // A hurtbox state or limb hurtbox of the given window and half extents.
  static HurtboxState& add_hurtbox_state(ObjectState& state, const std::string& name, std::int64_t start,
                                         std::int64_t active, std::int64_t width, bool endless = false);
  static LimbHurtbox& add_limb(ObjectState& state, const std::string& name, std::int64_t start,
                               std::int64_t active, bool endless = false);

  ObjectState& jab() const { return state(*p1, "Jab"); }
  static ObjectState& state(const BaseObj& obj, const std::string& name);
  // P1 enters "Jab"; its first tick is the state's tick 0.
  void enter_jab() { p1->change_state("Jab"); }
  void tick(int ticks = 1) { world.tick(ticks); }

  SimWorld world;
  HitFighter* p1 = nullptr;
  HitFighter* p2 = nullptr;
};

}  // namespace sim::test
