#pragma once
// A mod's RIFF WAVE file as samples: integer PCM, 8 or 16 bits, one or two channels (mixed down to
// one), any rate. Everything else (compressed formats, odd sizes, a chunk that runs past the file) is
// refused with the reason, so a bad file plays nothing rather than its header as noise.

#include <optional>
#include <string>
#include <string_view>

#include "app/audio/Pcm.h"

namespace app {

std::optional<Pcm> decode_wav(std::string_view bytes, std::string* error = nullptr);

}  // namespace app
