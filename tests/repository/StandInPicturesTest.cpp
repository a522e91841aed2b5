// The stand-in's drawn pictures: each is a well-formed PNG of its own, and the built-in fixtures' logos
// are addresses the client's image check lets through and the stand-in serves.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>
#include <memory>
#include <optional>

#include "repository/ModIO.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace repository {
namespace {

std::uint32_t be32(const QByteArray& bytes, qsizetype at) {
  return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

// Walks the chunks, checking each one's length and CRC; the image's size and its inflated rows.
struct Png {
  // Set only at the very end, so width and height can be filled in for a picture that failed.
  bool ok = false;
  std::uint32_t width = 0, height = 0;
  QByteArray rows;
};
Png read_png(const QByteArray& bytes) {
  Png png;
  if (!bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return png;
  QByteArray idat;
  qsizetype at = 8;
  bool ended = false;
  // The smallest chunk is 12 bytes: four each for length, type and checksum.
  while (!ended && at + 12 <= bytes.size()) {
    const std::uint32_t length = be32(bytes, at);
    if (at + 12 + static_cast<qsizetype>(length) > bytes.size()) return png;
    // The checksum covers the type and the data but not the length, so the type stays in front and
    // the data starts at offset 4.
    const QByteArray body = bytes.mid(at + 4, 4 + length);
    const QByteArray type = body.left(4);
    std::uint32_t crc = 0xffffffffu;
    for (const char b : body) {
      // Without the cast, a signed char holding 0x89 would widen to 0xffffff89 and spoil the upper
      // bits.
      crc ^= static_cast<unsigned char>(b);
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    if ((crc ^ 0xffffffffu) != be32(bytes, at + 8 + length)) return png;
    if (type == "IHDR") {
      png.width = be32(body, 4);
      png.height = be32(body, 8);
      // Eight bits a channel, RGB and no interlacing; the three bytes a pixel assumed below depend
      // on this.
      if (body.mid(12, 5) != QByteArray("\x08\x02\x00\x00\x00", 5)) return png;
    }
    // The compressed stream may be split over several chunks and can only be inflated once they
    // are joined.
    if (type == "IDAT") idat += body.mid(4);
    ended = type == "IEND";
    at += 12 + length;
  }
  if (!ended || at != bytes.size()) return png;
  QByteArray sized(4, '\0');
  // qUncompress wants the expected size as four big-endian bytes before the zlib data. Each row
  // starts with one filter byte, so 320 by 180 gives 180 * (320 * 3 + 1) = 172980.
  qToBigEndian<quint32>(png.height * (png.width * 3 + 1), sized.data());
  png.rows = qUncompress(sized + idat);
  png.ok = png.rows.size() == static_cast<qsizetype>(png.height * (png.width * 3 + 1));
  return png;
}

TEST(StandInPicturesTest, EachNameDrawsItsOwnWellFormedPicture) {
  const QString keys[] = {"mod-101", "mod-102", "mod-103", "collection-201", "ws-5001", "ws-5002", "plain"};
  QSet<QByteArray> seen;
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    const QByteArray bytes = standin_picture(key);
    const Png png = read_png(bytes);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 180u);
    EXPECT_LT(bytes.size(), 256 * 1024) << "a small picture";
    EXPECT_EQ(standin_picture(key), bytes) << "the same name, the same picture";
    // Rows are collected rather than whole files, so two pictures must differ in their pixels to
    // count as two.
    seen.insert(png.rows);
  }
  EXPECT_EQ(seen.size(), static_cast<qsizetype>(std::size(keys)));
}

class StandInPicturesServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(serve_standin(standin_, settings_));
    client_ = std::make_unique<ModIO>(ModIOConfig{7, "key", "", "steam", false}, settings_);
  }
  struct Got {
    bool ok = false;
    QByteArray bytes;
    int code = 0;
  };
  Got get(const QString& address) {
    std::optional<Got> got;
    // The optional tells "no answer yet" from a failed answer. A time-out fails the test and gives
    // the caller ok false with code 0.
    client_->get_image(address, &target_, [&got](bool ok, const QByteArray& bytes, int code) {
      got = Got{ok, bytes, code};
    });
    EXPECT_TRUE(wait_until([&] { return got.has_value(); }));
    return got.value_or(Got{});
  }
  QObject target_;
  RepositorySettings settings_;
  RepositoryStandIn standin_;
  std::unique_ptr<ModIO> client_;
};

TEST_F(StandInPicturesServeTest, BuiltInLogosPassTheImageCheckAndAreServed) {
  QSet<QString> addresses;
  const QJsonArray mods = builtin_fixtures().value("mods").toArray();
  ASSERT_EQ(mods.size(), 3);
  for (const QJsonValue& m : mods) {
    const QJsonObject logo = m.toObject().value("logo").toObject();
    const QString address = logo.value("thumb_320x180").toString();
    SCOPED_TRACE(address.toStdString());
    EXPECT_TRUE(client_->is_allowed_image_url(address));
    EXPECT_EQ(logo.value("original").toString(), address);
    const Got got = get(address);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.code, 200);
    EXPECT_EQ(got.bytes, standin_picture(QString("mod-%1").arg(m.toObject().value("id").toInt())));
    addresses.insert(address);
  }
  EXPECT_EQ(addresses.size(), 3) << "a logo per mod";
  // Only plain picture names are drawn.
  for (const char* path : {"/pictures/a.gif", "/pictures/.png", "/pictures/a/b.png", "/pictures/a%2Fb.png"}) {
    // The paths try another extension, an empty name, and a slash inside the name, both plain and
    // percent-encoded, since decoding must not turn the last into an accepted name.
    const Got got = get("https://images." + settings_.media_domain + QString(path));
    EXPECT_FALSE(got.ok) << path;
    EXPECT_EQ(got.code, 404) << path;
  }
}

}  // namespace
}  // namespace repository
