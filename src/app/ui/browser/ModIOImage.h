#pragma once
// The browser's images. For now its icons, drawn in code ("collect", "uncollect", "globe"); an
// unknown name gives an empty icon.

#include <QIcon>
#include <QString>

namespace app {

class ModIOImage {
 public:
  static constexpr int ICON_SIZE = 16;
  static QIcon icon(const QString& name);
};

}  // namespace app
