#pragma once
// Our own small PNG writer: the repository library stays on Qt Core (no image classes there).

#include <QByteArray>

namespace repository {

// 8-bit RGB (or RGBA with `alpha`) rows, each led by its filter byte (none), as one PNG file.
QByteArray encode_png(const QByteArray& rows, int width, int height, bool alpha);

}  // namespace repository
