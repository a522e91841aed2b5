#pragma once
// Shows a folder of the user's in the platform's file browser. The folder is made first, so a
// fresh install can show its (empty) replay folder; the browser is reached through a file address,
// never a shell command.

#include <filesystem>
#include <functional>

class QUrl;

namespace app {

using UrlOpener = std::function<bool(const QUrl&)>;

// The platform's opener (QDesktopServices).
UrlOpener platform_url_opener();

// False, with a warning in the log, when the folder cannot be made or shown.
bool show_folder(const std::filesystem::path& folder, const UrlOpener& open_url = platform_url_opener());

}  // namespace app
