#pragma once
// The HUD's colours, taken from the theme's palette (data/themes/stillframe.qss) so that the drawn
// meters sit with the styled widgets around them.

#include <QColor>

namespace app::hud {

inline const QColor NIGHT{0x11, 0x13, 0x19};
inline const QColor RULE{0x41, 0x48, 0x59};
inline const QColor CHALK{0xeb, 0xe7, 0xdc};
inline const QColor DUST{0x97, 0x9f, 0xae};
inline const QColor EMBER{0xf2, 0xa5, 0x41};
inline const QColor TIDE{0x5c, 0xc8, 0xbb};
inline const QColor BRICK{0xe2, 0x61, 0x4f};
inline const QColor LIFT{0x36, 0x3c, 0x4b};
// The fighters' own side colours, for the plain health fill.
inline const QColor SIDE_1{0xac, 0xa2, 0xff};
inline const QColor SIDE_2{0xff, 0x7a, 0x81};
inline const QColor SAD{0xff, 0x33, 0x3d};
inline const QColor SADNESS{0xd4, 0x40, 0xb6};

}  // namespace app::hud
