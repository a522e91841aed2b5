#pragma once
// The art around the game's picture: in menus a flat colour panel for each side, in a match each
// player's portrait over its background, coloured like that player's fighter.
//
// It lies beneath the game's canvas, so every frame of the game repaints the part under it. The art
// only changes when it is told to, so it is drawn once into a pixmap at the scale it is shown at and
// copied from there, and the part the canvas covers (set_covered) is not drawn at all.

#include <array>

#include <QColor>
#include <QPixmap>
#include <QRectF>

#include "app/screens/menus/FullArtManager.h"

namespace app {

class BorderArt : public FullArtManager {
  Q_OBJECT

 public:
  explicit BorderArt(QWidget* parent = nullptr);

  // Panels shown (menus) or portraits shown (a match).
  void show_panels(bool on);
  bool panels_shown() const { return panels_shown_; }
  void set_panel_color(int id, const QColor& color);
  QColor panel_color(int id) const { return panel_colors_[id == 2 ? 1 : 0]; }
  // The part of the art (in its own coordinates) that something opaque covers; empty for none.
  void set_covered(const QRectF& covered) { covered_ = covered.toAlignedRect(); }
  QRect covered() const { return covered_; }
  // How often the art was drawn into its pixmap.
  int cache_builds() const { return cache_builds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void art_changed() override;
  bool portraits_shown() const override { return !panels_shown_; }

 private:
  bool panels_shown_ = true;
  std::array<QColor, 2> panel_colors_{QColor(Qt::black), QColor(Qt::black)};
  QRect covered_;
  QPixmap cache_;
  int cache_builds_ = 0;
};

}  // namespace app
