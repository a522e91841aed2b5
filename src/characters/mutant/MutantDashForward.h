#pragma once
// The mutant's ground dash: faster in a combo, and a juke pip for a fresh dash at full distance.
// A dash that repeats itself (held on) runs on without a second entry: its hurtbox state takes over at
// once instead of on tick 3, and its entry sound and particle stay silent (the dash's own frame-1
// particle still shows). Its paws sound on the sprite's frames 2 and 5 ("Walk1") and 3 and 0 ("Walk2"),
// each once as the frame comes up.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/Dash.h"

namespace characters::mutant {

class MutantDashForward : public sim::Dash {
  STILLFRAME_NODE(MutantDashForward)

  static constexpr std::int64_t COMBO_DASH_SPEED = 12;
  static constexpr std::int64_t NEUTRAL_DASH_SPEED = 10;
  static constexpr std::int64_t FRESH_HURTBOX_TICK = 3;
  static constexpr std::int64_t REPEAT_HURTBOX_TICK = 0;

  MutantDashForward() = default;
  explicit MutantDashForward(std::string name) : Dash(std::move(name)) {}

  // ---- Run-time ----
  bool repeated = false;
  std::int64_t walk_sound_frame = -1;  // the sprite frame whose sound played last

  sim::StateResult _enter_shared() override;
  sim::StateResult _enter() override;
  sim::StateResult _tick_shared() override;
  sim::StateResult _tick() override;
  sim::StateResult _frame_4();

 private:
  void play_walk_sound();
};

// A pip on frame 4 of a dash at full distance that does not repeat itself.
void dash_pip_on_frame_4(sim::CharacterState& state);

}  // namespace characters::mutant
