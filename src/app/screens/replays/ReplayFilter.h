#pragma once
// What the browser shows of its list: the search (plain text ignoring case, or a regular expression
// as written), the version mode and the missing-character toggle, and the tint of each row.
//
// A search that is not a valid regular expression is still a search: it matches as plain text, and
// regex_error() says why the expression part was dropped, for the window to show.

#include <QColor>
#include <QRegularExpression>
#include <QString>

#include <string>
#include <string_view>

#include "app/screens/replays/ReplayEntry.h"

namespace app {

// Global::replay_version_mode: "all" shows every replay without asking, "warn" shows every replay and
// asks before opening one of another version, "same" hides replays of another version.
enum class VersionMode { All, Warn, Same };

// An unknown stored text counts as the default, "warn".
VersionMode parse_version_mode(std::string_view text);
std::string version_mode_text(VersionMode mode);
// all -> warn -> same -> all.
VersionMode next_version_mode(VersionMode mode);
QColor version_mode_color(VersionMode mode);

enum class RowTint { Plain, OtherVersion, MissingCharacter };
// The missing character wins over the other version, in every mode.
RowTint row_tint(const ReplayEntry& entry, std::string_view current_version);
QColor tint_color(RowTint tint);

class ReplayFilter {
 public:
  // Leading and trailing white space is dropped; an empty query matches every row.
  void set_query(const QString& text);
  const QString& query() const { return query_; }
  bool regex_valid() const { return regex_.isValid(); }
  // Empty for an empty query and for a valid expression.
  QString regex_error() const;

  void set_version_mode(VersionMode mode) { mode_ = mode; }
  VersionMode version_mode() const { return mode_; }
  void set_hide_missing_characters(bool on) { hide_missing_ = on; }
  void set_current_version(std::string version) { current_version_ = std::move(version); }
  const std::string& current_version() const { return current_version_; }

  // The row's searched text: its name, a line break, its matchup.
  static QString row_text(const ReplayEntry& entry);
  bool matches(const ReplayEntry& entry) const;
  // Matches, and is not hidden by the version mode (once its version is known) or the toggle.
  bool shows(const ReplayEntry& entry) const;

 private:
  QString query_;
  QRegularExpression regex_;  // compiled only for a non-empty query
  VersionMode mode_ = VersionMode::Warn;
  bool hide_missing_ = false;
  std::string current_version_;
};

}  // namespace app
