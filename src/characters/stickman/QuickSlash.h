#pragma once
// The quick slash super: a 120-unit dash cut along the chosen direction whose hitboxes line the path
// behind the ninja, chaining into the chosen follow-up attack (from neutral at frame 6, in a combo
// only once it has hit).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/SuperMove.h"

namespace characters::stickman {

class QuickSlash : public sim::SuperMove, public QuickSlashConstants {
  STILLFRAME_NODE(QuickSlash)

  QuickSlash() = default;
  explicit QuickSlash(std::string name) : SuperMove(std::move(name)) {}

  std::int64_t attack = 0;
  std::int64_t landing_lag = LANDING_LAG;
  bool started_in_neutral = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_4();
  sim::StateResult _frame_5();
  sim::StateResult _frame_6();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  bool can_hit_cancel() const override;
  // The follow-up state to chain into; empty for none.
  std::string get_next_attack() const;

 private:
  void switch_to_followup();
  bool near_ground() const;
};

}  // namespace characters::stickman
