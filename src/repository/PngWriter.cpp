/*
 * Builds a PNG in memory from rows that already carry their filter bytes: the signature, then
 * IHDR, a single IDAT and IEND, appended in that order. put_chunk frames the data of each with a
 * big-endian length and a checksum.
 */
#include "repository/PngWriter.h"

#include <array>
#include <cstdint>

namespace repository {

namespace {

std::uint32_t crc32(const QByteArray& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (const char b : bytes) c = table[(c ^ static_cast<unsigned char>(b)) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void put_u32(QByteArray& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xff));
}

void put_chunk(QByteArray& out, const char* type, const QByteArray& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers type and data but not the length, so the two are joined first.
  const QByteArray body = QByteArray(type, 4) + data;
  out += body;
  put_u32(out, crc32(body));
}

}  // namespace

QByteArray encode_png(const QByteArray& rows, int width, int height, bool alpha) {
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header, static_cast<std::uint32_t>(height));
  // Depth 8, then colour type 6 (RGBA) or 2 (RGB); the explicit size keeps the zero bytes in.
  header.append(alpha ? QByteArray("\x08\x06\x00\x00\x00", 5) : QByteArray("\x08\x02\x00\x00\x00", 5));
  put_chunk(out, "IHDR", header);
  // qCompress gives a zlib stream behind its own four-byte length.
  put_chunk(out, "IDAT", qCompress(rows, 9).mid(4));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace repository
