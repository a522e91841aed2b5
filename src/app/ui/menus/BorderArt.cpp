/*
 * Paints either two flat side panels or, through the base class, the portraits; one flag decides
 * which.
 */
#include "app/ui/menus/BorderArt.h"

#include <QPainter>

namespace app {

BorderArt::BorderArt(QWidget* parent) : FullArtManager(parent) { setObjectName("BorderArt"); }

void BorderArt::show_panels(bool on) {
  panels_shown_ = on;
  update();
}

void BorderArt::set_panel_color(int id, const QColor& color) {
  // A refused id changes nothing; side 1 is stored at index 0, side 2 at index 1.
  if (!valid_side(id)) return;
  panel_colors_[id - 1] = color;
  update();
}

void BorderArt::paintEvent(QPaintEvent* event) {
  if (panels_shown_) {
    QPainter painter(this);
    painter.fillRect(side_rect(1), panel_colors_[0]);
    painter.fillRect(side_rect(2), panel_colors_[1]);
    return;
  }
  FullArtManager::paintEvent(event);
}

}  // namespace app
