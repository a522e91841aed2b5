// How a failed expectation shows Qt's text and byte types: as their text, not as raw object bytes.
// Every repository test source gets this header first (tests/CMakeLists.txt), so no case can miss it.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }
