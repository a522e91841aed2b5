/*
 * Settles where a style's Workshop copy may live, writes the style there, and cuts its preview
 * picture. Saving goes through the folder check first, so a refused name writes nothing. Failures
 * come back as a reason in Expected, not as exceptions.
 */
#include "app/screens/upload/StyleWorkshop.h"

#include "sim/style/StyleFiles.h"

namespace app {

namespace fs = std::filesystem;

engine::Expected<fs::path> style_workshop_folder(const fs::path& custom, std::string_view style_name) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::absolute(custom, ec), ec);
  if (ec) return engine::fail("the style folder cannot be resolved");
  const fs::path folder = base / sim::style_file_stem(style_name);
  // Must look at the unresolved path: weakly_canonical() follows links, so afterwards the link
  // could no longer be seen.
  if (fs::is_symlink(folder, ec)) return engine::fail("the style's Workshop folder is a link");
  const fs::path resolved = fs::weakly_canonical(folder, ec);
  if (ec || resolved.parent_path() != base || resolved == base)
    return engine::fail("the style's Workshop folder would lie outside the style folder");
  // A folder that does not exist yet passes, since saving may come first.
  if (fs::exists(resolved, ec) && !fs::is_directory(resolved, ec))
    return engine::fail("the style's Workshop folder is a file");
  return resolved;
}

engine::Expected<fs::path> save_style_workshop(const fs::path& custom, const sim::StyleRecord& record) {
  engine::Expected<fs::path> folder = style_workshop_folder(custom, record.style_name);
  if (!folder) return folder;
  engine::Expected<fs::path> written = sim::save_style(record, folder.value());
  if (!written) return engine::fail(written.error());
  return folder;
}

QImage style_preview_picture(const QImage& frame, const QRect& square) {
  const QRect cut = square.intersected(frame.rect());
  // A square wholly outside the frame gives a null image, which callers can test with isNull().
  if (cut.isEmpty()) return {};
  return frame.copy(cut).scaled(STYLE_PREVIEW_SIZE, STYLE_PREVIEW_SIZE, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace app
