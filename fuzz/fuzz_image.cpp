// Decodes arbitrary bytes as a downloaded picture, whole and bounded to a thumbnail: nothing may crash,
// and whatever converts stays within the caps (frame count, pixels over all frames, the size bound).

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/screens/browser/images/ModIOImage.h"

namespace {

void check(const app::ModIOTexture& texture, int max_size) {
  if (texture.is_null()) return;
  if (texture.frames.size() != texture.delays.size() || texture.frames.size() > app::ModIOImage::MAX_FRAMES)
    std::abort();
  std::int64_t pixels = 0;
  for (const QImage& frame : texture.frames) {
    if (frame.isNull()) std::abort();
    if (max_size > 0 && (frame.width() > max_size || frame.height() > max_size)) std::abort();
    pixels += std::int64_t{frame.width()} * frame.height();
  }
  if (texture.is_animated() && pixels > app::ModIOImage::MAX_PIXELS) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  app::ModIOImage::GifScan scan;
  app::ModIOImage::scan_gif(bytes, scan);
  check(app::ModIOImage::texture_from_bytes(bytes), 0);
  check(app::ModIOImage::texture_from_bytes(bytes, app::ModIOImage::THUMB_SIZE), app::ModIOImage::THUMB_SIZE);
  return 0;
}
