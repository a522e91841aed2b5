/*
 * Extends the shared Dash so that a dash following itself reads as one continuous run.
 * _enter_shared compares the previous state's name with its own and stores the answer in repeated;
 * _enter uses it to time the hurtboxes and _tick_shared to mute the entry particle, so it has to
 * be set first. _frame_4 and _tick add the juke pip and the paw sounds.
 */
#include "characters/mutant/MutantDashForward.h"

#include "characters/mutant/Mutant.h"
#include "sim/hurtbox/HurtboxState.h"
#include "sim/object/FrameSprite.h"
#include "sim/states/MoveData.h"

namespace characters::mutant {

namespace {
constexpr std::int64_t FULL_DISTANCE = 100;
}

// Absent data counts as x = 100 and earns the pip; x = 60 earns none.
void dash_pip_on_frame_4(sim::CharacterState& state) {
  Mutant* m = dynamic_cast<Mutant*>(state.fighter());
  if (!m || state._previous_state_name() == state.get_name()) return;
  // No data dashes the full distance.
  if (sim::move_data::get_int(state.data, "x").value_or(FULL_DISTANCE) == FULL_DISTANCE) m->add_juke_pip();
}

sim::StateResult MutantDashForward::_enter_shared() {
  repeated = _previous_state_name() == get_name();
  if (!repeated) return Dash::_enter_shared();
  // The shared entry plays the entry sound; a repeat keeps the setting but not the sound.
  std::string sound = std::exchange(enter_sfx, std::string());
  // enter_sfx is empty only during this call; without the restore a later fresh dash would be
  // silent too.
  sim::StateResult result = Dash::_enter_shared();
  enter_sfx = std::move(sound);
  return result;
}

sim::StateResult MutantDashForward::_enter() {
  if (const sim::Fighter* f = fighter())
    dash_speed = f->combo_count > 0 ? COMBO_DASH_SPEED : NEUTRAL_DASH_SPEED;
  // No sprite frame is -1, so the first frame of each entry can sound.
  walk_sound_frame = -1;
  bool moved = false;
  const std::int64_t start = repeated ? REPEAT_HURTBOX_TICK : FRESH_HURTBOX_TICK;
  for (engine::Node* child : get_children()) {
    auto* box = dynamic_cast<sim::HurtboxState*>(child);
    // A fresh dash after a repeat moves a start from 0 back to 3; the hurtboxes are set up again
    // only if one changed.
    if (!box || box->start_tick == start) continue;
    box->start_tick = start;
    moved = true;
  }
  if (moved) setup_hurtboxes();
  return Dash::_enter();
}

sim::StateResult MutantDashForward::_tick_shared() {
  // The entry particle is spawned by the shared step of the entry's first tick.
  if (!repeated || current_tick != -1 || !spawn_particle_on_enter) return Dash::_tick_shared();
  // The guard above has shown the flag to be true, so putting back true restores it.
  spawn_particle_on_enter = false;
  sim::StateResult result = Dash::_tick_shared();
  spawn_particle_on_enter = true;
  return result;
}

sim::StateResult MutantDashForward::_tick() {
  sim::StateResult result = Dash::_tick();
  play_walk_sound();
  return result;
}

void MutantDashForward::play_walk_sound() {
  const sim::FrameSprite* sprite = host ? host->sprite : nullptr;
  // A sprite frame held over several ticks sounds once, and frames of another animation are
  // ignored.
  if (!active || !sprite || sprite->animation != anim_name || sprite->frame == walk_sound_frame) return;
  walk_sound_frame = sprite->frame;
  switch (sprite->frame) {
    case 2:
    case 5:
      host->play_sound("Walk1");
      break;
    case 0:
    case 3:
      host->play_sound("Walk2");
      break;
    default:
      break;
  }
}

sim::StateResult MutantDashForward::_frame_4() {
  dash_pip_on_frame_4(*this);
  return std::nullopt;
}

}  // namespace characters::mutant
