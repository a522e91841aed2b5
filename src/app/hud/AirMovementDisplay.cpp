/*
 * Paints one side's air options, as pips or as a filled bar, from the fighter it is pointed at.
 * refresh compares the fighter's numbers with those it last stored and requests a repaint, and
 * paintEvent then picks the form by bar_visible_.
 */
#include "app/hud/AirMovementDisplay.h"

#include <algorithm>

#include <QPainter>

#include "app/hud/HudPalette.h"
#include "sim/fighter/Fighter.h"

namespace app {

AirMovementDisplay::AirMovementDisplay(QWidget* parent) : PipDisplay(parent) {
  setObjectName("AirMovementDisplay");
}

void AirMovementDisplay::refresh() {
  const bool visible = fighter && fighter->use_air_option_bar;
  // The bar's numbers count as 0 while it is unused, so changes in them cause no repaint.
  const std::int64_t value = visible ? fighter->air_option_bar : 0;
  const std::int64_t max = visible ? fighter->air_option_bar_max : 0;
  const std::int64_t pips = fighter ? fighter->air_movements_left : -1;
  // Fed every tick; repaints only when what it shows changes.
  if (visible == bar_visible_ && value == bar_value_ && max == bar_max_ && pips == shown_pips_) return;
  bar_visible_ = visible;
  bar_value_ = value;
  bar_max_ = max;
  shown_pips_ = pips;
  update();
}

void AirMovementDisplay::paintEvent(QPaintEvent*) {
  if (!fighter) return;
  QPainter p(this);
  if (bar_visible_) {
    const QRectF frame(0.5, height() / 2.0 - 3.0, width() - 1.0, 6.0);
    p.setPen(QPen(hud::RULE, 1.0));
    p.setBrush(hud::NIGHT);
    p.drawRect(frame);
    // A maximum of 0 gives an empty bar instead of a division by zero; 30 of 120 fills a quarter.
    const double share = bar_max_ > 0 ? std::clamp(double(bar_value_) / double(bar_max_), 0.0, 1.0) : 0.0;
    const double w = (frame.width() - 2.0) * share;
    // The bar fills from the same edge the pips grow from.
    const double x = player_id == 2 ? frame.left() + 1.0 : frame.right() - 1.0 - w;
    p.fillRect(QRectF(x, frame.top() + 1.0, w, frame.height() - 2.0), circle_color());
    return;
  }
  draw_pips(p, fighter->air_movements_left, player_id == 2);
}

}  // namespace app
