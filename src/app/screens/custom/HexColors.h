#pragma once
// The style tables give their colours as hex texts ("0b0c0f"); the screen's colours meet them here.

#include <string_view>

#include <QColor>
#include <QString>

#include "app/view/QtColor.h"
#include "engine/Variant.h"

namespace app::hex_colors {

inline QColor hex_color(std::string_view hex) {
  return QColor(QString::fromLatin1("#") + QString::fromLatin1(hex.data(), static_cast<int>(hex.size())));
}

// Colours compare as the file stores them: eight bits a channel.
inline bool same_color(const engine::Color& a, std::string_view hex) {
  return to_qcolor(a).rgb() == hex_color(hex).rgb();
}

}  // namespace app::hex_colors
