/*
 * Cleans text one code point at a time, so characters beyond 16 bits are judged whole, then
 * composes and trims the result.
 */
#include "app/kit/DisplayText.h"

#include <QChar>
#include <QList>

namespace app {

QString display_text(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  QString kept;
  kept.reserve(text.size());
  for (const uint code : text.toUcs4()) {
    const char32_t c = code;
    // Tested before the categories below, which would drop the control characters among these:
    // "a\nb" becomes "a b", not "ab".
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      kept += QLatin1Char(' ');
      continue;
    }
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Other_Format) continue;
    kept += QString::fromUcs4(&c, 1);
  }
  return kept.normalized(QString::NormalizationForm_C).trimmed();
}

}  // namespace app
