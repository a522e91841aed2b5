#include "repository/TextCharacters.h"

namespace repository {

namespace {

// UTF-16 units of the character that begins at `at`: two for a surrogate pair.
qsizetype units_at(const QString& text, qsizetype at) {
  return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

qsizetype character_count(const QString& text) {
  qsizetype n = 0;
  for (qsizetype at = 0; at < text.size(); at += units_at(text, at)) ++n;
  return n;
}

QString first_characters(const QString& text, qsizetype count) {
  qsizetype at = 0;
  for (qsizetype n = 0; n < count && at < text.size(); ++n) at += units_at(text, at);
  return text.left(at);
}

}  // namespace repository
