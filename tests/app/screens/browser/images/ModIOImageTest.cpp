/*
 * Feeds picture bytes built in memory to ModIOImage and checks the texture, cache path or icon
 * that comes back. A refused picture shows up as a null texture, so the refusal cases assert just
 * that, while accepted ones are checked by size, frame count, delays and sampled pixels. The two
 * claiming helpers patch header fields of small valid pictures, so huge dimensions can be tested
 * without producing the pixels. Limits are probed from both sides: a value at the bound passes in
 * one test and one just above it is refused in another.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <filesystem>

#include "app/screens/browser/images/ImageFixtures.h"
#include "app/screens/browser/images/ModIOImage.h"
#include "repository/ModIO.h"

namespace app {
namespace {

using test::gif_frames;
using test::gif_of;
using test::png_of;

// The claimed width and height of a JPEG's first frame header, rewritten.
QByteArray jpeg_claiming(int w, int h) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes = test::encoded(image, "jpeg");
  // FF C0 marks a baseline frame header. After the two marker bytes come a two-byte length and one
  // byte of precision, so height starts at offset 5 and width follows at 7, both high byte first:
  // 60000 is EA 60. Without that marker the result is empty, which a caller must rule out.
  const qsizetype sof = bytes.indexOf("\xFF\xC0");
  if (sof < 0) return {};
  bytes[sof + 5] = char(h >> 8);
  bytes[sof + 6] = char(h & 0xFF);
  bytes[sof + 7] = char(w >> 8);
  bytes[sof + 8] = char(w & 0xFF);
  return bytes;
}

// The CRC-32 that PNG uses, worked bit by bit with the low bit first.
quint32 crc32_of(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (char ch : data) {
    crc ^= static_cast<unsigned char>(ch);
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied just when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header (with a correct checksum) claims the size; its pixel data is a real 1x1 image's.
QByteArray png_claiming(quint32 w, quint32 h) {
  QByteArray bytes = png_of(1, 1);
  // A PNG checksum covers the chunk's type and data but not its length, so the type goes in first.
  QByteArray chunk("IHDR");
  for (quint32 v : {w, h})
    for (int shift : {24, 16, 8, 0}) chunk.append(char((v >> shift) & 0xFF));
  chunk.append(bytes.mid(8 + 4 + 4 + 8, 5));  // depth, colour type, compression, filter, interlace
  const quint32 crc = crc32_of(chunk);
  QByteArray crc_bytes;
  for (int shift : {24, 16, 8, 0}) crc_bytes.append(char((crc >> shift) & 0xFF));
  // The type, two four-byte sides and five copied bytes make 17, exactly what they replace. The
  // length field before them stays right and the old checksum is still at offset 29.
  bytes.replace(12, 17, chunk);
  bytes.replace(29, 4, crc_bytes);
  return bytes;
}

struct HostileCase {
  const char* name;
  QByteArray bytes;
};

TEST(ModIOImageTest, HostilePicturesConvertToNothing) {
  const QByteArray png = png_of(64, 48);
  const QList<HostileCase> cases = {
      {"empty", {}},
      {"over the byte cap", png + QByteArray(repository::MAX_IMAGE_BYTES + 1 - png.size(), '\0')},
      {"PNG claiming 65535 x 65535", png_claiming(65535, 65535)},
      {"PNG claiming a side beyond any logo", png_claiming(20000, 10)},
      {"JPEG claiming 60000 x 60000", jpeg_claiming(60000, 60000)},
      // Small on the wire, 5000 x 5000 once decoded: a decompression bomb.
      {"PNG decompression bomb", png_of(5000, 5000)},
      {"truncated PNG", png.left(png.size() / 2)},
      {"PNG signature alone", png.left(8)},
      {"wrong type: BMP", test::encoded(QImage(8, 8, QImage::Format_RGB32), "bmp")},
      {"wrong type: text", QByteArray("<html>not a picture</html>")},
      {"GIF screen of 2049 x 2048", gif_of(2049, 2048, gif_frames(1, QRect(0, 0, 1, 1)))},
      {"GIF screen of 0 x 10", gif_of(0, 10, gif_frames(1, QRect(0, 0, 1, 1)))},
      {"GIF frame far beyond its screen", gif_of(16, 16, gif_frames(2, QRect(0, 0, 4000, 4000)))},
      {"GIF frame past the screen's edge", gif_of(16, 16, gif_frames(1, QRect(10, 10, 8, 8)))},
      {"GIF without a single image", gif_of(16, 16, {})},
      {"GIF header alone", QByteArray("GIF89a")},
  };
  // Entry 4 is the patched JPEG. Had its helper found no marker, the bytes would be empty and the
  // case would pass without testing the claimed size.
  ASSERT_FALSE(cases[4].bytes.isEmpty());
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ModIOImage::texture_from_bytes(c.bytes).is_null());
    EXPECT_TRUE(ModIOImage::texture_from_bytes(c.bytes, ModIOImage::THUMB_SIZE).is_null());
  }
  // The limit is in megabytes and zero would switch it off. The 5000 x 5000 picture needs about 95
  // MB at four bytes a pixel, so a limit near 256 would not refuse it by itself.
  EXPECT_GT(QImageReader::allocationLimit(), 0);
  EXPECT_LE(QImageReader::allocationLimit(), 256);
}

TEST(ModIOImageTest, ByteCapIsInclusive) {
  QByteArray bytes = png_of(8, 8);
  bytes.append(QByteArray(repository::MAX_IMAGE_BYTES - bytes.size(), '\0'));  // after IEND: ignored
  ASSERT_EQ(bytes.size(), repository::MAX_IMAGE_BYTES);
  EXPECT_EQ(ModIOImage::texture_from_bytes(bytes).image().size(), QSize(8, 8));
}

// The longer side is brought to max_size and the other rounds down: 100 * 190 / 400 = 47.5 gives
// 47, and 180 * 190 / 320 = 106.875 gives 106. A side never falls below 1, smaller pictures keep
// their size, and a max_size of 0 means no scaling.
TEST(ModIOImageTest, StillPicturesScaleDownOnly) {
  struct Case {
    const char* format;
    QSize source;
    int max_size;
    QSize expected;
  };
  const Case cases[] = {
      {"png", {400, 100}, 190, {190, 47}}, {"png", {100, 100}, 190, {100, 100}},
      {"png", {100, 400}, 190, {47, 190}}, {"png", {400, 100}, 0, {400, 100}},
      {"jpeg", {320, 180}, 190, {190, 106}}, {"webp", {320, 180}, 190, {190, 106}},
      {"png", {1000, 1}, 190, {190, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.source.width()));
    QImage image(c.source, QImage::Format_RGB32);
    image.fill(Qt::green);
    const ModIOTexture texture = ModIOImage::texture_from_bytes(test::encoded(image, c.format), c.max_size);
    ASSERT_FALSE(texture.is_null());
    EXPECT_FALSE(texture.is_animated());
    EXPECT_EQ(texture.image().size(), c.expected);
  }
}

TEST(ModIOImageTest, GifFramesDelaysAndLoops) {
  const QRect all(0, 0, 8, 8);
  const ModIOTexture still = ModIOImage::texture_from_bytes(gif_of(8, 8, gif_frames(1, all)));
  ASSERT_FALSE(still.is_null());
  EXPECT_FALSE(still.is_animated());
  EXPECT_EQ(still.image().pixelColor(3, 3), QColor(255, 0, 0));

  const ModIOTexture moving = ModIOImage::texture_from_bytes(gif_of(8, 8, {{all, 1, 0}, {all, 2, 5}}));
  ASSERT_EQ(moving.frames.size(), 2);
  // A delay of 0 is replaced by a tenth of a second; 5 hundredths are kept as 0.05.
  EXPECT_DOUBLE_EQ(moving.delays[0], 0.1);
  EXPECT_DOUBLE_EQ(moving.delays[1], 0.05);
  EXPECT_EQ(moving.frames[1].pixelColor(0, 0), QColor(0, 255, 0));

  struct Loop {
    std::optional<int> count;
    bool loops;
  };
  // Only a count of 1 plays once; a GIF with no loop block repeats too.
  for (const Loop& loop : {Loop{1, false}, Loop{0, true}, Loop{3, true}, Loop{std::nullopt, true}}) {
    SCOPED_TRACE(loop.count.value_or(-1));
    EXPECT_EQ(ModIOImage::texture_from_bytes(gif_of(8, 8, gif_frames(2, all), loop.count)).loops, loop.loops);
  }
}

TEST(ModIOImageTest, GifFrameCountIsCapped) {
  // These 300 frames hold just 30,000 pixels together, so the frame cap stops them and not the
  // pixel budget.
  EXPECT_EQ(ModIOImage::texture_from_bytes(gif_of(10, 10, gif_frames(300, QRect(0, 0, 10, 10)))).frames.size(),
            ModIOImage::MAX_FRAMES);
  // 1024 x 1024 kept whole: 64 frames fill the pixel budget; scaled to 190, all 70 fit.
  const QByteArray large = gif_of(1024, 1024, gif_frames(70, QRect(0, 0, 1, 1)));
  EXPECT_EQ(ModIOImage::texture_from_bytes(large).frames.size(), 64);
  const ModIOTexture small = ModIOImage::texture_from_bytes(large, ModIOImage::THUMB_SIZE);
  EXPECT_EQ(small.frames.size(), 70);
  EXPECT_EQ(small.image().size(), QSize(190, 190));
  // The largest screen accepted here; the refusal cases hold one a single column wider.
  const ModIOTexture edge = ModIOImage::texture_from_bytes(gif_of(2048, 2048, gif_frames(1, QRect(0, 0, 1, 1))), 190);
  EXPECT_EQ(edge.image().size(), QSize(190, 190));
}

TEST(ModIOImageTest, ThumbnailCachePaths) {
  const std::filesystem::path cache = "/data/modio_cache";
  EXPECT_EQ(ModIOImage::thumb_path(cache, "1234"), cache / "thumb_1234.img");
  // Only short runs of ASCII digits make a path. Full-width digits are refused as well, so a
  // Unicode digit test would not do here.
  for (const char* id : {"", "12a", "../1", "-1", "1/2", "１２", "123456789012345678901"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(ModIOImage::thumb_path(cache, QString::fromUtf8(id)).empty());
  }
  QTemporaryDir dir;
  const std::filesystem::path path = ModIOImage::thumb_path(dir.path().toStdString(), "5");
  EXPECT_TRUE(ModIOImage::read_cached_texture(path).is_null());
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(png_of(400, 100));
  // Closing flushes the buffered bytes, which the read below depends on.
  file.close();
  EXPECT_EQ(ModIOImage::read_cached_texture(path, 190).image().size(), QSize(190, 47));
}

TEST(ModIOImageTest, IconsComeFromTheAtlasCells) {
  EXPECT_EQ(ModIOImage::icon_index("zoom"), 12);
  EXPECT_EQ(ModIOImage::icon_index("subscribe"), 9);
  EXPECT_EQ(ModIOImage::icon_index("no such icon"), 0);
  const QImage& atlas = ModIOImage::icon_atlas();
  EXPECT_EQ(atlas.width(), ModIOImage::ICON_COLUMNS * ModIOImage::ICON_SIZE * 2);
  // A 16-point icon at ratio 2 is 32 pixels wide, one atlas cell. Index 12 lies in column 0, row
  // 3, hence 96 pixels down. Both images are converted because QImage's comparison also looks at
  // the format.
  const QImage zoom = ModIOImage::icon("zoom").pixmap(QSize(16, 16), 2.0).toImage();
  EXPECT_EQ(zoom.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            atlas.copy(0, 48 * 2, 32, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied));
  // An unknown name falls back to index 0, so it still yields an icon.
  EXPECT_FALSE(ModIOImage::icon("unknown").isNull());
}

}  // namespace
}  // namespace app
