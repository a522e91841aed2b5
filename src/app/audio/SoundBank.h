#pragma once
// Finds the sound for a resource path or a synthesised sound's name. Scenes name sounds by the paths
// the data files use ("sound/common/hit1.wav"); those map onto our synthesised sounds. Sounds added
// at run time (mods) take precedence over the built-in ones.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio/Pcm.h"
#include "app/audio/Sound.h"

namespace app {

class SoundBank {
 public:
  // "res://sound/common/hit1.wav", "sound/common/hit1.wav" or "hit_light". Music loops come back
  // looping. Unknown names give nullopt and one log line per name.
  static std::optional<Sound> get(std::string_view path_or_name);
  // Registers samples under a path (replacing an earlier registration of the same path).
  static void add(const std::string& path, std::shared_ptr<const Pcm> pcm, bool loop = false);
  // The sound registered under a path, without the built-in ones and without a log line.
  static std::optional<Sound> find_added(std::string_view path);
  // The data-file paths that stand for synthesised sounds ("sound/common/hit1.wav", ...).
  static std::vector<std::string> aliased_paths();
  // Drops a registration (a mod unloading); the built-in sound of that path, if any, is back.
  static void remove(std::string_view path);
  // The synthesised sound that a data-file path stands for, if any.
  static std::optional<std::string> synth_name_for(std::string_view path);

 private:
  static std::map<std::string, Sound, std::less<>>& added();
};

}  // namespace app
