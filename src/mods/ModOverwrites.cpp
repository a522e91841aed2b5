/*
 * Collects, for each fighter, the resource paths of the images and sounds that mods put in its
 * place. collect_overwrites sorts the records and walks the folders that exist; read_fighter then
 * writes into the same FighterOverwrite for record after record, so a later mod wins by plain map
 * assignment. Files are judged by name and folder alone, and no content is opened here.
 */
#include "mods/ModOverwrites.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/ResourceTree.h"

namespace mods {

namespace {

bool ends_with(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Files under a folder at any depth, as paths relative to it: a folder's subfolders first, then its
// own files, each group by code point.
void files_below(const engine::ResourceTree& tree, const std::string& folder, const std::string& relative,
                 std::vector<std::string>& out) {
  // A trailing slash in the listing marks a folder, and both loops pass over names that begin with
  // a dot. The order matters to read_fighter: when two files give the same frame, the one visited
  // last stays.
  const std::vector<std::string> names = tree.list(folder);
  for (const std::string& name : names) {
    if (name.empty() || name.back() != '/' || name[0] == '.') continue;
    const std::string sub = name.substr(0, name.size() - 1);
    files_below(tree, folder + "/" + sub, relative + sub + "/", out);
  }
  for (const std::string& name : names) {
    if (name.empty() || name.back() == '/' || name[0] == '.') continue;
    out.push_back(relative + name);
  }
}

// Returns at least one part, an empty one for an empty path, so callers can take back() without a
// check. "Sounds/BaseSounds/Hit.wav" gives three parts.
std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string stem_to_first_dot(const std::string& name) { return name.substr(0, name.find('.')); }

std::string without_ending(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A null result means that the frame belongs to MAIN_SPRITE.
const char* separate_sprite(const std::string& fighter, const std::string& folder) {
  if (fighter == "Cowboy" && folder == "ShootingArm") return "Flip/ShootingArm";
  if (fighter == "Wizard" && folder == "LiftoffAir") return "Flip/LiftoffSprite";
  if (fighter == "Robot" && folder == "ChainsawArm") return "Flip/ChainsawArm";
  if (fighter == "Robot" && folder == "DriveJumpSprite") return "Flip/DriveJumpSprite";
  if (fighter == "Mutant" && folder == "TwistAttackSprite") return "Flip/TwistAttackSprite";
  return nullptr;
}

void read_fighter(const engine::ResourceTree& tree, const std::string& root, const std::string& fighter,
                  FighterOverwrite& into) {
  std::vector<std::string> files;
  files_below(tree, root, "", files);
  std::vector<std::string> base_sounds, state_sounds;
  for (const std::string& file : files) {
    const std::vector<std::string> parts = segments(file);
    const std::string& name = parts.back();
    const std::string path = root + "/" + file;
    if (ends_with(name, ".png")) {
      // There is no `continue` after this, so a button image is also filed as a frame of the
      // animation named by its folder.
      if (parts.size() >= 2 && parts[0] == "Buttons") into.buttons[without_ending(name)] = path;
      if (parts.size() < 2) continue;  // a frame needs its animation's folder
      const std::string& animation = parts[parts.size() - 2];
      if (lower(animation) == "wait") into.portrait = path;
      // The sprite folder sits directly above the animation folder. For Cowboy,
      // "ShootingArm/Shoot/3.png" becomes frames["Flip/ShootingArm"]["Shoot"][3], while
      // "Shoot/3.png" has two parts only and goes to the main sprite.
      const char* sprite = parts.size() >= 3 ? separate_sprite(fighter, parts[parts.size() - 3]) : nullptr;
      into.frames[sprite ? sprite : MAIN_SPRITE][animation][overwrite_frame_index(name)] = path;
    } else if (ends_with(name, ".wav") && parts.size() >= 3 && parts[0] == "Sounds") {
      if (parts[1] == "BaseSounds") base_sounds.push_back(path);
      if (parts[1] == "StateSounds") state_sounds.push_back(path);
    }
  }
  // Sorting by full path fixes which file wins, whatever order the folders were walked in. In one
  // folder "Hit.1.wav" sorts before "Hit.wav"; both name the player "Hit", so the second is kept.
  std::sort(base_sounds.begin(), base_sounds.end());
  std::sort(state_sounds.begin(), state_sounds.end());
  for (const std::string& path : base_sounds)
    into.base_sounds[stem_to_first_dot(segments(path).back())] = path;
  for (const std::string& path : state_sounds) {
    const std::string file = without_ending(segments(path).back());
    // The state ends at the first underscore and the suffix starts after the last one:
    // "Jump_a_enter" is the state "Jump" with the suffix "enter".
    const std::size_t underscore = file.find('_');
    const std::string state = file.substr(0, underscore);
    const std::string last = underscore == std::string::npos ? "" : file.substr(file.rfind('_') + 1);
    // The entry may already hold an earlier mod's sounds, so a timed file here also clears that
    // mod's entry sound. "Jump.wav" sorts before "Jump_enter.wav" and both stay; "Jump_x.wav"
    // sorts after it and clears it.
    StateSoundOverwrite& sounds = into.state_sounds[state];
    if (underscore != std::string::npos && last == "enter") {
      sounds.entry = path;
    } else {
      sounds.timed = path;
      sounds.entry.clear();
    }
    sounds.pitch_doubled = true;
  }
}

}  // namespace

// Digits are joined across other characters: "run_012.png" gives 12, and "a1b2.png" gives 12 as
// well.
std::int64_t overwrite_frame_index(const std::string& file_name) {
  const std::string head = file_name.substr(0, file_name.find('.'));
  std::int64_t index = 0;
  bool any = false;
  for (const char c : head) {
    if (c < '0' || c > '9') continue;
    any = true;
    // Past any frame a fighter has; saturates instead of overflowing.
    if (index > 100'000'000) return index;
    // Reached only with an index of at most 100,000,000, so the result is at most 1,000,000,009.
    index = index * 10 + (c - '0');
  }
  return any ? index : 0;
}

Overwrites collect_overwrites(const engine::ResourceTree& tree, std::vector<OverwriteRecord> records,
                              const std::vector<std::string>& fighters) {
  // The list is a copy, so the caller's order is untouched; records that compare equal keep the
  // order they came in.
  std::stable_sort(records.begin(), records.end(), ModLoader::_compareOverwritePriority);
  Overwrites overwrites;
  for (const OverwriteRecord& record : records) {
    const std::string folder = "res://" + record.subfolder + "/Overwrites";
    if (!tree.exists(folder)) continue;
    for (const std::string& fighter : fighters) {
      const std::string root = folder + "/" + fighter;
      if (!tree.exists(root)) continue;
      read_fighter(tree, root, fighter, overwrites[fighter]);
    }
  }
  // overwrites[fighter] made an entry even where the folder held nothing usable; those are dropped
  // here. erase returns the next iterator, so the loop never advances an erased one.
  for (auto it = overwrites.begin(); it != overwrites.end();)
    it = it->second.empty() ? overwrites.erase(it) : ++it;
  return overwrites;
}

}  // namespace mods
