/*
 * Turns PNG, WAV and Ogg bytes into the import's texture, sample and Ogg stream files, and reads
 * those files back. For each format, one function validates the input and builds the file in
 * memory, a save function passes the bytes to write_cache_file(), and a read function checks the
 * layout against the same constants. A change to a layout therefore has to be made on both the
 * writing and the reading side. Failures come back as engine::Expected errors, and nothing is
 * written until the input has passed its checks.
 */
#include "mods/chars/import/CacheFiles.h"

#include <unistd.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "mods/chars/import/CharImport.h"

namespace mods::chars {

namespace {

// Goes through unsigned char because plain char may be signed, and a byte such as 0xff would then
// set the upper bits too. The bytes 2A 01 00 00 give 0x12A, which is 298. The caller must have
// checked that four bytes are there.
std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t be32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

void put32(std::string& out, std::uint32_t v) { writeHex(out, {v}, 32); }

// The lengths are spelled out because these literals contain zero bytes; without them a view would
// stop at the first zero and no longer cover the full layout.
constexpr std::string_view PNG_START{"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16};
constexpr std::string_view SAMPLE_HEADER{"SFSM\x01\0\0\0", 8};
constexpr std::string_view OGGSTR_HEADER{"SFOG\x01\0\0\0", 8};
constexpr std::string_view DATA_TAG{"\x00\x02\x00\x00\x00\x1f\x00\x00", 8};
constexpr std::string_view FORMAT_TAG{"\x03\0\0\0\x03\0\0\0\x01\0\0\0", 12};
constexpr std::string_view RATE_TAG{"\x07\0\0\0\x03\0\0\0", 8};
constexpr std::string_view STEREO_ENTRY{"\x08\0\0\0\x02\0\0\0\x01\0\0\0", 12};
constexpr std::string_view TRAILER = "RSRC";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view sample_header() { return SAMPLE_HEADER; }
std::string_view oggstr_header() { return OGGSTR_HEADER; }

// Writes the low byte first, so 298 at 32 bits becomes 2A 01 00 00. Bits above the chosen width
// are dropped without notice, so the caller has to keep its values in range. A width other than 8,
// 16 or 32 writes eight bytes.
void writeHex(std::string& out, const std::vector<std::uint64_t>& values, int bits) {
  const int bytes = bits == 8 ? 1 : bits == 16 ? 2 : bits == 32 ? 4 : 8;
  for (std::uint64_t v : values)
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A text starting with "0x" is decoded as upper-case hex pairs with spaces ignored, "0x53 46"
// giving "SF"; other texts are appended as they are. On false, out may already hold the earlier
// texts and part of the failing one.
bool writeStringHex(std::string& out, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (text.rfind("0x", 0) != 0) {
      out += text;
      continue;
    }
    std::string digits;
    for (char c : text.substr(2))
      if (c != ' ') digits.push_back(c);
    if (digits.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      const int hi = hex_value(digits[i]), lo = hex_value(digits[i + 1]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
    }
  }
  return true;
}

// Writes to a temporary file beside the destination and renames it over, so a reader finds the old
// file or the complete new one, not a half-written one. Staying in the same folder keeps the
// rename within one file system, and the process id keeps two processes from sharing a temporary
// file.
engine::Expected<void> write_cache_file(const std::filesystem::path& destination, std::string_view bytes) {
  std::filesystem::path temp = destination;
  temp += "." + std::to_string(::getpid()) + ".part";
  std::error_code ec;
  std::filesystem::create_directories(destination.parent_path(), ec);
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return engine::fail("cannot write " + destination.string() + ": " + std::strerror(errno));
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fwrite() may only fill a buffer, so a full disk can first show up at the flush, sync or close;
  // that is why all the results count. The sync comes before the rename so that the data is stored
  // before the final name points to it.
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !flushed || !closed) {
    std::filesystem::remove(temp, ec);
    return engine::fail("cannot write " + destination.string() + ": the write did not complete");
  }
  std::filesystem::rename(temp, destination, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return engine::fail("cannot write " + destination.string() + ": the rename failed");
  }
  return {};
}

// ---- PNG and textures

engine::Expected<PngSize> png_size(std::string_view bytes) {
  // Needs 24 bytes: 16 for the signature and the start of IHDR, then width at 16 and height at 20.
  // No pixels are decoded, so the size is the file's own claim.
  if (bytes.size() < 24 || bytes.substr(0, 16) != PNG_START) return engine::fail("not a PNG");
  return PngSize{be32(bytes, 16), be32(bytes, 20)};
}

engine::Expected<void> check_image_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return engine::fail("the image claims no pixels");
  // The sides are tested first and the condition stops there, so sides past the cap do not reach
  // the multiplication.
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE || width * height * 4 > MAX_IMAGE_BYTES)
    return engine::fail("the image claims " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels, past the cap of " + std::to_string(MAX_IMAGE_SIDE) + "x" +
                        std::to_string(MAX_IMAGE_SIDE));
  return {};
}

namespace {

// The head takes 32 bytes: 4 of signature, six 32-bit fields and the 4 of "PNG ". The last field
// is the PNG's length plus 6, so a 100-byte image stores 106; read_texture_file() takes the 6 off
// again.
std::string texture_bytes(std::uint32_t width, std::uint32_t height, std::string_view png) {
  std::string out;
  out.reserve(32 + png.size());
  out += TEXTURE_SIGNATURE;
  writeHex(out, {width, height, 0, TEXTURE_FORMAT_PNG, 1, png.size() + 6}, 32);
  out += "PNG ";
  out += png;
  return out;
}

}  // namespace

engine::Expected<std::string> texture_file_bytes(std::string_view png) {
  auto size = png_size(png);
  if (!size) return engine::fail(size.error());
  if (auto ok = check_image_size(size->width, size->height); !ok) return engine::fail(ok.error());
  if (png.size() > 0xffffffffu - 6) return engine::fail("the image file is too large");
  return texture_bytes(size->width, size->height, png);
}

engine::Expected<void> save_stex_from_png(std::string_view png, const std::filesystem::path& destination) {
  auto bytes = texture_file_bytes(png);
  if (!bytes) return engine::fail(bytes.error());
  return write_cache_file(destination, *bytes);
}

// Takes the size from the caller but compares it with the PNG's own header, because
// read_texture_file() refuses a file where the two differ.
engine::Expected<void> save_stex(std::uint32_t width, std::uint32_t height, std::string_view png,
                                 const std::filesystem::path& destination) {
  if (auto ok = check_image_size(width, height); !ok) return engine::fail(ok.error());
  auto size = png_size(png);
  if (!size || size->width != width || size->height != height)
    return engine::fail("the encoded image does not match its size");
  return write_cache_file(destination, texture_bytes(width, height, png));
}

engine::Expected<TextureFile> read_texture_file(std::string_view bytes) {
  if (bytes.size() < 32 || bytes.substr(0, 4) != TEXTURE_SIGNATURE || bytes.substr(28, 4) != "PNG ")
    return engine::fail("not a texture file");
  TextureFile t;
  t.width = le32(bytes, 4);
  t.height = le32(bytes, 8);
  t.flags = le32(bytes, 12);
  t.format = le32(bytes, 16);
  t.mipmaps = le32(bytes, 20);
  const std::uint64_t payload = le32(bytes, 24);
  // The test for less than 6 comes first, as the unsigned subtraction would wrap. A 132-byte file
  // must store 106, since 106 - 6 and 132 - 32 are both 100; a cut or extended file is refused.
  if (payload < 6 || payload - 6 != bytes.size() - 32) return engine::fail("the texture file's length is wrong");
  t.png = std::string(bytes.substr(32));
  auto size = png_size(t.png);
  if (!size || size->width != t.width || size->height != t.height)
    return engine::fail("the texture file's image does not match its header");
  if (auto ok = check_image_size(t.width, t.height); !ok) return engine::fail(ok.error());
  return t;
}

// ---- WAV and samples

engine::Expected<WavPcm> decode_wav_pcm(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return engine::fail("not a RIFF WAVE file");
  int channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::string_view data;
  bool have_format = false, have_data = false;
  // Chunks in any order ("LIST" and others before or after the data), each checked against the file.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Compared with the bytes that remain instead of being added to body, so a huge claimed size
    // cannot overflow. The loop condition guarantees that body lies within the file.
    if (size > bytes.size() - body) return engine::fail("a chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return engine::fail("the format chunk is too short");
      const std::uint16_t tag = le16(bytes, body);
      // The extensible form names its real format in the first two bytes of its sub-format.
      const bool pcm = tag == 1 || (tag == 0xfffe && size >= 26 && le16(bytes, body + 24) == 1);
      if (!pcm) return engine::fail("only integer PCM is supported");
      channels = le16(bytes, body + 2);
      rate = le32(bytes, body + 4);
      bits = le16(bytes, body + 14);
      have_format = true;
    } else if (id == "data" && !have_data) {
      data = bytes.substr(body, static_cast<std::size_t>(size));
      have_data = true;
    }
    at = body + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  if (!have_format || !have_data) return engine::fail("the format or the data chunk is missing");
  if (channels != 1 && channels != 2) return engine::fail("only one or two channels are supported");
  if (bits != 8 && bits != 16) return engine::fail("only 8 and 16 bits are supported");
  if (rate < 1000 || rate > 192000) return engine::fail("the sample rate is out of range");
  const std::size_t width = static_cast<std::size_t>(bits / 8);
  // Rounds down to whole frames: 7 bytes of 16-bit stereo make 3 samples, hence 1 frame, so 2
  // samples are kept and the rest is ignored.
  const std::size_t count = data.size() / width / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
  if (count == 0) return engine::fail("the data chunk holds no samples");
  WavPcm pcm;
  pcm.channels = channels;
  pcm.sample_rate = static_cast<int>(rate);
  pcm.source_bits = bits;
  pcm.samples.resize(count);
  // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
  // 32512.
  for (std::size_t i = 0; i < count; ++i)
    pcm.samples[i] = bits == 16 ? static_cast<std::int16_t>(le16(data, i * 2))
                                : static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>(data[i])) - 128) * 256);
  return pcm;
}

engine::Expected<std::string> sample_file_bytes(const WavPcm& pcm) {
  if (pcm.channels != 1 && pcm.channels != 2) return engine::fail("only one or two channels are supported");
  if (pcm.samples.empty()) return engine::fail("the sound holds no samples");
  const std::uint64_t length = pcm.samples.size() * 2;
  if (length > 0xffffffffu) return engine::fail("the sound is too long");
  // 44100 is the rate read_sample_file() assumes when none is stored, so it is left out. The entry
  // count below is 2 for mono at 44100 and 4 for stereo at 48000.
  const bool other_rate = pcm.sample_rate != 44100;
  std::string out;
  out.reserve(64 + length);
  out += SAMPLE_HEADER;
  // The count of entries that follow: data, format, then the rate and the stereo flag when present.
  out += std::string{'\0', static_cast<char>(pcm.channels + 1 + (other_rate ? 1 : 0)), '\0', '\0'};
  out += DATA_TAG;
  out.push_back('\0');
  put32(out, static_cast<std::uint32_t>(length));
  for (std::int16_t s : pcm.samples) writeHex(out, {static_cast<std::uint16_t>(s)}, 16);
  out += FORMAT_TAG;
  if (other_rate) {
    out += RATE_TAG;
    put32(out, static_cast<std::uint32_t>(pcm.sample_rate));
  }
  if (pcm.channels == 2) out += STEREO_ENTRY;
  out += TRAILER;
  return out;
}

engine::Expected<void> save_sample(std::string_view wav, const std::filesystem::path& destination) {
  auto pcm = decode_wav_pcm(wav);
  if (!pcm) return engine::fail(pcm.error());
  auto bytes = sample_file_bytes(*pcm);
  if (!bytes) return engine::fail(bytes.error());
  return write_cache_file(destination, *bytes);
}

// Accepts just the order sample_file_bytes() writes: data, format, optional rate, optional stereo
// flag, trailer.
engine::Expected<WavPcm> read_sample_file(std::string_view b) {
  const auto bad = [] { return engine::fail("not a sample file"); };
  // 25 bytes: header 8, count 4, data tag 8, one zero, length 4. The count's low byte therefore
  // sits at 9, the length at 21, and the samples start at 25.
  constexpr std::size_t DATA_AT = 8 + 4 + 8 + 1 + 4;
  if (b.size() < DATA_AT || b.substr(0, 8) != SAMPLE_HEADER || b.substr(12, 8) != DATA_TAG || b[20] != '\0')
    return bad();
  const int entries = static_cast<unsigned char>(b[9]);
  const std::uint64_t length = le32(b, 21);
  if (length == 0 || length % 2 != 0 || length > b.size() - DATA_AT) return bad();
  std::size_t at = DATA_AT + static_cast<std::size_t>(length);
  if (b.size() - at < FORMAT_TAG.size() || b.substr(at, FORMAT_TAG.size()) != FORMAT_TAG) return bad();
  at += FORMAT_TAG.size();
  WavPcm pcm;
  pcm.channels = 1;
  pcm.sample_rate = 44100;
  pcm.source_bits = 16;
  int seen = 2;
  if (b.size() - at >= 12 && b.substr(at, 8) == RATE_TAG) {
    pcm.sample_rate = static_cast<int>(le32(b, at + 8));
    at += 12;
    ++seen;
  }
  if (b.size() - at >= 12 && b.substr(at, 12) == STEREO_ENTRY) {
    pcm.channels = 2;
    at += 12;
    ++seen;
  }
  // What is left has to be the trailer alone, so an unknown entry or extra bytes make the file
  // invalid. Stereo needs an even number of samples.
  if (b.substr(at) != TRAILER || seen != entries || pcm.sample_rate < 1000 || pcm.sample_rate > 192000 ||
      (length / 2) % static_cast<std::uint64_t>(pcm.channels) != 0)
    return bad();
  pcm.samples.resize(static_cast<std::size_t>(length / 2));
  for (std::size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] = static_cast<std::int16_t>(le16(b, DATA_AT + i * 2));
  return pcm;
}

// ---- Ogg

