#pragma once
// The engine's colour as Qt paints it.

#include <QColor>

#include "engine/Variant.h"

namespace app {

inline QColor to_qcolor(const engine::Color& c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

}  // namespace app
