#pragma once
// The browser's image helpers: where a thumbnail is cached, reading it back, the icons of the icon
// atlas, and turning downloaded bytes into a texture. Bytes from the image hosts are hostile: the
// format is taken from the first bytes (PNG, JPEG, WebP, GIF only), the size the header claims is
// checked before a single pixel is allocated, and an animation's frames are bounded in number, in
// rectangle and in time. Every helper is a pure function and safe on any thread but `icon`.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <filesystem>

namespace app {

// A still picture (one frame) or an animation (two or more, each with its delay in seconds).
struct ModIOTexture {
  QList<QImage> frames;
  QList<double> delays;
  bool loops = true;  // false: plays once and holds its last frame

  bool is_null() const { return frames.isEmpty(); }
  bool is_animated() const { return frames.size() > 1; }
  QImage image() const { return frames.isEmpty() ? QImage() : frames.first(); }
};

class ModIOImage {
 public:
  static constexpr int MAX_FRAMES = 256;
  static constexpr std::int64_t MAX_PIXELS = 64 * 1024 * 1024;
  static constexpr std::int64_t MAX_SOURCE_PIXELS = 2048 * 2048;
  // Our own bound for still pictures (the thumbnails and gallery images are far smaller): 64 MiB of
  // pixels at the most, and no side beyond what any logo needs.
  static constexpr std::int64_t MAX_STILL_PIXELS = 4096 * 4096;
  static constexpr int MAX_STILL_SIDE = 8192;
  static constexpr int MAX_DECODE_MS = 500;
  static constexpr double DEFAULT_DELAY = 0.1;
  static constexpr int ICON_SIZE = 16;
  static constexpr int ICON_COLUMNS = 4;
  static constexpr int THUMB_SIZE = 190;

  // "thumb_<id>.img" in the cache folder; empty for an id that is not all digits (it names a file).
  static std::filesystem::path thumb_path(const std::filesystem::path& cache_dir, const QString& mod_id);
  static ModIOTexture read_cached_texture(const std::filesystem::path& path, int max_size = 0);
  static ModIOTexture texture_from_bytes(const QByteArray& bytes, int max_size = 0);
  // One cell of the icon atlas; an unknown name gives cell 0 ("arrows"). Main thread only.
  static QIcon icon(const QString& name);
  static const QImage& icon_atlas();
  static int icon_index(const QString& name);

  // The frame rectangles and image count of a GIF, read without decoding any pixels: false when a
  // frame reaches past the logical screen or the screen is empty or beyond MAX_SOURCE_PIXELS.
  struct GifScan {
    int width = 0;
    int height = 0;
    int images = 0;
  };
  static bool scan_gif(const QByteArray& bytes, GifScan& scan);
};

}  // namespace app
