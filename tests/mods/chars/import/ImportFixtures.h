#pragma once
// Small assets made in code for the character cache's tests: real PNGs (zlib), WAVs with chosen
// chunks, Ogg Vorbis streams (libvorbisenc), and a mod folder served from memory.

#include <vorbis/vorbisenc.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "mods/chars/import/CharImport.h"

namespace import_test {

// Writes the lowest `bytes` bytes of v, least significant first, and drops the rest. le(22050, 4)
// gives 22 56 00 00 in hex.
inline std::string le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}

// Most significant byte first, the order PNG uses for lengths, sizes and checksums; 13 becomes 00
// 00 00 0d.
inline std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The checksum covers type and data, while the length counts the data alone. Mixing the two up
// makes a PNG that readers refuse.
inline std::string png_chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

// A real RGBA PNG of w x h pixels (rows of one colour), or one that only claims that size when
// `claim_only` (its pixel data is one row).
inline std::string make_png(std::uint32_t w, std::uint32_t h, bool claim_only = false) {
  // Eight bits a channel, colour type 6 (RGBA), then zero for compression, filter and interlace.
  // The explicit length is needed because the text contains zero bytes.
  const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
  std::string raw;
  const std::uint32_t rows = claim_only ? 1 : h;
  for (std::uint32_t y = 0; y < rows; ++y) {
    // Every PNG row starts with a filter byte, and 0 means unfiltered. A 4 x 3 image thus has 3 x
    // (1 + 16) = 51 raw bytes.
    raw.push_back('\0');
    // A claimed size writes at most four pixels of one row, 17 bytes in all. A real 16384 x 16384
    // image would need a full GiB here.
    for (std::uint32_t x = 0; x < w && (!claim_only || x < 4); ++x) raw += std::string("\x20\x80\xe0\xff", 4);
  }
  // compressBound gives the largest size possible; compress then sets `size` to what it wrote, and
  // the resize cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + png_chunk("IDAT", z) + png_chunk("IEND", "");
}

// A WAV with the given chunks after "WAVE" (each already framed with chunk()).
inline std::string chunk(const std::string& id, const std::string& body) {
  // The size field leaves out the padding byte that keeps chunks at even offsets. A body of 5
  // bytes says 5 and takes up 6.
  return id + le(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
}
inline std::string fmt_chunk(int channels, std::uint32_t rate, int bits, int format = 1) {
  // Bytes of one sample over all channels: stereo at 16 bits gives 4, mono at 24 bits gives 3. The
  // byte rate and the block size both follow from it.
  const int frame = channels * bits / 8;
  return chunk("fmt ", le(static_cast<std::uint64_t>(format), 2) + le(static_cast<std::uint64_t>(channels), 2) +
                           le(rate, 4) + le(rate * static_cast<std::uint32_t>(frame), 4) +
                           le(static_cast<std::uint64_t>(frame), 2) + le(static_cast<std::uint64_t>(bits), 2));
}
// The RIFF size counts everything after itself, so the four letters of "WAVE" are added to the
// chunks.
inline std::string riff(const std::string& chunks) { return "RIFF" + le(chunks.size() + 4, 4) + "WAVE" + chunks; }
inline std::string wav(int channels, std::uint32_t rate, int bits, const std::string& data) {
  return riff(fmt_chunk(channels, rate, bits) + chunk("data", data));
}
inline std::string samples16(std::initializer_list<int> values) {
  std::string out;
  // Negative samples are stored in two's complement: -2 becomes fe ff.
  for (int v : values) out += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
  return out;
}

// An Ogg Vorbis stream of `frames` frames of noise and tone (noise makes it large).
inline std::string make_ogg(int channels, long rate, long frames, bool noisy = false) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Quality 1.0 together with the noise makes a large file, 0.1 with the plain tone a small one.
  vorbis_encode_init_vbr(&vi, channels, rate, noisy ? 1.0f : 0.1f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number, so it does not make two streams with the same arguments differ.
  ogg_stream_init(&os, 7);
  ogg_packet header, comments, codebooks;
  // A Vorbis stream must open with these three packets in this order, before any audio.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  std::string out;
  ogg_page page;
  // Flushing forces the headers out at once, because audio has to begin on a page of its own.
  while (ogg_stream_flush(&os, &page)) {
    out.append(reinterpret_cast<char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<char*>(page.body), static_cast<std::size_t>(page.body_len));
  }
  std::uint32_t seed = 12345;
  long written = 0;
  bool eos = false;
  while (!eos) {
    // Feeds at most 1024 frames a pass: 3000 frames go in as 1024, 1024 and 952, and the next pass
    // finds none left.
    const long n = std::min(1024L, frames - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) {
          // A small generator with a fixed start value; the unsigned overflow wraps by definition,
          // so the noise repeats from run to run.
          seed = seed * 1664525u + 1013904223u;
          // The upper 24 bits divided by 2^24 give a value from 0 up to 1, shifted to lie around
          // zero.
          const float noise = noisy ? (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) : 0.0f;
          buffer[c][i] = 0.3f * std::sin(static_cast<float>(written + i) * 0.05f) + noise;
        }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      written += n;
    } else {
      // Writing zero frames tells the encoder that the input has ended. Without it no page would
      // be marked as the last, and the outer loop would not stop.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        // pageout hands out a page only when it is full or the stream has ended, so short audio
        // may stay buffered until the last packet.
        while (!eos && ogg_stream_pageout(&os, &page)) {
          out.append(reinterpret_cast<char*>(page.header), static_cast<std::size_t>(page.header_len));
          out.append(reinterpret_cast<char*>(page.body), static_cast<std::size_t>(page.body_len));
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Torn down from the dependent states to the settings they were built on, with the info last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// A mod folder "res://Mod" in memory: `add` puts a file at a path below res://.
struct ModFolder {
  // Shared with every tree made from this folder, so the files live as long as either needs them.
  std::shared_ptr<engine::MemoryMount> mount = std::make_shared<engine::MemoryMount>();
  void add(const std::string& path, std::string bytes) { mount->add(path, std::move(bytes)); }
  // An asset with its import file naming the default destination.
  void asset(const std::string& path, std::string bytes) {
    add(path, std::move(bytes));
    add(path + ".import", mods::chars::import_file_text(mods::chars::default_destination("res://" + path)));
  }
  // The texts go into the JSON as they are, so they must not contain quotes or backslashes.
  void metadata(const std::string& name = "Ray", const std::string& author = "Ann") {
    add("Mod/_metadata", "{\"name\": \"" + name + "\", \"author\": \"" + author + "\"}");
  }
  // Each call gives a new tree with only this folder mounted. Packs mounted into one tree by an
  // import do not show in the next.
  engine::ResourceTree tree() const {
    engine::ResourceTree t;
    t.mount(mount);
    return t;
  }
};

}  // namespace import_test
