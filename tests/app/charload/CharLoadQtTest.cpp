/*
 * Checks the Qt side of image loading: turning the bytes of other image formats into PNGs, and
 * decoding texture files into raw pixels on one or several threads. The inputs are built in
 * memory, so no sample files are needed: a filled image is encoded, then used as it is, wrapped as
 * a texture file, cut short or given a false header. Bad input has to come back as an error, an
 * empty entry or a null image, without disturbing the results of its neighbours.
 */
#include "app/charload/CharLoadQt.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include "mods/chars/import/CacheFiles.h"

namespace {

std::string encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  // The size is passed explicitly because encoded images contain zero bytes, which would end a
  // plain C string early.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QImage filled(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGBA8888);
  image.fill(colour);
  return image;
}

std::uint32_t crc32_of(std::string_view bytes) {
  std::uint32_t crc = 0xffffffffu;
  // Read as unsigned, since a signed char of 0x80 or more would be sign-extended and spoil the
  // upper bits of the checksum.
  for (unsigned char c : bytes) {
    crc ^= c;
    // The bracket is all ones when the lowest bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims w x h (its IHDR checksum right) but holds one pixel's data.
std::string claiming_png(std::uint32_t w, std::uint32_t h) {
  std::string png = encode(filled(1, 1, Qt::red), "PNG");
  // PNG stores both sizes with the highest byte first, the width at offset 16 and the height at
  // 20: 40000 is written as 00 00 9C 40.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  // The checksum covers the chunk's type and its 13 data bytes, 17 from offset 12, and is stored
  // right behind them at 29. It is computed after the sizes are patched, or it would not match
  // them.
  const std::uint32_t crc = crc32_of(std::string_view(png).substr(12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

TEST(CharLoadQtTest, OtherImageFormatsBecomePngsAndHugeClaimsAreRefusedFirst) {
  const auto to_png = app::qt_image_to_png();
  // JPEG is lossy, so only the size is compared, not the colours.
  auto converted = to_png(encode(filled(6, 4, QColor(10, 200, 30)), "JPEG"));
  ASSERT_TRUE(converted) << converted.error();
  EXPECT_EQ(converted->width, 6u);
  EXPECT_EQ(converted->height, 4u);
  auto size = mods::chars::png_size(converted->png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 6u);

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // The PNG has one pixel's data, so the expected reason shows that its claimed size is judged
  // first. The BMP has only 10000 pixels in all, so its long side alone is enough for a refusal.
  const Case refused[] = {
      {"a PNG claiming 40000 x 40000", claiming_png(40000, 40000), "past the cap"},
      {"a BMP claiming 5000 x 2", encode(filled(5000, 2, Qt::blue), "BMP"), "past the cap"},
      {"not an image", "plain text, not pixels", "not an image"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    auto result = to_png(c.bytes);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
  }
}

TEST(CharLoadQtTest, TheTextureDecoderGivesPixelsForEveryGoodFileAndNoneForTheRest) {
  const std::string a = *mods::chars::texture_file_bytes(encode(filled(3, 2, QColor(1, 2, 3, 255)), "PNG"));
  const std::string b = *mods::chars::texture_file_bytes(encode(filled(1, 5, QColor(200, 100, 50, 128)), "PNG"));
  std::string broken = a;
  broken.resize(40);
  // The bad entries, 1 and 3, stand between good ones, so a result that moved to another index
  // would show. Nine files for eight threads also leave more files than threads.
  std::vector<std::string> files{a, broken, b, "junk", a, b, a, b, a};
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    const auto decoded = app::qt_texture_decoder()(files, threads);
    ASSERT_EQ(decoded.size(), files.size());
    EXPECT_FALSE(decoded[1]);
    EXPECT_FALSE(decoded[3]);
    ASSERT_TRUE(decoded[0]);
    ASSERT_TRUE(decoded[2]);
    EXPECT_EQ(decoded[0]->width, 3u);
    // Six pixels of four bytes each, in the order red, green, blue, alpha, with no padding between
    // the rows.
    EXPECT_EQ(decoded[0]->pixels, (std::vector<std::uint8_t>{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255,
                                                             1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255}));
    EXPECT_EQ(decoded[2]->height, 5u);
    for (std::size_t i = 4; i < files.size(); ++i) ASSERT_TRUE(decoded[i]) << i;
    const QImage image = app::texture_image(*decoded[2]);
    ASSERT_FALSE(image.isNull());
    // Reads the last of the five rows, and the alpha of 128 must survive the whole way.
    EXPECT_EQ(image.pixelColor(0, 4), QColor(200, 100, 50, 128));
  }
  // A 2 x 2 texture needs 16 bytes and has only 3, so the result must be a null image.
  EXPECT_TRUE(app::texture_image(mods::chars::DecodedTexture{2, 2, 0, {1, 2, 3}, 0}).isNull());
  EXPECT_EQ(app::texture_file_image(a).size(), QSize(3, 2));
  EXPECT_TRUE(app::texture_file_image("nothing").isNull());
}

}  // namespace
