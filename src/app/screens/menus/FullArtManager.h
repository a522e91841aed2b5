#pragma once
// Art for the two sides of the screen (1 left, 2 right): each a background, a portrait and the
// recolouring parameters of the portrait. The character's own colours come in through
// set_style_params, a style through apply_style; a side keeps its last style so that new character
// colours re-apply it. Sides other than 1 and 2 are ignored by every operation.

#include <array>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "app/view/Portrait.h"
#include "engine/Variant.h"

namespace app {

class FullArtManager : public QWidget {
  Q_OBJECT

 public:
  static QColor p1_color();
  static QColor p2_color();
  static bool valid_side(int id) { return id == 1 || id == 2; }

  explicit FullArtManager(QWidget* parent = nullptr);

  // The character's colour parameters ("use_extra_color_N", "extra_replace_color_N" or
  // "extra_color_N", "use_custom_default_extra", "custom_default_extra_N"); anything but a dictionary
  // counts as empty. The side's last style is applied again afterwards.
  void set_style_params(int id, const engine::Variant& params);
  // A style record, or nil for none.
  void apply_style(int id, const engine::Variant& style);
  // A null image shows default_background.
  void set_background(int id, const QImage& background);
  // A null portrait shows none.
  void set_portrait(int id, const Portrait& portrait);

  const PortraitMaterial& material(int id) const { return side(id).material; }
  const Portrait& portrait(int id) const { return side(id).portrait; }
  // The background shown now.
  const QImage& shown_background(int id) const;
  QColor default_extra(int id, int which) const;
  const engine::Variant& applied_style(int id) const { return side(id).applied_style; }

  QImage default_background;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Draws both sides as they stand now.
  void paint_art(QPainter& painter) const;
  // Something the art shows changed; the default repaints.
  virtual void art_changed() { update(); }
  // Where a side's art stands; the two halves unless a subclass places them.
  virtual QRectF side_rect(int id) const;
  // Whether the portraits are drawn (the border shows flat panels instead in menus).
  virtual bool portraits_shown() const { return true; }
  virtual double portrait_opacity(int /*id*/) const { return 1.0; }

 private:
  struct Side {
    Portrait portrait;
    QImage background;
    PortraitMaterial material;
    std::array<QColor, 2> default_extra{QColor(Qt::white), QColor(Qt::white)};
    engine::Variant applied_style;
  };
  const Side& side(int id) const { return sides_[id == 2 ? 1 : 0]; }
  Side& side(int id) { return sides_[id == 2 ? 1 : 0]; }

  std::array<Side, 2> sides_;
};

}  // namespace app
