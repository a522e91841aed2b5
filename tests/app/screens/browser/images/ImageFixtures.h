#pragma once
// Pictures for the image tests, made in code: PNG/JPEG/WebP through Qt's writers, and GIFs by a small
// writer of ours (the reader is the platform's, so these only need to be valid files). The GIF writer
// sends a clear code before every pixel, which keeps the codes at three bits and the writer trivial.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>
#include <optional>

namespace app::test {

inline QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

inline QByteArray png_of(int w, int h, QColor colour = Qt::red) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return encoded(image, "png");
}

struct GifFrame {
  QRect rect;             // inside the logical screen, normally
  int colour = 1;         // index 0..3 of the four-entry table
  int delay_cs = 0;       // hundredths of a second
  int transparent = -1;
};

inline void put16(QByteArray& out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}

inline QByteArray gif_of(int screen_w, int screen_h, const QList<GifFrame>& frames,
                         std::optional<int> loop_count = std::nullopt) {
  QByteArray out("GIF89a");
  put16(out, screen_w);
  put16(out, screen_h);
  out.append(char(0x81));  // global table of 4 entries
  out.append(char(0));
  out.append(char(0));
  const unsigned char table[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  out.append(reinterpret_cast<const char*>(table), 12);
  if (loop_count) {
    out.append("\x21\xFF\x0B" "NETSCAPE2.0\x03\x01", 16);
    put16(out, *loop_count);
    out.append(char(0));
  }
  for (const GifFrame& frame : frames) {
    out.append("\x21\xF9\x04", 3);
    out.append(char(frame.transparent >= 0 ? 1 : 0));
    put16(out, frame.delay_cs);
    out.append(char(frame.transparent >= 0 ? frame.transparent : 0));
    out.append(char(0));
    out.append(char(0x2C));
    put16(out, frame.rect.x());
    put16(out, frame.rect.y());
    put16(out, frame.rect.width());
    put16(out, frame.rect.height());
    out.append(char(0));
    out.append(char(2));  // minimum code size: clear 4, end 5, three-bit codes
    QByteArray data;
    std::uint32_t bits = 0;
    int count = 0;
    auto code = [&](int c) {
      bits |= std::uint32_t(c) << count;
      count += 3;
      while (count >= 8) {
        data.append(char(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    const std::int64_t pixels = std::int64_t{frame.rect.width()} * frame.rect.height();
    for (std::int64_t i = 0; i < pixels; ++i) {
      code(4);
      code(frame.colour);
    }
    code(5);
    if (count > 0) data.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      out.append(char(block.size()));
      out.append(block);
    }
    out.append(char(0));
  }
  out.append(char(0x3B));
  return out;
}

inline QList<GifFrame> gif_frames(int n, QRect rect, int delay_cs = 0) {
  QList<GifFrame> frames;
  for (int i = 0; i < n; ++i) frames.append({rect, 1 + i % 3, delay_cs});
  return frames;
}

}  // namespace app::test
