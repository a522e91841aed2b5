#pragma once
// The cowboy launched in the air. Struck by one of his own objects (a ricochet, his gun), he puts the
// object out at once and the opponent gets no combo from the hit; the state's own hitbox then
// strikes (never the object that hit him), and whatever it strikes leaves the opponent without a
// combo too.

#include <string>
#include <utility>

#include "sim/states/HurtAerial.h"

namespace characters::swordandgun {

class CowboyHurtAerial : public sim::HurtAerial {
  STILLFRAME_NODE(CowboyHurtAerial)

  CowboyHurtAerial() = default;
  explicit CowboyHurtAerial(std::string name) : HurtAerial(std::move(name)) {}

  bool hit_self = false;

  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;

 private:
  void reset_opponent_combo();
};

}  // namespace characters::swordandgun
