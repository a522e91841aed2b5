/*
 * Reads a style sheet from disk, checks its structure, makes its bare file names absolute and sets
 * it on the application or on one widget. Each step can end the load with a logged reason, and
 * only a fully loaded sheet is ever set.
 */
#include "app/ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QWidget>

#include "engine/Files.h"
#include "engine/Log.h"

namespace app {

namespace {

Theme::Result failed(const std::filesystem::path& path, const std::string& reason) {
  Theme::Result result;
  result.error = "cannot use theme \"" + path.string() + "\": " + reason;
  engine::log_warning(Theme::LOG, result.error);
  return result;
}

}  // namespace

std::filesystem::path Theme::data_dir() { return std::filesystem::path(STILLFRAME_DATA_DIR); }

std::filesystem::path Theme::default_path() { return data_dir() / DEFAULT_THEME; }

// One pass that tracks whether it is inside a comment, inside a string or in plain text; braces
// count only in plain text, so `content: "}"` does not close a block. Returns an empty string when
// everything balances; property names and values are not checked.
std::string Theme::check(const QString& style_sheet) {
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
        // Skips the escaped character, so a `\"` does not end the string.
        ++i;
      } else if (c == quote) {
        quote = QChar();
      } else if (c == '\n') {
        // The newline has already been counted above, so the string's own line is one less.
        return "unterminated string on line " + std::to_string(line - 1);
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
      // Caught at once, because a total count alone would accept `} {`.
      if (--depth < 0) return "unexpected '}' on line " + std::to_string(line);
    }
  }
  if (comment_line) return "unterminated comment from line " + std::to_string(comment_line);
  if (!quote.isNull()) return "unterminated string at the end";
  if (depth > 0) return "missing '}' at the end";
  return {};
}

// With the folder /t/ui, `url(check.png)` becomes `url("/t/ui/check.png")`, while `url(a/b.png)`
// and `url(:/x.png)` do not match and stay as written.
QString Theme::resolve_urls(const QString& style_sheet, const std::filesystem::path& folder) {
  // A bare name cannot climb out of the folder: no separators, and it must not start with a dot.
  static const QRegularExpression bare_url(R"(url\(\s*["']?([A-Za-z0-9_-][A-Za-z0-9_.-]*)["']?\s*\))");
  const QString base = QDir::fromNativeSeparators(QString::fromStdString(folder.string()));
  QString out;
  qsizetype last = 0;
  for (auto it = bare_url.globalMatch(style_sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // Copies the text between the previous match and this one unchanged; the tail after the last
    // match is added once the loop ends.
    out += style_sheet.mid(last, match.capturedStart() - last);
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
  // Tested before reading, so an oversized file is refused with its own reason and without being
  // loaded.
  if (size > MAX_THEME_BYTES)
    return failed(path, "larger than " + std::to_string(MAX_THEME_BYTES) + " bytes");
  const auto bytes = engine::read_file(path, MAX_THEME_BYTES);
  if (!bytes) return failed(path, "not readable");
  Result result;
  result.style_sheet = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
  // Checked before the addresses are rewritten, so the line numbers in a message are those of the
  // file.
  if (const std::string problem = check(result.style_sheet); !problem.empty()) return failed(path, problem);
  // The absolute path keeps the pictures' addresses independent of the working directory.
  result.style_sheet = resolve_urls(result.style_sheet, std::filesystem::absolute(path, ec).parent_path());
  result.ok = true;
  return result;
}

Theme::Result Theme::apply(QApplication& app, const std::filesystem::path& path) {
  Result result = load(path);
  // After a failed load the application keeps the style sheet it had.
  if (result) app.setStyleSheet(result.style_sheet);
  return result;
}

Theme::Result Theme::apply(QWidget& root, const std::filesystem::path& path) {
  Result result = load(path);
  if (result) root.setStyleSheet(result.style_sheet);
  return result;
}

}  // namespace app
