#pragma once
// Shared pieces of the audio tests: a hand-driven clock and short test sounds.

#include <memory>
#include <string>

#include "app/audio/AudioEngine.h"
#include "app/audio/Pcm.h"
#include "app/audio/Sound.h"

namespace app::test {

// A steady tone of the given length; the samples only need to be non-silent.
inline Sound test_sound(const std::string& path, double seconds, bool loop = false) {
  auto pcm = std::make_shared<Pcm>();
  pcm->samples.resize(static_cast<std::size_t>(seconds * Pcm::SAMPLE_RATE));
  for (std::size_t i = 0; i < pcm->samples.size(); ++i)
    pcm->samples[i] = static_cast<std::int16_t>((i % 100) * 100);
  return Sound(path, std::move(pcm), loop);
}

// Time stands still until a test moves it, so sounds end exactly when the test says.
struct ManualClock {
  double now = 0.0;
  AudioEngine::Clock fn() {
    return [this] { return now; };
  }
};

inline AudioEngine::Options engine_options(ManualClock& clock, bool silent,
                                           int voices = AudioEngine::DEFAULT_VOICES) {
  AudioEngine::Options options;
  options.clock = clock.fn();
  options.max_voices = voices;
  if (silent) options.open_device = [] { return static_cast<ALCdevice*>(nullptr); };
  return options;
}

}  // namespace app::test
