#pragma once
// Decoded audio as the engine uploads it: mono, signed 16-bit samples.

#include <cstdint>
#include <vector>

namespace app {

struct Pcm {
  static constexpr int SAMPLE_RATE = 44100;

  int sample_rate = SAMPLE_RATE;
  std::vector<std::int16_t> samples;

  double duration() const {
    return sample_rate > 0 ? static_cast<double>(samples.size()) / sample_rate : 0.0;
  }
  bool operator==(const Pcm&) const = default;
};

}  // namespace app
