#pragma once
// The art around the game's picture: in menus a flat colour panel for each side, in a match each
// player's portrait over its background, coloured like that player's fighter.

#include <array>

#include <QColor>

#include "app/ui/menus/FullArtManager.h"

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool portraits_shown() const override { return !panels_shown_; }

 private:
  bool panels_shown_ = true;
  std::array<QColor, 2> panel_colors_{QColor(Qt::black), QColor(Qt::black)};
};

}  // namespace app
