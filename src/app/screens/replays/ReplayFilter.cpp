/*
 * Answers three questions about a listed replay: whether it matches the search, whether its row is
 * shown, and which tint the row gets. matches() tests the search alone, and shows() adds the
 * version mode and the missing-character toggle on top. The free functions turn a version mode
 * into its text, its colour and the mode after it.
 */
#include "app/screens/replays/ReplayFilter.h"

namespace app {

VersionMode parse_version_mode(std::string_view text) {
  if (text == "all") return VersionMode::All;
  if (text == "same") return VersionMode::Same;
  return VersionMode::Warn;
}

std::string version_mode_text(VersionMode mode) {
  switch (mode) {
    case VersionMode::All:
      return "all";
    case VersionMode::Same:
      return "same";
    case VersionMode::Warn:
      break;
  }
  return "warn";
}

VersionMode next_version_mode(VersionMode mode) {
  switch (mode) {
    case VersionMode::All:
      return VersionMode::Warn;
    case VersionMode::Warn:
      return VersionMode::Same;
    case VersionMode::Same:
      break;
  }
  return VersionMode::All;
}

QColor version_mode_color(VersionMode mode) {
  switch (mode) {
    case VersionMode::All:
      return QColor::fromRgbF(1, 1, 1, 1);
    case VersionMode::Same:
      return QColor::fromRgbF(1, 0.4f, 0.4f, 1);
    case VersionMode::Warn:
      break;
  }
  return QColor::fromRgbF(1, 0.85f, 0.2f, 1);
}

RowTint row_tint(const ReplayEntry& entry, std::string_view current_version) {
  if (entry.has_missing_character) return RowTint::MissingCharacter;
  if (entry.other_version(current_version)) return RowTint::OtherVersion;
  return RowTint::Plain;
}

QColor tint_color(RowTint tint) {
  switch (tint) {
    case RowTint::MissingCharacter:
      return QColor::fromRgbF(1, 0.45f, 0.45f, 1);
    case RowTint::OtherVersion:
      return QColor::fromRgbF(1, 0.85f, 0.2f, 1);
    case RowTint::Plain:
      break;
  }
  // White is also the tint a ReplayButton starts with, so set_tint returns early for a new plain
  // row.
  return QColor::fromRgbF(1, 1, 1, 1);
}

void ReplayFilter::set_query(const QString& text) {
  query_ = text.trimmed();
  // The expression gets no options, so unlike the plain search it minds case: "bob" finds "Bob" as
  // text, while "^bob" does not.
  regex_ = query_.isEmpty() ? QRegularExpression() : QRegularExpression(query_);
}

QString ReplayFilter::regex_error() const {
  if (query_.isEmpty() || regex_.isValid()) return {};
  return regex_.errorString();
}

QString ReplayFilter::row_text(const ReplayEntry& entry) {
  return QString::fromStdString(entry.key) + '\n' + QString::fromStdString(entry.matchup);
}

bool ReplayFilter::matches(const ReplayEntry& entry) const {
  if (query_.isEmpty()) return true;
  const QString text = row_text(entry);
  if (text.contains(query_, Qt::CaseInsensitive)) return true;
  // A dot does not match a line break here, so "a.*b" cannot begin in the name and end in the
  // matchup.
  return regex_.isValid() && regex_.match(text).hasMatch();
}

bool ReplayFilter::shows(const ReplayEntry& entry) const {
  if (!matches(entry)) return false;
  // Unreadable entries have an empty version too, so "same" keeps them in view.
  if (mode_ == VersionMode::Same && entry.other_version(current_version_)) return false;
  if (hide_missing_ && entry.has_missing_character) return false;
  return true;
}

}  // namespace app
