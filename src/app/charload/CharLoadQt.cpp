/*
 * Connects Qt's image reading to the character loader: it turns image bytes into PNG, cached
 * texture files into RGBA pixels, and both into QImages. Reads of encoded bytes go through
 * decode_capped, so the size limit holds on every path. Failures come back as an error, an empty
 * optional or a null image. The texture decoder spreads its files over several threads but returns
 * results in the order of its input.
 */
#include "app/charload/CharLoadQt.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "mods/chars/import/CacheFiles.h"

namespace app {

namespace {

using mods::chars::DecodedTexture;

// Decodes image bytes after checking the size the file claims, so a small file claiming a huge
// image is refused before anything is allocated for its pixels.
engine::Expected<QImage> decode_capped(std::string_view bytes) {
  // fromRawData does not copy, so the bytes must outlive the reader; they do, as both buffer and
  // reader end with this call.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // With auto-transform on, a stored rotation could swap width and height, and the decoded size
  // would no longer match the claimed one.
  reader.setAutoTransform(false);
  const QSize claimed = reader.size();
  if (!claimed.isValid()) return engine::fail("not an image Qt can read");
  if (auto ok = mods::chars::check_image_size(static_cast<std::uint64_t>(std::max(claimed.width(), 0)),
                                              static_cast<std::uint64_t>(std::max(claimed.height(), 0)));
      !ok)
    return engine::fail(ok.error());
  QImage image = reader.read();
  if (image.isNull()) return engine::fail("the image does not decode: " + reader.errorString().toStdString());
  if (image.size() != claimed) return engine::fail("the image decodes to another size than it claims");
  return image;
}

std::optional<DecodedTexture> decode_texture(const std::string& file) {
  auto texture = mods::chars::read_texture_file(file);
  if (!texture) return std::nullopt;
  auto image = decode_capped(texture->png);
  // The size in the texture file must match the decoded image, because the copy below takes its
  // row length and buffer size from the file's numbers.
  if (!image || static_cast<std::uint32_t>(image->width()) != texture->width ||
      static_cast<std::uint32_t>(image->height()) != texture->height)
    return std::nullopt;
  const QImage rgba = image->convertToFormat(QImage::Format_RGBA8888);
  DecodedTexture out;
  out.width = texture->width;
  out.height = texture->height;
  out.flags = texture->flags;
  // The cast comes first so that the product is computed in size_t and not in 32 bits. A 100 by 50
  // texture needs 20000 bytes.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // Copied row by row through constScanLine, so the tightly packed output does not depend on how
  // QImage lays out its lines.
  for (int y = 0; y < rgba.height(); ++y)
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width * 4, rgba.constScanLine(y),
                static_cast<std::size_t>(out.width) * 4);
  return out;
}

}  // namespace

mods::chars::ImageToPng qt_image_to_png() {
  return [](std::string_view bytes) -> engine::Expected<mods::chars::PngImage> {
    auto image = decode_capped(bytes);
    if (!image) return engine::fail(image.error());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG")) return engine::fail("the image cannot be encoded as PNG");
    return mods::chars::PngImage{static_cast<std::uint32_t>(image->width()),
                                 static_cast<std::uint32_t>(image->height()),
                                 std::string(png.constData(), static_cast<std::size_t>(png.size()))};
  };
}

mods::chars::TextureDecoder qt_texture_decoder() {
  return [](const std::vector<std::string>& files, int threads) {
    std::vector<std::optional<DecodedTexture>> out(files.size());
    const int count = std::clamp(threads, 1, mods::chars::TEXTURE_THREADS);
    std::atomic<std::size_t> next{0};
    // Each thread takes the next file and writes only its own entry; joined before returning.
    const auto work = [&] {
      // next++ is atomic, so no two threads get the same index. A file that fails leaves its own
      // entry empty and the others go on.
      for (std::size_t i = next++; i < files.size(); i = next++) out[i] = decode_texture(files[i]);
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too, and starts no more threads than files: 3
    // files with 8 threads allowed start at most 2 extra.
    for (int t = 1; t < count && static_cast<std::size_t>(t) < files.size(); ++t) {
      try {
        pool.emplace_back(work);
      } catch (const std::system_error&) {
        // If the system refuses another thread, the ones already running and the caller still
        // finish the whole list.
        break;
      }
    }
    work();
    // The threads hold references to out, next and files, so all must end before this function
    // returns.
    for (std::thread& t : pool) t.join();
    return out;
  };
}

QImage texture_image(const mods::chars::DecodedTexture& texture) {
  // The QImage below reads the buffer by width and height alone, so a buffer of another length is
  // refused here rather than read past its end.
  if (texture.format != 0 || texture.width == 0 || texture.height == 0 ||
      texture.pixels.size() != static_cast<std::size_t>(texture.width) * texture.height * 4)
    return {};
  QImage image(texture.pixels.data(), static_cast<int>(texture.width), static_cast<int>(texture.height),
               static_cast<qsizetype>(texture.width) * 4, QImage::Format_RGBA8888);
  // The image above only borrows the texture's pixels; the copy owns its own and can outlive the
  // texture.
  return image.copy();
}

QImage texture_file_image(std::string_view texture_file) {
  auto texture = mods::chars::read_texture_file(texture_file);
  if (!texture) return {};
  auto image = decode_capped(texture->png);
  // Returns the image in whatever pixel format Qt decoded it to, or a null one if decoding failed.
  return image ? *image : QImage();
}

}  // namespace app
