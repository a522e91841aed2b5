/*
 * Runs two timelines over the same frame hooks, chosen by charge. The plain taunt asks for 2 pips
 * on each of frames 24, 34 and 44, 6 in all; the charged one on frames 1 and 34, 4 in all.
 */
#include "characters/mutant/MutantTaunt.h"

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

void MutantTaunt::grant_pips() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) m->add_juke_pips(Mutant::JUKE_PIPS_PER_USE);
}

sim::StateResult MutantTaunt::_frame_1() {
  if (!charge) return std::nullopt;
  // Tick 28 lies past the plain taunt's steps on 7 to 26 but before the grant on 34.
  current_tick = CHARGED_SKIP_TO;
  grant_pips();
  if (host) {
    host->play_sound("Howl");
    host->play_sound("Howl2");
  }
  if (auto* m = dynamic_cast<Mutant*>(fighter())) m->can_air_dash = true;
  return std::nullopt;
}

sim::StateResult MutantTaunt::_frame_7() {
  if (!charge && host) host->play_sound("Swish");
  return std::nullopt;
}

sim::StateResult MutantTaunt::_frame_24() {
  if (!charge) grant_pips();
  return std::nullopt;
}

sim::StateResult MutantTaunt::_frame_25() {
  if (!charge && host) host->play_sound("Swish");
  return std::nullopt;
}

sim::StateResult MutantTaunt::_frame_26() {
  if (!charge && host) {
    host->play_sound("Howl");
    host->play_sound("Howl2");
  }
  return std::nullopt;
}

sim::StateResult MutantTaunt::_frame_34() {
  grant_pips();
  return std::nullopt;
}

// A charged taunt returns before the shared step, so it gets neither these pips nor the bar.
sim::StateResult MutantTaunt::_frame_44() {
  if (charge) return std::nullopt;
  grant_pips();
  return Taunt::_frame_44();
}

}  // namespace characters::mutant
