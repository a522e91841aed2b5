#pragma once
// The cache's file writers and readers: texture files (a PNG payload behind a small header), sample
// files (16-bit PCM decoded from a WAV by its chunks) and Ogg stream files (the checked Ogg bytes).
// Layouts in docs/CHARCACHE.md. Every writer builds the whole file in memory, writes it to a
// temporary file beside the destination and renames it into place, so a failed write leaves no file
// and never a truncated one. No Qt.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"

namespace mods::chars {

// The first bytes of each kind of cache file.
inline constexpr std::string_view TEXTURE_SIGNATURE = "SFTX";
inline constexpr std::uint32_t TEXTURE_FORMAT_PNG = 0x07100000;  // bit 20: PNG payload
// The resource headers of sample and Ogg stream files: magic and version of the layout.
std::string_view sample_header();
std::string_view oggstr_header();

// ---- PNG
struct PngSize {
  std::uint32_t width = 0, height = 0;
};
// Signature, IHDR first with length 13, at least 24 bytes: the claimed size. No decoding.
engine::Expected<PngSize> png_size(std::string_view bytes);
// The claimed size against MAX_IMAGE_SIDE and MAX_IMAGE_BYTES (CharImport.h).
engine::Expected<void> check_image_size(std::uint64_t width, std::uint64_t height);

// ---- texture files
// The texture file of a PNG (its size from IHDR), refused when not a PNG or past the caps.
engine::Expected<std::string> texture_file_bytes(std::string_view png);
engine::Expected<void> save_stex_from_png(std::string_view png, const std::filesystem::path& destination);
// From a decoded image already encoded again as PNG (the app's seam), with the image's size.
engine::Expected<void> save_stex(std::uint32_t width, std::uint32_t height, std::string_view png,
                                 const std::filesystem::path& destination);
struct TextureFile {
  std::uint32_t width = 0, height = 0, flags = 0, format = 0, mipmaps = 0;
  std::string png;
};
engine::Expected<TextureFile> read_texture_file(std::string_view bytes);

// ---- WAV and samples
// Integer PCM from a RIFF WAVE file walked by its chunks: "fmt " wherever it lies, 8 or 16 bits
// (8-bit widened), one or two channels, a rate in 1000..192000, the data chunk whole inside the file.
struct WavPcm {
  int channels = 0;
  int sample_rate = 0;
  int source_bits = 0;
  std::vector<std::int16_t> samples;  // interleaved
};
engine::Expected<WavPcm> decode_wav_pcm(std::string_view bytes);
engine::Expected<std::string> sample_file_bytes(const WavPcm& pcm);
// Refused (no file) when the WAV does not decode.
engine::Expected<void> save_sample(std::string_view wav, const std::filesystem::path& destination);
engine::Expected<WavPcm> read_sample_file(std::string_view bytes);

// ---- Ogg
// The whole stream decoded through libvorbisfile (at most MAX_OGG_SAMPLES frames); refused when it
// does not decode or holds no samples.
inline constexpr std::uint64_t MAX_OGG_SAMPLES = 48000ull * 60 * 10;
engine::Expected<WavPcm> decode_ogg_pcm(std::string_view bytes);
engine::Expected<std::string> oggstr_file_bytes(std::string_view ogg);
// Refused (no file) when the stream is empty or does not decode.
engine::Expected<void> save_oggstr(std::string_view ogg, const std::filesystem::path& destination);
// The Ogg bytes of a stream file.
engine::Expected<std::string> read_oggstr_file(std::string_view bytes);

// ---- writing helpers of the layouts
// Little-endian values of 8, 16, 32 bits; any other width writes 64 bits.
void writeHex(std::string& out, const std::vector<std::uint64_t>& values, int bits = 64);
// Texts beginning "0x" as the bytes of their hex digits (blanks taken out, upper-case A-F); others as
// their characters. False when a hex text has an odd count or another character.
bool writeStringHex(std::string& out, const std::vector<std::string>& texts);
// Temporary file beside the destination, checked writes, flush, rename.
engine::Expected<void> write_cache_file(const std::filesystem::path& destination, std::string_view bytes);

}  // namespace mods::chars
