#pragma once
// Limits given in characters count code points. A QString's size counts UTF-16 units, two for a
// character outside the basic plane (most emoji), so such limits are measured here instead.

#include <QString>

namespace repository {

qsizetype character_count(const QString& text);
// The first `count` characters of text, never half of one.
QString first_characters(const QString& text, qsizetype count);

}  // namespace repository
