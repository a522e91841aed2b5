/*
 * Creates a folder if needed and hands its local file URL to an opener, which is a parameter so
 * that a caller can replace the desktop's.
 */
#include "app/kit/FolderOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <system_error>

#include "engine/Log.h"

namespace app {

namespace {
constexpr const char* LOG = "FolderOpener";
}

UrlOpener platform_url_opener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool show_folder(const std::filesystem::path& folder, const UrlOpener& open_url) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    engine::log_warning(LOG, "cannot make " + folder.string() + ": " + ec.message());
    return false;
  }
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
  // An empty opener counts as a failure to show, since calling an empty std::function would throw.
  if (!open_url || !open_url(url)) {
    engine::log_warning(LOG, "cannot show " + folder.string());
    return false;
  }
  return true;
}

}  // namespace app
