/*
 * Painting goes through cache_: a null pixmap means the art is stale, and paintEvent rebuilds it
 * before copying the exposed part. Changes to the art and resizes drop the pixmap, and a new scale
 * shows up as a size mismatch.
 */
#include "app/screens/menus/BorderArt.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

namespace app {

BorderArt::BorderArt(QWidget* parent) : FullArtManager(parent) { setObjectName("BorderArt"); }

void BorderArt::show_panels(bool on) {
  panels_shown_ = on;
  art_changed();
}

void BorderArt::set_panel_color(int id, const QColor& color) {
  if (!valid_side(id)) return;
  panel_colors_[id - 1] = color;
  art_changed();
}

void BorderArt::art_changed() {
  cache_ = QPixmap();
  update();
}

void BorderArt::resizeEvent(QResizeEvent* event) {
  FullArtManager::resizeEvent(event);
  cache_ = QPixmap();
}

void BorderArt::paintEvent(QPaintEvent* event) {
  const QRegion exposed = event->region() - QRegion(covered_);
  // Returning here also puts off a pending rebuild until an uncovered part is exposed.
  if (exposed.isEmpty()) return;
  QPainter painter(this);
  // The window scales the canvas; the pixmap is made at that scale so that it stays sharp.
  const QTransform& to_device = painter.deviceTransform();
  // hypot() gives the horizontal scale even under rotation; at a total scale of 2, a width of 640
  // asks for 1280 pixels.
  const double scale =
      std::max(1.0, std::hypot(to_device.m11(), to_device.m12())) * painter.device()->devicePixelRatioF();
  const QSize pixels(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
  if (cache_.isNull() || cache_.size() != pixels) {
    cache_ = QPixmap(pixels);
    // With the ratio set, the art below is still painted in logical coordinates.
    cache_.setDevicePixelRatio(scale);
    cache_.fill(Qt::transparent);
    QPainter art(&cache_);
    art.setRenderHints(painter.renderHints());
    if (panels_shown_) {
      art.fillRect(side_rect(1), panel_colors_[0]);
      art.fillRect(side_rect(2), panel_colors_[1]);
    } else {
      paint_art(art);
    }
    ++cache_builds_;
  }
  painter.setClipRegion(exposed);
  painter.drawPixmap(QPointF(0, 0), cache_);
}

}  // namespace app
