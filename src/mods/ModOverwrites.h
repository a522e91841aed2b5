#pragma once
// The overwrite pass's reading: what the mods with `overwrites` declare for the built-in fighters,
// from each mod's folder "Overwrites/<fighter>" in the mounted tree, in overwrite order (priority,
// then mod folder), later mods replacing earlier ones where both name the same frame or sound.
//   - every ".png" at any depth: a frame; its folder names the animation, the digits of its file name
//     before the first "." the index (none: 0); a folder named "wait" (any case) also gives the
//     portrait. Under one of the five named folders (Cowboy "ShootingArm", Wizard "LiftoffAir",
//     Robot "ChainsawArm" and "DriveJumpSprite", Mutant "TwistAttackSprite") a frame belongs to that
//     separate sprite instead of the main one.
//   - ".wav" under "Sounds/BaseSounds": the sound of the player named by the file name up to its
//     first "."; under "Sounds/StateSounds": a move state's sound, STATE.wav or STATE_x.wav the timed
//     one, STATE_enter.wav the entry one; a timed one that sorts after the entry one clears it.
//   - ".png" under "Buttons": the action-button image of the state named by the file name.
// Endings are exact and case-sensitive. Only res:// paths are kept; decoding is the app's (the
// view draws the frames instead of the pose, the sound bank plays the sounds).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mods/ModLoader.h"

namespace engine {
class ResourceTree;
}

namespace mods {

inline constexpr const char* MAIN_SPRITE = "Flip/Sprite";

struct StateSoundOverwrite {
  std::string timed;  // res:// path, empty: none
  std::string entry;
  // The state's pitch is doubled where a player reads the file's bytes as mono samples at 44.1 kHz;
  // the game decodes the file at its own rate and channels and does not need it.
  bool pitch_doubled = false;
};

struct FighterOverwrite {
  // sprite node -> animation -> frame index -> res:// path of the image.
  std::map<std::string, std::map<std::string, std::map<std::int64_t, std::string>>> frames;
  std::string portrait;
  // Sound player name -> res:// path; these play at pitch scale 2.
  std::map<std::string, std::string> base_sounds;
  std::map<std::string, StateSoundOverwrite> state_sounds;
  std::map<std::string, std::string> buttons;
  bool empty() const {
    return frames.empty() && portrait.empty() && base_sounds.empty() && state_sounds.empty() && buttons.empty();
  }
};

// Fighter registry name -> what the mods overwrite of it.
using Overwrites = std::map<std::string, FighterOverwrite>;

inline const std::vector<std::string>& builtin_fighters() {
  static const std::vector<std::string> names{"Ninja", "Cowboy", "Wizard", "Robot", "Mutant"};
  return names;
}

// Reads the overwrites of the records (any order: they are sorted here) for the given fighters.
Overwrites collect_overwrites(const engine::ResourceTree& tree, std::vector<OverwriteRecord> records,
                              const std::vector<std::string>& fighters = builtin_fighters());

// The frame index a file name gives: its digits before the first "." (none: 0).
std::int64_t overwrite_frame_index(const std::string& file_name);

}  // namespace mods
