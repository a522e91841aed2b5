#pragma once
// The Qt side of the character cache: decoding images that are not PNG (claimed size read and capped
// before decoding) and the texture pre-decode on up to TEXTURE_THREADS threads. Both are thread-safe
// and run on the loader thread; nothing here touches widgets.

#include <QImage>

#include <string_view>

#include "mods/chars/import/CharImport.h"

namespace app {

// Any image Qt reads (JPEG, WebP, ...) as PNG bytes; refused past the size caps before decoding.
mods::chars::ImageToPng qt_image_to_png();
// Decodes texture files (CacheFiles.h) into RGBA8 pixels, `threads` at once.
mods::chars::TextureDecoder qt_texture_decoder();
// A decoded texture as an image (main thread, after the job is handed over); null for bad input.
QImage texture_image(const mods::chars::DecodedTexture& texture);
// The image of a texture file's bytes (its PNG payload decoded, size capped); null when it fails.
QImage texture_file_image(std::string_view texture_file);

}  // namespace app
