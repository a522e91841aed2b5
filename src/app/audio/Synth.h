#pragma once
// Every sound of the game is made here from envelopes, noise and tones; nothing is loaded from disk.
// Generation is a pure function of the name (fixed noise seeds), so a sound is identical on every run.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio/Pcm.h"

namespace app {

class Synth {
 public:
  // Highest absolute sample value any sound reaches: headroom so that mixing two hits does not clip
  // as badly as two full-scale ones would.
  static constexpr int PEAK_LIMIT = 29491;  // 0.9 of full scale
  // The background loop: 4 bars of 4/4 at this tempo, so the loop length is a whole number of bars.
  static constexpr int MUSIC_BPM = 120;
  static constexpr int MUSIC_BARS = 4;

  // Names of the short effects, in a fixed order.
  static const std::vector<std::string>& effect_names();
  // Names of the music loops.
  static const std::vector<std::string>& music_names();
  static bool has(std::string_view name);
  // Music loops play looped; effects once.
  static bool is_music(std::string_view name);

  // Renders the named sound; nullopt for an unknown name.
  static std::optional<Pcm> generate(std::string_view name);
  // The same, rendered once and then shared; nullptr for an unknown name. Safe from any thread.
  static std::shared_ptr<const Pcm> get(std::string_view name);
  // Whether get would answer at once (the sound was rendered already).
  static bool is_rendered(std::string_view name);
};

}  // namespace app
