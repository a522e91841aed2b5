#pragma once
// The game's look: one style sheet (data/themes/stillframe.qss) written for the 640x360 logical screen,
// read, checked and installed here. A theme that cannot be read or does not hold together is refused
// with a message and the current look stays.

#include <cstddef>
#include <filesystem>
#include <string>

#include <QString>

#include "engine/Expected.h"

class QApplication;
class QWidget;

namespace app {

class Theme {
 public:
  static constexpr const char* DEFAULT_THEME = "themes/stillframe.qss";
  // The one family of the interface, shipped with Debian's base fonts.
  static constexpr const char* UI_FONT_FAMILY = "DejaVu Sans";
  static constexpr std::size_t MAX_THEME_BYTES = 1u << 20;
  static constexpr const char* LOG = "Theme";

  // The style sheet, ready to install.
  using Result = engine::Expected<QString>;

  // The game's data folder and the shipped theme inside it.
  static std::filesystem::path data_dir();
  static std::filesystem::path default_path();

  // Reads and checks a theme file. Plain file names in url(...) ("arrow-up.xpm") are taken from the
  // theme's own folder; anything with a folder part is left as written.
  static Result load(const std::filesystem::path& path);
  static QString resolve_urls(const QString& style_sheet, const std::filesystem::path& folder);
  // Comments closed, strings closed, braces balanced; the reason when it does not hold together.
  static engine::Expected<void> check(const QString& style_sheet);

  // Loads the theme and installs it on the whole application (tool tips and dialogs included) or on one
  // widget tree. On failure nothing changes and the error is logged and returned.
  static Result apply(QApplication& app, const std::filesystem::path& path = default_path());
  static Result apply(QWidget& root, const std::filesystem::path& path = default_path());
};

}  // namespace app
