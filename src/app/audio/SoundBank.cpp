#include "app/audio/SoundBank.h"

#include <array>
#include <set>
#include <utility>

#include "app/audio/Synth.h"
#include "engine/Log.h"

namespace app {

namespace {

std::string_view strip_scheme(std::string_view path) {
  constexpr std::string_view RES = "res://";
  if (path.substr(0, RES.size()) == RES) path.remove_prefix(RES.size());
  return path;
}

struct Alias {
  std::string_view path;
  std::string_view synth;
};

// The paths the data files and the shell name, and the sound we make for each.
constexpr std::array<Alias, 4> ALIASES{{
    {"sound/common/hit1.wav", "hit_light"},
    {"sound/common/whiff1.wav", "whiff"},
    {"sound/common/hit_bass.wav", "hit_bass"},
    {"sound/music/bg1.mp3", "bg1"},
}};

}  // namespace

std::map<std::string, Sound, std::less<>>& SoundBank::added() {
  static std::map<std::string, Sound, std::less<>> sounds;
  return sounds;
}

std::optional<std::string> SoundBank::synth_name_for(std::string_view path) {
  path = strip_scheme(path);
  for (const auto& alias : ALIASES)
    if (alias.path == path) return std::string(alias.synth);
  if (Synth::has(path)) return std::string(path);
  return std::nullopt;
}

void SoundBank::add(const std::string& path, std::shared_ptr<const Pcm> pcm, bool loop) {
  const std::string key(strip_scheme(path));
  if (!pcm) {
    engine::log_warning("Audio", "no samples given for \"" + key + "\", not added");
    return;
  }
  // Replaces any earlier entry; Sounds already handed out keep the old samples alive through their
  // shared pointer.
  added()[key] = Sound(key, std::move(pcm), loop);
}

std::optional<Sound> SoundBank::find_added(std::string_view path) {
  if (const auto it = added().find(strip_scheme(path)); it != added().end()) return it->second;
  return std::nullopt;
}

std::vector<std::string> SoundBank::aliased_paths() {
  std::vector<std::string> paths;
  for (const auto& alias : ALIASES) paths.emplace_back(alias.path);
  return paths;
}

void SoundBank::remove(std::string_view path) {
  if (const auto it = added().find(strip_scheme(path)); it != added().end()) added().erase(it);
}

std::optional<Sound> SoundBank::get(std::string_view path_or_name) {
  const std::string_view key = strip_scheme(path_or_name);
  if (const auto it = added().find(key); it != added().end()) return it->second;
  if (const auto synth = synth_name_for(key)) {
    // The Sound keeps the requested key as its path, so "hit_light" and "sound/common/hit1.wav"
    // share samples yet compare unequal.
    if (auto pcm = Synth::get(*synth))
      return Sound(std::string(key), std::move(pcm), Synth::is_music(*synth));
  }
  // A scene naming a missing sound would otherwise log on every hit.
  static std::set<std::string, std::less<>> reported;
  if (reported.insert(std::string(key)).second)
    engine::log_warning("Audio", "unknown sound \"" + std::string(path_or_name) + "\"");
  return std::nullopt;
}

}  // namespace app
