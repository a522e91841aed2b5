/*
 * Turns image bytes, fresh or read from a cache file, into a ModIOTexture of premultiplied RGBA
 * frames with one delay in seconds per frame, and draws the icon set. Bytes from either source
 * meet in texture_from_bytes, which chooses the still or the GIF decoder by the leading bytes.
 * Both decoders test the size the data claims before they read pixels, and bytes that give no
 * frame end as an empty texture. Icons take a separate path: they are painted once into a shared
 * atlas, and icon() cuts its cell out of it.
 */
#include "app/screens/browser/images/ModIOImage.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>

#include "repository/ModIO.h"

namespace app {

namespace {

// The position here is the icon's cell: icon_atlas paints in this order and icon_index searches
// it, so reordering moves both together. The first entry doubles as the answer for unknown names.
// A name added here also needs a branch in draw_icon, or its cell stays blank.
constexpr std::array<const char*, 13> kIconOrder = {"arrows",  "chat",    "collect",   "dislike",
                                                   "globe",   "like",    "menu",      "predictions",
                                                   "replay",  "subscribe", "uncollect", "unsubscribe",
                                                   "zoom"};
// The atlas is drawn at twice its size so that the 2x canvas keeps the icons sharp.
constexpr int kAtlasScale = 2;

// The results are format names as QImageReader expects them; an empty one makes texture_from_bytes
// refuse the data. RIFF is a container for other kinds of file too, so WebP is accepted only with
// its own mark at bytes 8 to 11.
QByteArray sniff_format(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "png";
  if (bytes.startsWith("\xFF\xD8\xFF")) return "jpeg";
  if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "webp";
  if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "gif";
  return {};
}

// Longer side bounded by max_size, sides cut to whole numbers (at least 1); never scaled up.
QSize output_size(QSize source, int max_size) {
  // A max_size of 0 or less means no bound. With 4000 by 3 and a max_size of 1000 the scale is
  // 0.25: the width becomes 1000, and the height of 0.75 is cut to 0 and then raised to 1, as an
  // image with a zero side would be null.
  const int longer = std::max(source.width(), source.height());
  if (max_size <= 0 || longer <= max_size) return source;
  const double scale = static_cast<double>(max_size) / longer;
  return {std::max(1, static_cast<int>(source.width() * scale)),
          std::max(1, static_cast<int>(source.height() * scale))};
}

// Qt's own cap on one image's allocation stays in force (and never above our largest still). Set once,
// before the first decode, as decodes run on several threads.
void cap_allocation() {
  // The initialiser of a local static runs once even when several threads arrive together. A limit
  // of 0 means unlimited to Qt, so it is replaced as well; a lower limit already set is kept.
  static const bool capped = [] {
    constexpr int kLimitMb = 256;
    const int limit = QImageReader::allocationLimit();
    if (limit == 0 || limit > kLimitMb) QImageReader::setAllocationLimit(kLimitMb);
    return true;
  }();
  (void)capped;
}

ModIOTexture decode_still(const QByteArray& bytes, const QByteArray& format, int max_size) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  const QSize claimed = reader.size();
  // The size comes from the header, before any pixels are allocated. A reader that cannot tell it
  // in advance is refused, since the limits below could not be tested.
  if (!claimed.isValid() || claimed.isEmpty()) return {};
  if (claimed.width() > ModIOImage::MAX_STILL_SIDE || claimed.height() > ModIOImage::MAX_STILL_SIDE ||
      std::int64_t{claimed.width()} * claimed.height() > ModIOImage::MAX_STILL_PIXELS)
    return {};
  QImage image;
  // The decoded size must equal the claimed one, or the limits just tested would say nothing about
  // this image.
  if (!reader.read(&image) || image.isNull() || image.size() != claimed) return {};
  const QSize out = output_size(image.size(), max_size);
  if (out != image.size()) image = image.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  ModIOTexture texture;
  texture.frames.append(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
  texture.delays.append(0.0);
  return texture;
}

// The scan runs first because it supplies the screen size that the frame budget and the check on
// each frame rest on. A read that fails midway keeps the frames already decoded.
ModIOTexture decode_gif(const QByteArray& bytes, int max_size) {
  ModIOImage::GifScan scan;
  if (!ModIOImage::scan_gif(bytes, scan) || scan.images == 0) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  reader.setDecideFormatFromContent(false);
  // The size the reader reports for a GIF is not always the screen's; our own scan's is.
  const QSize screen(scan.width, scan.height);
  const QSize out = output_size(screen, max_size);
  // The pixel budget is shared among frames at output size, so halving both sides allows four
  // times as many, up to MAX_FRAMES. The divisor cannot be zero: scan_gif refuses empty screens
  // and output_size keeps sides at 1 or more.
  const std::int64_t cap = std::clamp<std::int64_t>(
      ModIOImage::MAX_PIXELS / (std::int64_t{out.width()} * out.height()), 1, ModIOImage::MAX_FRAMES);
  QElapsedTimer started;
  started.start();
  ModIOTexture texture;
  while (texture.frames.size() < cap) {
    QImage frame;
    if (!reader.read(&frame) || frame.isNull()) break;
    // The decoder composes onto the logical screen; anything else is not a frame of this file.
    if (frame.size() != screen) break;
    if (out != screen) frame = frame.scaled(out, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int delay_ms = reader.nextImageDelay();
    texture.frames.append(frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    // Qt reports milliseconds: 40 becomes 0.04 seconds, while zero or a negative value takes the
    // default.
    texture.delays.append(delay_ms > 0 ? delay_ms / 1000.0 : ModIOImage::DEFAULT_DELAY);
    // Tested after the frame is stored, so a slow first frame is still kept.
    if (started.elapsed() > ModIOImage::MAX_DECODE_MS) break;
  }
  if (texture.frames.isEmpty()) return {};
  texture.loops = reader.loopCount() != 1;
  // A GIF of one frame gets the same zero delay as a still.
  if (texture.frames.size() == 1) texture.delays = {0.0};
  return texture;
}

// Simple outlines in one light tone: the browser tints them where it needs a colour.
void draw_icon(QPainter& p, const QString& name, QRectF cell) {
  // The inset leaves room for the pen's width and for shapes that reach past r, such as the arrow
  // of "replay".
  const QRectF r = cell.adjusted(4, 4, -4, -4);
  const QPointF c = r.center();
  p.setPen(QPen(QColor("#e8e8e8"), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (name == "arrows") {
    p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    p.drawPolyline(QPolygonF({{r.left() + 6, c.y() - 6}, {r.left(), c.y()}, {r.left() + 6, c.y() + 6}}));
    p.drawPolyline(QPolygonF({{r.right() - 6, c.y() - 6}, {r.right(), c.y()}, {r.right() - 6, c.y() + 6}}));
  } else if (name == "chat") {
    p.drawRoundedRect(r.adjusted(0, 0, 0, -6), 4, 4);
    p.drawLine(QPointF(r.left() + 6, r.bottom() - 6), QPointF(r.left() + 4, r.bottom()));
  } else if (name == "collect" || name == "uncollect") {
    p.drawRoundedRect(QRectF(r.left() + 5, r.top(), r.width() - 5, r.height() - 7), 2, 2);
    // The front card is filled and drawn second, so it hides the lines of the card behind it.
    p.setBrush(QColor("#2a3040"));
    const QRectF front(r.left(), r.top() + 5, r.width() - 5, r.height() - 5);
    p.drawRoundedRect(front, 2, 2);
    const QPointF m = front.center();
    p.drawLine(m - QPointF(5, 0), m + QPointF(5, 0));
    if (name == "collect") p.drawLine(m - QPointF(0, 5), m + QPointF(0, 5));
  } else if (name == "like" || name == "dislike") {
    // y grows downwards: for "like", dir is -1, which puts the ends 4 below the centre and the
    // middle 8 above it, a chevron pointing up.
    const double dir = name == "like" ? -1 : 1;
    p.drawPolyline(QPolygonF({{r.left(), c.y() - dir * 4}, {c.x(), c.y() + dir * 8}, {r.right(), c.y() - dir * 4}}));
  } else if (name == "globe") {
    p.drawEllipse(r);
    p.drawEllipse(QRectF(c.x() - 5, r.top(), 10, r.height()));
    p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
  } else if (name == "menu") {
    for (double y : {r.top() + 3, c.y(), r.bottom() - 3}) p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  } else if (name == "predictions") {
    p.drawPolyline(QPolygonF({{r.left(), r.bottom()}, {c.x() - 3, c.y()}, {c.x() + 3, c.y() + 4}, {r.right(), r.top()}}));
  } else if (name == "replay") {
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so the gap lies
    // between 0 and 60 degrees.
    p.drawArc(r, 60 * 16, 300 * 16);
    p.drawPolyline(QPolygonF({{c.x() + 5, r.top() - 2}, {c.x() + 8, r.top() + 3}, {c.x() + 2, r.top() + 5}}));
  } else if (name == "subscribe" || name == "unsubscribe") {
    // A heart, hollow to subscribe and filled once subscribed.
    QPainterPath heart;
    heart.moveTo(c.x(), r.bottom());
    heart.cubicTo(r.left() - 4, c.y(), r.left() + 2, r.top() - 2, c.x(), r.top() + 6);
    heart.cubicTo(r.right() - 2, r.top() - 2, r.right() + 4, c.y(), c.x(), r.bottom());
    if (name == "unsubscribe") p.setBrush(QColor("#e8e8e8"));
    p.drawPath(heart);
  } else if (name == "zoom") {
    p.drawEllipse(QRectF(r.left(), r.top(), r.width() * 0.65, r.height() * 0.65));
    p.drawLine(QPointF(r.left() + r.width() * 0.58, r.top() + r.height() * 0.58), r.bottomRight());
  }
}

}  // namespace

// Only the digits 0 to 9 pass, so an id cannot bring a separator or a dot into the file name. A
// refused id gives an empty path, which read_cached_texture answers with an empty texture.
std::filesystem::path ModIOImage::thumb_path(const std::filesystem::path& cache_dir, const QString& mod_id) {
  if (mod_id.isEmpty() || mod_id.size() > 20) return {};
  for (QChar ch : mod_id)
    if (ch < u'0' || ch > u'9') return {};
  return cache_dir / ("thumb_" + mod_id.toStdString() + ".img");
}

ModIOTexture ModIOImage::read_cached_texture(const std::filesystem::path& path, int max_size) {
  if (path.empty()) return {};
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Never more than the cap: a larger file is not one we wrote.
  const QByteArray bytes = file.read(repository::MAX_IMAGE_BYTES + 1);
  // The one byte read beyond the cap lets an oversized file fail the size test there, instead of
  // being decoded as a truncated image.
  return texture_from_bytes(bytes, max_size);
}

ModIOTexture ModIOImage::texture_from_bytes(const QByteArray& bytes, int max_size) {
  if (bytes.isEmpty() || bytes.size() > repository::MAX_IMAGE_BYTES) return {};
  cap_allocation();
  const QByteArray format = sniff_format(bytes);
  if (format.isEmpty()) return {};
  if (format == "gif") return decode_gif(bytes, max_size);
  return decode_still(bytes, format, max_size);
}

// Walks the block structure without decompressing anything, to learn the screen size and count the
// images. Truncated data can still return true, even with no images, so callers must look at
// scan.images too.
bool ModIOImage::scan_gif(const QByteArray& bytes, GifScan& scan) {
  scan = {};
  if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a")) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype size = bytes.size();
  qsizetype at = 6;
  // Past the end this yields 0, which ends a sub-block chain and is no known block type, so cut
  // data stops the walk.
  auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
  // Low byte first: 0x40 then 0x01 gives 320. The low byte is read in its own statement because
  // the operands of | have no fixed order of evaluation.
  auto word = [&]() { const int low = byte(); return low | (byte() << 8); };
  auto skip_chain = [&]() {
    while (at < size) {
      const int length = byte();
      if (length == 0) return;
      at = std::min(size, at + length);
    }
  };
  scan.width = word();
  scan.height = word();
  if (scan.width == 0 || scan.height == 0 || std::int64_t{scan.width} * scan.height > MAX_SOURCE_PIXELS)
    return false;
  const int packed = byte();
  at += 2;  // background colour, aspect ratio
  // The low three bits give the colour count, three bytes each: 7 means 2 << 7 = 256 colours, so
  // 768 bytes are skipped.
  if (packed & 0x80) at += 3 * (2 << (packed & 7));
  while (at < size) {
    const int block = byte();
    if (block == 0x21) {
      byte();  // label: every extension is a chain of sub-blocks after it
      skip_chain();
    } else if (block == 0x2C) {
      const int left = word(), top = word(), width = word(), height = word();
      const int image_packed = byte();
      // One image reaching outside the screen refuses the whole file: a width of 100 at left 1
      // does not fit a screen of 100.
      if (left + width > scan.width || top + height > scan.height) return false;
      if (image_packed & 0x80) at += 3 * (2 << (image_packed & 7));
      byte();  // LZW minimum code size
      skip_chain();
      ++scan.images;
    } else {
      break;  // trailer or damage: what came before stands
    }
  }
  return true;
}

// Painted on the first call and shared from then on. The row count rounds up, so a partly filled
// last row still gets its space.
const QImage& ModIOImage::icon_atlas() {
  static const QImage atlas = [] {
    constexpr int cell = ICON_SIZE * kAtlasScale;
    const int rows = (static_cast<int>(kIconOrder.size()) + ICON_COLUMNS - 1) / ICON_COLUMNS;
    QImage image(ICON_COLUMNS * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(kIconOrder.size()); ++i)
      draw_icon(p, kIconOrder[static_cast<std::size_t>(i)],
                QRectF((i % ICON_COLUMNS) * cell, (i / ICON_COLUMNS) * cell, cell, cell));
    return image;
  }();
  return atlas;
}

// An unknown name is not reported: it gives 0, so a misspelt one shows "arrows".
int ModIOImage::icon_index(const QString& name) {
  for (std::size_t i = 0; i < kIconOrder.size(); ++i)
    if (name == QLatin1String(kIconOrder[i])) return static_cast<int>(i);
  return 0;
}

QIcon ModIOImage::icon(const QString& name) {
  constexpr int cell = ICON_SIZE * kAtlasScale;
  const int index = icon_index(name);
  QPixmap pixmap = QPixmap::fromImage(
      icon_atlas().copy((index % ICON_COLUMNS) * cell, (index / ICON_COLUMNS) * cell, cell, cell));
  // Marks the enlarged cell as high density, so it lays out at ICON_SIZE rather than twice that.
  pixmap.setDevicePixelRatio(kAtlasScale);
  return QIcon(pixmap);
}

}  // namespace app
