#pragma once
// The mods' sounds, registered with the sound bank by the overwrite pass at start-up:
//   - a WAV file a mod mounts at a path the data files name ("sound/common/hit1.wav") replaces that
//     sound, under its path and under the synthesised sound it stood for;
//   - a fighter's base sounds ("Overwrites/<fighter>/Sounds/BaseSounds") replace the sound of its
//     player of that name (MatchSounds::overwrite_path).
// A file that is no PCM WAV is told and left out; the built-in sound stays.

#include "mods/ModOverwrites.h"

namespace engine {
class ResourceTree;
}

namespace app {

// How many sounds were registered.
int apply_sound_replacements(const engine::ResourceTree& tree);
int apply_sound_overwrites(const mods::Overwrites& overwrites, const engine::ResourceTree& tree);

}  // namespace app