namespace {

struct MemoryStream {
  std::string_view bytes;
  std::size_t at = 0;
};

// Works like fread(): returns whole items, fewer near the end and 0 once nothing is left. The
// position stays within the size because ogg_seek() refuses anything outside, so the subtraction
// cannot wrap.
std::size_t ogg_read(void* out, std::size_t size, std::size_t count, void* source) {
  auto* s = static_cast<MemoryStream*>(source);
  const std::size_t want = size * count;
  const std::size_t n = std::min(want, s->bytes.size() - s->at);
  std::memcpy(out, s->bytes.data() + s->at, n);
  s->at += n;
  return size == 0 ? 0 : n / size;
}

int ogg_seek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                                                       : static_cast<ogg_int64_t>(s->bytes.size());
  const ogg_int64_t to = base + offset;
  // The end itself is a valid position, since vorbisfile seeks there to learn the stream's length.
  // A refused seek leaves the position as it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
  s->at = static_cast<std::size_t>(to);
  return 0;
}

long ogg_tell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->at); }

}  // namespace

namespace {

// Decodes the whole stream; keeps the samples only when asked (the writer's check needs none).
engine::Expected<WavPcm> decode_ogg(std::string_view bytes, bool keep) {
  if (bytes.empty()) return engine::fail("the Ogg file is empty");
  MemoryStream stream{bytes};
  OggVorbis_File vf;
  const ov_callbacks callbacks{ogg_read, ogg_seek, nullptr, ogg_tell};
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0) return engine::fail("not an Ogg Vorbis stream");
  // Created after the open has succeeded, so ov_clear() runs on each return below. The null close
  // callback leaves the caller's bytes alone.
  struct Closer {
    OggVorbis_File* vf;
    ~Closer() { ov_clear(vf); }
  } closer{&vf};
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || (info->channels != 1 && info->channels != 2))
    return engine::fail("only one or two channels are supported");
  if (info->rate < 1000 || info->rate > 192000) return engine::fail("the sample rate is out of range");
  WavPcm pcm;
  pcm.channels = info->channels;
  pcm.sample_rate = static_cast<int>(info->rate);
  pcm.source_bits = 16;
  char buffer[8192];
  int section = 0;
  std::uint64_t samples = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples, the form le16() reads. The result is a byte
    // count, 0 at the end and negative for an error in the stream.
    const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) return engine::fail("the Ogg stream is damaged");
    const std::string_view chunk(buffer, static_cast<std::size_t>(got));
    samples += chunk.size() / 2;
    if (keep)
      for (std::size_t i = 0; i + 1 < chunk.size(); i += 2) pcm.samples.push_back(static_cast<std::int16_t>(le16(chunk, i)));
    // The counter runs over both channels, hence the division. Checking after each block ends an
    // overlong stream early and bounds the memory of the kept samples.
    if (samples / static_cast<std::uint64_t>(pcm.channels) > MAX_OGG_SAMPLES)
      return engine::fail("the Ogg stream is too long");
  }
  if (samples == 0) return engine::fail("the Ogg stream holds no samples");
  return pcm;
}

}  // namespace

engine::Expected<WavPcm> decode_ogg_pcm(std::string_view bytes) { return decode_ogg(bytes, true); }

// Decodes the whole stream to learn whether it can be decoded, then drops the result; the original
// Ogg bytes are what is stored.
engine::Expected<std::string> oggstr_file_bytes(std::string_view ogg) {
  if (auto pcm = decode_ogg(ogg, false); !pcm) return engine::fail(pcm.error());
  if (ogg.size() > 0xffffffffu) return engine::fail("the Ogg file is too large");
  std::string out;
  out.reserve(OGGSTR_HEADER.size() + 8 + ogg.size());
  out += OGGSTR_HEADER;
  put32(out, static_cast<std::uint32_t>(ogg.size()));
  out += ogg;
  out += TRAILER;
  return out;
}

engine::Expected<void> save_oggstr(std::string_view ogg, const std::filesystem::path& destination) {
  auto bytes = oggstr_file_bytes(ogg);
  if (!bytes) return engine::fail(bytes.error());
  return write_cache_file(destination, *bytes);
}

engine::Expected<std::string> read_oggstr_file(std::string_view b) {
  const std::size_t head = OGGSTR_HEADER.size();
  if (b.size() < head + 8 || b.substr(0, head) != OGGSTR_HEADER) return engine::fail("not an Ogg stream file");
  const std::uint64_t length = le32(b, head);
  // A 100-byte stream makes a 116-byte file: 8 header, 4 length, 100 data, 4 trailer. The Ogg data
  // is returned without being decoded again.
  if (length != b.size() - head - 8 || b.substr(b.size() - 4) != TRAILER)
    return engine::fail("the Ogg stream file's length is wrong");
  return std::string(b.substr(head + 4, static_cast<std::size_t>(length)));
}

}  // namespace mods::chars
