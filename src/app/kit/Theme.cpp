/*
 * Turns a theme file into a style sheet Qt can install, or into an error that is logged and
 * returned. Both apply overloads go through load, which limits the size, reads the bytes, runs
 * check on the text as written and only then lets resolve_urls rewrite it. The style sheet is set
 * only after all of that has succeeded, so a refused theme leaves the current look alone. No state
 * is kept between calls.
 */
#include "app/kit/Theme.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QWidget>

#include "engine/Files.h"
#include "engine/Log.h"

namespace app {

namespace {

Theme::Result failed(const std::filesystem::path& path, const std::string& reason) {
  std::string error = "cannot use theme \"" + path.string() + "\": " + reason;
  engine::log_warning(Theme::LOG, error);
  return engine::fail(std::move(error));
}

}  // namespace

std::filesystem::path Theme::data_dir() { return std::filesystem::path(STILLFRAME_DATA_DIR); }

std::filesystem::path Theme::default_path() { return data_dir() / DEFAULT_THEME; }

// One pass over the text in one of three states: inside a comment, inside a string, or plain.
// Braces count only in the plain state, so a '}' in a string or comment does not upset the
// balance. comment_line is both the state and the line to report; lines start at 1, so 0 can mean
// "not in a comment".
engine::Expected<void> Theme::check(const QString& style_sheet) {
  int depth = 0;
  int line = 1;
  QChar quote;
  int comment_line = 0;
  for (qsizetype i = 0; i < style_sheet.size(); ++i) {
    const QChar c = style_sheet[i];
    const QChar next = i + 1 < style_sheet.size() ? style_sheet[i + 1] : QChar();
    if (c == '\n') ++line;
    if (comment_line) {
      if (c == '*' && next == '/') {
        comment_line = 0;
        ++i;
      }
      continue;
    }
    if (!quote.isNull()) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote does not close the string.
        ++i;
      } else if (c == quote) {
        quote = QChar();
      } else if (c == '\n') {
        return engine::fail("unterminated string on line " + std::to_string(line - 1));
      }
      continue;
    }
    if (c == '/' && next == '*') {
      comment_line = line;
      ++i;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // Tested at each brace, since "}{" adds up to zero and would pass a check made only at the
      // end.
      if (--depth < 0) return engine::fail("unexpected '}' on line " + std::to_string(line));
    }
  }
  if (comment_line) return engine::fail("unterminated comment from line " + std::to_string(comment_line));
  if (!quote.isNull()) return engine::fail("unterminated string at the end");
  if (depth > 0) return engine::fail("missing '}' at the end");
  return {};
}

QString Theme::resolve_urls(const QString& style_sheet, const std::filesystem::path& folder) {
  // A bare name cannot climb out of the folder: no separators, and it must not start with a dot.
  static const QRegularExpression bare_url(R"(url\(\s*["']?([A-Za-z0-9_-][A-Za-z0-9_.-]*)["']?\s*\))");
  const QString base = QDir::fromNativeSeparators(QString::fromStdString(folder.string()));
  QString out;
  qsizetype last = 0;
  for (auto it = bare_url.globalMatch(style_sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += style_sheet.mid(last, match.capturedStart() - last);
    // With the folder /a/themes, url(arrow-up.xpm) becomes url("/a/themes/arrow-up.xpm"). A name
    // with a slash does not match and is copied through with the text around it.
    out += "url(\"" + base + "/" + match.captured(1) + "\")";
    last = match.capturedEnd();
  }
  out += style_sheet.mid(last);
  return out;
}

Theme::Result Theme::load(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return failed(path, "not readable");
  if (size > MAX_THEME_BYTES)
    return failed(path, "larger than " + std::to_string(MAX_THEME_BYTES) + " bytes");
  const auto bytes = engine::read_file(path, MAX_THEME_BYTES);
  if (!bytes) return failed(path, "not readable");
  const QString style_sheet = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
  if (const engine::Expected<void> checked = check(style_sheet); !checked)
    return failed(path, checked.error());
  // The folder is made absolute so that the image paths do not depend on the working directory.
  return resolve_urls(style_sheet, std::filesystem::absolute(path, ec).parent_path());
}

Theme::Result Theme::apply(QApplication& app, const std::filesystem::path& path) {
  Result result = load(path);
  if (result) app.setStyleSheet(*result);
  return result;
}

Theme::Result Theme::apply(QWidget& root, const std::filesystem::path& path) {
  Result result = load(path);
  if (result) root.setStyleSheet(*result);
  return result;
}

}  // namespace app
