#pragma once
// A style's Workshop copy: the folder named after the style inside "custom", holding the style file and
// "preview.png", uploaded whole as one Workshop item.
//
// The folder's name comes from the style files' safe-name rule (style_file_stem), and the folder is
// checked to lie directly inside "custom" (not a link, not "custom" itself) before anything is written
// or read: a style named ".." or "a/../.." never makes the user folder, or any other, the item's content.

#include <filesystem>
#include <string_view>

#include <QImage>
#include <QRect>

#include "engine/Expected.h"
#include "sim/style/StyleRecord.h"

namespace app {

inline constexpr const char* STYLE_WORKSHOP_TAG = "Style";
inline constexpr const char* STYLE_WORKSHOP_NOTE = "new style";
inline constexpr const char* STYLE_PREVIEW_FILE = "preview.png";
inline constexpr int STYLE_PREVIEW_SIZE = 420;

// The Workshop folder of a style, or why it may not be used.
engine::Expected<std::filesystem::path> style_workshop_folder(const std::filesystem::path& custom,
                                                              std::string_view style_name);

// Writes the record into its Workshop folder (made when missing); gives the folder.
engine::Expected<std::filesystem::path> save_style_workshop(const std::filesystem::path& custom,
                                                            const sim::StyleRecord& record);

// The preview picture: the square cut from the frame, enlarged to STYLE_PREVIEW_SIZE on each side with
// nearest-neighbour sampling. A square reaching outside the frame is cut to it first.
QImage style_preview_picture(const QImage& frame, const QRect& square);

}  // namespace app
