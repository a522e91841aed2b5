#include "app/audio/WavDecode.h"

#include "mods/chars/import/CacheFiles.h"

namespace app {

// One WAV decoder for the game: the character cache's, walked by chunks; here mixed down to one channel.
std::optional<Pcm> decode_wav(std::string_view bytes, std::string* error) {
  auto decoded = mods::chars::decode_wav_pcm(bytes);
  if (!decoded) {
    if (error) *error = decoded.error();
    return std::nullopt;
  }
  Pcm pcm;
  pcm.sample_rate = decoded->sample_rate;
  const std::size_t channels = static_cast<std::size_t>(decoded->channels);
  pcm.samples.reserve(decoded->samples.size() / channels);
  for (std::size_t at = 0; at + channels <= decoded->samples.size(); at += channels) {
    int sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += decoded->samples[at + c];
    pcm.samples.push_back(static_cast<std::int16_t>(sum / static_cast<int>(channels)));
  }
  return pcm;
}

}  // namespace app
