#include "app/audio/WavDecode.h"

#include <cstdint>

namespace app {

namespace {

std::uint32_t u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                            << 8);
}

std::optional<Pcm> refuse(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<Pcm> decode_wav(std::string_view bytes, std::string* error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return refuse(error, "not a RIFF WAVE file");
  int channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::string_view data;
  bool have_format = false, have_data = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = u32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (size > bytes.size() - body) return refuse(error, "a chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return refuse(error, "the format chunk is too short");
      if (u16(bytes, body) != 1) return refuse(error, "only integer PCM is supported");
      channels = u16(bytes, body + 2);
      rate = u32(bytes, body + 4);
      bits = u16(bytes, body + 14);
      have_format = true;
    } else if (id == "data") {
      data = bytes.substr(body, static_cast<std::size_t>(size));
      have_data = true;
    }
    at = body + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  if (!have_format || !have_data) return refuse(error, "the format or the data chunk is missing");
  if (channels != 1 && channels != 2) return refuse(error, "only one or two channels are supported");
  if (bits != 8 && bits != 16) return refuse(error, "only 8 and 16 bits are supported");
  if (rate < 1000 || rate > 192000) return refuse(error, "the sample rate is out of range");
  const std::size_t frame = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
  Pcm pcm;
  pcm.sample_rate = static_cast<int>(rate);
  pcm.samples.reserve(data.size() / frame);
  for (std::size_t at = 0; at + frame <= data.size(); at += frame) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) {
      const std::size_t s = at + static_cast<std::size_t>(c) * static_cast<std::size_t>(bits / 8);
      sum += bits == 16 ? static_cast<std::int16_t>(u16(data, s))
                        : (static_cast<int>(static_cast<unsigned char>(data[s])) - 128) * 256;
    }
    pcm.samples.push_back(static_cast<std::int16_t>(sum / channels));
  }
  return pcm;
}

}  // namespace app
