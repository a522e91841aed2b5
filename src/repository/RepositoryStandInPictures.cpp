// The stand-in's pictures: logos and previews drawn here, one look per name, served as PNG from the
// media host, so that the browser's cards and pages have something to show that passes its address
// checks. Drawn by hand into RGB rows and packed by our own small PNG writer: the library stays on Qt
// Core (no image classes there).
#include <QRegularExpression>
#include <QTcpSocket>
#include <array>
#include <cmath>
#include <cstdint>

#include "repository/PngWriter.h"
#include "repository/RepositoryStandIn.h"

namespace repository {

namespace {

// Draws a small RGB picture from a hash of its name and serves it as PNG. standin_picture_url
// builds the address, serve_picture takes the name back out of the path, and standin_picture turns
// it into pixels. Nothing is stored: the same name gives the same hash and so the same picture on
// each request.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct Rgb {
  double r, g, b;
};

// The hash has no seed, so a name looks the same in every run. The cast to unsigned char keeps
// bytes above 127 from being sign-extended, and the product wraps at 32 bits.
std::uint32_t fnv1a(const QByteArray& bytes) {
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Expects a hue from 0 to below 360 and the other two within 0 to 1. Hue 90 with both at 1 gives c
// = 1, x = 0.5 and sector 1, so the result is (127.5, 255, 0).
Rgb from_hsv(double hue, double saturation, double value) {
  const double c = value * saturation;
  const double x = c * (1.0 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1.0));
  const double m = value - c;
  const int sector = static_cast<int>(hue / 60.0) % 6;
  const std::array<Rgb, 6> parts{Rgb{c, x, 0}, Rgb{x, c, 0}, Rgb{0, c, x},
                                 Rgb{0, x, c}, Rgb{x, 0, c}, Rgb{c, 0, x}};
  const Rgb p = parts[static_cast<std::size_t>(sector)];
  return {(p.r + m) * 255.0, (p.g + m) * 255.0, (p.b + m) * 255.0};
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Digits in a 3x5 grid, one row of three bits a line, top line first.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits{{{7, 5, 5, 5, 7},
                                                               {2, 6, 2, 2, 7},
                                                               {7, 1, 7, 4, 7},
                                                               {7, 1, 7, 1, 7},
                                                               {5, 5, 7, 1, 1},
                                                               {7, 4, 7, 1, 7},
                                                               {7, 4, 7, 5, 7},
                                                               {7, 1, 1, 2, 2},
                                                               {7, 5, 7, 5, 7},
                                                               {7, 5, 7, 1, 7}}};

}  // namespace

// The key goes in as it stands; serve_picture answers only keys of 1 to 64 ASCII letters, digits,
// underscores and hyphens.
QString standin_picture_url(const QString& key, const RepositorySettings& settings) {
  return QString("https://images.%1/pictures/%2.png").arg(settings.media_domain, key);
}

QByteArray standin_picture(const QString& key) {
  const std::uint32_t h = fnv1a(key.toUtf8());
  const double hue = static_cast<double>(h % 360);
  const Rgb top = from_hsv(hue, 0.55, 0.95);
  const Rgb bottom = from_hsv(std::fmod(hue + 40.0, 360.0), 0.8, 0.45);
  const Rgb shape = from_hsv(std::fmod(hue + 180.0, 360.0), 0.35, 1.0);
  // Shifted parts of the hash choose the pattern (0 to 2), the period (18 to 37) and the ring
  // centre, which lies at 60 to 259 across and 40 to 139 down, inside the picture.
  const int pattern = static_cast<int>((h >> 9) % 3);
  const int period = 18 + static_cast<int>((h >> 12) % 20);
  const double cx = 60.0 + static_cast<double>((h >> 16) % 200);
  const double cy = 40.0 + static_cast<double>((h >> 24) % 100);

  // The key's digits, large, in the middle.
  QString digits = key;
  digits.remove(QRegularExpression("[^0-9]"));
  // Six digits are 230 pixels wide, which still fits the 320.
  digits = digits.right(6);
  constexpr int kScale = 10;
  // A digit takes four cells of 10 pixels, three for ink and one as a gap, and the last gap is
  // dropped. Three digits are 110 wide and start at x = 105.
  const int text_width = digits.isEmpty() ? 0 : static_cast<int>(digits.size()) * 4 * kScale - kScale;
  const int text_x = (kWidth - text_width) / 2;
  const int text_y = (kHeight - 5 * kScale) / 2;
  auto ink = [&](int x, int y) {
    const int gx = x - text_x;
    const int gy = y - text_y;
    // Keeps the cell index within the digits; without digits the width is 0 and every point is
    // refused.
    if (gx < 0 || gy < 0 || gx >= text_width || gy >= 5 * kScale) return false;
    const int cell = gx / (4 * kScale);
    const int col = (gx % (4 * kScale)) / kScale;
    if (col > 2) return false;
    const std::uint8_t row =
        kDigits[static_cast<std::size_t>(digits[cell].digitValue())][static_cast<std::size_t>(gy / kScale)];
    // Bit 2 is the left column, so a row of 6 inks the left and middle ones.
    return ((row >> (2 - col)) & 1) != 0;
  };

  QByteArray rows;
  rows.reserve((kWidth * 3 + 1) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // PNG wants a filter byte before each row; 0 means unfiltered. It is the + 1 in the reserve
    // above, making 961 bytes a row.
    rows.append('\0');
    for (int x = 0; x < kWidth; ++x) {
      Rgb c = mix(top, bottom, static_cast<double>(y) / (kHeight - 1));
      bool on = false;
      // Pattern 0 is diagonal stripes, 1 is rings around (cx, cy), and the last is a grid of dots.
      // With a period of 18, a dot covers the points whose squared distance from its centre is
      // below 36.
      if (pattern == 0) {
        on = ((x + y) / period) % 2 == 0;
      } else if (pattern == 1) {
        on = static_cast<int>(std::hypot(x - cx, y - cy) / period) % 2 == 0;
      } else {
        const int px = x % period - period / 2;
        const int py = y % period - period / 2;
        on = px * px + py * py < period * period / 9;
      }
      if (on) c = mix(c, shape, 0.28);
      // The shadow, 3 pixels right and down, comes first so that the digit's own ink covers it
      // where they overlap.
      if (ink(x - 3, y - 3)) c = mix(c, Rgb{0, 0, 0}, 0.55);
      if (ink(x, y)) c = Rgb{250, 250, 245};
      rows.append(static_cast<char>(std::lround(c.r)));
      rows.append(static_cast<char>(std::lround(c.g)));
      rows.append(static_cast<char>(std::lround(c.b)));
    }
  }
  return encode_png(rows, kWidth, kHeight, false);
}

// Any name that fits the pattern gets a picture, whether or not a fixture uses it. False means
// nothing was written.
bool RepositoryStandIn::serve_picture(const QString& path, QTcpSocket* socket) {
  static const QRegularExpression picture_path("^/pictures/([A-Za-z0-9_-]{1,64})\\.png$");
  const QRegularExpressionMatch match = picture_path.match(path);
  if (!match.hasMatch()) return false;
  const QByteArray bytes = standin_picture(match.captured(1));
  socket->write("HTTP/1.1 200 Answer\r\nContent-Type: image/png\r\nContent-Length: " +
                QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes);
  return true;
}

}  // namespace repository
